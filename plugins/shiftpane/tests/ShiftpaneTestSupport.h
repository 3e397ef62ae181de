// Helpers of Shiftpane's host-driven tests: fixtures, saved settings, the job records and the
// print settings ticket of a finished dialog.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cf/CFStringUTF8.h"
#include "tools/pdehost/PrintDialog.h"

namespace shiftpane_test {

using pdehost::DialogResult;
using pdehost::HostSetting;
using pdehost::JobDataFile;
using pdehost::JobRecord;

inline const char* const kJobDataKey = "VYR.PSData.com.vanta.print.pde.Shiftpane";

inline std::string Fixture(const std::string& name) {
    if (name == "sample.ppd") {
        return std::string(VYR_TESTDATA) + "/ppd/sample.ppd";
    }
    return std::string(VYR_SHIFTPANE_TESTDATA) + "/" + name;
}

inline HostSetting Int(const char* name, SInt32 value) {
    HostSetting s;
    s.key = std::string("com.vanta.imageshift.") + name;
    s.type = HostSetting::kInteger;
    s.integer = value;
    return s;
}

inline HostSetting Str(const char* name, const char* value) {
    HostSetting s;
    s.key = std::string("com.vanta.imageshift.") + name;
    s.type = HostSetting::kString;
    s.text = value;
    return s;
}

// The feature block the PPD's code gives for one option.
inline std::string Feature(const std::string& keyword, const std::string& option,
                           const std::string& code) {
    return "%%BeginFeature: " + keyword + " " + option + "\n" + code + "\n%%EndFeature\n";
}

inline const JobDataFile* JobData(const DialogResult& result) {
    for (const JobDataFile& file : result.jobData) {
        if (file.key == kJobDataKey) {
            return &file;
        }
    }
    return nullptr;
}

// The records as "site: bytes" lines.
inline std::vector<std::string> Records(const DialogResult& result) {
    std::vector<std::string> lines;
    const JobDataFile* file = JobData(result);
    EXPECT_NE(file, nullptr);
    if (file != nullptr) {
        EXPECT_EQ(file->error, "");
        for (const JobRecord& record : file->records) {
            lines.push_back(std::to_string(record.site) + ": " + record.bytes);
        }
    }
    return lines;
}

// The first line of each record, which names the keyword and the option.
inline std::vector<std::string> RecordHeads(const DialogResult& result) {
    std::vector<std::string> heads;
    for (const std::string& line : Records(result)) {
        heads.push_back(line.substr(0, line.find('\n')));
    }
    return heads;
}

// The print settings ticket as a dictionary (released by the caller).
inline CFDictionaryRef Ticket(const DialogResult& result) {
    CFDataRef data =
        CFDataCreate(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(result.ticketXML.data()),
                     CFIndex(result.ticketXML.size()));
    CFPropertyListRef list = CFPropertyListCreateWithData(
        kCFAllocatorDefault, data, kCFPropertyListImmutable, nullptr, nullptr);
    CFRelease(data);
    EXPECT_NE(list, nullptr);
    return static_cast<CFDictionaryRef>(list);
}

inline std::string TicketText(CFDictionaryRef ticket, const char* name) {
    CFStringRef key = CFStringCreateWithCString(
        kCFAllocatorDefault, (std::string("com.vanta.imageshift.") + name).c_str(),
        kCFStringEncodingUTF8);
    CFTypeRef value = CFDictionaryGetValue(ticket, key);
    CFRelease(key);
    if (value == nullptr) {
        return "<missing>";
    }
    if (CFGetTypeID(value) == CFNumberGetTypeID()) {
        SInt32 n = 0;
        CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt32Type, &n);
        return "int " + std::to_string(n);
    }
    return CFStringToUTF8(static_cast<CFStringRef>(value));
}

// One ticket entry of a finished dialog, as TicketText gives it.
inline std::string TicketEntry(const DialogResult& result, const char* name) {
    CFDictionaryRef ticket = Ticket(result);
    if (ticket == nullptr) {
        return "<no ticket>";
    }
    std::string text = TicketText(ticket, name);
    CFRelease(ticket);
    return text;
}

} // namespace shiftpane_test
