#include "plugins/quirepane/MMPageRangeViewController.h"

#include "plugins/quirepane/MMMainEntryController.h"
#include "plugins/quirepane/MMPageRangeModel.h"

namespace {

// The popups start below the page field.
constexpr SInt32 kPopupOffset = 50;

} // namespace

MMPageRangeViewController::MMPageRangeViewController(MMMainEntryController& controller)
    : MMEntrySheet(controller, kPagesID, kModifyID) {}

OSStatus MMPageRangeViewController::OpenUI() {
    setPopupOffset(kPopupOffset);
    OSStatus status =
        OpenSheet(CFSTR("MMPageRange"), CFSTR("Page Range"),
                  std::make_unique<MMPageRangeModel>(mController, mController.GetPPDManager()),
                  kPaneID, {kCloseID, kSaveID, kModifyID});
    if (status != noErr) {
        return status;
    }
    if (!IsNewEntry()) {
        mLastText = mModel->GetPageRange();
        MMSetControlText(FindControl(kPagesID), mLastText);
    }
    ShowAsSheet();
    return noErr;
}

void MMPageRangeViewController::SaveCurrentRange(bool addNew) {
    StorePopups(mPopups, *mModel);
    SaveRangeInfo();
    CommitEntry(addNew);
}

void MMPageRangeViewController::SaveRangeInfo() {
    std::string text = MMControlText(FindControl(kPagesID));
    auto* range = static_cast<MMPageRangeModel*>(mModel);
    if (text != mLastText && range->SetPagesFromText(text)) {
        mLastText = text;
    }
}
