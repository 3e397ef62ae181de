// The key/value callbacks through which the mixed-media models and their controller save and
// restore themselves, and the typed reads and writes built on them. Keys are the caller's
// prefix followed by a suffix; numbers are decimal text.
#pragma once

#include "platform/cf/CoreFoundation.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// Stores one pair; 0 when stored.
using MMSaveFunc = std::function<OSStatus(CFStringRef key, CFStringRef value)>;
// Reads one key: 0 when found, with *value a new string the reader releases (may stay null).
using MMRestoreFunc = std::function<OSStatus(CFStringRef key, CFStringRef* value)>;

// The reader of a settings dictionary (borrowed): 0 and the key's string (retained), or none
// when the key holds no string. A missing key is no error, so a count read from the dictionary
// never ends a loop by itself.
MMRestoreFunc MMDictionaryReader(CFDictionaryRef dictionary);

OSStatus MMSaveText(const MMSaveFunc& save, const std::string& key, const std::string& value);
OSStatus MMSaveInt(const MMSaveFunc& save, const std::string& key, int32_t value);

// One read: its status and the text, present when the key was found with a string.
struct MMRead {
    OSStatus status = noErr;
    std::optional<std::string> text;

    // The text as a number; none when missing or not a number.
    std::optional<int32_t> Number() const;
};
MMRead MMReadKey(const MMRestoreFunc& restore, const std::string& key);

// Keeps the first failure of a series of writes in `kept`.
inline void MMKeepFirstError(OSStatus& kept, OSStatus status) {
    if (kept == noErr) {
        kept = status;
    }
}
