/*
 * Base of the entry-editing sheets. OpenSheet makes the working model and lays the window out. The
 * subclass's Save fills the working model from the controls and calls CommitEntry, which adds or
 * writes through the controller and refreshes the parent's row. The page field's key filter is
 * installed by OpenSheet and removed in the destructor.
 */
#include "plugins/quirepane/MMEntrySheet.h"

#include "plugins/quirepane/MMMainEntryController.h"
#include "plugins/quirepane/MMMainViewController.h"
#include "plugins/quirepane/MMSetupAlerts.h"

namespace {

constexpr UInt32 kSaveCommand = 0x73617665;   // 'save'
constexpr UInt32 kModifyCommand = 0x6D6F6420; // 'mod '
constexpr UInt32 kCloseCommand = 0x636C6F73;  // 'clos'

// A field that cannot be found is left alone.
void SetKeyFilter(ControlRef field, ControlKeyFilterUPP filter) {
    if (field != nullptr) {
        SetControlData(field, kControlEntireControl, kControlEditTextKeyFilterTag, sizeof filter,
                       &filter);
    }
}

} // namespace

MMEntrySheet::MMEntrySheet(MMMainEntryController& controller, SInt32 pageFieldID, SInt32 modifyID)
    : MMViewController(controller), mPageFieldID(pageFieldID), mModifyID(modifyID),
      mKeyFilterUPP(NewControlKeyFilterUPP(NumericKeyFilterProcPtr)) {}

MMEntrySheet::~MMEntrySheet() {
    // The filter is taken off the field before the UPP is disposed, so the field never holds a
    // disposed filter.
    SetKeyFilter(FindControl(mPageFieldID), nullptr);
    DisposeControlKeyFilterUPP(mKeyFilterUPP);
}

OSStatus MMEntrySheet::OpenSheet(CFStringRef file, CFStringRef window,
                                 std::unique_ptr<MMDataModel> fresh, SInt32 paneID,
                                 std::initializer_list<SInt32> buttons) {
    mNewEntry = mEntry == nullptr;
    // An existing entry is edited through a duplicate, so the entry itself changes only when a
    // commit writes into it.
    mModel = TakeModel(mNewEntry ? std::move(fresh) : mEntry->Duplicate());
    OSStatus status = OpenWindow(file, window);
    if (status != noErr) {
        return status;
    }
    InstallViewHandler(SheetEvents());
    const SInt32 extra = populateControlsPane(FindControl(paneID));
    // The pane's extra height moves the listed buttons down and grows the window by the same
    // amount.
    MoveControlsDown(buttons, extra);
    GrowWindow(extra);
    SetKeyFilter(FindControl(mPageFieldID), mKeyFilterUPP);
    if (mNewEntry) {
        DisableControl(FindControl(mModifyID));
    }
    return noErr;
}

void MMEntrySheet::CommitEntry(bool addNew) {
    // Modify replaces only an entry the controller still holds; that entry is then left out of
    // CanKeep's counts.
    const bool replaces = !addNew && mEntry != nullptr && mController.GetItemIndex(mEntry) >= 0;
    if (!mController.CanKeep(*mModel, replaces ? mEntry : nullptr)) {
        MMTellSetupFull(mController);
        return;
    }
    if (addNew) {
        std::unique_ptr<MMDataModel> entry = mModel->Duplicate();
        // The pointer is taken before ownership moves to the controller; from here on the sheet
        // keeps its own working model and later Modify writes go into this copy.
        mEntry = entry.get();
        mController.AddRange(std::move(entry));
    } else if (replaces) {
        MMCopyEntryData(*mModel, *mEntry);
    }
    // From here on the sheet modifies the saved entry.
    mNewEntry = false;
    EnableControl(FindControl(mModifyID));
    if (mParent != nullptr && mEntry != nullptr) {
        mParent->UpdateRow(mEntry);
    }
}

void MMEntrySheet::Refuse() {
    SysBeep(1);
}

OSStatus MMEntrySheet::HandleEvent(EventRef event) {
    switch (CommandOf(event)) {
    case kSaveCommand:
        Save(true);
        return noErr;
    case kModifyCommand:
        Save(false);
        return noErr;
    case kCloseCommand:
        sendParentCloseEvent();
        return noErr;
    default:
        return MMViewController::HandleEvent(event);
    }
}
