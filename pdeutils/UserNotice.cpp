// Alerts about the files the panels write.
#include "pdeutils/UserNotice.h"

#include "pdeutils/JobDataFile.h"
#include "pdeutils/PDEBundle.h"
#include "platform/cf/CFRef.h"
#include "platform/hitoolbox/Dialogs.h"
#include "platform/hitoolbox/Gestalt.h"

// Each notice gives the string key, the table that holds it, and the English text used when the
// bundle has none.
const UserNoticeText kAddressListKeptNotice = {
    CFSTR("ADDRESS_LIST_KEPT"), CFSTR("BidiStrings"),
    CFSTR("The printer address list could not be read whole. It was kept under another name and "
          "a new list was begun.")};
const UserNoticeText kAddressNotStoredNotice = {
    CFSTR("ADDRESS_NOT_STORED"), CFSTR("BidiStrings"),
    CFSTR("The printer address could not be stored. The list of printer addresses was left as "
          "it was.")};
const UserNoticeText kJobDataReadableNotice = {
    CFSTR("JOB_DATA_READABLE"), CFSTR("Dialogs"),
    CFSTR("The print job's settings can be read by every user of this computer.")};
const UserNoticeText kJobDataNotPrivateNotice = {
    CFSTR("JOB_DATA_NOT_PRIVATE"), CFSTR("Dialogs"),
    CFSTR("The job was not sent: its passwords would be readable by every user of this "
          "computer.")};
const UserNoticeText kJobDataNotWrittenNotice = {
    CFSTR("JOB_DATA_NOT_WRITTEN"), CFSTR("Dialogs"),
    CFSTR("The job was not sent: its job information could not be written.")};

void TellUserCaution(CFStringRef message, CFStringRef explanation) {
    DialogRef alert = nullptr;
    // If the alert cannot be created, nothing is shown and the caller is not told.
    if (CreateStandardAlert(kAlertCautionAlert, message, explanation, nullptr, &alert) == noErr) {
        RunStandardAlert(alert, nullptr, nullptr);
    }
}

void TellUserAboutFiles(const UserNoticeText& text, const std::string& detail) {
    // A null result, meaning no text in the bundle, falls back to text.english.
    CFRef<CFStringRef> message(PDEBundle::CopyTableString(text.key, text.table));
    // The detail is read as UTF-8; if it cannot be converted, the explanation passed on is null.
    CFRef<CFStringRef> explanation(
        CFStringCreateWithCString(nullptr, detail.c_str(), kCFStringEncodingUTF8));
    TellUserCaution(message ? message.get() : text.english, explanation.get());
}

namespace {

// The reason with the folder of the job-data files, which is where it applies.
std::string InJobDataFolder(const char* openReason) {
    const std::string prefix = kJobDataFilePrefix;
    // Keeps the prefix up to and including its last '/'. A prefix such as "/tmp/vyr/job-" gives
    // "reason (/tmp/vyr/)". With no '/', npos + 1 wraps to 0 and gives "reason ()".
    return std::string(openReason) + " (" + prefix.substr(0, prefix.rfind('/') + 1) + ")";
}

} // namespace

void TellJobDataReadableOnce(const char* openReason) {
    // The first panel of the process to get here registers the selector and tells.
    if (openReason == nullptr || NewGestaltValue(kJobDataReadableToldSelector, 1) != noErr) {
        return;
    }
    TellUserAboutFiles(kJobDataReadableNotice, InJobDataFolder(openReason));
}

void TellJobDataNotWritten(OSStatus status, const char* openReason) {
    if (status == kJobDataNotPrivateErr && openReason != nullptr) {
        TellUserAboutFiles(kJobDataNotPrivateNotice, InJobDataFolder(openReason));
        return;
    }
    // Other statuses, or no reason, show the number, for example "error -108".
    TellUserAboutFiles(kJobDataNotWrittenNotice, "error " + std::to_string(status));
}
