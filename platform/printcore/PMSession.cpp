// Sessions, printers and the session a host builds for a PPD file.
#include "platform/printcore/PMSession.h"

#include "platform/printcore/PMTicket.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

// Both kinds of object begin with this header so that PMRetain / PMRelease can tell them apart.
struct PMObjectHeader {
    // Two distinct tag values written at construction and checked by header(), so PMRetain and
    // PMRelease can reject a pointer whose first field holds neither.
    enum Kind : uint32_t { kSession = 0x53455353, kPrinter = 0x50524E54 };
    explicit PMObjectHeader(Kind k) : kind(k) {}
    virtual ~PMObjectHeader() = default;
    const Kind kind;
    // Starts at 1: the creator owns the first reference, and the object is deleted when PMRelease
    // drops the count from 1 to 0.
    std::atomic<int32_t> refCount{1};
};

struct OpaquePMPrinter : PMObjectHeader {
    OpaquePMPrinter() : PMObjectHeader(kPrinter) {}
    // Owns one reference to each of its three values, taken in PCPrinterCreate (name and URI
    // copied, URL retained).
    ~OpaquePMPrinter() override {
        CFRelease(name);
        CFRelease(ppdURL);
        CFRelease(deviceURI);
    }
    CFStringRef name = nullptr;
    CFURLRef ppdURL = nullptr;
    CFStringRef deviceURI = nullptr;
};

struct OpaquePMPrintSession : PMObjectHeader {
    OpaquePMPrintSession() : PMObjectHeader(kSession) {}
    // Releases the data dictionary, the current printer and, for each held ticket, both the ticket
    // reference and the copied name taken in PCSessionSetTicket.
    ~OpaquePMPrintSession() override {
        CFRelease(data);
        if (printer != nullptr) {
            PMRelease(printer);
        }
        for (auto& held : tickets) {
            PMTicketRelease(held.second);
            CFRelease(held.first);
        }
    }
    // Guards data, printer and tickets; every accessor below locks it around reads and writes of
    // these fields.
    std::mutex mutex;
    CFMutableDictionaryRef data = nullptr;
    PMPrinter printer = nullptr;
    // The vector, not the session-data CFNumber, is what keeps each ticket alive; one entry per
    // name, replaced in place when the name is set again.
    std::vector<std::pair<CFStringRef, PMTicketRef>> tickets; // name, ticket held
};

namespace {

// The object pointer is taken as the header directly, which works because each object type's only
// base is the header; null, or a kind field holding neither tag, yields null, which callers turn
// into paramErr.
PMObjectHeader* header(PMObject object) {
    auto* h = static_cast<PMObjectHeader*>(const_cast<void*>(object));
    if (h == nullptr ||
        (h->kind != PMObjectHeader::kSession && h->kind != PMObjectHeader::kPrinter)) {
        return nullptr;
    }
    return h;
}

bool isString(CFTypeRef value) {
    return value != nullptr && CFGetTypeID(value) == CFStringGetTypeID();
}

} // namespace

OSStatus PMRetain(PMObject object) {
    PMObjectHeader* h = header(object);
    if (h == nullptr) {
        return paramErr;
    }
    h->refCount.fetch_add(1);
    return kPMNoError;
}

OSStatus PMRelease(PMObject object) {
    PMObjectHeader* h = header(object);
    if (h == nullptr) {
        return paramErr;
    }
    // fetch_sub returns the count before the decrement, so 1 means this call dropped the last
    // reference; the virtual destructor runs the session or printer cleanup.
    if (h->refCount.fetch_sub(1) == 1) {
        delete h;
    }
    return kPMNoError;
}

OSStatus PMCreateSession(PMPrintSession* printSession) {
    if (printSession == nullptr) {
        return paramErr;
    }
    // The new session carries one reference, which the caller owns and gives up with PMRelease.
    auto* s = new OpaquePMPrintSession;
    s->data = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                        &kCFTypeDictionaryValueCallBacks);
    // On failure the output is set to null, so a caller never sees a half-built session.
    if (s->data == nullptr) {
        delete s;
        *printSession = nullptr;
        return memFullErr;
    }
    *printSession = s;
    return kPMNoError;
}

// The output is cleared before any check, so it is null on every error; on success the value is
// the dictionary's own, not retained, and stays valid only until the key is replaced or removed.
OSStatus PMSessionGetDataFromSession(PMPrintSession session, CFStringRef key, CFTypeRef* data) {
    if (data == nullptr) {
        return paramErr;
    }
    *data = nullptr;
    if (session == nullptr) {
        return kPMInvalidPrintSession;
    }
    if (!isString(key)) {
        return kPMInvalidKey;
    }
    std::lock_guard<std::mutex> lock(session->mutex);
    const void* value = nullptr;
    if (!CFDictionaryGetValueIfPresent(session->data, key, &value)) {
        return kPMNoSuchEntry;
    }
    *data = value;
    return kPMNoError;
}

// The dictionary uses the CFType callbacks, so it retains key and value and releases any value the
// key held before; a null value is refused with paramErr rather than stored.
OSStatus PMSessionSetDataInSession(PMPrintSession session, CFStringRef key, CFTypeRef data) {
    if (session == nullptr) {
        return kPMInvalidPrintSession;
    }
    if (!isString(key)) {
        return kPMInvalidKey;
    }
    if (data == nullptr) {
        return paramErr;
    }
    std::lock_guard<std::mutex> lock(session->mutex);
    CFDictionarySetValue(session->data, key, data);
    return kPMNoError;
}

// A missing key gives kPMNoSuchEntry instead of succeeding silently.
OSStatus PMSessionRemoveDataFromSession(PMPrintSession session, CFStringRef key) {
    if (session == nullptr) {
        return kPMInvalidPrintSession;
    }
    if (!isString(key)) {
        return kPMInvalidKey;
    }
    std::lock_guard<std::mutex> lock(session->mutex);
    if (!CFDictionaryContainsKey(session->data, key)) {
        return kPMNoSuchEntry;
    }
    CFDictionaryRemoveValue(session->data, key);
    return kPMNoError;
}

// The printer is returned without a new reference; a session with no printer yet gives
// kPMInvalidPrinter.
OSStatus PMSessionGetCurrentPrinter(PMPrintSession session, PMPrinter* currentPrinter) {
    if (currentPrinter == nullptr) {
        return paramErr;
    }
    *currentPrinter = nullptr;
    if (session == nullptr) {
        return kPMInvalidPrintSession;
    }
    std::lock_guard<std::mutex> lock(session->mutex);
    if (session->printer == nullptr) {
        return kPMInvalidPrinter;
    }
    *currentPrinter = session->printer;
    return kPMNoError;
}

OSStatus PMSessionSetCurrentPMPrinter(PMPrintSession session, PMPrinter printer) {
    if (session == nullptr) {
        return kPMInvalidPrintSession;
    }
    if (printer == nullptr) {
        return kPMInvalidPrinter;
    }
    // Retaining before the swap keeps the count correct when the same printer is set again: it
    // goes up by one, then the old (identical) one is released, leaving it unchanged.
    PMRetain(printer);
    PMPrinter old = nullptr;
    {
        std::lock_guard<std::mutex> lock(session->mutex);
        old = session->printer;
        session->printer = printer;
    }
    // The old printer is released only after the lock is dropped, so a destructor running here
    // never runs while the session mutex is held.
    if (old != nullptr) {
        PMRelease(old);
    }
    return kPMNoError;
}

// Name and URI are copied and the URL retained, so the caller's objects may change or go away
// afterwards; the printer is returned with one reference.
OSStatus PCPrinterCreate(CFStringRef name, CFURLRef ppdURL, CFStringRef deviceURI,
                         PMPrinter* printer) {
    if (printer == nullptr) {
        return paramErr;
    }
    *printer = nullptr;
    if (!isString(name)) {
        return paramErr;
    }
    auto* p = new OpaquePMPrinter;
    p->name = CFStringCreateCopy(nullptr, name);
    p->ppdURL = ppdURL ? static_cast<CFURLRef>(CFRetain(ppdURL)) : nullptr;
    p->deviceURI = deviceURI ? CFStringCreateCopy(nullptr, deviceURI) : nullptr;
    *printer = p;
    return kPMNoError;
}

CFStringRef PMPrinterGetName(PMPrinter printer) {
    return printer ? printer->name : nullptr;
}

OSStatus PMPrinterGetDescriptionURL(PMPrinter printer, CFStringRef descriptionType,
                                    CFURLRef* fileURL) {
    if (fileURL == nullptr) {
        return paramErr;
    }
    *fileURL = nullptr;
    if (printer == nullptr) {
        return kPMInvalidPrinter;
    }
    // Only the PPD description type is known; any other type, or a printer built without a PPD
    // URL, gives kPMInvalidPrinter, and the URL returned is not retained.
    if (!isString(descriptionType) || !CFEqual(descriptionType, kPMPPDDescriptionType) ||
        printer->ppdURL == nullptr) {
        return kPMInvalidPrinter;
    }
    *fileURL = printer->ppdURL;
    return kPMNoError;
}

OSStatus PMPrinterCopyDeviceURI(PMPrinter printer, CFURLRef* deviceURI) {
    if (deviceURI == nullptr) {
        return paramErr;
    }
    *deviceURI = nullptr;
    if (printer == nullptr || printer->deviceURI == nullptr) {
        return kPMInvalidPrinter;
    }
    // Creates a new URL each call, which the caller releases; a URI string CFURL cannot parse
    // gives kPMInvalidPrinter.
    CFURLRef url = CFURLCreateWithString(nullptr, printer->deviceURI, nullptr);
    if (url == nullptr) {
        return kPMInvalidPrinter;
    }
    *deviceURI = url;
    return kPMNoError;
}

OSStatus PCSessionSetTicket(PMPrintSession session, CFStringRef name, PMTicketRef ticket) {
    if (session == nullptr) {
        return kPMInvalidPrintSession;
    }
    if (!isString(name)) {
        return kPMInvalidKey;
    }
    // Retaining first both checks that the handle names a live ticket and takes the reference the
    // session will keep; every later failure must give it back.
    if (PMTicketRetain(ticket) != kPMNoError) {
        return kPMInvalidTicket;
    }
    SInt32 handle = static_cast<SInt32>(ticket); // handles stay below 2^31
    CFNumberRef number = CFNumberCreate(nullptr, kCFNumberSInt32Type, &handle);
    if (number == nullptr) {
        PMTicketRelease(ticket);
        return memFullErr;
    }
    PMTicketRef replaced = kPMNoTicket;
    {
        std::lock_guard<std::mutex> lock(session->mutex);
        // The session data gets a CFNumber of the handle, which is what plug-ins and
        // PCSessionGetTicket read back.
        CFDictionarySetValue(session->data, name, number);
        bool placed = false;
        for (auto& held : session->tickets) {
            if (CFEqual(held.first, name)) {
                replaced = held.second;
                held.second = ticket;
                placed = true;
                break;
            }
        }
        if (!placed) {
            session->tickets.emplace_back(CFStringCreateCopy(nullptr, name), ticket);
        }
    }
    CFRelease(number);
    // The ticket that was under this name before is released after unlocking; setting the same
    // ticket again nets zero change, as with printers.
    if (replaced != kPMNoTicket) {
        PMTicketRelease(replaced);
    }
    return kPMNoError;
}

// Reads the handle from session data, not from the held tickets, and returns it without a
// reference; a missing entry, a non-number, or a value of 0 or below gives kPMNoTicket.
PMTicketRef PCSessionGetTicket(PMPrintSession session, CFStringRef name) {
    CFTypeRef data = nullptr;
    if (PMSessionGetDataFromSession(session, name, &data) != kPMNoError ||
        CFGetTypeID(data) != CFNumberGetTypeID()) {
        return kPMNoTicket;
    }
    SInt32 handle = 0;
    if (!CFNumberGetValue(static_cast<CFNumberRef>(data), kCFNumberSInt32Type, &handle) ||
        handle <= 0) {
        return kPMNoTicket;
    }
    return static_cast<PMTicketRef>(handle);
}

namespace {

// The PPD's main keywords: lines "*Keyword: value" without an option, the value unquoted (a
// quoted value must close on its line; longer ones are skipped). Later lines do not replace
// earlier ones, as a PPD reader takes the first.
CFMutableDictionaryRef readMainKeywords(const std::string& text) {
    CFMutableDictionaryRef dict = CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    if (dict == nullptr) {
        return nullptr;
    }
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(pos, end - pos);
        // Skipping one character after the line end means a CRLF pair yields an empty line in
        // between, which the length check below drops.
        pos = end + 1;
        // Skips blank lines, lines not starting with '*', and "*%" comment lines.
        if (line.size() < 2 || line[0] != '*' || line[1] == '%') {
            continue;
        }
        size_t colon = line.find(':');
        if (colon == std::string::npos) {
            continue;
        }
        std::string keyword = line.substr(1, colon - 1);
        // A keyword with a space, tab or slash belongs to an option line, e.g. "*PageSize
        // Letter/US Letter: ..." gives "PageSize Letter/US Letter" and is skipped; "*NickName:
        // ..." gives "NickName".
        if (keyword.empty() || keyword.find_first_of(" \t/") != std::string::npos) {
            continue; // an option line
        }
        std::string value = line.substr(colon + 1);
        size_t first = value.find_first_not_of(" \t");
        value = first == std::string::npos ? std::string() : value.substr(first);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) {
            value.pop_back();
        }
        // Only the text between the first two quotes is kept: "\"Acme 100\" x" becomes Acme 100;
        // an opening quote with no close on the line is a multi-line value and the line is
        // skipped.
        if (!value.empty() && value[0] == '"') {
            size_t close = value.find('"', 1);
            if (close == std::string::npos) {
                continue;
            }
            value = value.substr(1, close - 1);
        }
        CFStringRef key =
            CFStringCreateWithCString(nullptr, keyword.c_str(), kCFStringEncodingUTF8);
        CFStringRef val = CFStringCreateWithCString(nullptr, value.c_str(), kCFStringEncodingUTF8);
        // Every byte sequence decodes as Latin-1, so the fallback turns any value that is not
        // valid UTF-8 into a string.
        if (val == nullptr) { // not UTF-8: PPDs are mostly Latin-1
            val = CFStringCreateWithCString(nullptr, value.c_str(), kCFStringEncodingISOLatin1);
        }
        // Checking for the key first keeps the first line that sets a keyword; later duplicates
        // are dropped.
        if (key != nullptr && val != nullptr && !CFDictionaryContainsKey(dict, key)) {
            CFDictionarySetValue(dict, key, val);
        }
        CFRelease(key);
        CFRelease(val);
    }
    return dict;
}

// The file is appended to `out` in 64 KiB reads; false when the URL has no file-system path
// fitting 4096 bytes, the file cannot be opened, or a read fails.
bool readFile(CFURLRef url, std::string& out) {
    UInt8 path[4096];
    if (url == nullptr || !CFURLGetFileSystemRepresentation(url, true, path, sizeof path)) {
        return false;
    }
    FILE* f = std::fopen(reinterpret_cast<const char*>(path), "rb");
    if (f == nullptr) {
        return false;
    }
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        out.append(buffer, n);
    }
    bool ok = std::ferror(f) == 0;
    std::fclose(f);
    return ok;
}

// An absent keyword leaves the item unset; a present one is stored as the integer
// CFStringGetIntValue parses from it, e.g. "3" gives 3.
void setNumber(PMTicketRef ticket, CFStringRef key, CFStringRef text) {
    if (text != nullptr) {
        PMTicketSetSInt32(ticket, nullptr, key, CFStringGetIntValue(text), false);
    }
}

void fillPrinterInfo(PMTicketRef info, CFDictionaryRef ppd, CFURLRef ppdURL, CFStringRef uri) {
    // Returns the dictionary's own string without retaining it, or null when the keyword is
    // absent; every value readMainKeywords stores is a CFString.
    auto get = [ppd](const char* keyword) -> CFStringRef {
        CFStringRef key = CFStringCreateWithCString(nullptr, keyword, kCFStringEncodingUTF8);
        auto value = static_cast<CFStringRef>(CFDictionaryGetValue(ppd, key));
        CFRelease(key);
        return value;
    };
    PMTicketSetCFDictionary(info, nullptr, kPMCompiledPPDKey, ppd, false);
    if (CFStringRef nick = get("NickName")) {
        PMTicketSetCFString(info, nullptr, kPMPrinterLongNameKey, nick, false);
    }
    if (CFStringRef model = get("ModelName")) {
        PMTicketSetCFString(info, nullptr, kPMMakeAndModelNameKey, model, false);
    }
    // Only the exact text True marks a colour device; an absent keyword or any other value stores
    // false.
    CFStringRef color = get("ColorDevice");
    PMTicketSetBoolean(info, nullptr, kPMSupportsColorKey,
                       color != nullptr && CFEqual(color, CFSTR("True")), false);
    setNumber(info, kPMPostScriptLevelKey, get("LanguageLevel"));
    setNumber(info, kPMTotalMemInstalledKey, get("FreeVM"));
    // Stored only when the keyword is present: None gives 0, any other value 1.
    if (CFStringRef tt = get("TTRasterizer")) {
        PMTicketSetSInt32(info, nullptr, kPMPSTTRasterizerKey, CFEqual(tt, CFSTR("None")) ? 0 : 1,
                          false);
    }
    // *PSVersion: "(3010.106) 5": the version text and the revision number after it.
    if (CFStringRef ps = get("PSVersion")) {
        char text[256];
        // A version longer than the 256-byte buffer fails the conversion and leaves both PSVersion
        // items unset.
        if (CFStringGetCString(ps, text, sizeof text, kCFStringEncodingUTF8)) {
            const char* open = std::strchr(text, '(');
            const char* close = open ? std::strchr(open, ')') : nullptr;
            if (open != nullptr && close != nullptr) {
                // For "(3010.106) 5" the version is the text between the parentheses, 3010.106,
                // and the revision is parsed from " 5" after the closing one, giving 5.
                std::string version(open + 1, close);
                CFStringRef v =
                    CFStringCreateWithCString(nullptr, version.c_str(), kCFStringEncodingUTF8);
                if (v != nullptr) {
                    PMTicketSetCFString(info, nullptr, kPMPSVersionKey, v, false);
                    CFRelease(v);
                }
                CFStringRef rev =
                    CFStringCreateWithCString(nullptr, close + 1, kCFStringEncodingUTF8);
                setNumber(info, kPMPSRevisionKey, rev);
                CFRelease(rev);
            }
        }
    }
    CFStringRef path = CFURLCopyFileSystemPath(ppdURL, kCFURLPOSIXPathStyle);
    if (path != nullptr) {
        PMTicketSetCFString(info, nullptr, kPMDescriptionFileKey, path, false);
        CFRelease(path);
    }
    if (uri != nullptr) {
        PMTicketSetCFString(info, nullptr, kPMPrinterAddressKey, uri, false);
    }
}

} // namespace

// Builds a session with a printer for the PPD, an empty print settings ticket and a printer-info
// ticket filled from the PPD's main keywords; the caller owns the one reference returned.
OSStatus PCSessionCreateWithPPD(CFStringRef printerName, CFURLRef ppdURL, CFStringRef deviceURI,
                                PMPrintSession* session) {
    if (session == nullptr) {
        return paramErr;
    }
    *session = nullptr;
    if (!isString(printerName) || ppdURL == nullptr) {
        return paramErr;
    }
    std::string text;
    if (!readFile(ppdURL, text)) {
        return fnfErr;
    }
    CFMutableDictionaryRef keywords = readMainKeywords(text);
    if (keywords == nullptr) {
        return memFullErr;
    }
    PMPrintSession s = nullptr;
    PMPrinter printer = nullptr;
    PMTicketRef settings = kPMNoTicket, info = kPMNoTicket;
    // Each step runs only while err is still kPMNoError, so err ends as the first failure's code
    // and the cleanup below handles every partial state.
    OSStatus err = PMCreateSession(&s);
    if (err == kPMNoError) {
        err = PCPrinterCreate(printerName, ppdURL, deviceURI, &printer);
    }
    if (err == kPMNoError) {
        err = PMSessionSetCurrentPMPrinter(s, printer);
    }
    if (err == kPMNoError) {
        err = PMTicketCreate(nullptr, kPMPrintSettingsTicket, &settings);
    }
    if (err == kPMNoError) {
        err = PMTicketCreate(nullptr, kPMPrinterInfoTicket, &info);
    }
    if (err == kPMNoError) {
        // Filled before being placed in the session, so the ticket holds all its items when it
        // becomes reachable.
        fillPrinterInfo(info, keywords, ppdURL, deviceURI);
        err = PCSessionSetTicket(s, kPDE_PMPrintSettingsRef, settings);
    }
    if (err == kPMNoError) {
        err = PCSessionSetTicket(s, kPDE_PMPrinterInfoRef, info);
    }
    // The session holds its own references now.
    if (settings != kPMNoTicket) {
        PMTicketRelease(settings);
    }
    if (info != kPMNoTicket) {
        PMTicketRelease(info);
    }
    if (printer != nullptr) {
        PMRelease(printer);
    }
    CFRelease(keywords);
    // Releasing a partly built session releases whatever printer and tickets it took, so nothing
    // set on it leaks; the output stays null.
    if (err != kPMNoError) {
        if (s != nullptr) {
            PMRelease(s);
        }
        return err;
    }
    *session = s;
    return kPMNoError;
}
