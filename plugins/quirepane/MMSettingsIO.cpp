/*
 * Gives the save and restore callbacks string keys and typed values. Writes turn both key and
 * value into CFStrings, and reads turn the returned CFString into UTF-8 held in an MMRead.
 * MMDictionaryReader supplies a restore callback over a dictionary.
 */
#include "plugins/quirepane/MMSettingsIO.h"

#include "platform/cf/CFStringUTF8.h"
#include "plugins/quirepane/MMText.h"

OSStatus MMSaveText(const MMSaveFunc& save, const std::string& key, const std::string& value) {
    CFRef<CFStringRef> k = MMCFString(key);
    CFRef<CFStringRef> v = MMCFString(value);
    return save(k.get(), v.get());
}

OSStatus MMSaveInt(const MMSaveFunc& save, const std::string& key, int32_t value) {
    // Numbers are saved as decimal text: -5 is saved as "-5".
    return MMSaveText(save, key, std::to_string(value));
}

std::optional<int32_t> MMRead::Number() const {
    return text ? MMParseInt(*text) : std::nullopt;
}

MMRead MMReadKey(const MMRestoreFunc& restore, const std::string& key) {
    CFRef<CFStringRef> k = MMCFString(key);
    CFStringRef value = nullptr;
    MMRead read;
    read.status = restore(k.get(), &value);
    // Takes over the string the reader hands back, so it is released on every path.
    CFRef<CFStringRef> owned(value);
    // A failed read keeps no text, even when the reader set a string.
    if (read.status == noErr && owned) {
        read.text = CFStringToUTF8(owned.get());
    }
    return read;
}

MMRestoreFunc MMDictionaryReader(CFDictionaryRef dictionary) {
    return [dictionary](CFStringRef key, CFStringRef* value) {
        CFTypeRef found = CFDictionaryGetValue(dictionary, key);
        // A value that is not a string counts as missing; the retain matches the release in
        // MMReadKey.
        bool text = found != nullptr && CFGetTypeID(found) == CFStringGetTypeID();
        *value = text ? static_cast<CFStringRef>(CFRetain(found)) : nullptr;
        return OSStatus(noErr);
    };
}
