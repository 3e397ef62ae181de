// The job-information records: owner, password, comment, account number and secure-print
// password as "%%TAVREL:" comment lines at site 30, the print time at site 81, handed to the
// vendor's filter in a job-data file whose path goes into the print settings ticket.
#include "CTavrelOptions.h"

#include "CDateInfo.h"
#include "pdeutils/JobDataFile.h"
#include "pdeutils/UserNotice.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Encodings of the characters the filter's comment parsing cannot take.
struct ProblemChar {
    char c;
    const char* code;
};
constexpr ProblemChar kProblemChars[] = {
    {'\'', "<27>"}, {',', "<2C>"}, {'\r', "<0D>"}, {'\n', "<0A>"}};

const char* CodeFor(char c) {
    for (const ProblemChar& p : kProblemChars) {
        if (p.c == c) {
            return p.code;
        }
    }
    return nullptr;
}

// A length-prefixed field as text whose line breaks became blanks: user text cannot end its
// comment line early or add lines of its own.
std::string OneLine(ConstStr255Param field) {
    std::string text(reinterpret_cast<const char*>(field + 1), field[0]);
    std::replace(text.begin(), text.end(), '\r', ' ');
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

// The scrambled form of a password; empty when it cannot be scrambled.
std::string Scrambled(ConstStr255Param field) {
    char buffer[2 * 255 + 1] = {};
    std::memcpy(buffer, field + 1, field[0]);
    return CTavrelOptions::EncryptUserPassword(buffer, sizeof buffer) ? buffer : "";
}

// A text field as the filter reads it: on one line, with the characters its comment parsing
// cannot take encoded (owner, comment and account number alike).
std::string Encoded(ConstStr255Param field) {
    // The longest text, each character encoded as four.
    char text[4 * 255 + 1] = {};
    const std::string clear = OneLine(field);
    std::memcpy(text, clear.data(), clear.size());
    CTavrelOptions::SwitchCUPSProblemChars(text, sizeof text);
    return text;
}

std::string Line(const char* keyword, const std::string& value) {
    return std::string("%%TAVREL: ") + keyword + " " + value + "\n";
}

bool AddRecord(CFMutableArrayRef records, SInt32 site, const std::string& line) {
    CFRef<CFNumberRef> number(CFNumberCreate(nullptr, kCFNumberSInt32Type, &site));
    CFRef<CFDataRef> data(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(line.data()),
                                       static_cast<CFIndex>(line.size())));
    if (!number || !data) {
        return false;
    }
    CFArrayAppendValue(records, number.get());
    CFArrayAppendValue(records, data.get());
    return true;
}

} // namespace

bool CTavrelOptions::SwitchCUPSProblemChars(char* text, size_t size) {
    if (text == nullptr || size == 0) {
        return false;
    }
    std::string out;
    bool whole = true;
    for (const char* p = text; *p != '\0' && p < text + size; ++p) {
        const char* code = CodeFor(*p);
        const std::string piece = code != nullptr ? code : std::string(1, *p);
        if (out.size() + piece.size() >= size) {
            whole = false;
            break;
        }
        out += piece;
    }
    std::memcpy(text, out.c_str(), out.size() + 1);
    return whole;
}

CFArrayRef CTavrelOptions::CreateJobInfoRecords() const {
    const std::string lines[] = {
        Line("DocOwner", Encoded(mData.owner)),
        Line("Password", Scrambled(mData.password)),
        Line("DocComment", Encoded(mData.comment)),
        Line("AccountNumber", Encoded(mData.accountNumber)),
        Line("SecurePassword", Scrambled(mData.securePassword)),
    };
    CFRef<CFMutableArrayRef> records(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    if (!records) {
        return nullptr;
    }
    for (const std::string& line : lines) {
        if (!AddRecord(records.get(), kTavrelJobInfoSite, line)) {
            return nullptr;
        }
    }
    if (mData.printTime != 0) {
        char line[64];
        std::snprintf(line, sizeof line, "%%%%VYRPrintTime: %u\n",
                      static_cast<unsigned>(CDateInfo(mData.printTime).SecondsSince1970AsGMT()));
        if (!AddRecord(records.get(), kTavrelPrintTimeSite, line)) {
            return nullptr;
        }
    }
    return records.release();
}

bool CTavrelOptions::JobInfoCarriesPassword() const {
    return mData.password[0] != 0 || mData.securePassword[0] != 0;
}

OSStatus CTavrelOptions::SetInfoPaneOptionsInPPDDict(CFMutableDictionaryRef) {
    if (!PMTicketIsValid(mPrintSettingsTicket)) {
        return paramErr;
    }
    CFRef<CFArrayRef> records(CreateJobInfoRecords());
    CFRef<CFDataRef> xml(records
                             ? CFPropertyListCreateData(nullptr, records.get(),
                                                        kCFPropertyListXMLFormat_v1_0, 0, nullptr)
                             : nullptr);
    if (!xml) {
        return memFullErr;
    }
    CFStringRef written = nullptr;
    const char* openReason = nullptr;
    OSStatus status = WriteJobDataFile(kJobDataFilePrefix, xml.get(),
                                       JobInfoCarriesPassword() ? JobDataContent::kCarriesPassword
                                                                : JobDataContent::kPlain,
                                       &written, &openReason);
    CFRef<CFStringRef> path(written);
    if (status != noErr) {
        TellJobDataNotWritten(status, openReason);
        return status;
    }
    TellJobDataReadableOnce(openReason);
    CFRef<CFStringRef> key(
        CFStringCreateWithCString(nullptr, kTavrelJobDataKey, kCFStringEncodingUTF8));
    CFRef<CFStringRef> client(
        CFStringCreateWithCString(nullptr, kTavrelJobDataClient, kCFStringEncodingUTF8));
    return mJobDataFiles.HandOver(mPrintSettingsTicket, client.get(), key.get(), path.get());
}
