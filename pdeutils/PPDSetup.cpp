// Finding, parsing, saving and restoring the parsed PPD.
#include "pdeutils/PPDSetup.h"

#include "pdeutils/CFDataStream.h"
#include "pdeutils/PDEBundle.h"
#include "pdeutils/PrinterListFile.h"
#include "pdeutils/SavedPPDOrigin.h"
#include "pdeutils/VYRJobTicket.h"
#include "ppd/Settings.h"
#include "ppd/VYRPPD.h"

OSStatus GetPPDFile(PMPrintSession session, CFURLRef& url, FSRef& file) {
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
    CFDataStream stream;
    if (!settings.Valid() || !stream.valid()) {
        mJobStatus = memFullErr;
        return false;
    }
    if (!ppd->Save(settings) || !RecordPPDOrigin(settings, url)) {
        return false;
    }
    OSErr err = settings.Save(&stream);
    if (err != noErr) {
        mJobStatus = err;
        return false;
    }
    CFDataRef xml = CFPropertyListCreateData(nullptr, stream.getCFData(),
                                             kCFPropertyListXMLFormat_v1_0, 0, nullptr);
    if (xml == nullptr) {
        mJobStatus = memFullErr;
        return false;
    }
    mJobStatus = mPrintSettingsTicket->Set(bundleID, bundleID, xml, false);
    CFRelease(xml);
    return mJobStatus == noErr;
}

VYRPPD* VYRJobTicket::RestorePPD(CFStringRef bundleID, CFURLRef url) {
    if (bundleID == nullptr || url == nullptr || mPrintSettingsTicket == nullptr) {
        return nullptr;
    }
    CFDataRef xml = nullptr;
    if (mPrintSettingsTicket->Get(bundleID, xml) != noErr || xml == nullptr) {
        return nullptr;
    }
    CFPropertyListRef saved =
        CFPropertyListCreateWithData(nullptr, xml, kCFPropertyListImmutable, nullptr, nullptr);
    if (saved == nullptr) {
        return nullptr;
    }
    if (CFGetTypeID(saved) != CFDataGetTypeID()) {
        CFRelease(saved);
        return nullptr;
    }
    CFDataStream stream(static_cast<CFDataRef>(saved));
    CFRelease(saved);
    if (!stream.valid()) {
        return nullptr;
    }
    Settings settings;
    if (!settings.Valid() || settings.Read(&stream, 0) != noErr || !MadeFromPPD(settings, url)) {
        return nullptr;
    }
    PrinterListFile* list = supportedPrinters(bundleID);
    if (list == nullptr) {
        return nullptr;
    }
    auto* ppd = new VYRPPD(settings, url, list->Get());
    delete list;
    if (!ppd->IsValidPrinterName() || !ppd->IsValidPPD()) {
        delete ppd;
        return nullptr;
    }
    return ppd;
}
