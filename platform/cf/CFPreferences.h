// Application preferences: one property-list file per domain,
// "$HOME/Library/Preferences/<domain>.plist". Values set are kept in the process until the domain
// is synchronised; synchronising merges them over the file as it is on disk (under an advisory
// lock, so two processes do not lose each other's keys) and writes the result through a
// temporary file and a rename, with mode 0600: the files can hold a reversible password.
#pragma once

#include "platform/cf/CFBase.h"

CF_EXTERN_C_BEGIN

// A new reference to the value stored under key (the caller releases it); null when there is none.
CF_EXPORT CFPropertyListRef CFPreferencesCopyAppValue(CFStringRef key, CFStringRef applicationID);
// Sets (a copy of) value under key; a null value removes the key.
CF_EXPORT void CFPreferencesSetAppValue(CFStringRef key, CFPropertyListRef value,
                                        CFStringRef applicationID);
// Writes the domain's changes and re-reads it. False when the file cannot be read or written
// (the changes stay pending) or the domain name is not a plain file name.
CF_EXPORT Boolean CFPreferencesAppSynchronize(CFStringRef applicationID);

CF_EXTERN_C_END
