// Menus on a headless model: a menu has an id, a title and items with text, an enabled state
// and a command. Items are numbered from 1; item 0 stands for the menu itself in the enable
// calls. Menus live until DisposeMenu; GetMenuHandle finds a live menu by its id. Main thread
// only, as on the Mac.
//
// A menu's width is its widest item text in the menu item font (see TextUtils.h) plus
// kMenuItemHorizontalPadding pixels for the mark column and the margins.
#pragma once

#include "platform/cf/CFString.h"
#include "platform/hitoolbox/CarbonBase.h"

CARBON_EXTERN_C_BEGIN

typedef struct OpaqueMenuRef* MenuRef;
typedef MenuRef MenuHandle;
typedef SInt16 MenuID;
typedef UInt16 MenuItemIndex;
typedef UInt32 MenuCommand;
typedef UInt32 MenuAttributes;
typedef UInt32 MenuItemAttributes;

enum : SInt16 { kMenuItemHorizontalPadding = 32 };

// The largest number of items a menu holds.
enum : UInt16 { kMenuMaxItems = 32767 };

enum : OSStatus {
    errInvalidMenuRef = -5623, // NULL, or a menu already disposed of
    errMenuItemNotFound = -5620,
    errMenuFull = -5625, // kMenuMaxItems reached
};

// NewMenu takes a length-prefixed title in the application's encoding (UTF-8).
CARBON_EXPORT MenuRef NewMenu(MenuID menuID, ConstStr255Param menuTitle);
CARBON_EXPORT OSStatus CreateNewMenu(MenuID inMenuID, MenuAttributes inMenuAttributes,
                                     MenuRef* outMenuRef);
CARBON_EXPORT void DisposeMenu(MenuRef theMenu);
CARBON_EXPORT MenuID GetMenuID(MenuRef menu);
// The live menu with that id (the most recently made one when several share it); NULL if none.
CARBON_EXPORT MenuRef GetMenuHandle(MenuID menuID);
// False for a NULL or disposed menu.
CARBON_EXPORT Boolean IsValidMenu(MenuRef inMenu);

CARBON_EXPORT UInt16 CountMenuItems(MenuRef theMenu);
CARBON_EXPORT OSStatus AppendMenuItemTextWithCFString(MenuRef inMenu, CFStringRef inString,
                                                      MenuItemAttributes inAttributes,
                                                      MenuCommand inCommandID,
                                                      MenuItemIndex* outNewItem);
// Inserts after item inAfterItem (0: at the top).
CARBON_EXPORT OSStatus InsertMenuItemTextWithCFString(MenuRef inMenu, CFStringRef inString,
                                                      MenuItemIndex inAfterItem,
                                                      MenuItemAttributes inAttributes,
                                                      MenuCommand inCommandID);
CARBON_EXPORT OSStatus SetMenuItemTextWithCFString(MenuRef inMenu, MenuItemIndex inItem,
                                                   CFStringRef inString);
CARBON_EXPORT OSStatus CopyMenuItemTextAsCFString(MenuRef inMenu, MenuItemIndex inItem,
                                                  CFStringRef* outString);
// Length-prefixed text in the application's encoding (UTF-8). A text longer than 255 bytes is
// given up to its last whole character within 255 bytes; an item that does not exist gives an
// empty string.
CARBON_EXPORT void GetMenuItemText(MenuRef theMenu, MenuItemIndex item, Str255 itemString);
CARBON_EXPORT void SetMenuItemText(MenuRef theMenu, MenuItemIndex item,
                                   ConstStr255Param itemString);
CARBON_EXPORT void DeleteMenuItem(MenuRef theMenu, MenuItemIndex item);
CARBON_EXPORT OSStatus DeleteMenuItems(MenuRef inMenu, MenuItemIndex inFirstItem,
                                       ItemCount inNumItems);
CARBON_EXPORT MenuCommand _GetMenuItemCommand(MenuRef inMenu, MenuItemIndex inItem);

CARBON_EXPORT void EnableMenuItem(MenuRef theMenu, MenuItemIndex item);
CARBON_EXPORT void DisableMenuItem(MenuRef theMenu, MenuItemIndex item);
// Item 0: whether the menu itself is enabled.
CARBON_EXPORT Boolean IsMenuItemEnabled(MenuRef menu, MenuItemIndex item);

// Item marks: a character shown before the item (noMark: none). Items have none at first.
typedef UInt16 CharParameter;
enum : CharParameter { noMark = 0, checkMark = 0x12 };
CARBON_EXPORT void SetItemMark(MenuRef theMenu, MenuItemIndex item, CharParameter markChar);
// noMark for an item that does not exist.
CARBON_EXPORT void GetItemMark(MenuRef theMenu, MenuItemIndex item, CharParameter* markChar);

CARBON_EXPORT void CalcMenuSize(MenuRef theMenu);
CARBON_EXPORT SInt16 GetMenuWidth(MenuRef menu);

CARBON_EXTERN_C_END
