// Menu helpers.
#include "pdeutils/MenuUtils.h"

#include "ppd/PPDXPopupControl.h"
#include "ppd/PPDXProperties.h"
#include "ppd/PPDXProperty.h"
#include "ppd/VYRPPD.h"

#include <cstring>

// Menu items are numbered from 1, so deleting `count` items from 1 empties the menu.
void resetMenu(MenuRef menu) {
    UInt16 count = CountMenuItems(menu);
    if (count > 0) {
        DeleteMenuItems(menu, 1, count);
    }
}

// Every item from 1 to the count is disabled first, then only `index` is enabled again.
void EnableOnly1MenuItem(MenuRef menu, MenuItemIndex index) {
    UInt16 count = CountMenuItems(menu);
    for (UInt16 i = 1; i <= count; ++i) {
        DisableMenuItem(menu, i);
    }
    EnableMenuItem(menu, index);
}

SInt32 findMenuItemString(MenuRef menu, ConstStr255Param text) {
    if (menu == nullptr || text == nullptr) {
        return -1;
    }
    UInt16 count = CountMenuItems(menu);
    for (UInt16 i = 1; i <= count; ++i) {
        Str255 item;
        GetMenuItemText(menu, i, item);
        // These are Pascal strings whose first byte is the length. Equal lengths are required
        // before the bytes are compared, so the match is exact and case-sensitive. The result is
        // the 1-based index of the first match.
        if (item[0] == text[0] && std::memcmp(item + 1, text + 1, text[0]) == 0) {
            return i;
        }
    }
    return -1;
}

SInt32 SetupMenuFromPPDControl(PPDXPopupControl* popup, MenuRef menu) {
    if (popup == nullptr || menu == nullptr) {
        return 0;
    }
    SInt32 done = 0;
    MenuItemIndex index = 1;
    // Existing items are overwritten in order and new ones are appended. The loop stops at the
    // first item with an empty or null name, or at the first failing call. Surplus items are not
    // removed: a 5-item menu filled from 3 names keeps its old items 4 and 5. The result is the
    // number of items set.
    for (_PopupItem* item = popup->FirstItem(); item != nullptr;
         item = popup->NextItem(), ++index) {
        if (item->localName == nullptr || CFStringGetLength(item->localName) == 0) {
            break;
        }
        OSStatus err;
        if (index <= CountMenuItems(menu)) {
            err = SetMenuItemTextWithCFString(menu, index, item->localName);
        } else {
            err = AppendMenuItemTextWithCFString(menu, item->localName, 0, 0, nullptr);
        }
        if (err != noErr) {
            break;
        }
        ++done;
    }
    return done;
}

bool GetPPDPopupItemDisplayNameAsCFString(PPDXPopupControl* popup, UInt32 index,
                                          CFMutableStringRef string) {
    if (string == nullptr) {
        return false;
    }
    CFStringReplaceAll(string, CFSTR(""));
    // `string` is cleared before validation, so every false return leaves it empty. `index` is
    // 1-based.
    if (popup == nullptr || index < 1 || index > popup->ItemCount()) {
        return false;
    }
    _PopupItem* item = popup->FirstItem();
    for (UInt32 i = 1; i < index && item != nullptr; ++i) {
        item = popup->NextItem();
    }
    if (item == nullptr) {
        return false;
    }
    // An item without a local name still returns true, with an empty string.
    if (item->localName != nullptr) {
        CFStringReplaceAll(string, item->localName);
    }
    return true;
}

bool GetScrollPane(VYRPPD* ppd, const char* name, PPDXScrollPane** pane) {
    if (pane != nullptr) {
        *pane = nullptr;
    }
    // *pane is cleared before the checks, so it is null on every false return.
    if (ppd == nullptr || name == nullptr || pane == nullptr || ppd->GetProperties() == nullptr) {
        return false;
    }
    PPDXProperty* page = ppd->GetProperties()->Find(name, true);
    if (page == nullptr || page->GetScrollDown() == nullptr) {
        return false;
    }
    *pane = page->GetScrollDown();
    return true;
}
