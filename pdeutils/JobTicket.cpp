// Typed ticket access.
#include "pdeutils/JobTicket.h"

#include "ppd/CString.h"

#include <climits>
#include <cstdlib>

// *ticket is set to kPMNoTicket before any check, so every failure leaves a null ticket. The
// session is checked before the output pointer, so a null session gives kPMInvalidPrintSession
// even when the output pointer is also null.
OSStatus MyGetTicket(PMPrintSession session, CFStringRef name, PMTicketRef* ticket) {
    if (ticket != nullptr) {
        *ticket = kPMNoTicket;
    }
    if (session == nullptr) {
        return kPMInvalidPrintSession;
    }
    if (ticket == nullptr) {
        return paramErr;
    }
    CFTypeRef data = nullptr;
    if (PMSessionGetDataFromSession(session, name, &data) != noErr || data == nullptr) {
        return kJobTicketNoSessionData;
    }
    SInt32 value = 0;
    // The data must be a CFNumber whose value fits in SInt32. A number outside that range makes
    // CFNumberGetValue fail, and the result is then kJobTicketDataNotANumber rather than a
    // truncated value.
    if (CFGetTypeID(data) != CFNumberGetTypeID() ||
        !CFNumberGetValue(static_cast<CFNumberRef>(data), kCFNumberSInt32Type, &value)) {
        return kJobTicketDataNotANumber;
    }
    // A stored 0 is treated the same as missing data. The nonzero value itself is the ticket
    // reference.
    if (value == 0) {
        return kJobTicketNoSessionData;
    }
    *ticket = static_cast<PMTicketRef>(value);
    return noErr;
}

// The object owns the ticket, and is valid, only when PMTicketCreate succeeds. The failing status
// stays in mStatus, and mSession stays null.
JobTicket::JobTicket(CFStringRef type) {
    mStatus = PMTicketCreate(nullptr, type, &mTicket);
    mOwns = mStatus == noErr;
    mValid = mOwns;
}

// This delegates to the protected constructor, so mOwns stays false and the destructor never
// releases the session's borrowed ticket.
JobTicket::JobTicket(PMPrintSession session) : JobTicket(session, kPDE_PMPrintSettingsRef) {}

JobTicket::JobTicket(PMPrintSession session, CFStringRef name) : mSession(session) {
    mStatus = MyGetTicket(session, name, &mTicket);
    // Both a good status and a non-null ticket are needed. mTicket is reset on failure so that
    // every later accessor takes its kJobTicketNoTicket branch.
    mValid = mStatus == noErr && mTicket != kPMNoTicket;
    if (!mValid) {
        mTicket = kPMNoTicket;
    }
}

// Only a ticket created by the type constructor is released. A borrowed ticket belongs to the
// session.
JobTicket::~JobTicket() {
    if (mOwns && mTicket != kPMNoTicket) {
        PMTicketRelease(mTicket);
        mTicket = kPMNoTicket;
    }
}

// This reads the session data under `key`, not the ticket, and works even without a ticket. With
// no session, for example an object built from a type, the status is kPMInvalidPrintSession.
OSStatus JobTicket::Get(CFStringRef key, SInt32& value) {
    value = 0;
    PMTicketRef ticket = kPMNoTicket;
    OSStatus err = MyGetTicket(mSession, key, &ticket);
    if (err == noErr) {
        value = static_cast<SInt32>(ticket);
    }
    return Record(err);
}

OSStatus JobTicket::Get(CFStringRef key, CFDataRef& value) {
    value = nullptr;
    // Record stores each status in mStatus, so Status() reports the last call, whether it
    // succeeded or failed.
    if (mTicket == kPMNoTicket) {
        return Record(kJobTicketNoTicket);
    }
    return Record(PMTicketGetCFData(mTicket, key, &value));
}

OSStatus JobTicket::Get(CFStringRef key, CFStringRef& value) {
    value = nullptr;
    if (mTicket == kPMNoTicket) {
        return Record(kJobTicketNoTicket);
    }
    return Record(PMTicketGetCFString(mTicket, key, &value));
}

OSStatus JobTicket::Get(CFStringRef key, CFDictionaryRef& value) {
    value = nullptr;
    if (mTicket == kPMNoTicket) {
        return Record(kJobTicketNoTicket);
    }
    return Record(PMTicketGetCFDictionary(mTicket, key, &value));
}

OSStatus JobTicket::GetInt(CFStringRef key, SInt32& value) {
    value = 0;
    if (mTicket == kPMNoTicket) {
        return Record(kJobTicketNoTicket);
    }
    return Record(PMTicketGetSInt32(mTicket, key, &value));
}

OSStatus JobTicket::Set(CFStringRef client, CFStringRef key, CFArrayRef value, bool locked) {
    // Every setter refuses before reaching the print system when no ticket is held.
    if (mTicket == kPMNoTicket) {
        return Record(kJobTicketNoTicket);
    }
    return Record(PMTicketSetCFArray(mTicket, client, key, value, locked));
}

OSStatus JobTicket::Set(CFStringRef client, CFStringRef key, CFStringRef value, bool locked) {
    if (mTicket == kPMNoTicket) {
        return Record(kJobTicketNoTicket);
    }
    return Record(PMTicketSetCFString(mTicket, client, key, value, locked));
}

OSStatus JobTicket::Set(CFStringRef client, CFStringRef key, CFDataRef value, bool locked) {
    if (mTicket == kPMNoTicket) {
        return Record(kJobTicketNoTicket);
    }
    return Record(PMTicketSetCFData(mTicket, client, key, value, locked));
}

OSStatus JobTicket::Set(CFStringRef client, CFStringRef key, CFDictionaryRef value, bool locked) {
    if (mTicket == kPMNoTicket) {
        return Record(kJobTicketNoTicket);
    }
    return Record(PMTicketSetCFDictionary(mTicket, client, key, value, locked));
}

OSStatus JobTicket::Set(CFStringRef client, CFStringRef key, SInt32 value, bool locked) {
    if (mTicket == kPMNoTicket) {
        return Record(kJobTicketNoTicket);
    }
    return Record(PMTicketSetSInt32(mTicket, client, key, value, locked));
}

OSStatus JobTicket::Release(CFStringRef key) {
    // This follows the same no-ticket guard, and the status is recorded as for the getters.
    if (mTicket == kPMNoTicket) {
        return Record(kJobTicketNoTicket);
    }
    return Record(PMTicketReleaseItem(mTicket, key));
}

PrintSettingsTicket::PrintSettingsTicket(PMPrintSession session)
    : JobTicket(session, kPDE_PMPrintSettingsRef) {}

PrinterInfoTicket::PrinterInfoTicket(PMPrintSession session)
    : JobTicket(session, kPDE_PMPrinterInfoRef) {}

// mQueryStatus is overwritten on every call. A null return means the key is absent, the read
// failed or there is no ticket, and only QueryStatus() tells which.
CFTypeRef PrinterInfoTicket::Item(CFStringRef key) {
    CFTypeRef item = nullptr;
    if (mTicket == kPMNoTicket) {
        mQueryStatus = kJobTicketNoTicket;
        return nullptr;
    }
    mQueryStatus = PMTicketGetItem(mTicket, key, &item);
    return mQueryStatus == noErr ? item : nullptr;
}

bool PrinterInfoTicket::Flag(CFStringRef key) {
    // This gives false for a missing item, a non-boolean item and a false boolean alike.
    CFTypeRef item = Item(key);
    return item != nullptr && CFGetTypeID(item) == CFBooleanGetTypeID() &&
           CFBooleanGetValue(static_cast<CFBooleanRef>(item));
}

// A whole number in the 32-bit range, from a number item or a decimal text item; `ok` false
// otherwise.
static SInt32 toSInt32(CFTypeRef item, bool* ok) {
    *ok = false;
    if (item == nullptr) {
        return 0;
    }
    SInt32 value = 0;
    if (CFGetTypeID(item) == CFNumberGetTypeID()) {
        *ok = CFNumberGetValue(static_cast<CFNumberRef>(item), kCFNumberSInt32Type, &value);
        return *ok ? value : 0;
    }
    if (CFGetTypeID(item) == CFStringGetTypeID()) {
        // The ASCII conversion fails for text of 32 bytes or more, or for non-ASCII text, and such
        // an item counts as not a number.
        char text[32];
        if (!CFStringGetCString(static_cast<CFStringRef>(item), text, sizeof text,
                                kCFStringEncodingASCII)) {
            return 0;
        }
        char* end = nullptr;
        long long v = std::strtoll(text, &end, 10);
        // The whole text must be consumed and must lie in the 32-bit range. strtoll skips leading
        // blanks, so " 42" gives 42. "42 " fails at the trailing blank, and "3000000000" fails the
        // range check.
        if (end == text || *end != '\0' || v < INT32_MIN || v > INT32_MAX) {
            return 0;
        }
        *ok = true;
        return static_cast<SInt32>(v);
    }
    return 0;
}

// A missing item, an unparsable item and a real 0 all return 0.
SInt32 PrinterInfoTicket::Number(CFStringRef key) {
    bool ok = false;
    SInt32 value = toSInt32(Item(key), &ok);
    return ok ? value : 0;
}

// `out` is left unchanged when the item is missing or is not a string.
bool PrinterInfoTicket::Text(CFStringRef key, CString& out) {
    CFTypeRef item = Item(key);
    if (item == nullptr || CFGetTypeID(item) != CFStringGetTypeID()) {
        return false;
    }
    out = static_cast<CFStringRef>(item);
    return true;
}

// The returned string is borrowed from the ticket, and a non-string item gives null.
CFStringRef PrinterInfoTicket::GetFullPrinterTypeName() {
    CFTypeRef item = Item(kPMPrinterLongNameKey);
    return item && CFGetTypeID(item) == CFStringGetTypeID() ? static_cast<CFStringRef>(item)
                                                            : nullptr;
}

bool PrinterInfoTicket::GetFullPrinterTypeName(CString& out) {
    return Text(kPMPrinterLongNameKey, out);
}

CFStringRef PrinterInfoTicket::GetPrinterMakeAndModel() {
    CFTypeRef item = Item(kPMMakeAndModelNameKey);
    return item && CFGetTypeID(item) == CFStringGetTypeID() ? static_cast<CFStringRef>(item)
                                                            : nullptr;
}

bool PrinterInfoTicket::GetPrinterMakeAndModel(CString& out) {
    return Text(kPMMakeAndModelNameKey, out);
}

CFTypeRef PrinterInfoTicket::GetPrinterAddress() {
    return Item(kPMPrinterAddressKey);
}

bool PrinterInfoTicket::SupportColor() {
    return Flag(kPMSupportsColorKey);
}

bool PrinterInfoTicket::SupportCopies() {
    return Flag(kPMDoesCopiesKey);
}

bool PrinterInfoTicket::SupportCopiesAndCollate() {
    return Flag(kPMDoesCopyCollateKey);
}

bool PrinterInfoTicket::SupportReversePrintingOrder() {
    return Flag(kPMDoesReverseOrderKey);
}

CFTypeRef PrinterInfoTicket::InputFileList() {
    return Item(kPMInputFileTypeListKey);
}

CFTypeRef PrinterInfoTicket::OutputTypeList() {
    return Item(kPMOutputTypeListKey);
}

SInt32 PrinterInfoTicket::TrueTypeFontRasterizer() {
    return Number(kPMPSTTRasterizerKey);
}

SInt32 PrinterInfoTicket::MemoryInstalled() {
    return Number(kPMTotalMemInstalledKey);
}

CFTypeRef PrinterInfoTicket::PPDFile() {
    return Item(kPMDescriptionFileKey);
}

bool PrinterInfoTicket::PPDFile(CString& out) {
    // `out` is emptied first, so on failure the caller sees an empty text rather than an earlier
    // value.
    out = "";
    return Text(kPMDescriptionFileKey, out);
}

CFTypeRef PrinterInfoTicket::GetColorDeviceUUID() {
    return Item(kPMColorDeviceIDKey);
}

bool PrinterInfoTicket::GetColorDeviceUUID(CString& out) {
    out = "";
    return Text(kPMColorDeviceIDKey, out);
}

bool PrinterInfoTicket::PPDKeyExists() {
    // With no ticket, Item is not called and mQueryStatus keeps its previous value.
    return mTicket != kPMNoTicket && Item(kPMCompiledPPDKey) != nullptr;
}

OSStatus PrinterInfoTicket::PostscriptVersion(CFTypeRef* level, CFTypeRef* version,
                                              CFTypeRef* revision) {
    // result keeps the status of the last failed read, and a later success does not clear it. For
    // example, if the level is found but the version is missing, the version's status is returned.
    OSStatus result = noErr;
    CFTypeRef* outputs[] = {level, version, revision};
    CFStringRef keys[] = {kPMPostScriptLevelKey, kPMPSVersionKey, kPMPSRevisionKey};
    for (int i = 0; i < 3; ++i) {
        if (outputs[i] != nullptr) {
            *outputs[i] = Item(keys[i]);
            if (*outputs[i] == nullptr) {
                result = mQueryStatus;
            }
        }
    }
    return result;
}

// An output is changed only when its item exists. -1 marks an item that is present but not a whole
// number, and it still counts toward the true result.
bool PrinterInfoTicket::PostscriptVersion(SInt32* level, CString* version, SInt32* revision) {
    bool any = false;
    if (level != nullptr) {
        if (CFTypeRef item = Item(kPMPostScriptLevelKey)) {
            bool ok = false;
            SInt32 v = toSInt32(item, &ok);
            *level = ok ? v : -1;
            any = true;
        }
    }
    if (version != nullptr) {
        CFTypeRef item = Item(kPMPSVersionKey);
        // A version that is not a string leaves *version unchanged and does not count toward the
        // result.
        if (item != nullptr && CFGetTypeID(item) == CFStringGetTypeID()) {
            *version = static_cast<CFStringRef>(item);
            any = true;
        }
    }
    if (revision != nullptr) {
        if (CFTypeRef item = Item(kPMPSRevisionKey)) {
            bool ok = false;
            SInt32 v = toSInt32(item, &ok);
            *revision = ok ? v : -1;
            any = true;
        }
    }
    return any;
}
