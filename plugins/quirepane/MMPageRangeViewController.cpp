#include "plugins/quirepane/MMPageRangeViewController.h"

#include "plugins/quirepane/MMMainEntryController.h"
#include "plugins/quirepane/MMMainViewController.h"
#include "plugins/quirepane/MMPageRangeModel.h"

namespace {

constexpr UInt32 kSaveCommand = 0x73617665;   // 'save'
constexpr UInt32 kModifyCommand = 0x6D6F6420; // 'mod '
constexpr UInt32 kCloseCommand = 0x636C6F73;  // 'clos'
// The popups start below the page field.
constexpr SInt32 kPopupOffset = 50;

} // namespace

MMPageRangeViewController::MMPageRangeViewController(MMMainEntryController& controller)
    : MMViewController(controller), mKeyFilterUPP(NewControlKeyFilterUPP(NumericKeyFilterProcPtr)) {
}

MMPageRangeViewController::~MMPageRangeViewController() {
    if (ControlRef field = FindControl(kPagesID)) {
        ControlKeyFilterUPP none = nullptr;
        SetControlData(field, kControlEntireControl, kControlEditTextKeyFilterTag, sizeof none,
                       &none);
    }
    DisposeControlKeyFilterUPP(mKeyFilterUPP);
}

OSStatus MMPageRangeViewController::OpenUI() {
    mNewEntry = mEntry == nullptr;
    mModel = TakeModel(
        mNewEntry ? std::make_unique<MMPageRangeModel>(mController, mController.GetPPDManager())
                  : mEntry->Duplicate());
    OSStatus status = OpenWindow(CFSTR("MMPageRange"), CFSTR("Page Range"));
    if (status != noErr) {
        return status;
    }
    InstallViewHandler(SheetEvents());
    setPopupOffset(kPopupOffset);
    const SInt32 extra = populateControlsPane(FindControl(kPaneID));
    MoveControlsDown({kCloseID, kSaveID, kModifyID}, extra);
    GrowWindow(extra);
    ControlRef field = FindControl(kPagesID);
    if (field != nullptr) {
        SetControlData(field, kControlEntireControl, kControlEditTextKeyFilterTag,
                       sizeof mKeyFilterUPP, &mKeyFilterUPP);
    }
    if (mNewEntry) {
        DisableControl(FindControl(kModifyID));
    } else {
        mLastText = mModel->GetPageRange();
        MMSetControlText(field, mLastText);
    }
    ShowAsSheet();
    return noErr;
}

OSStatus MMPageRangeViewController::HandleEvent(EventRef event) {
    switch (CommandOf(event)) {
    case kSaveCommand:
        SaveCurrentRange(true);
        return noErr;
    case kModifyCommand:
        SaveCurrentRange(false);
        return noErr;
    case kCloseCommand:
        sendParentCloseEvent();
        return noErr;
    default:
        return MMViewController::HandleEvent(event);
    }
}

void MMPageRangeViewController::SaveCurrentRange(bool addNew) {
    StorePopups(mPopups, *mModel);
    SaveRangeInfo();
    EnableControl(FindControl(kModifyID));
    if (addNew) {
        std::unique_ptr<MMDataModel> entry = mModel->Duplicate();
        mEntry = entry.get();
        mController.AddRange(std::move(entry));
        mNewEntry = false;
    } else if (mEntry != nullptr && mController.GetItemIndex(mEntry) >= 0) {
        MMCopyEntryData(*mModel, *mEntry);
        if (mParent != nullptr) {
            mParent->UpdateRow(mEntry);
        }
    }
}

void MMPageRangeViewController::SaveRangeInfo() {
    std::string text = MMControlText(FindControl(kPagesID));
    auto* range = static_cast<MMPageRangeModel*>(mModel);
    if (text != mLastText && range->SetPagesFromText(text)) {
        mLastText = text;
    }
}
