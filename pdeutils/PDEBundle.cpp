// The plug-in's bundle and localised strings.
#include "pdeutils/PDEBundle.h"

#include "platform/cf/CFStringUTF8.h"
#include <map>
#include <string>

// Stored by InitBundle without a retain. Each PDEBundle lookup given a null bundle falls back to
// it; while it is still null those lookups answer null or 0, except GetLocalizedCFStringFromFile,
// which returns the key.
CFBundleRef PDEBundle::mBundle = nullptr;
bool PDEBundle::mInit = false;

namespace {

// Given to a lookup as the default value, it tells a missing key from one whose text equals
// the key.
CFStringRef missingMarker() {
    return CFSTR("\x01"
                 "VYR-no-such-key"
                 "\x01");
}

// The key's text in the table, null when the table lacks it or has it empty.
CFStringRef copyText(CFBundleRef bundle, CFStringRef key, CFStringRef table) {
    if (bundle == nullptr || key == nullptr) {
        return nullptr;
    }
    CFStringRef text = CFBundleCopyLocalizedString(bundle, key, missingMarker(), table);
    // A missing key (the marker comes back) and empty text both count as no text, so callers see
    // either null or a non-empty string that they must release.
    if (text != nullptr && (CFEqual(text, missingMarker()) || CFStringGetLength(text) == 0)) {
        CFRelease(text);
        return nullptr;
    }
    return text;
}

// As many whole characters as fit in size - 1 bytes, terminated; the byte count, and whether
// all of the text went in.
UInt32 convertPart(CFStringRef text, char* buffer, UInt32 size, CFStringEncoding encoding,
                   bool* complete) {
    CFIndex length = CFStringGetLength(text);
    CFIndex used = 0;
    // With loss byte 0, CFStringGetBytes stops at the first character that cannot be converted or
    // would pass size - 1 bytes, and returns how many characters it took; the last byte is held
    // back for the terminator. Example: 10 ASCII characters into size 8 fill 7 bytes, and 7 of 10
    // converted makes complete false.
    CFIndex converted = CFStringGetBytes(text, CFRangeMake(0, length), encoding, 0, false,
                                         reinterpret_cast<UInt8*>(buffer), size - 1, &used);
    buffer[used] = '\0';
    *complete = converted == length;
    return static_cast<UInt32>(used);
}

std::string key(CFStringRef identifier) {
    return CFStringToUTF8(identifier);
}

// Maps an identifier, as UTF-8, to a retained bundle; MyGetBundle fills it and MyFreeBundle
// empties it. The map is allocated once and never deleted, so it still exists during static
// destruction.
std::map<std::string, CFBundleRef>& bundles() {
    static auto* m = new std::map<std::string, CFBundleRef>;
    return *m;
}

// Maps an identifier to a kept title, which may be null; MyGetCustomTitle fills it, and
// MyGetCustomTitle or MyFreeTitle empties it.
std::map<std::string, CFStringRef>& titles() {
    static auto* m = new std::map<std::string, CFStringRef>;
    return *m;
}

} // namespace

void PDEBundle::InitBundle(CFBundleRef bundle) {
    mBundle = bundle;
    mInit = true;
}

UInt32 PDEBundle::GetLocalizedString(CFStringRef key, char* buffer, UInt32 size,
                                     CFBundleRef bundle) {
    if (buffer == nullptr || size == 0) {
        return 0;
    }
    // Emptied first, so every early return leaves a terminated, empty string.
    buffer[0] = '\0';
    CFStringRef text = copyText(bundle ? bundle : mBundle, key, nullptr);
    if (text == nullptr) {
        return 0;
    }
    bool complete = false;
    UInt32 length = convertPart(text, buffer, size, kCFStringEncodingUTF8, &complete);
    CFRelease(text);
    // Text that was cut still returns the bytes that fit; the beep is the only sign of the cut.
    if (!complete) {
        SysBeep(1);
    }
    return length;
}

bool PDEBundle::ConvertCFString(CFStringRef string, char* buffer, UInt32 size,
                                CFStringEncoding encoding) {
    if (buffer == nullptr || size == 0) {
        return false;
    }
    // CFStringGetCString fails both on a character the encoding lacks and when the bytes plus
    // terminator exceed size, so the buffer is emptied by hand.
    if (string == nullptr || !CFStringGetCString(string, buffer, size, encoding)) {
        buffer[0] = '\0';
        SysBeep(1);
        return false;
    }
    return true;
}

CFStringRef PDEBundle::GetLocalizedCFString(CFStringRef key, CFBundleRef bundle) {
    return copyText(bundle ? bundle : mBundle, key, nullptr);
}

CFStringRef PDEBundle::GetLocalizedCFStringFromFile(CFStringRef key, CFStringRef table,
                                                    CFBundleRef bundle) {
    CFBundleRef b = bundle ? bundle : mBundle;
    if (key == nullptr) {
        return nullptr;
    }
    if (b == nullptr) {
        // With no bundle the key itself comes back retained, so the caller releases every non-null
        // result.
        return static_cast<CFStringRef>(CFRetain(key));
    }
    // Because the key is the default, a missing entry comes back as the key itself, unlike
    // copyText.
    return CFBundleCopyLocalizedString(b, key, key, table);
}

CFStringRef PDEBundle::CopyTableString(CFStringRef key, CFStringRef table, CFBundleRef bundle) {
    return copyText(bundle ? bundle : mBundle, key, table);
}

Bundle::Bundle(CFStringRef identifier)
    : mID(identifier ? CFStringCreateCopy(nullptr, identifier) : nullptr) {}

Bundle::~Bundle() {
    if (mID != nullptr) {
        CFRelease(mID);
    }
}

UInt32 GetLocalizedString(CFStringRef key, char* buffer, UInt32 size) {
    if (buffer != nullptr && size > 0) {
        buffer[0] = '\0';
    }
    CFStringRef text = copyText(CFBundleGetMainBundle(), key, nullptr);
    if (text == nullptr) {
        return 0;
    }
    std::string utf8 = CFStringToUTF8(text);
    CFRelease(text);
    size_t length = utf8.size();
    // Copies only when the bytes and the terminator fit. With 5 bytes of text, size 6 copies it,
    // while size 5 leaves "" and still returns 5.
    if (buffer != nullptr && length < size) {
        utf8.copy(buffer, length);
        buffer[length] = '\0';
    }
    return static_cast<UInt32>(length);
}

CFBundleRef MyGetBundle(CFStringRef identifier) {
    std::string id = key(identifier);
    // An identifier that converts to an empty string is neither looked up nor cached.
    if (id.empty()) {
        return nullptr;
    }
    auto it = bundles().find(id);
    if (it != bundles().end()) {
        return it->second;
    }
    // Under the Get rule this bundle is not retained, so it is retained before caching; only
    // MyFreeBundle releases it. A failed lookup is not cached and is tried again on the next call.
    CFBundleRef bundle = CFBundleGetBundleWithIdentifier(identifier);
    if (bundle == nullptr) {
        return nullptr;
    }
    CFRetain(bundle);
    bundles()[id] = bundle;
    return bundle;
}

void MyFreeBundle(CFStringRef identifier) {
    if (identifier == nullptr) {
        for (auto& entry : bundles()) {
            CFRelease(entry.second);
        }
        bundles().clear();
        return;
    }
    auto it = bundles().find(key(identifier));
    if (it != bundles().end()) {
        CFRelease(it->second);
        bundles().erase(it);
    }
}

CFStringRef MyGetCustomTitle(bool get, CFStringRef identifier) {
    std::string id = key(identifier);
    auto it = titles().find(id);
    // Without get, the cached title is released and dropped, so the next get looks it up afresh.
    if (!get) {
        if (it != titles().end()) {
            if (it->second != nullptr) {
                CFRelease(it->second);
            }
            titles().erase(it);
        }
        return nullptr;
    }
    if (it != titles().end()) {
        return it->second;
    }
    CFBundleRef bundle = MyGetBundle(identifier);
    if (bundle == nullptr) {
        return nullptr;
    }
    // A missing title is stored as null too, so later calls return null from the cache without a
    // new lookup until the entry is let go.
    CFStringRef title =
        copyText(bundle, CFSTR("String Desired "), CFSTR("Localized File Resource Name"));
    titles()[id] = title;
    return title;
}

CFStringRef MyGetTitle(CFStringRef identifier) {
    return MyGetCustomTitle(true, identifier);
}

void MyFreeTitle() {
    for (auto& entry : titles()) {
        if (entry.second != nullptr) {
            CFRelease(entry.second);
        }
    }
    titles().clear();
}

CFURLRef CreatePDEContentsURL(CFStringRef identifier) {
    // Null for a null identifier or an unknown bundle; the bundle itself is not retained here.
    CFBundleRef bundle = identifier ? CFBundleGetBundleWithIdentifier(identifier) : nullptr;
    return bundle ? CFBundleCopySupportFilesDirectoryURL(bundle) : nullptr;
}
