// Finding, parsing, saving and restoring the parsed PPD.
#include "pdeutils/PPDSetup.h"

#include "pdeutils/PDEBundle.h"
#include "pdeutils/PrinterListFile.h"
#include "pdeutils/SavedPPDOrigin.h"
#include "pdeutils/SavedPPDState.h"
#include "pdeutils/VYRJobTicket.h"
#include "platform/cf/CFRef.h"
#include "ppd/Settings.h"
#include "ppd/VYRPPD.h"

OSStatus GetPPDFile(PMPrintSession session, CFURLRef& url, FSRef& file) {
    // Cleared first so every failure leaves it null; it is set only after the URL is known to name
    // an existing file.
    url = nullptr;
    PMPrinter printer = nullptr;
    OSStatus err = PMSessionGetCurrentPrinter(session, &printer);
    if (err != noErr) {
        return err;
    }
    CFURLRef found = nullptr;
    err = PMPrinterGetDescriptionURL(printer, kPMPPDDescriptionType, &found);
    if (err != noErr) {
        return err;
    }
    if (found == nullptr || !CFURLGetFSRef(found, &file)) {
        return fnfErr;
    }
    url = found;
    return noErr;
}

namespace {

// The supported-printer list of the bundle; null when the bundle or a valid list is missing.
PrinterListFile* supportedPrinters(CFStringRef bundleID) {
    CFURLRef contents = CreatePDEContentsURL(bundleID);
    if (contents == nullptr) {
        return nullptr;
    }
    auto* list = new PrinterListFile(contents, kCFPropertyListImmutable);
    CFRelease(contents);
    if (!list->Valid()) {
        delete list;
        return nullptr;
    }
    return list;
}

} // namespace

VYRPPD* SetupPPD(PMPrintSession session, CFStringRef bundleID) {
    CFURLRef url = nullptr;
    FSRef file;
    // Only the URL is used; the FSRef just fills GetPPDFile's parameter.
    if (GetPPDFile(session, url, file) != noErr) {
        return nullptr;
    }
    PrinterListFile* list = supportedPrinters(bundleID);
    if (list == nullptr) {
        return nullptr;
    }
    auto* ppd = new VYRPPD(url, kPDEParseOptions, list->Get());
    delete list;
    return ppd;
}

bool VYRJobTicket::SavePPD(VYRPPD* ppd, CFStringRef bundleID, CFURLRef url) {
    if (bundleID == nullptr || ppd == nullptr || url == nullptr ||
        mPrintSettingsTicket == nullptr) {
        return false;
    }
    Settings settings;
    if (!settings.Valid()) {
        mJobStatus = memFullErr;
        return false;
    }
    // The settings take the parsed PPD's state and the URL it came from, which RestorePPD later
    // tests with MadeFromPPD before rebuilding.
    if (!ppd->Save(settings) || !RecordPPDOrigin(settings, url)) {
        return false;
    }
    // CreateSavedPPDState may set mJobStatus itself; the CFRef releases the data when the method
    // returns.
    CFRef<CFDataRef> saved(CreateSavedPPDState(settings, mJobStatus));
    if (!saved) {
        return false;
    }
    // Stored under the bundle identifier, where RestorePPD looks for it; success means the
    // ticket's status is noErr.
    mJobStatus = mPrintSettingsTicket->Set(bundleID, bundleID, saved.get(), false);
    return mJobStatus == noErr;
}

VYRPPD* VYRJobTicket::RestorePPD(CFStringRef bundleID, CFURLRef url) {
    if (bundleID == nullptr || url == nullptr || mPrintSettingsTicket == nullptr) {
        return nullptr;
    }
    CFDataRef saved = nullptr;
    if (mPrintSettingsTicket->Get(bundleID, saved) != noErr || saved == nullptr) {
        return nullptr;
    }
    Settings settings;
    // State that cannot be read, or that fails MadeFromPPD against url, gives null instead of a
    // parse.
    if (!ReadSavedPPDState(saved, settings) || !MadeFromPPD(settings, url)) {
        return nullptr;
    }
    PrinterListFile* list = supportedPrinters(bundleID);
    if (list == nullptr) {
        return nullptr;
    }
    auto* ppd = new VYRPPD(settings, url, list->Get());
    delete list;
    // Unlike SetupPPD, a restored parse that fails either check is deleted and null is returned.
    if (!ppd->IsValidPrinterName() || !ppd->IsValidPPD()) {
        delete ppd;
        return nullptr;
    }
    return ppd;
}
