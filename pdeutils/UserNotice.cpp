// Alerts about the files the panels write.
#include "pdeutils/UserNotice.h"

#include "pdeutils/PDEBundle.h"
#include "platform/cf/CFRef.h"
#include "platform/hitoolbox/Dialogs.h"

const UserNoticeText kAddressListKeptNotice = {
    CFSTR("ADDRESS_LIST_KEPT"), CFSTR("BidiStrings"),
    CFSTR("The printer address list could not be read whole. It was kept under another name and "
          "a new list was begun.")};
const UserNoticeText kAddressNotStoredNotice = {
    CFSTR("ADDRESS_NOT_STORED"), CFSTR("BidiStrings"),
    CFSTR("The printer address could not be stored. The list of printer addresses was left as "
          "it was.")};

void TellUserAboutFiles(const UserNoticeText& text, const std::string& detail) {
    CFRef<CFStringRef> message(PDEBundle::CopyTableString(text.key, text.table));
    CFRef<CFStringRef> explanation(
        CFStringCreateWithCString(nullptr, detail.c_str(), kCFStringEncodingUTF8));
    DialogRef alert = nullptr;
    if (CreateStandardAlert(kAlertCautionAlert, message ? message.get() : text.english,
                            explanation.get(), nullptr, &alert) == noErr) {
        RunStandardAlert(alert, nullptr, nullptr);
    }
}
