// MixedMediaData: Quirepane's data object. It ties the panel to the All Pages items (the item
// list over the PPD's three paper options) and to the mixed-media controller, and carries the
// ticket storage, the job record and the summary lines of the items.
#pragma once

#include "platform/printcore/PrintCore.h"
#include "plugins/quirepane/MMMainEntryController.h"
#include "plugins/quirepane/MixedMediaPPDItemList.h"

#include <memory>

class JobTicket;
class VYRJobTicket;
class VYRPPD;

class MixedMediaData {
public:
    // Builds the item list; when it is valid, the controller (output format 1) with the PPD
    // and the bundle, restored from the session's print settings ticket.
    MixedMediaData(VYRPPD* ppd, PMPrintSession session, CFBundleRef bundle);
    ~MixedMediaData();
    MixedMediaData(const MixedMediaData&) = delete;
    MixedMediaData& operator=(const MixedMediaData&) = delete;

    bool Valid() const { return mValid; }
    MixedMediaPPDItemList& GetItemList() { return mItems; }
    MMMainEntryController* GetController() const { return mController.get(); }
    VYRPPD* GetPPD() const { return mPPD; }

    OSStatus SaveMMPresets(JobTicket& ticket, CFStringRef client);
    OSStatus RestoreMMPresets(JobTicket& ticket);
    // The record at site 81: -50 for an invalid job ticket.
    OSStatus OutPostscriptData(VYRJobTicket& jobTicket);
    // The items' lines, one per call: 1 with a line, 0 after the last (the walk then starts
    // again). `more` is the item's enabled flag.
    int GetSummaryLine(CFMutableStringRef title, CFMutableStringRef value, bool& more);

private:
    bool mValid = false;
    MixedMediaPPDItemList mItems;
    VYRPPD* mPPD;
    std::unique_ptr<MMMainEntryController> mController;
    int mSummaryLine = 0;
};
