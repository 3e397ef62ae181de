// Messages to the user about the per-user and job-data files the panels write, which would
// otherwise fail or fall back unheard: a caution alert whose first line is a text of the
// support library's string tables (the English text where the bundle carries none) and whose
// second line gives the detail (why, where).
#pragma once

#include "platform/cf/CoreFoundation.h"

#include <string>

struct UserNoticeText {
    CFStringRef key;
    CFStringRef table;
    CFStringRef english;
};

// The printer address list could not be read whole; it was kept under another name (detail:
// where).
extern const UserNoticeText kAddressListKeptNotice;
// A printer address could not be stored (detail: why).
extern const UserNoticeText kAddressNotStoredNotice;
// A job-data file was written readable by every local user (detail: why).
extern const UserNoticeText kJobDataReadableNotice;
// A job-data file that carries passwords was not written, so the job is not sent (detail: why).
extern const UserNoticeText kJobDataNotPrivateNotice;
// Another failure to write a job-data file (detail: the error).
extern const UserNoticeText kJobDataNotWrittenNotice;

// Shows a caution alert of the message over its explanation and waits for the user's OK.
void TellUserCaution(CFStringRef message, CFStringRef explanation);

// Shows the caution alert and waits for the user's OK.
void TellUserAboutFiles(const UserNoticeText& text, const std::string& detail);

// Registered with Gestalt once the user was told that job data is readable by everyone: one
// dialog's panels share the process, each bundle with its own copy of this library.
constexpr OSType kJobDataReadableToldSelector = 0x4B574A74; // 'KWJt'

// After a job-data file was written (WriteJobDataFile's reason, null when the file is limited to
// its owner and the spooler's user): tells the user why it is readable by everyone, once in the
// process whatever the number of panels.
void TellJobDataReadableOnce(const char* openReason);
// A job-data file that was not written: why (kJobDataNotPrivateErr with the reason, or another
// status).
void TellJobDataNotWritten(OSStatus status, const char* openReason);
