// Queries about the current printer.
#include "pdeutils/PrinterConnection.h"

CFStringRef GetCurrentPrinterName(PMPrintSession session) {
    PMPrinter printer = nullptr;
    // A null session, or one without a current printer, gives null.
    if (session == nullptr || PMSessionGetCurrentPrinter(session, &printer) != noErr) {
        return nullptr;
    }
    // PMPrinterGetName follows the Get rule, so the caller must not release the name.
    return PMPrinterGetName(printer);
}

CFStringRef GetPrinterConnectionType(PMPrintSession session) {
    PMPrinter printer = nullptr;
    if (session == nullptr || PMSessionGetCurrentPrinter(session, &printer) != noErr) {
        return nullptr;
    }
    CFURLRef uri = nullptr;
    // The device URI is a copy, so it is released once its scheme is taken; the scheme is a new
    // string for the caller.
    if (PMPrinterCopyDeviceURI(printer, &uri) != noErr || uri == nullptr) {
        return nullptr;
    }
    CFStringRef scheme = CFURLCopyScheme(uri);
    CFRelease(uri);
    return scheme;
}

static bool schemeIs(PMPrintSession session, CFStringRef wanted) {
    CFStringRef scheme = GetPrinterConnectionType(session);
    // Compare options 0 make this an exact, case-sensitive match, so "USB" would not count.
    bool same = scheme != nullptr && CFStringCompare(scheme, wanted, 0) == kCFCompareEqualTo;
    if (scheme != nullptr) {
        CFRelease(scheme);
    }
    return same;
}

bool isUSBPrinterConnection(PMPrintSession session) {
    return schemeIs(session, CFSTR("usb"));
}

bool isAppleTalkPrinterConnection(PMPrintSession session) {
    return schemeIs(session, CFSTR("pap"));
}

bool isIPPrinterConnection(PMPrintSession session) {
    return schemeIs(session, CFSTR("ipp"));
}
