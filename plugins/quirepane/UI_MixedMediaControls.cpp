/*
 * Builds and serves the pane's All Pages popups. MergeEmbedUI runs on the window loaded from the
 * nib. It titles the boxes and the Define button from bundle strings and fills the page size,
 * input slot and media type popups. It also records each popup on its item, so that a later click
 * can be traced back to that item. A choice arrives in two steps: HandleMixedMediaControl notes
 * the popup and item at the click, and ProcessMixedMediaCommand applies the control's value when
 * the popup's command follows.
 */
#include "plugins/quirepane/UI_MixedMediaControls.h"

#include "pdeutils/ControlUtils.h"
#include "pdeutils/MenuUtils.h"
#include "pdeutils/PDEBundle.h"
#include "platform/cf/CFRef.h"
#include "plugins/quirepane/MMText.h"
#include "plugins/quirepane/MixedMediaPPDItemList.h"

namespace {

// Null when the window has no such control, so every caller checks.
ControlRef FindControl(WindowRef window, OSType signature, SInt32 id) {
    ControlID controlID = {signature, id};
    ControlRef control = nullptr;
    return GetControlByID(window, &controlID, &control) == noErr ? control : nullptr;
}

// The item's names as the popup's menu items; the number of items.
SInt32 FillMenu(MixedMediaItem* item, MenuRef menu) {
    // Popup items get their menu, and its item count, from the PPD control. Boolean items are
    // listed through the item walk, with the false text first.
    if (auto* popup = dynamic_cast<MixedMediaPPDItem*>(item)) {
        return SetupMenuFromPPDControl(popup->popupControl(), menu);
    }
    resetMenu(menu);
    SInt32 count = 0;
    std::string name;
    // The count grows in the step expression, once per appended name, so a boolean item yields 2.
    for (bool more = item->getFirstItem(name); more; more = item->getNextItem(name), ++count) {
        AppendMenuItemTextWithCFString(menu, MMCFString(name).get(), 0, 0, nullptr);
    }
    return count;
}

} // namespace

UI_MixedMediaControls::UI_MixedMediaControls(MixedMediaPPDItemList& items, CFBundleRef bundle)
    : mItems(items), mBundle(bundle) {}

void UI_MixedMediaControls::LocalizeTitle(WindowRef window, OSType signature, SInt32 id,
                                          CFStringRef key) {
    ControlRef control = FindControl(window, signature, id);
    CFRef<CFStringRef> title(PDEBundle::GetLocalizedCFString(key, mBundle));
    // A missing localization leaves the nib's title in place.
    if (control != nullptr && title) {
        SetControlTitleWithCFString(control, title.get());
    }
}

void UI_MixedMediaControls::FillPopup(WindowRef window, SInt32 id, MixedMediaItem* item) {
    ControlRef label = FindControl(window, kLabelSignature, id);
    CFRef<CFStringRef> name = item->getFeatureDisplayNameCFString();
    if (label != nullptr && name) {
        ControlUtils::SetControlTitle(label, name.get());
    }
    ControlRef popup = FindControl(window, kControlSignature, id);
    MenuRef menu = popup != nullptr ? GetControlPopupMenuHandle(popup) : nullptr;
    if (menu == nullptr) {
        return;
    }
    // The popup is recorded before filling, so findByPopup can reach the item even when the menu
    // ends up empty.
    item->setPopup(popup);
    SInt32 count = FillMenu(item, menu);
    if (count > 0) {
        SetControl32BitMaximum(popup, count);
        // Popup controls count from 1. A popup item's values already do; a boolean's 0 and 1 are
        // shifted, so false selects menu item 1 and true selects item 2.
        SetControl32BitValue(popup, dynamic_cast<MixedMediaPPDItem*>(item) != nullptr
                                        ? item->getValue()
                                        : item->getValue() + 1);
    }
}

void UI_MixedMediaControls::MergeEmbedUI(WindowRef window) {
    if (!mItems.hasAllItems()) {
        return;
    }
    LocalizeTitle(window, kBoxSignature, kMixedMediaBoxID, CFSTR("MIXED_MEDIA"));
    LocalizeTitle(window, kBoxSignature, kAllPagesBoxID, CFSTR("ALL_PAGES"));
    LocalizeTitle(window, kControlSignature, kDefineID, CFSTR("DEFINE"));
    FillPopup(window, kPageSizeID, mItems.pageSizeItem());
    FillPopup(window, kInputSlotID, mItems.inputSlotItem());
    FillPopup(window, kMediaTypeID, mItems.mediaTypeItem());
    // The list holds only the three items: the popups for further features stay unused.
    for (SInt32 id = kFirstExtraID; id <= kLastExtraID; ++id) {
        if (ControlRef extra = FindControl(window, kControlSignature, id)) {
            DisableControl(extra);
            SetControlTitleWithCFString(extra, CFSTR(""));
        }
    }
    // Stays false when the list lacks any of the three items, since the method returns before
    // this.
    mBuilt = true;
}

bool UI_MixedMediaControls::HandleMixedMediaControl(ControlRef control) {
    // Any other control clears the note, so a stale item is never applied by a later command.
    mClickedItem = mItems.findByPopup(control);
    mClicked = mClickedItem != nullptr ? control : nullptr;
    return mClickedItem != nullptr;
}

void UI_MixedMediaControls::ProcessMixedMediaCommand() {
    if (mClicked != nullptr && mClickedItem != nullptr) {
        SInt32 value = GetControl32BitValue(mClicked);
        Draw1Control(mClicked);
        bool popup = dynamic_cast<MixedMediaPPDItem*>(mClickedItem) != nullptr;
        // Undoes the shift from FillPopup: choosing menu item 2 on a boolean sets 1 (true).
        mClickedItem->setValue(popup ? value : value - 1);
    }
    // Cleared either way, so a command that arrives without a noted click changes nothing.
    mClicked = nullptr;
    mClickedItem = nullptr;
}
