// Messages to the user about the per-user files the panels write, which would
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

// Shows the caution alert and waits for the user's OK.
void TellUserAboutFiles(const UserNoticeText& text, const std::string& detail);
