/*
 * Makes a cover entry that records its side in one byte. The byte is written after the base
 * model's data and read back from the same key. Choosing a side also sets the page-range text to
 * that side's localised name, cut to 99 bytes.
 */
#include "plugins/quirepane/MMCoverModel.h"

namespace {

constexpr size_t kMaxSideName = 99;

} // namespace

MMCoverModel::MMCoverModel(MMMainEntryController& controller, VYRPPD* ppd)
    : MMDataModel(controller, ppd, kMMCoverModel, "MMCover") {}

std::unique_ptr<MMDataModel> MMCoverModel::Duplicate() const {
    auto copy = std::make_unique<MMCoverModel>(GetController(), GetPPD());
    CopyControlSettings(*copy);
    // The side is applied again after the values are copied, so the copy's page-range text comes
    // from its own localisation and is not copied.
    if (isFrontCover()) {
        copy->MakeFront();
    } else {
        copy->MakeBack();
    }
    return copy;
}

void MMCoverModel::MakeFront() {
    mFront = 1;
    SetPageRange(Localized("Front", kMaxSideName));
}

void MMCoverModel::MakeBack() {
    mFront = 0;
    SetPageRange(Localized("Back", kMaxSideName));
}

OSStatus MMCoverModel::Serialize(const MMSaveFunc& save, const std::string& prefix) const {
    OSStatus status = MMDataModel::Serialize(save, prefix);
    MMKeepFirstError(status, MMSaveInt(save, prefix + ".isFrontCover", mFront));
    return status;
}

OSStatus MMCoverModel::Restore(const MMRestoreFunc& restore, const std::string& prefix) {
    MMDataModel::Restore(restore, prefix);
    MMRead front = MMReadKey(restore, prefix + ".isFrontCover");
    // A missing key keeps the current side. A value that is present but is not a number counts as
    // the back cover.
    if (front.text) {
        mFront = front.Number().value_or(0) != 0 ? 1 : 0;
    }
    // Only this key's read status is returned; the status of the base restore is dropped.
    return front.status;
}

OSStatus MMCoverModel::GetSummaryText(CFMutableArrayRef titles, CFMutableArrayRef values) const {
    MMAddSummaryPair(titles, values, LocalizedCF("Cover Location:").get(),
                     LocalizedCF(isFrontCover() ? "Front" : "Back").get());
    return MMDataModel::GetSummaryText(titles, values);
}
