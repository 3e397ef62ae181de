/*
 * Runs the lifecycle of a print-dialog panel. The constructor gathers the bundle, an optional
 * resource map, the NIB and the title, and marks the panel valid only when all succeed. Initialize
 * checks the session and printer, drops any old model and builds a new one from the PPD and a job
 * ticket. Sync either rebuilds the model when asked to reinitialise or commits the current one,
 * and both paths save the job ticket. The model itself is reached through BuildModel,
 * RebuildModel, CommitModel and DeleteModel, while this class holds mPPD, the NIB reference and
 * the resource map.
 */
#include "plugins/common/PDEPanel.h"

#include "pdeutils/JobTicket.h"
#include "pdeutils/PDEBundle.h"
#include "pdeutils/PDEIdentity.h"
#include "pdeutils/PPDSetup.h"
#include "pdeutils/PrinterListFile.h"
#include "pdeutils/UserNotice.h"
#include "pdeutils/VYRJobTicket.h"
#include "plugins/common/PDEPluginIdentity.h"
#include "ppd/VYRPPD.h"

namespace {

// The status to report for a job ticket whose save failed.
OSStatus SaveFailure(const VYRJobTicket& jobTicket) {
    // A failed save with no status of its own is reported as ioErr, so a failure never reads as
    // noErr.
    return jobTicket.Status() != noErr ? jobTicket.Status() : OSStatus(ioErr);
}

} // namespace

// Each early return leaves mValid unset, which PDEPrologue treats as a failed panel. An mResFile
// of -1 means there is no resource map to use or close.
PDEPanel::PDEPanel() {
    mBundle = GetBundleRef();
    if (mBundle == nullptr) {
        return;
    }
    if (gPDEPluginIdentity.opensResourceMap) {
        mResFile = CFBundleOpenBundleResourceMap(mBundle);
        if (mResFile == -1) {
            return;
        }
    }
    PDEBundle::InitBundle(mBundle);
    CFRef<CFStringRef> nibName(CreateNIBFileName());
    if (!nibName) {
        mLastStatus = memFullErr;
        return;
    }
    // A failed NIB creation sets mNibRef back to null so the destructor does not dispose of it.
    mLastStatus = CreateNibReferenceWithCFBundle(mBundle, nibName.get(), &mNibRef);
    if (mLastStatus != noErr) {
        mNibRef = nullptr;
        return;
    }
    mTitle.reset(PDEBundle::GetLocalizedCFString(CFSTR("PDE Panel Title"), mBundle));
    mValid = true;
}

PDEPanel::~PDEPanel() {
    // The derived panel has deleted its pane and data object by now.
    mPPD.reset();
    if (mNibRef != nullptr) {
        DisposeNibReference(mNibRef);
    }
    if (mResFile != -1) {
        CFBundleCloseBundleResourceMap(mBundle, mResFile);
        mResFile = -1;
    }
}

void PDEPanel::UseOwnResFile() const {
    if (mResFile != -1) {
        UseResFile(mResFile);
    }
}

void PDEPanel::RecordPaneBounds() {
    mPaneBoundsRecorded =
        mParentUserPane != nullptr && GetControlBounds(mParentUserPane, &mPaneBounds) != nullptr;
}

void PDEPanel::ReapplyPaneBounds() {
    if (gPDEPluginIdentity.reappliesPaneBounds && mPaneBoundsRecorded) {
        SetControlBounds(mParentUserPane, &mPaneBounds);
    }
}

void PDEPanel::PaneSize(UInt32& width, UInt32& height) const {
    width = gPDEPluginIdentity.paneWidth;
    height = gPDEPluginIdentity.paneHeight;
}

void PDEPanel::DiscardModel() {
    // The model is deleted while mPPD still exists, and the PPD is released after it.
    DeleteModel();
    mPPD.reset();
}

bool PDEPanel::SetupPPD(VYRJobTicket& jobTicket, bool& restored) {
    restored = false;
    // Any older PPD is dropped first, so every false return leaves mPPD empty.
    mPPD.reset();

    CFURLRef url = nullptr;
    FSRef file;
    OSStatus status = GetPPDFile(mSession, url, file);
    if (status != noErr) {
        mLastStatus = status;
        return false;
    }
    CFStringRef bundleID = GetBundleID();
    if (bundleID == nullptr) {
        mLastStatus = memFullErr;
        return false;
    }
    // A PPD restored from the job ticket's saved state is used as is and skips the parse; restored
    // tells the caller which way it came.
    if (RestoresSavedPPD()) {
        mPPD.reset(jobTicket.RestorePPD(bundleID, url));
        if (mPPD != nullptr) {
            restored = true;
            return true;
        }
    }
    std::unique_ptr<VYRPPD> parsed(::SetupPPD(mSession, bundleID));
    // A model of a PPD the plug-in does not serve, or one that failed to parse, is no model.
    if (parsed == nullptr || !parsed->IsValidPrinterName() || !parsed->IsValidPPD()) {
        return false;
    }
    mPPD = std::move(parsed);
    return true;
}

OSStatus PDEPanel::Initialize(PMPDEFlags* flags, PMPDERef ref, ControlRef parentUserPane,
                              PMPrintSession session) {
    // Initialize reports every failure as 1. mInitialized becomes true only after the whole model
    // is built.
    if (session == nullptr) {
        return 1;
    }
    SaveRestoreResFile saved;
    // The panel's own resource file is current for the rest of the call.
    UseOwnResFile();
    PrinterInfoTicket info(session);
    if (!info.Valid()) {
        return 1;
    }
    if (flags != nullptr) {
        *flags = 0;
    }
    mSession = session;
    mPDERef = ref;
    mParentUserPane = parentUserPane;
    RecordPaneBounds();
    mInitialized = false;
    // A second Initialize of the same panel starts from nothing.
    DiscardModel();

    // Any failure inside the build discards the partial model, so a failed Initialize leaves mPPD
    // empty.
    if (InitializeModel(info) != noErr) {
        DiscardModel();
        return 1;
    }
    mInitialized = true;
    return noErr;
}

OSStatus PDEPanel::InitializeModel(PrinterInfoTicket& info) {
    if (!info.PPDKeyExists()) {
        return 1;
    }
    CFRef<CFStringRef> key(CreatePostscriptDataFileKey());
    if (!key) {
        return 1;
    }
    PrintSettingsTicket settings(mSession);
    VYRJobTicket jobTicket(&settings, key.get(), &mJobDataFiles);
    if (!jobTicket.Valid()) {
        return 1;
    }

    CFURLRef ppdURL = nullptr;
    FSRef ppdFile;
    mLastStatus = GetPPDFile(mSession, ppdURL, ppdFile);
    if (mLastStatus != noErr) {
        return 1;
    }

    CFRef<CFURLRef> contents(CreatePDEContentsURL(GetBundleID()));
    if (!contents) {
        return 1;
    }
    PrinterListFile printers(contents.get(), kCFPropertyListImmutable);
    if (!printers.Valid()) {
        return 1;
    }
    // The PPD's URL is checked against the printer list read from the plug-in's contents.
    if (!PPDX::ValidateFileName(ppdURL, printers.Get(), nullptr)) {
        // Not a printer of this plug-in: an earlier job-data path must not reach the filter.
        if (RemovesEntryOfUnsupportedPrinter()) {
            jobTicket.Invalidate(GetBundleID());
        }
        return 1;
    }

    bool restored = false;
    if (!SetupPPD(jobTicket, restored)) {
        return 1;
    }
    if (BuildModel(jobTicket, settings) != noErr) {
        return 1;
    }
    // A failed save is kept in mLastStatus as the ticket's own status, or ioErr.
    if (!SaveJobTicket(jobTicket)) {
        mLastStatus = SaveFailure(jobTicket);
        return 1;
    }
    return noErr;
}

OSStatus PDEPanel::Sync(PMPrintSession session, bool reinitialise) {
    if (session == nullptr) {
        return kPMInvalidPrintSession;
    }
    PrintSettingsTicket settings(session);
    if (!settings.Valid()) {
        return 1;
    }
    mSession = session;
    CFRef<CFStringRef> key(CreatePostscriptDataFileKey());
    if (!key) {
        return memFullErr;
    }
    VYRJobTicket jobTicket(&settings, key.get(), &mJobDataFiles);
    if (!jobTicket.Valid()) {
        return 1;
    }
    return SyncWithJobTicket(jobTicket, settings, reinitialise);
}

OSStatus PDEPanel::SyncWithJobTicket(VYRJobTicket& jobTicket, PrintSettingsTicket& settings,
                                     bool reinitialise) {
    // Reinitialising releases the model for rebuild before dropping the PPD, then sets up a fresh
    // PPD and reapplies the pane bounds before RebuildModel. A failed PPD setup is reported as
    // memFullErr whatever its cause.
    if (reinitialise) {
        ReleaseModelForRebuild();
        mPPD.reset();
        bool restored = false;
        if (!SetupPPD(jobTicket, restored)) {
            DiscardModel();
            return memFullErr;
        }
        ReapplyPaneBounds();
        OSStatus status = RebuildModel(jobTicket, settings);
        if (status != noErr) {
            DiscardModel();
            return status;
        }
        if (!SaveJobTicket(jobTicket)) {
            return SaveFailure(jobTicket);
        }
        return noErr;
    }

    // Without a model, after a failed or absent Initialize, Sync commits nothing and reports
    // success.
    if (mPPD == nullptr) {
        return noErr;
    }
    OSStatus status = CommitModel(jobTicket, settings);
    if (status != noErr) {
        DiscardModel();
        return status;
    }
    // The saved state only spares the next call a parse; failing to save it is not reported.
    CFURLRef ppdURL = nullptr;
    FSRef ppdFile;
    if (GetPPDFile(mSession, ppdURL, ppdFile) == noErr) {
        jobTicket.SavePPD(mPPD.get(), GetBundleID(), ppdURL);
    }
    // A job-data file that cannot be handed over would print the job without this panel's
    // records: the dialog is told.
    if (!SaveJobTicket(jobTicket)) {
        return SaveFailure(jobTicket);
    }
    return noErr;
}

bool PDEPanel::SaveJobTicket(VYRJobTicket& jobTicket) {
    if (!jobTicket.Save(GetBundleID())) {
        return false;
    }
    // The ticket's access reason is passed on after every successful save.
    TellJobDataReadableOnce(jobTicket.OpenAccessReason());
    return true;
}

OSStatus PDEPanel::GetSummaryText(CFArrayRef* titles, CFArrayRef* values) {
    if (titles == nullptr || values == nullptr) {
        return kPMInvalidPDEContext;
    }
    *titles = nullptr;
    *values = nullptr;
    SaveRestoreResFile saved;
    UseOwnResFile();
    CFRef<CFMutableArrayRef> titleArray(
        CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks));
    CFRef<CFMutableArrayRef> valueArray(
        CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks));
    if (!titleArray || !valueArray) {
        return memFullErr;
    }
    // featureLines is counted after CollectSummary and before AppendSummaryLines, so only feature
    // lines decide the outcome. When only appended lines exist, both outputs stay null and noErr
    // is returned.
    OSStatus status = HasModel() ? CollectSummary(titleArray.get(), valueArray.get()) : noErr;
    const CFIndex featureLines = CFArrayGetCount(titleArray.get());
    if (status == noErr && HasModel()) {
        status = AppendSummaryLines(titleArray.get(), valueArray.get());
    }
    // No feature lines, or an error: both outputs stay null.
    if (status != noErr || featureLines == 0) {
        return status;
    }
    *titles = titleArray.release();
    *values = valueArray.release();
    return noErr;
}

OSStatus PDEPanel::CollectSummary(CFMutableArrayRef titles, CFMutableArrayRef values) {
    for (;;) {
        CFRef<CFMutableStringRef> title(CFStringCreateMutable(kCFAllocatorDefault, 0));
        CFRef<CFMutableStringRef> value(CFStringCreateMutable(kCFAllocatorDefault, 0));
        if (!title || !value) {
            return memFullErr;
        }
        int result = GetSummaryLine(title.get(), value.get());
        // GetSummaryLine answers 1 for a line, 0 at the end, and any other value as an error
        // status. For example, two lines followed by 0 append two entries and return noErr.
        if (result != 1) {
            return result == 0 ? OSStatus(noErr) : OSStatus(result);
        }
        CFArrayAppendValue(titles, title.get());
        CFArrayAppendValue(values, value.get());
    }
}

OSStatus PDEPanel::Open() {
    // WillOpen runs before the pane is shown.
    WillOpen();
    ShowPane();
    return noErr;
}

OSStatus PDEPanel::Close() {
    HidePane();
    return noErr;
}
