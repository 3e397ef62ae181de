// Typed access to the print system's tickets. A print session holds its print settings ticket
// and its printer information ticket as session data, each a 32-bit number naming the ticket.
#pragma once

#include "platform/printcore/PrintCore.h"

class CString;

enum : OSStatus {
    kJobTicketNoSessionData = -30875, // no data, or 0, under the name
    kJobTicketDataNotANumber = -30889,
    kJobTicketNoTicket = -30891, // the object has no ticket
};

// The ticket the session holds under `name`: -30875 when there is no data or it is 0, -30889
// when the data is not a 32-bit number, -30879 without a session.
OSStatus MyGetTicket(PMPrintSession session, CFStringRef name, PMTicketRef* ticket);

class JobTicket {
public:
    // A new ticket of the given type, owned and released by the object.
    explicit JobTicket(CFStringRef type);
    // The session's print settings ticket (borrowed); valid only when the session holds one.
    explicit JobTicket(PMPrintSession session);
    virtual ~JobTicket();
    JobTicket(const JobTicket&) = delete;
    JobTicket& operator=(const JobTicket&) = delete;

    bool Valid() const { return mValid; }
    PMTicketRef GetTicket() const { return mTicket; }
    PMPrintSession GetSession() const { return mSession; }
    OSStatus Status() const { return mStatus; }

    // The session's data under `key` as a signed 32-bit number (see MyGetTicket for results).
    OSStatus Get(CFStringRef key, SInt32& value);

    // Typed items. Getters clear the output first; values are borrowed from the ticket. Each
    // returns the print system's status (-30891 without a ticket) and records it.
    OSStatus Get(CFStringRef key, CFDataRef& value);
    OSStatus Get(CFStringRef key, CFStringRef& value);
    OSStatus Get(CFStringRef key, CFDictionaryRef& value);
    OSStatus GetInt(CFStringRef key, SInt32& value);
    OSStatus Set(CFStringRef client, CFStringRef key, CFArrayRef value, bool locked);
    OSStatus Set(CFStringRef client, CFStringRef key, CFStringRef value, bool locked);
    OSStatus Set(CFStringRef client, CFStringRef key, CFDataRef value, bool locked);
    OSStatus Set(CFStringRef client, CFStringRef key, CFDictionaryRef value, bool locked);
    OSStatus Set(CFStringRef client, CFStringRef key, SInt32 value, bool locked);
    // Removes the item.
    OSStatus Release(CFStringRef key);

protected:
    // The session's ticket under `name`; valid when found.
    JobTicket(PMPrintSession session, CFStringRef name);
    OSStatus Record(OSStatus status) {
        mStatus = status;
        return status;
    }

    PMPrintSession mSession = nullptr;
    PMTicketRef mTicket = kPMNoTicket;
    bool mOwns = false;
    OSStatus mStatus = noErr;
    bool mValid = false;
};

class PrintSettingsTicket : public JobTicket {
public:
    explicit PrintSettingsTicket(PMPrintSession session);
};

class PrinterInfoTicket : public JobTicket {
public:
    explicit PrinterInfoTicket(PMPrintSession session);

    // Borrowed strings; null when the ticket or the item is missing.
    CFStringRef GetFullPrinterTypeName();
    bool GetFullPrinterTypeName(CString& out);
    CFStringRef GetPrinterMakeAndModel();
    bool GetPrinterMakeAndModel(CString& out);
    CFTypeRef GetPrinterAddress();
    bool SupportColor();
    bool SupportCopies();
    bool SupportCopiesAndCollate();
    bool SupportReversePrintingOrder();
    CFTypeRef InputFileList();
    CFTypeRef OutputTypeList();
    SInt32 TrueTypeFontRasterizer();
    SInt32 MemoryInstalled();
    CFTypeRef PPDFile();
    // Empties `out`, then copies the item; true when there was one.
    bool PPDFile(CString& out);
    CFTypeRef GetColorDeviceUUID();
    bool GetColorDeviceUUID(CString& out);
    bool PPDKeyExists();
    // Fills each non-null output with its item (borrowed), clearing it when the read fails.
    OSStatus PostscriptVersion(CFTypeRef* level, CFTypeRef* version, CFTypeRef* revision);
    // Level and revision as signed 32-bit numbers (-1 when the item is not a whole number), the
    // version as text; true when at least one output was set.
    bool PostscriptVersion(SInt32* level, CString* version, SInt32* revision);

    OSStatus QueryStatus() const { return mQueryStatus; }

private:
    CFTypeRef Item(CFStringRef key);
    bool Flag(CFStringRef key);
    SInt32 Number(CFStringRef key);
    bool Text(CFStringRef key, CString& out);

    OSStatus mQueryStatus = noErr;
};
