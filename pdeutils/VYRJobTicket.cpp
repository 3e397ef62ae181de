// The job ticket and the hand-over of its records.
#include "pdeutils/VYRJobTicket.h"

#include "pdeutils/JobDataFile.h"
#include "pdeutils/JobDataFileHistory.h"
#include "ppd/PPDXControl.h"

#include <memory>
#include <new>

namespace {

// A record array as stored: pairs of an integer number and data.
bool wellFormed(CFArrayRef records) {
    CFIndex count = CFArrayGetCount(records);
    // Records are stored as pairs, so an odd count cannot be valid.
    if (count % 2 != 0) {
        return false;
    }
    for (CFIndex i = 0; i < count; i += 2) {
        CFTypeRef site = CFArrayGetValueAtIndex(records, i);
        CFTypeRef bytes = CFArrayGetValueAtIndex(records, i + 1);
        // Even slots must hold integer CFNumbers and odd slots CFData. For example, [3, data]
        // passes, while [3.5, data] or [3] fails.
        if (site == nullptr || CFGetTypeID(site) != CFNumberGetTypeID() ||
            CFNumberIsFloatType(static_cast<CFNumberRef>(site)) || bytes == nullptr ||
            CFGetTypeID(bytes) != CFDataGetTypeID()) {
            return false;
        }
    }
    return true;
}

} // namespace

VYRJobTicket::VYRJobTicket(PrintSettingsTicket* ticket, CFStringRef jobDataKey,
                           JobDataFileHistory* history)
    : JobTicket(kPMPrintSettingsTicket), mPrintSettingsTicket(ticket), mHistory(history) {
    // A null or invalid ticket, or a null key, leaves mJobValid false and no record array, so Add
    // adds nothing and Save adds no file.
    if (ticket == nullptr || !ticket->Valid() || jobDataKey == nullptr) {
        // A valid ticket is kept even without a key, so EnforceCopiesLimit still works.
        mPrintSettingsTicket = ticket && ticket->Valid() ? ticket : nullptr;
        return;
    }
    // A private copy, released in the destructor.
    mKey = CFStringCreateCopy(nullptr, jobDataKey);
    if (mKey == nullptr) {
        mJobStatus = memFullErr;
        return;
    }
    CFTypeRef held = nullptr;
    PMPrintSession session = ticket->GetSession();
    if (session != nullptr && PMSessionGetDataFromSession(session, mKey, &held) == noErr &&
        held != nullptr && CFGetTypeID(held) == CFArrayGetTypeID() &&
        wellFormed(static_cast<CFArrayRef>(held))) {
        // A mutable copy, so Add appends without changing the session's array; each record is two
        // elements, so the count is half the length.
        mRecords = CFArrayCreateMutableCopy(nullptr, 0, static_cast<CFArrayRef>(held));
        if (mRecords != nullptr) {
            mRecordCount = static_cast<UInt32>(CFArrayGetCount(mRecords) / 2);
        }
        mJobStatus = mRecords ? noErr : memFullErr;
    } else {
        // No session data, data of the wrong type, or malformed data starts an empty record array
        // instead.
        mJobStatus = Create();
    }
    mJobValid = mJobStatus == noErr;
}

VYRJobTicket::~VYRJobTicket() {
    if (mKey != nullptr) {
        CFRelease(mKey);
    }
    if (mRecords != nullptr) {
        CFRelease(mRecords);
    }
}

OSStatus VYRJobTicket::Create() {
    // Discards any records held, so calling Create later drops every Add made before it.
    if (mRecords != nullptr) {
        CFRelease(mRecords);
    }
    mRecords = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    mRecordCount = 0;
    return mRecords ? noErr : memFullErr;
}

bool VYRJobTicket::Add(PostScriptInjectionSite site, const unsigned char* bytes, UInt32 length) {
    // A zero length, or no record array, succeeds without adding anything or marking the ticket
    // dirty.
    if (length == 0 || mRecords == nullptr) {
        return true;
    }
    if (bytes == nullptr) {
        mJobStatus = paramErr;
        return false;
    }
    CFNumberRef number = CFNumberCreate(nullptr, kCFNumberSInt32Type, &site);
    CFDataRef data = CFDataCreate(nullptr, bytes, length);
    if (number == nullptr || data == nullptr) {
        if (number != nullptr) {
            CFRelease(number);
        }
        if (data != nullptr) {
            CFRelease(data);
        }
        mJobStatus = memFullErr;
        return false;
    }
    // The site number and the data are appended as a pair to keep the layout wellFormed checks.
    // The array retains both, so the local references are released.
    CFArrayAppendValue(mRecords, number);
    CFArrayAppendValue(mRecords, data);
    CFRelease(number);
    CFRelease(data);
    ++mRecordCount;
    mDirty = true;
    return true;
}

bool VYRJobTicket::Add(PostScriptInjectionSite site, const char* bytes, UInt32 length) {
    return Add(site, reinterpret_cast<const unsigned char*>(bytes), length);
}

bool VYRJobTicket::Add(PostScriptInjectionSite site, PPDXControl* control) {
    if (control == nullptr) {
        return false;
    }
    // The first call, with no buffer, asks for the size; a negative result means the PostScript
    // cannot be had.
    SInt32 count = control->PostScript(nullptr, 0);
    if (count < 0) {
        return false;
    }
    if (count == 0) {
        return true;
    }
    constexpr SInt32 kFixedSize = 1024;
    unsigned char fixed[kFixedSize];
    std::unique_ptr<unsigned char[]> allocated;
    unsigned char* buffer = fixed;
    if (count > kFixedSize) {
        allocated.reset(new (std::nothrow) unsigned char[static_cast<size_t>(count)]);
        if (!allocated) {
            mJobStatus = memFullErr;
            return false;
        }
        buffer = allocated.get();
    }
    // Up to 1024 bytes use the stack buffer with capacity 1024. For example, a count of 3000 uses
    // a 3000-byte heap buffer with capacity 3000.
    SInt32 capacity = count > kFixedSize ? count : kFixedSize;
    SInt32 written = control->PostScript(buffer, capacity);
    // A result outside 0..capacity is rejected rather than read past the buffer.
    if (written < 0 || written > capacity) {
        return false;
    }
    return Add(site, buffer, static_cast<UInt32>(written));
}

bool VYRJobTicket::Save(CFStringRef clientID) {
    if (mPrintSettingsTicket == nullptr || !mPrintSettingsTicket->Valid()) {
        return false;
    }
    if (!mDirty) {
        return true;
    }
    if (clientID == nullptr) {
        return false;
    }
    // mDirty stays true here, so a later Save with records still writes them.
    if (mRecordCount == 0) {
        return true; // nothing to hand over; an earlier path stays where it was
    }
    if (mRecords == nullptr || mKey == nullptr) {
        return false;
    }
    // The records are serialized as an XML property list, which becomes the file's contents.
    CFDataRef xml =
        CFPropertyListCreateData(nullptr, mRecords, kCFPropertyListXMLFormat_v1_0, 0, nullptr);
    if (xml == nullptr) {
        mJobStatus = memFullErr;
        return false;
    }
    CFStringRef path = nullptr;
    // The records are PostScript fragments, never passwords.
    mJobStatus = WriteJobDataFile(kJobDataFilePrefix, xml, JobDataContent::kPlain, &path,
                                  &mOpenAccessReason);
    CFRelease(xml);
    if (mJobStatus != noErr) {
        return false;
    }
    // Without a history, an empty local one is used, so no earlier file is removed.
    JobDataFileHistory noHistory;
    mJobStatus = (mHistory != nullptr ? *mHistory : noHistory)
                     .HandOver(mPrintSettingsTicket->GetTicket(), clientID, mKey, path);
    // Released after HandOver, which takes the path for the ticket.
    CFRelease(path);
    if (mJobStatus != noErr) {
        return false;
    }
    // Cleared only after both the write and the hand-over succeed, so a failed Save is retried on
    // the next call.
    mDirty = false;
    return true;
}

bool VYRJobTicket::Invalidate(CFStringRef) {
    if (mPrintSettingsTicket != nullptr && mKey != nullptr) {
        mPrintSettingsTicket->Release(mKey);
    }
    return true;
}

// The status of the set is kept in Status().
bool VYRJobTicket::EnforceCopiesLimit(CFStringRef clientID, SInt32 copies) {
    if (mPrintSettingsTicket == nullptr) {
        return false;
    }
    mJobStatus = mPrintSettingsTicket->Set(clientID, kPMCopiesKey, copies, false);
    return mJobStatus == noErr;
}
