// The headless menu model.
#include "platform/hitoolbox/TextUtils.h"
#include "platform/hitoolbox/ToolboxModel.h"

#include <algorithm>
#include <cstring>

namespace {

// Allocated and never deleted; unlike the window list it has no mutex, so menus are used from one
// thread.
std::vector<MenuRef>& liveMenus() {
    static std::vector<MenuRef>* menus = new std::vector<MenuRef>;
    return *menus;
}

// Items are numbered from 1; index 0 or one past the count gives nullptr, as does a disposed menu.
OpaqueMenuRef::Item* item(MenuRef menu, MenuItemIndex index) {
    if (!toolbox::liveMenu(menu) || index < 1 || index > menu->items.size()) {
        return nullptr;
    }
    return &menu->items[index - 1];
}

} // namespace

namespace toolbox {

bool liveMenu(MenuRef menu) {
    auto& menus = liveMenus();
    return menu != nullptr && std::find(menus.begin(), menus.end(), menu) != menus.end();
}

void toPascal(CFStringRef text, Str255 out) {
    // Set before anything else, so a NULL text yields an empty Pascal string.
    out[0] = 0;
    if (text == nullptr) {
        return;
    }
    char buffer[1024];
    CFIndex used = 0;
    // Whole characters only: CFStringGetBytes stops before a character that does not fit.
    CFStringGetBytes(text, CFRangeMake(0, CFStringGetLength(text)), kCFStringEncodingUTF8, 0, false,
                     reinterpret_cast<UInt8*>(buffer), 255, &used);
    out[0] = static_cast<unsigned char>(used);
    std::memcpy(out + 1, buffer, static_cast<size_t>(used));
}

CFStringRef fromPascal(ConstStr255Param text) {
    if (text == nullptr) {
        return CFStringCreateWithCString(nullptr, "", kCFStringEncodingUTF8);
    }
    CFStringRef s =
        CFStringCreateWithBytes(nullptr, text + 1, text[0], kCFStringEncodingUTF8, false);
    // Bytes that are not valid UTF-8 are read again as MacRoman.
    if (s == nullptr) {
        s = CFStringCreateWithBytes(nullptr, text + 1, text[0], kCFStringEncodingMacRoman, false);
    }
    return s;
}

} // namespace toolbox

// The attributes are ignored and IDs are not checked for duplicates.
OSStatus CreateNewMenu(MenuID inMenuID, MenuAttributes, MenuRef* outMenuRef) {
    if (outMenuRef == nullptr) {
        return paramErr;
    }
    auto* menu = new OpaqueMenuRef;
    menu->id = inMenuID;
    menu->title = CFStringCreateWithCString(nullptr, "", kCFStringEncodingUTF8);
    liveMenus().push_back(menu);
    *outMenuRef = menu;
    return noErr;
}

MenuRef NewMenu(MenuID menuID, ConstStr255Param menuTitle) {
    MenuRef menu = nullptr;
    if (CreateNewMenu(menuID, 0, &menu) != noErr) {
        return nullptr;
    }
    // The empty title made by CreateNewMenu is released before it is replaced.
    CFRelease(menu->title);
    menu->title = toolbox::fromPascal(menuTitle);
    return menu;
}

void DisposeMenu(MenuRef theMenu) {
    if (!toolbox::liveMenu(theMenu)) {
        return;
    }
    auto& menus = liveMenus();
    // Removed from the live list before menuWillBeDisposed and before the items' strings are
    // released.
    menus.erase(std::find(menus.begin(), menus.end(), theMenu));
    toolbox::menuWillBeDisposed(theMenu);
    for (auto& i : theMenu->items) {
        CFRelease(i.text);
    }
    CFRelease(theMenu->title);
    delete theMenu;
}

MenuID GetMenuID(MenuRef menu) {
    return toolbox::liveMenu(menu) ? menu->id : 0;
}

MenuRef GetMenuHandle(MenuID menuID) {
    auto& menus = liveMenus();
    // Searches newest first, so a later menu with the same ID shadows an earlier one.
    for (auto it = menus.rbegin(); it != menus.rend(); ++it) {
        if ((*it)->id == menuID) {
            return *it;
        }
    }
    return nullptr;
}

Boolean IsValidMenu(MenuRef inMenu) {
    return toolbox::liveMenu(inMenu);
}

UInt16 CountMenuItems(MenuRef theMenu) {
    return toolbox::liveMenu(theMenu) ? static_cast<UInt16>(theMenu->items.size()) : 0;
}

OSStatus InsertMenuItemTextWithCFString(MenuRef inMenu, CFStringRef inString,
                                        MenuItemIndex inAfterItem, MenuItemAttributes,
                                        MenuCommand inCommandID) {
    if (!toolbox::liveMenu(inMenu)) {
        return errInvalidMenuRef;
    }
    if (inString == nullptr) {
        return paramErr;
    }
    if (inMenu->items.size() >= kMenuMaxItems) {
        return errMenuFull;
    }
    OpaqueMenuRef::Item i;
    i.text = CFStringCreateCopy(nullptr, inString);
    i.command = inCommandID;
    // inAfterItem 0 inserts at the top and any value past the count appends; with three items,
    // after 1 makes the new item number 2, after 9 makes it number 4.
    size_t at = std::min<size_t>(inAfterItem, inMenu->items.size());
    inMenu->items.insert(inMenu->items.begin() + static_cast<long>(at), i);
    return noErr;
}

OSStatus AppendMenuItemTextWithCFString(MenuRef inMenu, CFStringRef inString,
                                        MenuItemAttributes inAttributes, MenuCommand inCommandID,
                                        MenuItemIndex* outNewItem) {
    if (outNewItem != nullptr) {
        *outNewItem = 0;
    }
    if (!toolbox::liveMenu(inMenu)) {
        return errInvalidMenuRef;
    }
    // Inserting after the last item appends, so the new item's 1-based number is count + 1.
    auto count = static_cast<MenuItemIndex>(inMenu->items.size());
    OSStatus err =
        InsertMenuItemTextWithCFString(inMenu, inString, count, inAttributes, inCommandID);
    if (err == noErr && outNewItem != nullptr) {
        *outNewItem = static_cast<MenuItemIndex>(count + 1);
    }
    return err;
}

OSStatus SetMenuItemTextWithCFString(MenuRef inMenu, MenuItemIndex inItem, CFStringRef inString) {
    if (!toolbox::liveMenu(inMenu)) {
        return errInvalidMenuRef;
    }
    if (inString == nullptr) {
        return paramErr;
    }
    OpaqueMenuRef::Item* i = item(inMenu, inItem);
    if (i == nullptr) {
        return errMenuItemNotFound;
    }
    // Copied before releasing the old text, so the item's own string can be passed in.
    CFStringRef copy = CFStringCreateCopy(nullptr, inString);
    CFRelease(i->text);
    i->text = copy;
    return noErr;
}

OSStatus CopyMenuItemTextAsCFString(MenuRef inMenu, MenuItemIndex inItem, CFStringRef* outString) {
    if (outString == nullptr) {
        return paramErr;
    }
    *outString = nullptr;
    if (!toolbox::liveMenu(inMenu)) {
        return errInvalidMenuRef;
    }
    OpaqueMenuRef::Item* i = item(inMenu, inItem);
    if (i == nullptr) {
        return errMenuItemNotFound;
    }
    *outString = static_cast<CFStringRef>(CFRetain(i->text));
    return noErr;
}

void GetMenuItemText(MenuRef theMenu, MenuItemIndex index, Str255 itemString) {
    if (itemString == nullptr) {
        return;
    }
    OpaqueMenuRef::Item* i = item(theMenu, index);
    // A missing item or disposed menu yields an empty Pascal string.
    toolbox::toPascal(i ? i->text : nullptr, itemString);
}

void SetMenuItemText(MenuRef theMenu, MenuItemIndex index, ConstStr255Param itemString) {
    OpaqueMenuRef::Item* i = item(theMenu, index);
    // A missing item or a title that cannot be decoded leaves the item's text unchanged.
    CFStringRef text = i ? toolbox::fromPascal(itemString) : nullptr;
    if (text != nullptr) {
        CFRelease(i->text);
        i->text = text;
    }
}

OSStatus DeleteMenuItems(MenuRef inMenu, MenuItemIndex inFirstItem, ItemCount inNumItems) {
    if (!toolbox::liveMenu(inMenu)) {
        return errInvalidMenuRef;
    }
    // A zero count succeeds even when inFirstItem is out of range.
    if (inNumItems == 0) {
        return noErr;
    }
    if (inFirstItem < 1 || inFirstItem > inMenu->items.size()) {
        return errMenuItemNotFound;
    }
    size_t first = inFirstItem - 1;
    // The range is clipped at the end: with five items, first 4 and count 10 remove items 4 and 5.
    size_t last = std::min<size_t>(inMenu->items.size(), first + inNumItems);
    for (size_t k = first; k < last; ++k) {
        // The strings are released before erase, since erasing the items does not release them.
        CFRelease(inMenu->items[k].text);
    }
    inMenu->items.erase(inMenu->items.begin() + static_cast<long>(first),
                        inMenu->items.begin() + static_cast<long>(last));
    return noErr;
}

void DeleteMenuItem(MenuRef theMenu, MenuItemIndex index) {
    DeleteMenuItems(theMenu, index, 1);
}

MenuCommand _GetMenuItemCommand(MenuRef inMenu, MenuItemIndex inItem) {
    OpaqueMenuRef::Item* i = item(inMenu, inItem);
    return i ? i->command : 0;
}

void EnableMenuItem(MenuRef theMenu, MenuItemIndex index) {
    // Index 0 stands for the menu as a whole rather than an item.
    if (index == 0 && toolbox::liveMenu(theMenu)) {
        theMenu->enabled = true;
    } else if (OpaqueMenuRef::Item* i = item(theMenu, index)) {
        i->enabled = true;
    }
}

void DisableMenuItem(MenuRef theMenu, MenuItemIndex index) {
    if (index == 0 && toolbox::liveMenu(theMenu)) {
        theMenu->enabled = false;
    } else if (OpaqueMenuRef::Item* i = item(theMenu, index)) {
        i->enabled = false;
    }
}

Boolean IsMenuItemEnabled(MenuRef menu, MenuItemIndex index) {
    if (index == 0) {
        return toolbox::liveMenu(menu) && menu->enabled;
    }
    OpaqueMenuRef::Item* i = item(menu, index);
    return i != nullptr && i->enabled;
}

void SetItemMark(MenuRef menu, MenuItemIndex index, CharParameter markChar) {
    if (OpaqueMenuRef::Item* i = item(menu, index)) {
        i->mark = markChar;
    }
}

void GetItemMark(MenuRef menu, MenuItemIndex index, CharParameter* markChar) {
    if (markChar != nullptr) {
        OpaqueMenuRef::Item* i = item(menu, index);
        *markChar = i != nullptr ? i->mark : CharParameter(noMark);
    }
}

void CalcMenuSize(MenuRef) {
    // The width is computed from the items whenever it is asked for.
}

SInt16 GetMenuWidth(MenuRef menu) {
    if (!toolbox::liveMenu(menu)) {
        return 0;
    }
    SInt16 widest = 0;
    for (const auto& i : menu->items) {
        Point size{0, 0};
        if (GetThemeTextDimensions(i.text, kThemeMenuItemFont, kThemeStateActive, false, &size,
                                   nullptr) == noErr) {
            widest = std::max(widest, size.h);
        }
    }
    // Computed in int, so the widest text plus padding is capped at 32767 before it goes back into
    // an SInt16; an empty menu's width is the padding alone.
    return static_cast<SInt16>(std::min(32767, widest + kMenuItemHorizontalPadding));
}
