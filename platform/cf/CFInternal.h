// Layouts of the built-in CF classes and helpers shared by their implementations. Not for use
// outside platform/cf.
#pragma once

#include "platform/cf/CFRuntime.h"
#include "platform/cf/CoreFoundation.h"

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace cf {

class Iconv;

// ---- UTF helpers (UnicodeText.cpp) ----

// Strict UTF-8 check: no overlong forms, no surrogates, nothing above U+10FFFF.
bool utf8Valid(std::string_view s);
bool isAscii(std::string_view s);
// Decodes valid UTF-8 (see utf8Valid) into code points / UTF-16 units.
std::u32string utf8ToUtf32(std::string_view s);
std::u16string utf8ToUtf16(std::string_view s);
void appendUtf8(std::string& out, char32_t cp);
// Unpaired surrogates become U+FFFD.
std::string utf16ToUtf8(std::u16string_view s);
std::u32string utf16ToUtf32(std::u16string_view s);
std::u16string utf32ToUtf16(std::u32string_view s);
// Simple (one-to-one) case mapping, the same in every locale.
char32_t foldCase(char32_t cp);
char32_t toUpperCase(char32_t cp);
bool isWhitespace(char32_t cp);
// The value of one hexadecimal digit, -1 for any other character.
inline int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// ---- Encodings (CFStringEncodingConverter.cpp) ----

struct EncodingInfo {
    CFStringEncoding encoding;
    const char* iconvName; // NULL: converted here without iconv
    const char* ianaName;
    const char* displayName;
    CFStringEncoding macCompatible;
    int maxBytesPerUnit; // bytes one UTF-16 unit can need
    bool asciiSafe;      // ASCII text has the same bytes in this encoding
};
const EncodingInfo* findEncoding(CFStringEncoding encoding);

// Bytes in `encoding` to UTF-8. False when the bytes are not valid in the encoding. For the
// UTF-16/UTF-32 forms without stated byte order a leading byte-order mark is read and dropped
// (host order without one); with `external`, a UTF-8 byte-order mark is dropped too.
bool decodeBytes(const UInt8* bytes, size_t length, CFStringEncoding encoding, bool external,
                 std::string& utf8);

// Converts code points one at a time into an encoding.
class Encoder {
public:
    explicit Encoder(CFStringEncoding encoding);
    ~Encoder();
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;
    bool valid() const { return valid_; }
    // Appends the bytes of cp; false (nothing appended) when it cannot be represented.
    bool encode(char32_t cp, std::string& out);
    // The byte-order mark for external representations (empty for byte encodings).
    std::string byteOrderMark() const;

private:
    const EncodingInfo* info_ = nullptr;
    std::unique_ptr<Iconv> cd_; // for encodings converted through iconv
    bool valid_ = false;
};

// Whole text into an encoding; characters that cannot be represented become lossByte, or make
// the conversion fail when lossByte is 0.
bool encodeText(std::string_view utf8, CFStringEncoding encoding, UInt8 lossByte, bool external,
                std::string& out);

// ---- Printf-style formatting (CFStringFormat.cpp) ----
std::string formatString(std::string_view format, va_list args);
// Locale-independent number text ("%.17g"-style shortest round trip for doubles).
std::string formatDouble(double value);

// Description text of any CF object ("(null)" for NULL).
std::string describe(CFTypeRef cf);
// Indents every line after the first by four spaces (nested collection descriptions).
std::string indentLines(const std::string& text);

void warnImmutable(const char* function);

} // namespace cf

// ---- Constant objects ----
//
// Constant objects (kCFNull, the allocators, kCFBooleanTrue/False, the constant numbers, CFSTR
// strings, constant UUIDs) are never destroyed. Caches in static storage (the preferences
// domains, a bundle's static strings...) are destroyed at exit in an order no file controls, and
// may still release a constant then; the constant must still be there. So:
// - the fixed constants live in Immortal storage, filled by constant initialisation before any
//   code runs and never destroyed (no heap, so nothing for the leak checker to find);
// - constants made on demand (CFSTR strings, constant UUIDs) are allocated once and stay
//   reachable from a table that is itself never freed.
// Retain and release leave every object marked cfConstant alone.
template <class T> union Immortal {
    template <class... Args> constexpr explicit Immortal(Args... args) : object(args...) {}
    ~Immortal() {} // leaves the object alive
    Immortal(const Immortal&) = delete;
    Immortal& operator=(const Immortal&) = delete;
    T object;
};

// ---- Class layouts ----

struct __CFString : CFRuntimeBase {
    __CFString() : CFRuntimeBase(kCFRuntimeTypeIDString) {}
    bool cfEqual(const CFRuntimeBase& other) const override;
    CFHashCode cfHash() const override;
    std::string cfDescription() const override { return utf8; }

    // Replace the text (valid UTF-8 / any UTF-16).
    void setUtf8(std::string text);
    void setUtf16(const std::u16string& units);
    CFIndex length() const { return static_cast<CFIndex>(ascii ? utf8.size() : utf16.size()); }
    UniChar unitAt(CFIndex i) const {
        return ascii ? static_cast<UInt8>(utf8[static_cast<size_t>(i)])
                     : utf16[static_cast<size_t>(i)];
    }
    std::u16string units() const;
    std::u16string units(CFRange range) const;

    std::string utf8;
    std::u16string utf16; // only when the text is not plain ASCII
    bool ascii = true;
    bool isMutable = false;
};

struct __CFData : CFRuntimeBase {
    __CFData() : CFRuntimeBase(kCFRuntimeTypeIDData) {}
    bool cfEqual(const CFRuntimeBase& other) const override;
    CFHashCode cfHash() const override;
    std::string cfDescription() const override;

    std::vector<UInt8> bytes;
    bool isMutable = false;
};

struct __CFArray : CFRuntimeBase {
    __CFArray() : CFRuntimeBase(kCFRuntimeTypeIDArray) {}
    ~__CFArray() override;
    bool cfEqual(const CFRuntimeBase& other) const override;
    CFHashCode cfHash() const override { return values.size(); }
    std::string cfDescription() const override;

    const void* retainValue(const void* v) const;
    void releaseValue(const void* v) const;
    bool valuesEqual(const void* a, const void* b) const;

    CFArrayCallBacks callBacks{};
    std::vector<const void*> values;
    bool isMutable = false;
};

struct __CFDictionary : CFRuntimeBase {
    __CFDictionary() : CFRuntimeBase(kCFRuntimeTypeIDDictionary) {}
    ~__CFDictionary() override;
    bool cfEqual(const CFRuntimeBase& other) const override;
    CFHashCode cfHash() const override { return static_cast<CFHashCode>(count); }
    std::string cfDescription() const override;

    struct Entry {
        const void* key;
        const void* value;
        CFHashCode hash;
        bool live;
    };
    CFHashCode hashKey(const void* key) const;
    bool keysEqual(const void* a, const void* b) const;
    bool valuesEqual(const void* a, const void* b) const;
    // Index into entries of the live entry for key, or -1.
    long find(const void* key) const;
    void add(const void* key, const void* value); // key known to be absent
    void replaceAt(size_t index, const void* value);
    void removeAt(size_t index);
    void clear();
    template <class F> void forEach(F&& f) const {
        for (const Entry& e : entries) {
            if (e.live) {
                f(e.key, e.value);
            }
        }
    }

    CFDictionaryKeyCallBacks keyCallBacks{};
    CFDictionaryValueCallBacks valueCallBacks{};
    std::vector<Entry> entries; // insertion order, with holes after removals
    std::vector<long> table;    // open-addressing hash table of entry indices (-1 empty)
    CFIndex count = 0;
    bool isMutable = false;

private:
    void rebuild(size_t minCapacity);
};

struct __CFNumber : CFRuntimeBase {
    constexpr __CFNumber() : CFRuntimeBase(kCFRuntimeTypeIDNumber) {}
    bool cfEqual(const CFRuntimeBase& other) const override;
    CFHashCode cfHash() const override;
    std::string cfDescription() const override;

    CFNumberType type = kCFNumberSInt32Type; // canonical: SInt8..SInt64, Float32, Float64
    bool isFloat = false;
    SInt64 i = 0;
    double d = 0;
};

struct __CFBoolean : CFRuntimeBase {
    constexpr explicit __CFBoolean(bool v) : CFRuntimeBase(kCFRuntimeTypeIDBoolean), value(v) {
        cfConstant = true;
    }
    CFHashCode cfHash() const override { return value ? 1 : 0; }
    std::string cfDescription() const override { return value ? "true" : "false"; }
    const bool value;
};

struct __CFDate : CFRuntimeBase {
    __CFDate() : CFRuntimeBase(kCFRuntimeTypeIDDate) {}
    bool cfEqual(const CFRuntimeBase& other) const override;
    CFHashCode cfHash() const override;
    std::string cfDescription() const override;
    CFAbsoluteTime time = 0;
};

struct __CFUUID : CFRuntimeBase {
    __CFUUID() : CFRuntimeBase(kCFRuntimeTypeIDUUID) {}
    bool cfEqual(const CFRuntimeBase& other) const override;
    CFHashCode cfHash() const override;
    std::string cfDescription() const override;
    CFUUIDBytes bytes{};
};

struct __CFURL : CFRuntimeBase {
    __CFURL() : CFRuntimeBase(kCFRuntimeTypeIDURL) {}
    ~__CFURL() override;
    bool cfEqual(const CFRuntimeBase& other) const override;
    CFHashCode cfHash() const override;
    std::string cfDescription() const override { return text; }

    std::string text;   // the whole URL, percent-encoded
    std::string scheme; // lower case, without ':'
    std::string host;   // after "//", up to the path (with any user and port)
    bool hasAuthority = false;
    std::string path;             // percent-encoded path
    std::string tail;             // "?query#fragment" as written
    CFStringRef string = nullptr; // the text as a CFString, for CFURLGetString
};

struct __CFError : CFRuntimeBase {
    __CFError() : CFRuntimeBase(kCFRuntimeTypeIDError) {}
    ~__CFError() override;
    std::string cfDescription() const override;
    CFStringRef domain = nullptr;
    CFIndex code = 0;
    CFDictionaryRef userInfo = nullptr;
};

// Typed access with a type check: NULL when cf is NULL or of another type.
template <class T> inline T* cfCast(CFTypeRef cf, CFTypeID id) {
    return static_cast<T*>(_CFRuntimeObjectOfType(cf, id));
}
inline __CFString* asString(CFTypeRef cf) {
    return cfCast<__CFString>(cf, kCFRuntimeTypeIDString);
}
inline __CFData* asData(CFTypeRef cf) {
    return cfCast<__CFData>(cf, kCFRuntimeTypeIDData);
}
inline __CFArray* asArray(CFTypeRef cf) {
    return cfCast<__CFArray>(cf, kCFRuntimeTypeIDArray);
}
inline __CFDictionary* asDictionary(CFTypeRef cf) {
    return cfCast<__CFDictionary>(cf, kCFRuntimeTypeIDDictionary);
}
inline __CFNumber* asNumber(CFTypeRef cf) {
    return cfCast<__CFNumber>(cf, kCFRuntimeTypeIDNumber);
}
inline __CFURL* asURL(CFTypeRef cf) {
    return cfCast<__CFURL>(cf, kCFRuntimeTypeIDURL);
}
inline __CFUUID* asUUID(CFTypeRef cf) {
    return cfCast<__CFUUID>(cf, kCFRuntimeTypeIDUUID);
}
inline __CFDate* asDate(CFTypeRef cf) {
    return cfCast<__CFDate>(cf, kCFRuntimeTypeIDDate);
}
inline __CFError* asError(CFTypeRef cf) {
    return cfCast<__CFError>(cf, kCFRuntimeTypeIDError);
}

// obj when it may be changed: NULL for NULL, and NULL with a warning naming `function` for an
// immutable object.
template <class T> inline T* asMutable(T* obj, const char* function) {
    if (obj == nullptr) {
        return nullptr;
    }
    if (!obj->isMutable) {
        cf::warnImmutable(function);
        return nullptr;
    }
    return obj;
}

// True when r lies within a sequence of `size` elements.
inline bool rangeWithin(CFRange r, size_t size) {
    return r.location >= 0 && r.length >= 0 && static_cast<size_t>(r.location) <= size &&
           static_cast<size_t>(r.length) <= size - static_cast<size_t>(r.location);
}

namespace cf {
// A new immutable string from valid UTF-8.
CFStringRef makeString(std::string utf8);
CFMutableStringRef makeMutableString(std::string utf8);
// The UTF-8 text of a string ("" for NULL or a non-string).
const std::string& textOf(CFStringRef s);
} // namespace cf
