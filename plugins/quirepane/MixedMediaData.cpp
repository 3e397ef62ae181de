/*
 * Owns the All Pages item list and, only when that list is valid, the mixed-media controller;
 * ticket and job-record calls go through to the storage functions. Every forwarding call returns
 * paramErr when there is no controller. GetSummaryLine walks the items with a counter kept between
 * calls: it starts at the first item, ends after the last item or after 100 lines, and then resets
 * the counter so the next call starts over.
 */
#include "plugins/quirepane/MixedMediaData.h"

#include "pdeutils/JobTicket.h"
#include "pdeutils/VYRJobTicket.h"
#include "plugins/quirepane/MMMainViewController.h"
#include "plugins/quirepane/MMTicketStorage.h"

namespace {

// The most summary lines the items give.
constexpr int kMaxSummaryLines = 100;

} // namespace

MixedMediaData::MixedMediaData(VYRPPD* ppd, PMPrintSession session, CFBundleRef bundle)
    : mItems(ppd, true), mPPD(ppd) {
    mValid = mItems.isValid();
    if (!mValid) {
        return;
    }
    mController = std::make_unique<MMMainEntryController>();
    mController->SetPPDManager(ppd);
    mController->SetBundle(bundle);
    // The factory captures the bundle, so each window the controller asks for is a main view
    // controller over that bundle.
    mController->SetWindowFactory([bundle](MMMainEntryController& controller) {
        return std::unique_ptr<MMEntryWindow>(new MMMainViewController(controller, bundle));
    });
    PrintSettingsTicket settings(session);
    if (settings.Valid()) {
        RestoreMMPresets(settings);
    }
}

MixedMediaData::~MixedMediaData() = default;

OSStatus MixedMediaData::SaveMMPresets(JobTicket& ticket, CFStringRef client) {
    return mController ? ::SaveMMPresets(*mController, ticket, client) : OSStatus(paramErr);
}

OSStatus MixedMediaData::RestoreMMPresets(JobTicket& ticket) {
    return mController ? ::RestoreMMPresets(*mController, ticket) : OSStatus(paramErr);
}

OSStatus MixedMediaData::OutPostscriptData(VYRJobTicket& jobTicket) {
    if (!mController || !jobTicket.Valid()) {
        return paramErr;
    }
    return OutMMPostscriptData(*mController, jobTicket);
}

int MixedMediaData::GetSummaryLine(CFMutableStringRef title, CFMutableStringRef value, bool& more) {
    MixedMediaItem* item = mSummaryLine == 0 ? mItems.getFirstFeature() : mItems.getNextFeature();
    // The counter rises only when there is an item, so the call after the 100th line takes it to
    // 101 and ends the walk.
    if (item == nullptr || ++mSummaryLine > kMaxSummaryLines) {
        mSummaryLine = 0;
        return 0;
    }
    item->getFeatureSummaryInfo(title, value, more);
    more = item->isEnabled();
    return 1;
}
