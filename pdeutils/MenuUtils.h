// Menu helpers and popup menus filled from the PPD's pick-one controls.
#pragma once

#include "platform/hitoolbox/Carbon.h"

class PPDXPopupControl;
class PPDXScrollPane;
class VYRPPD;

// Deletes every item.
void resetMenu(MenuRef menu);
// Disables every item, then enables item `index`.
void EnableOnly1MenuItem(MenuRef menu, MenuItemIndex index);
// The first item (from 1) whose text equals the length-prefixed `text` exactly (case and marks
// count); -1 when none.
SInt32 findMenuItemString(MenuRef menu, ConstStr255Param text);

// Item i of the popup control sets the text of menu item i, appending items the menu lacks.
// Stops at the first item without a display name or with an empty one, or when an item cannot
// be appended; menu items beyond the control's are left as they are. Returns the number of
// items set.
SInt32 SetupMenuFromPPDControl(PPDXPopupControl* popup, MenuRef menu);
// Replaces the contents of `string` with the display name of item `index` (from 1); false,
// leaving it empty, for an index out of range or no popup.
bool GetPPDPopupItemDisplayNameAsCFString(PPDXPopupControl* popup, UInt32 index,
                                          CFMutableStringRef string);
// The scroll pane of the PPD's property page `name`; false when either is missing.
bool GetScrollPane(VYRPPD* ppd, const char* name, PPDXScrollPane** pane);
