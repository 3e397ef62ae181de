/*
 * Runs the page-range sheet. OpenUI opens it on a new MMPageRangeModel and, for an existing entry,
 * fills the pages field from the model's text. Save goes through SaveCurrentRange, which parses
 * the field into the model before it stores the popups and commits the entry.
 */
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
        MMSetControlText(FindControl(kPagesID), mModel->GetPageRange());
    }
    ShowAsSheet();
    return noErr;
}

void MMPageRangeViewController::SaveCurrentRange(bool addNew) {
    // A refused text leaves the model untouched, so refusing here changes no entry and no popup
    // value.
    if (!SaveRangeInfo()) {
        Refuse();
        return;
    }
    StorePopups(mPopups, *mModel);
    CommitEntry(addNew);
}

bool MMPageRangeViewController::SaveRangeInfo() {
    // The cast relies on the model being the MMPageRangeModel that OpenUI hands to OpenSheet.
    return static_cast<MMPageRangeModel*>(mModel)->SetPagesFromText(
        MMControlText(FindControl(kPagesID)));
}
