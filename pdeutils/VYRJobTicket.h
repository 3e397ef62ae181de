// A panel's job ticket: the PostScript fragments to insert into the job, each with its injection
// site, handed to the vendor's filter as the job-data file (see JobDataFile.h) whose path is
// stored in the print settings ticket under the job-data key ("VYR.PSData." + the bundle
// identifier). It also keeps the parsed PPD's state in the print settings ticket (SavePPD,
// RestorePPD; PPDSetup.cpp).
#pragma once

#include "pdeutils/JobTicket.h"

class JobDataFileHistory;
class PPDXControl;
class VYRPPD;

typedef SInt32 PostScriptInjectionSite;

class VYRJobTicket : public JobTicket {
public:
    // Borrows `ticket`; copies `jobDataKey`. Starts with the record array the session holds under
    // the key when it holds a well-formed one (a copy of it), else with an empty array. Not
    // valid for a null or invalid ticket or a null key. `history` (borrowed, may be null) holds
    // the files the panel handed over earlier in this dialog: Save removes the one it replaces.
    VYRJobTicket(PrintSettingsTicket* ticket, CFStringRef jobDataKey,
                 JobDataFileHistory* history = nullptr);
    ~VYRJobTicket() override;

    bool Valid() const { return mJobValid; }
    // Makes the empty record array: 0 or -108.
    OSStatus Create();

    // Appends one record (a copy of the bytes). A length of 0 adds nothing and returns true; so
    // does a ticket without record array. False, with status -108, when the record cannot be
    // made.
    bool Add(PostScriptInjectionSite site, const unsigned char* bytes, UInt32 length);
    bool Add(PostScriptInjectionSite site, const char* bytes, UInt32 length);
    // The control's whole PostScript as one record; false for a null control or when its
    // PostScript cannot be had.
    bool Add(PostScriptInjectionSite site, PPDXControl* control);

    // Writes the job-data file and stores its path in the print settings ticket. True when the
    // records were handed over, or when there was nothing to hand over (nothing added, or nothing
    // added since the last successful save). A failure leaves the ticket as it was, removes any
    // file begun, keeps the records and reports false with the reason in Status(). The file the
    // new one replaces in the ticket is removed when the history holds it.
    bool Save(CFStringRef clientID);
    // Removes the job-data key from the print settings ticket; the argument is not used.
    bool Invalidate(CFStringRef unused);
    // Sets "com.apple.print.PrintSettings.PMCopies" in the print settings ticket.
    bool EnforceCopiesLimit(CFStringRef clientID, SInt32 copies);

    // The parsed PPD's state in the print settings ticket under the bundle identifier, with the
    // path and fingerprint of the PPD file `url` it was parsed from (SavedPPDOrigin.h).
    bool SavePPD(VYRPPD* ppd, CFStringRef bundleID, CFURLRef url);
    // The PPD rebuilt from that state, for the PPD file `url`; null when there is none, it was
    // made from another PPD file or other contents of this one (the caller parses the PPD
    // instead), or the rebuilt PPD is not valid for this plug-in.
    VYRPPD* RestorePPD(CFStringRef bundleID, CFURLRef url);

    UInt32 RecordCount() const { return mRecordCount; }
    CFArrayRef Records() const { return mRecords; }
    CFStringRef JobDataKey() const { return mKey; }
    bool Dirty() const { return mDirty; }
    OSStatus Status() const { return mJobStatus; }
    // Why the file of the last Save that wrote one is readable by every local user (a static
    // English text); null when only its owner and the spooler's user may read it.
    const char* OpenAccessReason() const { return mOpenAccessReason; }

private:
    PrintSettingsTicket* mPrintSettingsTicket = nullptr;
    JobDataFileHistory* mHistory = nullptr;
    CFStringRef mKey = nullptr;
    UInt32 mRecordCount = 0;
    CFMutableArrayRef mRecords = nullptr;
    OSStatus mJobStatus = noErr;
    const char* mOpenAccessReason = nullptr;
    bool mDirty = true;
    bool mJobValid = false;
};
