#include "plugins/common/PDEPanel.h"

#include "pdeutils/JobTicket.h"
#include "pdeutils/PDEBundle.h"
#include "pdeutils/PDEIdentity.h"
#include "pdeutils/PPDSetup.h"
#include "pdeutils/PrinterListFile.h"
#include "pdeutils/VYRJobTicket.h"
#include "plugins/common/PDEPluginIdentity.h"
#include "ppd/VYRPPD.h"

namespace {

// Releases a CF object when it goes out of scope.
struct CFReleaser {
    CFTypeRef object;
    ~CFReleaser() {
        if (object != nullptr) {
            CFRelease(object);
        }
    }
};

// The status to report for a job ticket whose save failed.
OSStatus SaveFailure(const VYRJobTicket& jobTicket) {
    return jobTicket.Status() != noErr ? jobTicket.Status() : OSStatus(ioErr);
}

} // namespace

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
    CFStringRef nibName = CreateNIBFileName();
    if (nibName == nullptr) {
        mLastStatus = memFullErr;
        return;
    }
    mLastStatus = CreateNibReferenceWithCFBundle(mBundle, nibName, &mNibRef);
    CFRelease(nibName);
    if (mLastStatus != noErr) {
        mNibRef = nullptr;
        return;
    }
    mTitle = PDEBundle::GetLocalizedCFString(CFSTR("PDE Panel Title"), mBundle);
    mValid = true;
}

PDEPanel::~PDEPanel() {
    // The derived panel has deleted its pane and data object by now.
    delete mPPD;
    mPPD = nullptr;
    if (mNibRef != nullptr) {
        DisposeNibReference(mNibRef);
    }
    if (mTitle != nullptr) {
        CFRelease(mTitle);
    }
    if (mResFile != -1) {
        CFBundleCloseBundleResourceMap(mBundle, mResFile);
        mResFile = -1;
    }
}

PDEPanel::UseOwnResFile::UseOwnResFile(SInt16 resFile) : mSaved(CurResFile()) {
    if (resFile != -1) {
        UseResFile(resFile);
    }
}

PDEPanel::UseOwnResFile::~UseOwnResFile() {
    UseResFile(mSaved);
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
    DeleteModel();
    delete mPPD;
    mPPD = nullptr;
}

bool PDEPanel::SetupPPD(VYRJobTicket& jobTicket, bool& restored) {
    restored = false;
    delete mPPD;
    mPPD = nullptr;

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
    mPPD = jobTicket.RestorePPD(bundleID, url);
    if (mPPD != nullptr) {
        restored = true;
        return true;
    }
    VYRPPD* parsed = ::SetupPPD(mSession, bundleID);
    if (parsed == nullptr) {
        return false;
    }
    // A model of a PPD the plug-in does not serve, or one that failed to parse, is no model.
    if (!parsed->IsValidPrinterName() || !parsed->IsValidPPD()) {
        delete parsed;
        return false;
    }
    mPPD = parsed;
    return true;
}

OSStatus PDEPanel::Initialize(PMPDEFlags* flags, PMPDERef ref, ControlRef parentUserPane,
                              PMPrintSession session) {
    if (session == nullptr) {
        return 1;
    }
    UseOwnResFile resFile(mResFile);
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
    CFStringRef key = CreatePostscriptDataFileKey();
    if (key == nullptr) {
        return 1;
    }
    CFReleaser keyReleaser{key};
    PrintSettingsTicket settings(mSession);
    VYRJobTicket jobTicket(&settings, key);
    if (!jobTicket.Valid()) {
        return 1;
    }

    CFURLRef ppdURL = nullptr;
    FSRef ppdFile;
    mLastStatus = GetPPDFile(mSession, ppdURL, ppdFile);
    if (mLastStatus != noErr) {
        return 1;
    }

    CFURLRef contents = CreatePDEContentsURL(GetBundleID());
    if (contents == nullptr) {
        return 1;
    }
    CFReleaser contentsReleaser{contents};
    PrinterListFile printers(contents, kCFPropertyListImmutable);
    if (!printers.Valid()) {
        return 1;
    }
    if (!PPDX::ValidateFileName(ppdURL, printers.Get(), nullptr)) {
        // Not a printer of this plug-in: an earlier job-data path must not reach the filter.
        jobTicket.Invalidate(GetBundleID());
        return 1;
    }

    bool restored = false;
    if (!SetupPPD(jobTicket, restored)) {
        return 1;
    }
    if (BuildModel(jobTicket, settings) != noErr) {
        return 1;
    }
    if (!jobTicket.Save(GetBundleID())) {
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
    CFStringRef key = CreatePostscriptDataFileKey();
    if (key == nullptr) {
        return memFullErr;
    }
    CFReleaser keyReleaser{key};
    VYRJobTicket jobTicket(&settings, key);
    if (!jobTicket.Valid()) {
        return 1;
    }
    return SyncWithJobTicket(jobTicket, settings, reinitialise);
}

OSStatus PDEPanel::SyncWithJobTicket(VYRJobTicket& jobTicket, PrintSettingsTicket& settings,
                                     bool reinitialise) {
    if (reinitialise) {
        ReleaseModelForRebuild();
        delete mPPD;
        mPPD = nullptr;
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
        if (!jobTicket.Save(GetBundleID())) {
            return SaveFailure(jobTicket);
        }
        return noErr;
    }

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
        jobTicket.SavePPD(mPPD, GetBundleID(), ppdURL);
    }
    // A job-data file that cannot be handed over would print the job without this panel's
    // records: the dialog is told.
    if (!jobTicket.Save(GetBundleID())) {
        return SaveFailure(jobTicket);
    }
    return noErr;
}

OSStatus PDEPanel::GetSummaryText(CFArrayRef* titles, CFArrayRef* values) {
    if (titles == nullptr || values == nullptr) {
        return kPMInvalidPDEContext;
    }
    *titles = nullptr;
    *values = nullptr;
    UseOwnResFile resFile(mResFile);
    CFMutableArrayRef titleArray =
        CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
    CFMutableArrayRef valueArray =
        CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
    OSStatus status = noErr;
    if (titleArray == nullptr || valueArray == nullptr) {
        status = memFullErr;
    } else if (HasModel()) {
        for (;;) {
            CFMutableStringRef title = CFStringCreateMutable(kCFAllocatorDefault, 0);
            CFMutableStringRef value = CFStringCreateMutable(kCFAllocatorDefault, 0);
            int result = memFullErr;
            if (title != nullptr && value != nullptr) {
                result = GetSummaryLine(title, value);
                if (result == 1) {
                    CFArrayAppendValue(titleArray, title);
                    CFArrayAppendValue(valueArray, value);
                }
            }
            if (title != nullptr) {
                CFRelease(title);
            }
            if (value != nullptr) {
                CFRelease(value);
            }
            if (result != 1) {
                if (result != 0) {
                    status = result;
                }
                break;
            }
        }
    }
    if (status != noErr || titleArray == nullptr || CFArrayGetCount(titleArray) == 0) {
        if (titleArray != nullptr) {
            CFRelease(titleArray);
        }
        if (valueArray != nullptr) {
            CFRelease(valueArray);
        }
        return status;
    }
    *titles = titleArray;
    *values = valueArray;
    return noErr;
}

OSStatus PDEPanel::Open() {
    WillOpen();
    ShowPane();
    return noErr;
}

OSStatus PDEPanel::Close() {
    HidePane();
    return noErr;
}
