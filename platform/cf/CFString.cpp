// CFString and CFMutableString: creation, access, conversion, mutation and comparison.
#include "platform/cf/CFInternal.h"
#include "platform/cf/Iconv.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <unordered_map>

// ---- The object ----

bool __CFString::cfEqual(const CFRuntimeBase& other) const {
    // Compares the UTF-8 bytes. CFEqual calls this only for another string, so the cast holds, and
    // a mutable and an immutable string with the same text are equal.
    return utf8 == static_cast<const __CFString&>(other).utf8;
}

CFHashCode __CFString::cfHash() const {
    // Hashes the same bytes cfEqual compares, so equal strings always hash alike.
    return std::hash<std::string_view>()(utf8);
}

void __CFString::setUtf8(std::string text) {
    // setUtf8 keeps the invariant the other members rely on: utf8 always holds the text, and utf16
    // holds its UTF-16 units only when ascii is false. For "abc", utf16 is cleared and the units
    // are the bytes. For "é", utf16 becomes {0x00E9}.
    utf8 = std::move(text);
    ascii = cf::isAscii(utf8);
    if (ascii) {
        utf16.clear();
    } else {
        utf16 = cf::utf8ToUtf16(utf8);
    }
}

void __CFString::setUtf16(const std::u16string& units) {
    // Goes through UTF-8 so that both forms and the ascii flag are rebuilt together.
    setUtf8(cf::utf16ToUtf8(units));
}

std::u16string __CFString::units() const {
    // For ASCII text each byte is widened to one unit; either branch returns a fresh copy.
    if (!ascii) {
        return utf16;
    }
    return std::u16string(utf8.begin(), utf8.end());
}

// The range is not checked here; callers pass one that validRange accepted.
std::u16string __CFString::units(CFRange range) const {
    std::u16string out;
    out.reserve(static_cast<size_t>(range.length));
    for (CFIndex i = range.location; i < range.location + range.length; ++i) {
        out.push_back(unitAt(i));
    }
    return out;
}

namespace cf {

CFStringRef makeString(std::string utf8) {
    // The new object starts with a retain count of 1, which the caller owns.
    auto* s = new __CFString;
    s->setUtf8(std::move(utf8));
    return s;
}

CFMutableStringRef makeMutableString(std::string utf8) {
    auto* s = new __CFString;
    s->setUtf8(std::move(utf8));
    // Mutability is only this flag; mutators find the object through asMutable.
    s->isMutable = true;
    return s;
}

const std::string& textOf(CFStringRef s) {
    // Null or non-string references give a shared empty string. The returned reference lives only
    // as long as the string is neither changed nor freed.
    static const std::string empty;
    const __CFString* str = asString(s);
    return str != nullptr ? str->utf8 : empty;
}

} // namespace cf

namespace {

bool validRange(const __CFString* s, CFRange r) {
    // Written as location <= length - r.length so that location + length is never formed and
    // cannot overflow. With length 5, {3,2} passes and {4,2} fails; a null string fails.
    return s != nullptr && r.location >= 0 && r.length >= 0 && r.location <= s->length() - r.length;
}

__CFString* mutableString(CFMutableStringRef s, const char* function) {
    // Null unless the reference is a string that asMutable accepts; the function name goes to
    // asMutable with it.
    return asMutable(asString(s), function);
}

CFStringRef fromBytes(const UInt8* bytes, size_t length, CFStringEncoding encoding, bool external) {
    // Null when decodeBytes rejects the bytes for this encoding; external is passed on unchanged.
    std::string utf8;
    if (!cf::decodeBytes(bytes, length, encoding, external, utf8)) {
        return nullptr;
    }
    return cf::makeString(std::move(utf8));
}

void appendText(__CFString* s, std::string_view utf8) {
    if (utf8.empty()) {
        return;
    }
    // Two ASCII texts touch only utf8. Otherwise the string is first upgraded: utf16 is built from
    // units() while ascii is still true, because units() reads utf8 only in that state. Setting
    // ascii false first would make it return the empty utf16.
    const bool addAscii = cf::isAscii(utf8);
    if (s->ascii && addAscii) {
        s->utf8.append(utf8);
        return;
    }
    if (s->ascii) {
        s->utf16 = s->units();
        s->ascii = false;
    }
    s->utf8.append(utf8);
    s->utf16 += cf::utf8ToUtf16(utf8);
}

void replaceUnits(__CFString* s, CFRange range, const std::u16string& replacement) {
    // Rebuilds the whole string, so its cost grows with the full text; replaceText uses it only
    // when a boundary splits a surrogate pair.
    std::u16string u = s->units();
    u.replace(static_cast<size_t>(range.location), static_cast<size_t>(range.length), replacement);
    s->setUtf16(u);
}

bool isLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Whether a range boundary at `index` falls inside a surrogate pair.
bool splitsPair(const __CFString* s, CFIndex index) {
    // ASCII strings have no pairs, and indexes 0 and length are outer edges. A low surrogate at
    // index is taken as the second half of a pair that the boundary would cut.
    return !s->ascii && index > 0 && index < s->length() &&
           isLowSurrogate(s->utf16[static_cast<size_t>(index)]);
}

// The number of UTF-8 bytes of the UTF-16 units [from, to): a surrogate pair is four.
size_t utf8Bytes(const std::u16string& units, size_t from, size_t to) {
    size_t bytes = 0;
    for (size_t i = from; i < to; ++i) {
        const char16_t c = units[i];
        // Surrogate units count 2 each, so a pair totals 4, the size of its UTF-8 sequence. The
        // units 0x61, 0xE9, 0x20AC give 1 + 2 + 3 = 6.
        bytes += c < 0x80 ? 1 : c < 0x800 || (c >= 0xD800 && c <= 0xDFFF) ? 2 : 3;
    }
    return bytes;
}

// The UTF-8 offset of unit `index`, counted from the nearer end of the text.
size_t byteOffset(const __CFString* s, CFIndex index) {
    const auto i = static_cast<size_t>(index);
    if (s->ascii) {
        return i;
    }
    const size_t n = s->utf16.size();
    // Counts from the front for the first half and from the back otherwise. With 10 units and
    // index 8, only units 8 and 9 are measured and subtracted from the byte size. This relies on
    // utf8 and utf16 describing the same text.
    return i <= n / 2 ? utf8Bytes(s->utf16, 0, i) : s->utf8.size() - utf8Bytes(s->utf16, i, n);
}

// Replaces the units in `range` by a text given in both forms, in both of the string's forms at
// once: an edit costs in proportion to its own size and to the text after it, never to the
// whole text. A boundary inside a surrogate pair takes the slow way, which mends the halves.
void replaceText(__CFString* s, CFRange range, std::string utf8, std::u16string units, bool ascii) {
    const auto at = static_cast<size_t>(range.location);
    const auto count = static_cast<size_t>(range.length);
    // When both texts are ASCII, units equal bytes, so one byte replace keeps the invariant.
    if (s->ascii && ascii) {
        s->utf8.replace(at, count, utf8);
        return;
    }
    if (splitsPair(s, range.location) || splitsPair(s, range.location + range.length)) {
        replaceUnits(s, range, units);
        return;
    }
    // The upgrade must come before byteOffset, which reads utf16 once ascii is false. The string
    // stays flagged non-ASCII even if the result turns out pure ASCII, and utf16 then still holds
    // its units.
    if (s->ascii) {
        s->utf16 = s->units();
        s->ascii = false;
    }
    // Both offsets are taken before either form changes: the second may be counted back from
    // utf8.size(), and both read utf16, which is replaced last.
    const size_t from = byteOffset(s, range.location);
    const size_t to = byteOffset(s, range.location + range.length);
    s->utf8.replace(from, to - from, utf8);
    s->utf16.replace(at, count, units);
}

void replaceText(__CFString* s, CFRange range, const __CFString* replacement) {
    // The parameters are taken by value, so the replacement's text is copied before the edit;
    // inserting a string into itself therefore reads the old text.
    replaceText(s, range, replacement->utf8, replacement->units(), replacement->ascii);
}

// ---- Comparison helpers ----

bool isDigit(char32_t c) {
    // Only ASCII digits count, so other scripts' digits compare as ordinary characters.
    return c >= '0' && c <= '9';
}

// Compares code point sequences as CFStringCompare does for the flags it honours.
CFComparisonResult compareText(const std::u32string& a, const std::u32string& b,
                               CFStringCompareFlags flags) {
    // Only kCFCompareCaseInsensitive and kCFCompareNumerically change the result; other flags are
    // ignored. With numeric set, digit runs compare by value: in "file9" against "file10", the
    // runs "9" and "10" differ in length, so the first is less.
    const bool fold = (flags & kCFCompareCaseInsensitive) != 0;
    const bool numeric = (flags & kCFCompareNumerically) != 0;
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (numeric && isDigit(a[i]) && isDigit(b[j])) {
            size_t ei = i;
            size_t ej = j;
            while (ei < a.size() && isDigit(a[ei])) {
                ++ei;
            }
            while (ej < b.size() && isDigit(b[ej])) {
                ++ej;
            }
            size_t si = i;
            size_t sj = j;
            // Leading zeros are skipped, but at least one digit is kept, so "000" compares as "0"
            // and "007" equals "7"; the scan then goes on after both runs.
            while (si + 1 < ei && a[si] == '0') {
                ++si;
            }
            while (sj + 1 < ej && b[sj] == '0') {
                ++sj;
            }
            if (ei - si != ej - sj) {
                return ei - si < ej - sj ? kCFCompareLessThan : kCFCompareGreaterThan;
            }
            for (; si < ei; ++si, ++sj) {
                if (a[si] != b[sj]) {
                    return a[si] < b[sj] ? kCFCompareLessThan : kCFCompareGreaterThan;
                }
            }
            i = ei;
            j = ej;
            continue;
        }
        char32_t ca = a[i];
        char32_t cb = b[j];
        if (fold) {
            ca = cf::foldCase(ca);
            cb = cf::foldCase(cb);
        }
        if (ca != cb) {
            return ca < cb ? kCFCompareLessThan : kCFCompareGreaterThan;
        }
        ++i;
        ++j;
    }
    // When one text is a prefix of the other, the longer one is greater.
    if (i < a.size()) {
        return kCFCompareGreaterThan;
    }
    if (j < b.size()) {
        return kCFCompareLessThan;
    }
    return kCFCompareEqualTo;
}

std::u16string foldUnits(std::u16string u) {
    for (char16_t& c : u) {
        // Surrogates are left alone, and a fold is taken only when it fits in one unit. The length
        // therefore never changes, and a position in the folded text is the same position in the
        // original.
        if (c < 0xD800 || c > 0xDFFF) {
            const char32_t f = cf::foldCase(c);
            if (f < 0x10000) {
                c = static_cast<char16_t>(f);
            }
        }
    }
    return u;
}

bool findUnits(const std::u16string& hay, const std::u16string& needle, CFRange within,
               CFStringCompareFlags flags, CFRange* result) {
    // within must already be valid. An empty needle, or one longer than the range, finds nothing.
    // For within {2,5} and a needle of 3, starts 2 through 4 are tried.
    if (needle.empty() || within.length < static_cast<CFIndex>(needle.size())) {
        return false;
    }
    const bool backwards = (flags & kCFCompareBackwards) != 0;
    const bool anchored = (flags & kCFCompareAnchored) != 0;
    const CFIndex n = static_cast<CFIndex>(needle.size());
    const CFIndex first = within.location;
    const CFIndex last = within.location + within.length - n; // last possible start
    auto matchesAt = [&](CFIndex pos) {
        return hay.compare(static_cast<size_t>(pos), needle.size(), needle) == 0;
    };
    if (anchored) {
        // An anchored search tests only one place: the range start, or the last possible start
        // when going backwards, so the match must touch that end.
        const CFIndex pos = backwards ? last : first;
        if (!matchesAt(pos)) {
            return false;
        }
        *result = CFRangeMake(pos, n);
        return true;
    }
    if (backwards) {
        for (CFIndex pos = last; pos >= first; --pos) {
            if (matchesAt(pos)) {
                *result = CFRangeMake(pos, n);
                return true;
            }
        }
        return false;
    }
    for (CFIndex pos = first; pos <= last; ++pos) {
        if (matchesAt(pos)) {
            *result = CFRangeMake(pos, n);
            return true;
        }
    }
    return false;
}

bool findIn(const __CFString* s, const __CFString* what, CFRange range, CFStringCompareFlags flags,
            CFRange* result) {
    if (s == nullptr || what == nullptr || !validRange(s, range)) {
        return false;
    }
    // Both texts are copied whole; when case-insensitive, they are folded without changing length,
    // so the range still applies.
    std::u16string hay = s->units();
    std::u16string needle = what->units();
    if ((flags & kCFCompareCaseInsensitive) != 0) {
        hay = foldUnits(std::move(hay));
        needle = foldUnits(std::move(needle));
    }
    return findUnits(hay, needle, range, flags, result);
}

// ---- Constant strings ----

struct ConstantTable {
    // Maps the source bytes to one shared object, so the same text always yields the same pointer.
    std::mutex mutex;
    std::unordered_map<std::string, __CFString*> strings;
};

ConstantTable& constants() {
    // Never freed, nor the strings in it (see Immortal in CFInternal.h).
    static ConstantTable* table = new ConstantTable;
    return *table;
}

CFStringRef constantString(const std::string& text) {
    ConstantTable& t = constants();
    // Lookup and insert happen under one lock, so two threads asking for the same text get one
    // object. The key stays the original bytes even when they are taken as Latin-1.
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.strings.find(text);
    if (it != t.strings.end()) {
        return it->second;
    }
    auto* s = new __CFString;
    // Constant, so retain and release never touch it and it is never freed.
    s->cfConstant = true;
    if (cf::utf8Valid(text)) {
        s->setUtf8(text);
    } else {
        std::string latin1; // not UTF-8: take the bytes as Latin-1 rather than lose them
        for (char ch : text) {
            // Each byte becomes the code point of the same value: byte 0xE9 becomes "é", two UTF-8
            // bytes.
            cf::appendUtf8(latin1, static_cast<UInt8>(ch));
        }
        s->setUtf8(latin1);
    }
    t.strings.emplace(text, s);
    return s;
}

} // namespace

CFStringRef __CFStringMakeConstantString(const char* cStr) {
    // A null pointer maps to the constant for the empty text.
    return constantString(cStr != nullptr ? cStr : "");
}

CFTypeID CFStringGetTypeID(void) {
    return kCFRuntimeTypeIDString;
}

// ---- Creation ----

CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* cStr, CFStringEncoding encoding) {
    if (cStr == nullptr) {
        return nullptr;
    }
    // strlen stops at the first NUL. A null pointer or undecodable bytes give null.
    return fromBytes(reinterpret_cast<const UInt8*>(cStr), strlen(cStr), encoding, false);
}

CFStringRef CFStringCreateWithBytes(CFAllocatorRef, const UInt8* bytes, CFIndex numBytes,
                                    CFStringEncoding encoding, Boolean isExternalRepresentation) {
    // A negative count, or a null pointer with a positive count, gives null; a null pointer with
    // count 0 decodes nothing.
    if (numBytes < 0 || (bytes == nullptr && numBytes > 0)) {
        return nullptr;
    }
    return fromBytes(bytes, static_cast<size_t>(numBytes), encoding, isExternalRepresentation);
}

CFStringRef CFStringCreateWithCharacters(CFAllocatorRef, const UniChar* chars, CFIndex numChars) {
    if (numChars < 0 || (chars == nullptr && numChars > 0)) {
        return nullptr;
    }
    auto* s = new __CFString;
    // With zero characters the object is left as constructed, without calling setUtf16.
    if (numChars > 0) {
        s->setUtf16(std::u16string(reinterpret_cast<const char16_t*>(chars),
                                   static_cast<size_t>(numChars)));
    }
    return s;
}

CFStringRef CFStringCreateWithPascalString(CFAllocatorRef, ConstStr255Param pStr,
                                           CFStringEncoding encoding) {
    if (pStr == nullptr) {
        return nullptr;
    }
    // The first byte is the length, so at most 255 bytes follow.
    return fromBytes(pStr + 1, pStr[0], encoding, false);
}

CFStringRef CFStringCreateWithFileSystemRepresentation(CFAllocatorRef alloc, const char* buffer) {
    // The buffer is read as a NUL-terminated UTF-8 string.
    return CFStringCreateWithCString(alloc, buffer, kCFStringEncodingUTF8);
}

CFStringRef CFStringCreateCopy(CFAllocatorRef, CFStringRef theString) {
    const __CFString* s = asString(theString);
    if (s == nullptr) {
        return nullptr;
    }
    // An immutable string is returned with one more retain; a mutable one is copied into a new
    // immutable string. Either way the caller owns one reference.
    if (!s->isMutable) {
        return static_cast<CFStringRef>(CFRetain(theString));
    }
    return cf::makeString(s->utf8);
}

CFStringRef CFStringCreateWithSubstring(CFAllocatorRef, CFStringRef str, CFRange range) {
    const __CFString* s = asString(str);
    if (!validRange(s, range)) {
        return nullptr;
    }
    // For ASCII text, units are bytes, so substr cuts at the same positions; otherwise the units
    // are copied and converted.
    if (s->ascii) {
        return cf::makeString(
            s->utf8.substr(static_cast<size_t>(range.location), static_cast<size_t>(range.length)));
    }
    auto* out = new __CFString;
    out->setUtf16(s->units(range));
    return out;
}

CFStringRef CFStringCreateWithFormat(CFAllocatorRef alloc, CFDictionaryRef formatOptions,
                                     CFStringRef format, ...) {
    va_list args;
    va_start(args, format);
    CFStringRef s = CFStringCreateWithFormatAndArguments(alloc, formatOptions, format, args);
    va_end(args);
    return s;
}

CFStringRef CFStringCreateWithFormatAndArguments(CFAllocatorRef, CFDictionaryRef,
                                                 CFStringRef format, va_list arguments) {
    if (asString(format) == nullptr) {
        return nullptr;
    }
    // The options dictionary is ignored, and a format that is not a string gives null.
    return cf::makeString(cf::formatString(cf::textOf(format), arguments));
}

CFDataRef CFStringCreateExternalRepresentation(CFAllocatorRef, CFStringRef theString,
                                               CFStringEncoding encoding, UInt8 lossByte) {
    const __CFString* s = asString(theString);
    if (s == nullptr) {
        return nullptr;
    }
    std::string bytes;
    // Passes true for the external form, and loss handling goes to encodeText with lossByte; if it
    // fails, the result is null.
    if (!cf::encodeText(s->utf8, encoding, lossByte, true, bytes)) {
        return nullptr;
    }
    return CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()),
                        static_cast<CFIndex>(bytes.size()));
}

CFStringRef CFStringCreateFromExternalRepresentation(CFAllocatorRef, CFDataRef data,
                                                     CFStringEncoding encoding) {
    // Anything other than a CFData gives null.
    if (asData(data) == nullptr) {
        return nullptr;
    }
    return fromBytes(CFDataGetBytePtr(data), static_cast<size_t>(CFDataGetLength(data)), encoding,
                     true);
}

// ---- Mutable strings ----

CFMutableStringRef CFStringCreateMutable(CFAllocatorRef, CFIndex) {
    // The capacity hint is ignored, and a null source gives an empty mutable string.
    return cf::makeMutableString(std::string());
}

CFMutableStringRef CFStringCreateMutableCopy(CFAllocatorRef, CFIndex, CFStringRef theString) {
    const __CFString* s = asString(theString);
    return cf::makeMutableString(s != nullptr ? s->utf8 : std::string());
}

void CFStringAppend(CFMutableStringRef theString, CFStringRef appendedString) {
    __CFString* s = mutableString(theString, "CFStringAppend");
    const __CFString* other = asString(appendedString);
    if (s == nullptr || other == nullptr) {
        return;
    }
    // When appendedString is theString itself, a view of other->utf8 would point into the text
    // being appended to, which the append may reallocate.
    const std::string copy = other->utf8; // appending a string to itself
    appendText(s, copy);
}

void CFStringAppendCString(CFMutableStringRef theString, const char* cStr,
                           CFStringEncoding encoding) {
    __CFString* s = mutableString(theString, "CFStringAppendCString");
    std::string utf8;
    // Any failure, including undecodable bytes, leaves the string unchanged without a warning.
    if (s == nullptr || cStr == nullptr ||
        !cf::decodeBytes(reinterpret_cast<const UInt8*>(cStr), strlen(cStr), encoding, false,
                         utf8)) {
        return;
    }
    appendText(s, utf8);
}

void CFStringAppendPascalString(CFMutableStringRef theString, ConstStr255Param pStr,
                                CFStringEncoding encoding) {
    __CFString* s = mutableString(theString, "CFStringAppendPascalString");
    std::string utf8;
    if (s == nullptr || pStr == nullptr ||
        !cf::decodeBytes(pStr + 1, pStr[0], encoding, false, utf8)) {
        return;
    }
    appendText(s, utf8);
}

void CFStringAppendCharacters(CFMutableStringRef theString, const UniChar* chars,
                              CFIndex numChars) {
    __CFString* s = mutableString(theString, "CFStringAppendCharacters");
    // A count of zero or less appends nothing.
    if (s == nullptr || chars == nullptr || numChars <= 0) {
        return;
    }
    appendText(s, cf::utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(chars),
                                                      static_cast<size_t>(numChars))));
}

void CFStringAppendFormat(CFMutableStringRef theString, CFDictionaryRef formatOptions,
                          CFStringRef format, ...) {
    va_list args;
    va_start(args, format);
    CFStringAppendFormatAndArguments(theString, formatOptions, format, args);
    va_end(args);
}

void CFStringAppendFormatAndArguments(CFMutableStringRef theString, CFDictionaryRef,
                                      CFStringRef format, va_list arguments) {
    // Both format entry points warn under the name CFStringAppendFormat.
    __CFString* s = mutableString(theString, "CFStringAppendFormat");
    if (s == nullptr || asString(format) == nullptr) {
        return;
    }
    appendText(s, cf::formatString(cf::textOf(format), arguments));
}

void CFStringInsert(CFMutableStringRef str, CFIndex idx, CFStringRef insertedStr) {
    __CFString* s = mutableString(str, "CFStringInsert");
    const __CFString* ins = asString(insertedStr);
    // idx equal to the length appends; indexes outside 0..length are ignored.
    if (s == nullptr || ins == nullptr || idx < 0 || idx > s->length()) {
        return;
    }
    replaceText(s, CFRangeMake(idx, 0), ins);
}

void CFStringDelete(CFMutableStringRef theString, CFRange range) {
    __CFString* s = mutableString(theString, "CFStringDelete");
    if (!validRange(s, range)) {
        return;
    }
    // The empty replacement is flagged ASCII, so an ASCII string takes the single byte-erase path.
    replaceText(s, range, std::string(), std::u16string(), true);
}

void CFStringReplace(CFMutableStringRef theString, CFRange range, CFStringRef replacement) {
    __CFString* s = mutableString(theString, "CFStringReplace");
    const __CFString* rep = asString(replacement);
    if (!validRange(s, range) || rep == nullptr) {
        return;
    }
    replaceText(s, range, rep);
}

void CFStringReplaceAll(CFMutableStringRef theString, CFStringRef replacement) {
    __CFString* s = mutableString(theString, "CFStringReplaceAll");
    const __CFString* rep = asString(replacement);
    if (s == nullptr) {
        return;
    }
    // A null or non-string replacement empties the string. rep->utf8 is copied into the by-value
    // parameter before the assignment, so replacing a string with itself keeps the text.
    s->setUtf8(rep != nullptr ? rep->utf8 : std::string());
}

CFIndex CFStringFindAndReplace(CFMutableStringRef theString, CFStringRef stringToFind,
                               CFStringRef replacementString, CFRange rangeToSearch,
                               CFStringCompareFlags compareOptions) {
    __CFString* s = mutableString(theString, "CFStringFindAndReplace");
    const __CFString* what = asString(stringToFind);
    const __CFString* rep = asString(replacementString);
    // A zero-length needle or an invalid range replaces nothing and returns 0.
    if (!validRange(s, rangeToSearch) || what == nullptr || rep == nullptr || what->length() == 0) {
        return 0;
    }
    const std::u16string original = s->units();
    std::u16string hay = original;
    std::u16string needle = what->units();
    if ((compareOptions & kCFCompareCaseInsensitive) != 0) {
        hay = foldUnits(std::move(hay));
        needle = foldUnits(std::move(needle));
    }
    // Collect matches first (forward, non-overlapping), then rebuild.
    std::vector<CFIndex> starts;
    CFRange within = rangeToSearch;
    CFRange found;
    // The search always runs forward whatever the flags say; kCFCompareBackwards is stripped.
    const CFStringCompareFlags forward =
        compareOptions & ~static_cast<CFOptionFlags>(kCFCompareBackwards);
    while (findUnits(hay, needle, within, forward, &found)) {
        starts.push_back(found.location);
        const CFIndex next = found.location + found.length;
        // The next search resumes just past the match, so matches never overlap: "aaaa" with "aa"
        // gives starts 0 and 2 and returns 2.
        within = CFRangeMake(next, rangeToSearch.location + rangeToSearch.length - next);
        // Anchored allows a single match, at the range start.
        if ((compareOptions & kCFCompareAnchored) != 0) {
            break;
        }
    }
    if (starts.empty()) {
        return 0;
    }
    const std::u16string repUnits = rep->units();
    std::u16string out;
    size_t pos = 0;
    // Matches were found in the folded text, but the pieces are copied from original. The
    // positions agree because folding keeps the length.
    for (CFIndex start : starts) {
        out.append(original, pos, static_cast<size_t>(start) - pos);
        out += repUnits;
        pos = static_cast<size_t>(start) + needle.size();
    }
    out.append(original, pos, std::u16string::npos);
    s->setUtf16(out);
    return static_cast<CFIndex>(starts.size());
}

void CFStringTrim(CFMutableStringRef theString, CFStringRef trimString) {
    __CFString* s = mutableString(theString, "CFStringTrim");
    const __CFString* t = asString(trimString);
    // An empty cut is refused: it would always match and the loops below would never end.
    if (s == nullptr || t == nullptr || t->utf8.empty()) {
        return;
    }
    std::string text = s->utf8;
    const std::string& cut = t->utf8;
    // Whole copies of the cut are removed repeatedly from each end, comparing bytes: "ababXab"
    // trimmed by "ab" becomes "X".
    while (text.size() >= cut.size() && text.compare(0, cut.size(), cut) == 0) {
        text.erase(0, cut.size());
    }
    while (text.size() >= cut.size() &&
           text.compare(text.size() - cut.size(), cut.size(), cut) == 0) {
        text.erase(text.size() - cut.size());
    }
    s->setUtf8(text);
}

void CFStringTrimWhitespace(CFMutableStringRef theString) {
    __CFString* s = mutableString(theString, "CFStringTrimWhitespace");
    if (s == nullptr) {
        return;
    }
    // Works on code points, and only the ends move; whitespace inside the text stays.
    std::u32string cps = cf::utf8ToUtf32(s->utf8);
    size_t b = 0;
    size_t e = cps.size();
    while (b < e && cf::isWhitespace(cps[b])) {
        ++b;
    }
    while (e > b && cf::isWhitespace(cps[e - 1])) {
        --e;
    }
    std::string out;
    for (size_t i = b; i < e; ++i) {
        cf::appendUtf8(out, cps[i]);
    }
    s->setUtf8(out);
}

static void mapCase(CFMutableStringRef theString, bool upper, const char* function) {
    __CFString* s = mutableString(theString, function);
    if (s == nullptr) {
        return;
    }
    std::string out;
    out.reserve(s->utf8.size());
    for (char32_t cp : cf::utf8ToUtf32(s->utf8)) {
        // Lowercasing uses case folding per code point, so the count of units can change.
        cf::appendUtf8(out, upper ? cf::toUpperCase(cp) : cf::foldCase(cp));
    }
    s->setUtf8(out);
}

// The locale argument is ignored.
void CFStringLowercase(CFMutableStringRef theString, const void*) {
    mapCase(theString, false, "CFStringLowercase");
}

void CFStringUppercase(CFMutableStringRef theString, const void*) {
    mapCase(theString, true, "CFStringUppercase");
}

// ---- Access ----

CFIndex CFStringGetLength(CFStringRef theString) {
    const __CFString* s = asString(theString);
    // Null gives 0. The length is counted in UTF-16 units, not bytes.
    return s != nullptr ? s->length() : 0;
}

UniChar CFStringGetCharacterAtIndex(CFStringRef theString, CFIndex idx) {
    const __CFString* s = asString(theString);
    // An index outside the string gives 0.
    if (s == nullptr || idx < 0 || idx >= s->length()) {
        return 0;
    }
    return s->unitAt(idx);
}

void CFStringGetCharacters(CFStringRef theString, CFRange range, UniChar* buffer) {
    const __CFString* s = asString(theString);
    // The buffer must hold range.length units; an invalid range writes nothing.
    if (!validRange(s, range) || buffer == nullptr) {
        return;
    }
    for (CFIndex i = 0; i < range.length; ++i) {
        buffer[i] = s->unitAt(range.location + i);
    }
}

Boolean CFStringGetCString(CFStringRef theString, char* buffer, CFIndex bufferSize,
                           CFStringEncoding encoding) {
    if (buffer == nullptr || bufferSize <= 0) {
        return false;
    }
    // The buffer is cleared first, so a failure still leaves an empty C string.
    buffer[0] = '\0';
    const __CFString* s = asString(theString);
    if (s == nullptr) {
        return false;
    }
    std::string bytes;
    // The text must fit with its NUL: 5 encoded bytes in a buffer of 5 fail, in one of 6 succeed.
    if (!cf::encodeText(s->utf8, encoding, 0, false, bytes) ||
        static_cast<CFIndex>(bytes.size()) >= bufferSize) {
        return false;
    }
    memcpy(buffer, bytes.data(), bytes.size());
    buffer[bytes.size()] = '\0';
    return true;
}

const char* CFStringGetCStringPtr(CFStringRef theString, CFStringEncoding encoding) {
    const __CFString* s = asString(theString);
    if (s == nullptr) {
        return nullptr;
    }
    if (encoding == kCFStringEncodingUTF8) {
        // Returns the internal bytes, which stay valid only until the string is changed or freed.
        return s->utf8.c_str();
    }
    const cf::EncodingInfo* info = cf::findEncoding(encoding);
    // This is only possible when ASCII text encodes byte for byte the same in a one-byte encoding.
    if (s->ascii && info != nullptr && info->asciiSafe && info->maxBytesPerUnit == 1) {
        return s->utf8.c_str();
    }
    return nullptr;
}

CFIndex CFStringGetBytes(CFStringRef theString, CFRange range, CFStringEncoding encoding,
                         UInt8 lossByte, Boolean isExternalRepresentation, UInt8* buffer,
                         CFIndex maxBufLen, CFIndex* usedBufLen) {
    if (usedBufLen != nullptr) {
        *usedBufLen = 0;
    }
    const __CFString* s = asString(theString);
    if (!validRange(s, range)) {
        return 0;
    }
    cf::Encoder enc(encoding);
    if (!enc.valid()) {
        return 0;
    }
    // A null buffer only measures: bytes are counted but not written or limited.
    const bool limited = buffer != nullptr;
    // A negative maxBufLen counts as no room.
    const CFIndex room = maxBufLen < 0 ? 0 : maxBufLen;
    CFIndex used = 0;
    auto put = [&](const std::string& bytes) {
        if (limited && used + static_cast<CFIndex>(bytes.size()) > room) {
            return false;
        }
        if (limited) {
            memcpy(buffer + used, bytes.data(), bytes.size());
        }
        used += static_cast<CFIndex>(bytes.size());
        return true;
    };
    // A byte-order mark that does not fit gives 0.
    if (isExternalRepresentation && !put(enc.byteOrderMark())) {
        return 0;
    }
    CFIndex i = range.location;
    const CFIndex end = range.location + range.length;
    std::string piece;
    while (i < end) {
        char32_t cp = s->unitAt(i);
        CFIndex units = 1;
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < end) {
            const char32_t lo = s->unitAt(i + 1);
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                // Joins a pair into one code point: 0xD83D, 0xDE00 gives 0x10000 + (0x3D << 10) +
                // 0x200 = 0x1F600. A high half at the range end is left alone.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                units = 2;
            }
        }
        if (cp >= 0xD800 && cp <= 0xDFFF) {
            // A lone surrogate is encoded as U+FFFD.
            cp = 0xFFFD;
        }
        piece.clear();
        if (!enc.encode(cp, piece)) {
            // With lossByte 0, an unencodable character ends the conversion; otherwise lossByte
            // stands in for it.
            if (lossByte == 0) {
                break;
            }
            piece.assign(1, static_cast<char>(lossByte));
        }
        // A full buffer stops before a character that would not fit whole.
        if (!put(piece)) {
            break;
        }
        i += units;
    }
    if (usedBufLen != nullptr) {
        *usedBufLen = used;
    }
    // The return value is the count of units consumed, which a pair adds 2 to; usedBufLen gets the
    // bytes.
    return i - range.location;
}

CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding) {
    const cf::EncodingInfo* info = cf::findEncoding(encoding);
    // Checking against LONG_MAX before multiplying keeps the product from overflowing. An unknown
    // encoding or a negative length gives kCFNotFound. Length 10 at 3 bytes per unit gives 30.
    if (info == nullptr || length < 0 || length > LONG_MAX / info->maxBytesPerUnit) {
        return kCFNotFound;
    }
    return length * info->maxBytesPerUnit;
}

Boolean CFStringGetFileSystemRepresentation(CFStringRef string, char* buffer, CFIndex maxBufLen) {
    return CFStringGetCString(string, buffer, maxBufLen, kCFStringEncodingUTF8);
}

CFIndex CFStringGetMaximumSizeOfFileSystemRepresentation(CFStringRef string) {
    // One more byte is added for the terminating NUL.
    return CFStringGetMaximumSizeForEncoding(CFStringGetLength(string), kCFStringEncodingUTF8) + 1;
}

// ---- Comparison and search ----

CFComparisonResult CFStringCompare(CFStringRef theString1, CFStringRef theString2,
                                   CFStringCompareFlags compareOptions) {
    // Compares the whole of the first string.
    return CFStringCompareWithOptions(
        theString1, theString2, CFRangeMake(0, CFStringGetLength(theString1)), compareOptions);
}

CFComparisonResult CFStringCompareWithOptions(CFStringRef theString1, CFStringRef theString2,
                                              CFRange rangeToCompare,
                                              CFStringCompareFlags compareOptions) {
    const __CFString* a = asString(theString1);
    const __CFString* b = asString(theString2);
    if (a == nullptr || b == nullptr) {
        // A null counts as less than any string, and two nulls are equal.
        return a == b         ? kCFCompareEqualTo
               : a == nullptr ? kCFCompareLessThan
                              : kCFCompareGreaterThan;
    }
    if (!validRange(a, rangeToCompare)) {
        // An invalid range falls back to the whole first string. The second string is always
        // compared whole.
        rangeToCompare = CFRangeMake(0, a->length());
    }
    std::u32string left;
    // The full-range case decodes utf8 directly and skips copying units.
    if (rangeToCompare.location == 0 && rangeToCompare.length == a->length()) {
        left = cf::utf8ToUtf32(a->utf8);
    } else {
        left = cf::utf16ToUtf32(a->units(rangeToCompare));
    }
    return compareText(left, cf::utf8ToUtf32(b->utf8), compareOptions);
}

Boolean CFStringHasPrefix(CFStringRef theString, CFStringRef prefix) {
    const __CFString* s = asString(theString);
    const __CFString* p = asString(prefix);
    // An empty prefix answers false. Comparing bytes is enough for valid UTF-8; a prefix longer
    // than the string compares unequal.
    if (s == nullptr || p == nullptr || p->utf8.empty()) {
        return false;
    }
    return s->utf8.compare(0, p->utf8.size(), p->utf8) == 0;
}

Boolean CFStringHasSuffix(CFStringRef theString, CFStringRef suffix) {
    const __CFString* s = asString(theString);
    const __CFString* p = asString(suffix);
    // The size check keeps the start offset below from wrapping.
    if (s == nullptr || p == nullptr || p->utf8.empty() || p->utf8.size() > s->utf8.size()) {
        return false;
    }
    return s->utf8.compare(s->utf8.size() - p->utf8.size(), p->utf8.size(), p->utf8) == 0;
}

CFRange CFStringFind(CFStringRef theString, CFStringRef stringToFind,
                     CFStringCompareFlags compareOptions) {
    // Searches the whole string. A miss, or a null argument, gives {kCFNotFound, 0}.
    CFRange result = CFRangeMake(kCFNotFound, 0);
    const __CFString* s = asString(theString);
    if (s != nullptr &&
        findIn(s, asString(stringToFind), CFRangeMake(0, s->length()), compareOptions, &result)) {
        return result;
    }
    return CFRangeMake(kCFNotFound, 0);
}

CFArrayRef CFStringCreateArrayBySeparatingStrings(CFAllocatorRef, CFStringRef theString,
                                                  CFStringRef separatorString) {
    const __CFString* s = asString(theString);
    const __CFString* sep = asString(separatorString);
    if (s == nullptr || sep == nullptr) {
        return nullptr;
    }
    CFMutableArrayRef parts = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    auto add = [&](std::string text) {
        CFStringRef part = cf::makeString(std::move(text));
        // The array's callbacks keep their own reference, so this one is released at once.
        CFArrayAppendValue(parts, part);
        CFRelease(part);
    };
    // An empty separator gives one element, the whole string.
    if (sep->utf8.empty()) {
        add(s->utf8);
    } else {
        // Both are valid UTF-8, so a byte match always falls on character boundaries.
        size_t pos = 0;
        while (true) {
            const size_t hit = s->utf8.find(sep->utf8, pos);
            if (hit == std::string::npos) {
                add(s->utf8.substr(pos));
                break;
            }
            // Adjacent or leading separators give empty parts: "a,,b" split on "," gives "a", "",
            // "b".
            add(s->utf8.substr(pos, hit - pos));
            pos = hit + sep->utf8.size();
        }
    }
    // The caller gets an immutable copy; the working array is released.
    CFArrayRef result = CFArrayCreateCopy(nullptr, parts);
    CFRelease(parts);
    return result;
}

CFStringRef CFStringCreateByCombiningStrings(CFAllocatorRef, CFArrayRef theArray,
                                             CFStringRef separatorString) {
    if (asArray(theArray) == nullptr) {
        return nullptr;
    }
    // A null separator and non-string elements both contribute empty text: ["a","b"] joined with
    // "-" gives "a-b".
    const std::string& sep = cf::textOf(separatorString);
    std::string out;
    const CFIndex n = CFArrayGetCount(theArray);
    for (CFIndex i = 0; i < n; ++i) {
        if (i > 0) {
            out += sep;
        }
        out += cf::textOf(static_cast<CFStringRef>(CFArrayGetValueAtIndex(theArray, i)));
    }
    return cf::makeString(std::move(out));
}

// ---- Numbers ----

// Moves i past leading white space and one optional sign; true when the sign is '-'.
static bool skipSpaceAndSign(const std::string& t, size_t& i) {
    // Only ASCII white space is skipped, and at most one sign is consumed.
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t' || t[i] == '\n' || t[i] == '\r' ||
                            t[i] == '\v' || t[i] == '\f')) {
        ++i;
    }
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        return t[i++] == '-';
    }
    return false;
}

// Reads leading digits and ignores the rest: "  -12abc" gives -12, and no digits gives 0.
SInt32 CFStringGetIntValue(CFStringRef str) {
    const std::string& t = cf::textOf(str);
    size_t i = 0;
    const bool negative = skipSpaceAndSign(t, i);
    long long value = 0;
    bool any = false;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
        any = true;
        // Accumulation stops once the value passes 2^32, which is already out of range; this keeps
        // it well within long long before clamping to the SInt32 limits.
        if (value <= 1LL << 32) {
            value = value * 10 + (t[i] - '0');
        }
        ++i;
    }
    if (!any) {
        return 0;
    }
    if (negative) {
        value = -value;
    }
    if (value > INT32_MAX) {
        return INT32_MAX;
    }
    if (value < INT32_MIN) {
        return INT32_MIN;
    }
    return static_cast<SInt32>(value);
}

double CFStringGetDoubleValue(CFStringRef str) {
    const std::string& t = cf::textOf(str);
    size_t i = 0;
    const bool negative = skipSpaceAndSign(t, i);
    // A second sign, as in "+-1", or an empty rest gives 0. The sign is handled here, so
    // from_chars never sees one.
    if (i >= t.size() || t[i] == '+' || t[i] == '-') {
        return 0;
    }
    double value = 0;
    const char* first = t.data() + i;
    const char* last = t.data() + t.size();
    // Trailing text is ignored: "3.5kg" gives 3.5.
    const auto r = std::from_chars(first, last, value, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        // from_chars leaves the value alone on overflow or underflow; tell them apart by the
        // exponent's sign.
        const std::string_view piece(first, static_cast<size_t>(r.ptr - first));
        const size_t e = piece.find_first_of("eE");
        const bool tiny =
            e != std::string_view::npos && e + 1 < piece.size() && piece[e + 1] == '-';
        // "1e-400" gives 0 and "1e400" gives HUGE_VAL, before the sign is applied.
        value = tiny ? 0.0 : HUGE_VAL;
    } else if (r.ec != std::errc()) {
        return 0;
    }
    return negative ? -value : value;
}

// ---- Encodings ----

CFStringEncoding CFStringGetSystemEncoding(void) {
    // The system encoding is always UTF-8.
    return kCFStringEncodingUTF8;
}

Boolean CFStringIsEncodingAvailable(CFStringEncoding encoding) {
    const cf::EncodingInfo* info = cf::findEncoding(encoding);
    // Unknown encodings are unavailable. Those without an iconv name need no iconv and are always
    // available.
    if (info == nullptr) {
        return false;
    }
    if (info->iconvName == nullptr) {
        return true;
    }
    // Each iconv probe runs once per encoding; later calls read the cached answer under the lock.
    static std::mutex mutex;
    static std::unordered_map<CFStringEncoding, bool> known;
    std::lock_guard<std::mutex> lock(mutex);
    auto it = known.find(encoding);
    if (it != known.end()) {
        return it->second;
    }
    const bool ok = cf::iconvAvailable(info->iconvName, "UTF-8");
    known.emplace(encoding, ok);
    return ok;
}

CFStringEncoding CFStringGetMostCompatibleMacStringEncoding(CFStringEncoding encoding) {
    const cf::EncodingInfo* info = cf::findEncoding(encoding);
    // An unknown encoding gives kCFStringEncodingInvalidId.
    return info != nullptr ? info->macCompatible : kCFStringEncodingInvalidId;
}

CFStringEncoding CFStringConvertIANACharSetNameToEncoding(CFStringRef theString) {
    std::string name;
    for (char ch : cf::textOf(theString)) {
        // Only ASCII letters are lowercased: "UTF8" becomes "utf8" and matches the first alias.
        name.push_back(ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch + 32) : ch);
    }
    static const struct {
        const char* alias;
        CFStringEncoding encoding;
    } kAliases[] = {
        {"utf8", kCFStringEncodingUTF8},
        {"latin1", kCFStringEncodingISOLatin1},
        {"iso_8859-1", kCFStringEncodingISOLatin1},
        {"ascii", kCFStringEncodingASCII},
        {"shift-jis", kCFStringEncodingShiftJIS},
        {"x-sjis", kCFStringEncodingShiftJIS},
        {"windows-31j", kCFStringEncodingDOSJapanese},
        {"mac", kCFStringEncodingMacRoman},
        {"x-mac-roman", kCFStringEncodingMacRoman},
    };
    for (const auto& a : kAliases) {
        if (name == a.alias) {
            return a.encoding;
        }
    }
    for (const CFStringEncoding* e = CFStringGetListOfAvailableEncodings();
         *e != kCFStringEncodingInvalidId; ++e) {
        // findEncoding cannot be null here, since listed encodings passed
        // CFStringIsEncodingAvailable, which requires an entry.
        if (name == cf::findEncoding(*e)->ianaName) {
            return *e;
        }
    }
    return kCFStringEncodingInvalidId;
}

const CFStringEncoding* CFStringGetListOfAvailableEncodings(void) {
    // Built once on first use, keeping only the available encodings. kCFStringEncodingInvalidId
    // ends the list as a sentinel, and the pointer stays valid for the life of the process.
    static const std::vector<CFStringEncoding> list = [] {
        static const CFStringEncoding kAll[] = {
            kCFStringEncodingMacRoman,
            kCFStringEncodingMacJapanese,
            kCFStringEncodingMacCyrillic,
            kCFStringEncodingMacCentralEurRoman,
            kCFStringEncodingMacIcelandic,
            kCFStringEncodingUTF16,
            kCFStringEncodingISOLatin1,
            kCFStringEncodingISOLatin2,
            kCFStringEncodingISOLatinCyrillic,
            kCFStringEncodingISOLatinGreek,
            kCFStringEncodingISOLatin5,
            kCFStringEncodingISOLatin9,
            kCFStringEncodingDOSLatinUS,
            kCFStringEncodingDOSJapanese,
            kCFStringEncodingWindowsLatin1,
            kCFStringEncodingWindowsLatin2,
            kCFStringEncodingWindowsCyrillic,
            kCFStringEncodingWindowsGreek,
            kCFStringEncodingWindowsLatin5,
            kCFStringEncodingASCII,
            kCFStringEncodingEUC_JP,
            kCFStringEncodingShiftJIS,
            kCFStringEncodingUTF8,
            kCFStringEncodingUTF16BE,
            kCFStringEncodingUTF16LE,
            kCFStringEncodingUTF32,
            kCFStringEncodingUTF32BE,
            kCFStringEncodingUTF32LE,
        };
        std::vector<CFStringEncoding> v;
        for (CFStringEncoding e : kAll) {
            if (CFStringIsEncodingAvailable(e)) {
                v.push_back(e);
            }
        }
        v.push_back(kCFStringEncodingInvalidId);
        return v;
    }();
    return list.data();
}
