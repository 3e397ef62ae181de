/*
 * Converts PPD text from the encoding a *LanguageEncoding value names, either in place into
 * another byte encoding through a TEC converter or into platform strings through CoreFoundation or
 * a Text-to-Unicode converter. Both paths first decode hexadecimal runs with DehexBufferFill. Init
 * records both encodings and a copy of the language version, then builds the TEC converter.
 * Convert may rebuild it for Mac Roman when UsesMacRomanFallback judges the bytes mislabelled, and
 * that switch persists for later calls. The Unicode converter used by ConvertToCFString is made
 * lazily and cached per source encoding, while free helpers check and cut UTF-8 and move platform
 * strings to and from UTF-16 external data.
 */
#include "ppd/TextConverter.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Sorted, so that lookups can bisect.
constexpr const char* kExceptionNames[] = {
    "Bulg",   "Chinese",   "ChineseSimp", "ChineseTrad", "Czech",     "Estonian",
    "Greek",  "Hungarian", "Japanese",    "Korean",      "Latvian",   "Lithuanian",
    "Polish", "Romanian",  "Russian",     "Slovak",      "Slovenian",
};

// Maps one *LanguageEncoding keyword, matched exactly, to the encoding LanguageStringToEncoding
// returns for it.
struct LanguageEncoding {
    const char* name;
    TextEncoding encoding;
};

constexpr LanguageEncoding kLanguageEncodings[] = {
    {"ISOLatin1", kCFStringEncodingISOLatin1},  {"ISOLatin2", kCFStringEncodingISOLatin2},
    {"ISOLatin5", kCFStringEncodingISOLatin5},  {"JIS83-RKSJ", kCFStringEncodingShiftJIS},
    {"MacStandard", kCFStringEncodingMacRoman}, {"WindowsANSI", kCFStringEncodingWindowsLatin1},
};

// Treated as Unicode sources alongside UTF-8: CreateConverter and ConvertToCFString read their
// bytes as UTF-8.
constexpr TextEncoding kUnicodeDefault = 256;
constexpr TextEncoding kUnicodeV1_1 = 257;

bool IsUnicodeSource(TextEncoding encoding) {
    return encoding == kUnicodeDefault || encoding == kUnicodeV1_1 ||
           encoding == kCFStringEncodingUTF8;
}

// Returns 0 to 15 for a hexadecimal digit of either case, and -1 otherwise; DehexBufferFill uses
// the -1 to tell digits from other bytes.
int HexValue(unsigned char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The only separators allowed between digits inside a run; any other non-digit makes the run
// malformed.
bool IsRunSpace(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Length of the valid UTF-8 sequence starting at p (at most `left` bytes), 0 when invalid.
size_t Utf8SequenceLength(const unsigned char* p, size_t left) {
    unsigned char c = p[0];
    size_t n;
    uint32_t min;
    uint32_t value;
    if (c < 0x80)
        return 1;
    // The lead byte sets the length, the smallest value that length may encode and the lead's
    // payload bits; e.g. C3 A9 gives n 2, value 0x03, then (0x03 << 6) | 0x29 = 0xE9, which is at
    // least 0x80, so 2.
    if ((c & 0xE0) == 0xC0) {
        n = 2;
        min = 0x80;
        value = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3;
        min = 0x800;
        value = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4;
        min = 0x10000;
        value = c & 0x07;
    } else {
        // Continuation bytes and leads of 0xF8 and above cannot start a sequence.
        return 0;
    }
    // A sequence cut by the end of the buffer is invalid, so the loop below never reads past
    // `left`.
    if (n > left)
        return 0;
    for (size_t i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (p[i] & 0x3F);
    }
    // Refuses overlong forms, values beyond U+10FFFF and UTF-16 surrogate halves.
    if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    return n;
}

// Walks the text sequence by sequence; an empty text is valid.
bool IsValidUtf8(const char* text, size_t length) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (i < length) {
        size_t n = Utf8SequenceLength(p + i, length - i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

bool IsUtf8Output(TextEncoding encoding) {
    return encoding == kCFStringEncodingUTF8;
}

// The longest prefix of at most `limit` bytes that does not split a UTF-8 sequence.
size_t Utf8CutPoint(const char* text, size_t length, size_t limit) {
    if (length <= limit)
        return length;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    // p[limit] exists because length > limit. Example: limit 5 with C3 A9 at 4 and 5: p[5] is a
    // continuation, so cut becomes 4, the lead byte, and 4 bytes are kept.
    size_t cut = limit;
    // Back up over continuation bytes to the start of the character that crosses the limit.
    while (cut > 0 && (p[cut] & 0xC0) == 0x80)
        --cut;
    return cut;
}

CFStringRef CreateFromBytes(const char* bytes, size_t length, CFStringEncoding encoding) {
    // The bytes are read as plain text, not as an external representation; the result is null when
    // they are not valid in that encoding.
    return CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(bytes),
                                   static_cast<CFIndex>(length), encoding, false);
}

} // namespace

// ---- HexLanguageExceptions ----

bool HexLanguageExceptions::IsException(const char* language) const {
    if (language == nullptr)
        return false;
    // Binary search by strcmp over the sorted table, halving [low, high) until it is empty or a
    // name matches.
    size_t low = 0;
    size_t high = std::size(kExceptionNames);
    while (low < high) {
        size_t mid = (low + high) / 2;
        int cmp = std::strcmp(language, kExceptionNames[mid]);
        if (cmp == 0)
            return true;
        if (cmp < 0)
            high = mid;
        else
            low = mid + 1;
    }
    return false;
}

size_t HexLanguageExceptions::Count() const {
    return std::size(kExceptionNames);
}

// One instance is shared by every converter; it holds no state.
const HexLanguageExceptions TextConverter::mExceptionsList;

// ---- Hexadecimal runs ----

int32_t DehexBufferFill(const char* source, char* output, size_t outputSize, size_t* written) {
    // Cleared first, so a caller sees 0 after every early failure.
    if (written != nullptr)
        *written = 0;
    if (source == nullptr || output == nullptr)
        return paramErr;
    const size_t length = std::strlen(source);
    // Decoding never lengthens the text, since each byte comes from at least two digits plus
    // brackets; strlen + 1 bytes therefore always suffice. A smaller buffer gets an empty string
    // when it has room for one.
    if (outputSize < length + 1) {
        if (outputSize > 0)
            output[0] = '\0';
        return paramErr;
    }
    const unsigned char* in = reinterpret_cast<const unsigned char*>(source);
    size_t out = 0;
    size_t i = 0;
    bool malformed = false;
    // Plain bytes are copied as they are; each '<' starts a run that is checked and then decoded.
    while (i < length) {
        if (in[i] != '<') {
            output[out++] = static_cast<char>(in[i++]);
            continue;
        }
        // Check the whole run before writing any of it.
        size_t j = i + 1;
        size_t digits = 0;
        bool good = false;
        for (; j < length; ++j) {
            if (in[j] == '>') {
                // A run is good only when '>' follows an even number of digits; e.g. "<414>" has 3
                // digits and stops decoding.
                good = (digits % 2) == 0;
                break;
            }
            if (HexValue(in[j]) >= 0)
                ++digits;
            else if (!IsRunSpace(in[j]))
                break;
        }
        // On a malformed run, i still points at its '<', so the copy below keeps that run and
        // everything after it verbatim.
        if (!good) {
            malformed = true;
            break;
        }
        // high holds the pending high nibble; e.g. "<4 1 42>" gives 0x41 then 0x42, with the
        // blanks skipped.
        int high = -1;
        for (size_t k = i + 1; k < j; ++k) {
            int v = HexValue(in[k]);
            if (v < 0)
                continue;
            if (high < 0) {
                high = v;
            } else {
                output[out++] = static_cast<char>((high << 4) | v);
                high = -1;
            }
        }
        // Decoding resumes just after the closing '>'.
        i = j + 1;
    }
    // Text after the last run, or from a malformed run on, is copied unchanged.
    std::memcpy(output + out, source + i, length - i);
    out += length - i;
    output[out++] = '\0';
    if (written != nullptr)
        *written = out;
    // On success the count includes the terminator: "a<4142>b" becomes "aABb" and returns 5.
    return malformed ? TextConverter::kNoTextOrBadHex : static_cast<int32_t>(out);
}

// ---- TextConverter ----

TextConverter::TextConverter(TextEncoding& source, const TextEncoding& output) {
    // No language version is kept, so Convert never switches such a converter to Mac Roman.
    Init(source, nullptr, output);
}

TextConverter::TextConverter(const char* languageEncoding, const char* languageVersion,
                             TextEncoding output) {
    // A null or unknown *LanguageEncoding leaves the converter not valid, with no language version
    // stored and no TEC converter.
    TextEncoding source = LanguageStringToEncoding(languageEncoding);
    if (source == kUnknownEncoding) {
        mSourceEncoding = kUnknownEncoding;
        return;
    }
    // A null language version is stored as an empty string, so the converter still counts as made
    // from a PPD and the Mac Roman check applies.
    Init(source, languageVersion != nullptr ? languageVersion : "", output);
}

void TextConverter::Init(TextEncoding source, const char* languageVersion, TextEncoding output) {
    mSourceEncoding = source;
    mOutputEncoding = output;
    // If the copy fails for lack of memory, mLanguageVersion stays null and the converter then
    // behaves as one not made from a PPD.
    if (languageVersion != nullptr) {
        size_t n = std::strlen(languageVersion);
        mLanguageVersion = new (std::nothrow) char[n + 1];
        if (mLanguageVersion != nullptr)
            std::memcpy(mLanguageVersion, languageVersion, n + 1);
    }
    // Either encoding being unknown skips converter creation and leaves mValid false.
    if (source == kUnknownEncoding || output == kUnknownEncoding)
        return;
    mValid = CreateConverter();
}

TextConverter::~TextConverter() {
    // Releases the TEC converter, the cached Unicode converter if one was made, and the
    // language-version copy.
    DisposeConverter();
    if (mUnicodeConverter != nullptr)
        DisposeTextToUnicodeInfo(&mUnicodeConverter);
    delete[] mLanguageVersion;
}

bool TextConverter::CreateConverter() {
    // Any previous converter is released first, so Convert can call this again after changing
    // mSourceEncoding.
    DisposeConverter();
    // The classic encodings a PPD's "UTF-8" maps to stand for UTF-16 in the converter; the
    // bytes are UTF-8.
    TextEncoding source =
        IsUnicodeSource(mSourceEncoding) ? kCFStringEncodingUTF8 : mSourceEncoding;
    mLastStatus = TECCreateConverter(&mConverter, source, mOutputEncoding);
    // On failure mConverter is reset to null, so Convert and DisposeConverter see no converter;
    // the status stays in mLastStatus.
    if (mLastStatus != noErr)
        mConverter = nullptr;
    return mLastStatus == noErr;
}

void TextConverter::DisposeConverter() {
    if (mConverter != nullptr)
        TECDisposeConverter(mConverter);
    mConverter = nullptr;
}

TextEncoding TextConverter::GetCurrentEncoding() {
    // Returns whatever GetApplicationTextEncoding reports; nothing is cached.
    return GetApplicationTextEncoding();
}

TextEncoding TextConverter::LanguageStringToEncoding(const char* languageEncoding) {
    if (languageEncoding == nullptr)
        return kUnknownEncoding;
    // Exact, case-sensitive match against the table; e.g. "MacStandard" gives Mac Roman.
    for (const LanguageEncoding& entry : kLanguageEncodings)
        if (std::strcmp(languageEncoding, entry.name) == 0)
            return entry.encoding;
    // "UTF-8" maps to the Mac encoding that CoreFoundation finds most compatible with UTF-8.
    if (std::strcmp(languageEncoding, "UTF-8") == 0) {
        CFStringEncoding encoding =
            CFStringGetMostCompatibleMacStringEncoding(kCFStringEncodingUTF8);
        std::printf("CFStringGetMostCompatibleMacStringEncoding theEncoding = %x (%d)\n",
                    static_cast<unsigned>(encoding), static_cast<int>(encoding));
        return encoding;
    }
    return kUnknownEncoding;
}

// A PPD that declares a Western encoding but holds bytes of 0x80 and above was in practice
// written in Mac Roman. Languages of the exception list are trusted; so are converters not
// made from a PPD (they convert what they were told), and UTF-8 text in a PPD declaring UTF-8.
bool TextConverter::UsesMacRomanFallback(const char* text, size_t length) const {
    // A Mac Roman source needs no switch, so once Convert has switched, this returns false on
    // every later call.
    if (mLanguageVersion == nullptr || mSourceEncoding == kCFStringEncodingMacRoman)
        return false;
    if (mExceptionsList.IsException(mLanguageVersion))
        return false;
    // Only bytes of 0x80 and above read differently between the declared encoding and Mac Roman;
    // the scan stops at the first one, and pure ASCII never triggers the switch.
    bool high = false;
    for (size_t i = 0; i < length && !high; ++i)
        high = static_cast<unsigned char>(text[i]) >= 0x80;
    if (!high)
        return false;
    if (IsUnicodeSource(mSourceEncoding) && IsValidUtf8(text, length))
        return false;
    return true;
}

OSStatus TextConverter::Convert(char* text, int32_t capacity) {
    mLastConvertCut = false;
    // A converter that failed to build returns its stored status and leaves the text as it is.
    if (!mValid || mConverter == nullptr)
        return mLastStatus;
    if (text == nullptr || capacity < 1)
        return mLastStatus = paramErr;
    // strnlen is bounded by capacity, so an unterminated buffer is never read past its end.
    const size_t length = strnlen(text, static_cast<size_t>(capacity));
    if (length == static_cast<size_t>(capacity))
        return mLastStatus = paramErr; // not terminated inside its buffer
    if (length == 0)
        return mLastStatus = kNoTextOrBadHex;

    // The decision is taken on this call's text, but the Mac Roman source encoding then stays for
    // later calls.
    if (UsesMacRomanFallback(text, length)) {
        mSourceEncoding = LanguageStringToEncoding("MacStandard");
        if (!CreateConverter()) {
            mValid = false;
            return mLastStatus;
        }
    }

    // length + 1 bytes suffice because decoding never lengthens. The DehexBufferFill result is not
    // checked: `written` is set both on success and after a malformed run, which is passed on
    // verbatim.
    std::unique_ptr<char[]> decoded(new (std::nothrow) char[length + 1]);
    if (!decoded)
        return mLastStatus = memFullErr;
    size_t decodedSize = 0;
    DehexBufferFill(text, decoded.get(), length + 1, &decodedSize);
    // decodedSize counts the terminator. Runs may decode to NUL bytes, so the length comes from
    // the count, not from strlen.
    const size_t inputLength = decodedSize - 1;

    // Three output bytes per input byte cover UTF-8 and UTF-16 output from every source the
    // table names; the block grows by that much whenever the converter still runs out.
    const size_t step = inputLength * 3 < 32 ? 32 : inputLength * 3;
    // The block may grow to 64 steps: 100 decoded bytes give a step of 300 and a 19200-byte
    // ceiling; 5 bytes give the minimum step of 32 and a 2048-byte ceiling.
    const size_t maxSize = step * 64;
    size_t outSize = step;
    std::unique_ptr<char[]> out(new (std::nothrow) char[outSize]);
    if (!out)
        return mLastStatus = memFullErr;

    // Copies the produced bytes into a block one step larger. It fails at the ceiling or without
    // memory, which Convert reports as memFullErr.
    auto grow = [&]() -> bool {
        if (outSize + step > maxSize)
            return false;
        std::unique_ptr<char[]> bigger(new (std::nothrow) char[outSize + step]);
        if (!bigger)
            return false;
        std::memcpy(bigger.get(), out.get(), outSize);
        out.swap(bigger);
        outSize += step;
        return true;
    };
    // Both statuses mean the output block is too small; the loops then grow it and retry instead
    // of failing.
    auto isFull = [](OSStatus status) {
        return status == kTECOutputBufferFullStatus || status == kTECBufferBelowMinimumSizeErr;
    };

    size_t consumed = 0;
    size_t produced = 0;
    OSStatus status = noErr;
    // Each call continues from consumed and produced, so growing the block never repeats work
    // already converted.
    while (consumed < inputLength) {
        ByteCount read = 0;
        ByteCount wrote = 0;
        status =
            TECConvertText(mConverter, reinterpret_cast<ConstTextPtr>(decoded.get() + consumed),
                           static_cast<ByteCount>(inputLength - consumed), &read,
                           reinterpret_cast<TextPtr>(out.get() + produced),
                           static_cast<ByteCount>(outSize - produced), &wrote);
        consumed += read;
        produced += wrote;
        if (isFull(status)) {
            if (!grow())
                return mLastStatus = memFullErr;
            continue;
        }
        if (status != noErr)
            return mLastStatus = status;
        // A call that read nothing without an error would repeat forever, so the loop stops and
        // goes on to the flush.
        if (read == 0)
            break;
    }
    // Flushing writes out what the converter still holds; it too can need a larger block.
    for (;;) {
        ByteCount wrote = 0;
        status = TECFlushText(mConverter, reinterpret_cast<TextPtr>(out.get() + produced),
                              static_cast<ByteCount>(outSize - produced), &wrote);
        produced += wrote;
        if (isFull(status)) {
            if (!grow())
                return mLastStatus = memFullErr;
            continue;
        }
        if (status != noErr)
            return mLastStatus = status;
        break;
    }

    size_t keep = produced;
    // One byte is left for the terminator. Example: capacity 10 and 12 bytes produced: UTF-8
    // output is cut by Utf8CutPoint at 9 or before, any other output at exactly 9.
    const size_t limit = static_cast<size_t>(capacity) - 1;
    if (keep > limit) {
        keep = IsUtf8Output(mOutputEncoding) ? Utf8CutPoint(out.get(), produced, limit) : limit;
        mLastConvertCut = true;
    }
    // The caller's text is overwritten only here, after every failure return has passed.
    std::memcpy(text, out.get(), keep);
    text[keep] = '\0';
    return mLastStatus = noErr;
}

CFStringRef TextConverter::ConvertToCFString(const char* text, int32_t) {
    // A null text gives an empty string rather than null.
    if (text == nullptr)
        return CFStringCreateWithCString(kCFAllocatorDefault, "", kCFStringEncodingUTF8);
    const size_t length = std::strlen(text);
    // Most names hold no hexadecimal run: they are converted as they are.
    std::unique_ptr<char[]> decoded;
    const char* bytes = text;
    size_t count = length;
    // Only text containing '<' is decoded; any other text is converted from its own bytes.
    if (std::memchr(text, '<', length) != nullptr) {
        decoded.reset(new (std::nothrow) char[length + 1]);
        if (!decoded)
            return CFStringCreateWithCString(kCFAllocatorDefault, "Out Of Memory",
                                             kCFStringEncodingUTF8);
        size_t decodedSize = 0;
        DehexBufferFill(text, decoded.get(), length + 1, &decodedSize);
        bytes = decoded.get();
        // The count comes from `written`, so NUL bytes produced by runs are kept.
        count = decodedSize - 1;
    }

    CFStringRef result = nullptr;
    // Western encodings go straight to CoreFoundation and Unicode sources are read as UTF-8. Latin
    // 2, Latin 5 and Shift-JIS go through the Text-to-Unicode converter, which substitutes
    // undefined bytes.
    switch (mSourceEncoding) {
    case kCFStringEncodingISOLatin1:
    case kCFStringEncodingMacRoman:
    case kCFStringEncodingWindowsLatin1:
        result = CreateFromBytes(bytes, count, mSourceEncoding);
        break;
    case kUnicodeDefault:
    case kUnicodeV1_1:
    case kCFStringEncodingUTF8:
        result = CreateFromBytes(bytes, count, kCFStringEncodingUTF8);
        break;
    case kCFStringEncodingISOLatin2:
    case kCFStringEncodingISOLatin5:
    case kCFStringEncodingShiftJIS:
        result = CreateWithUnicodeConverter(bytes, count);
        break;
    default:
        // Encoding not declared or not known: UTF-8 when the bytes are UTF-8, else Latin 1,
        // which gives every byte a character.
        result = CreateFromBytes(bytes, count,
                                 IsValidUtf8(bytes, count) ? kCFStringEncodingUTF8
                                                           : kCFStringEncodingISOLatin1);
        break;
    }
    // Bytes the declared encoding does not define (a mislabelled file) still give a string.
    if (result == nullptr)
        result = CreateFromBytes(bytes, count, kCFStringEncodingMacRoman);
    // When Mac Roman also fails, the caller gets an empty string rather than null.
    if (result == nullptr)
        result = CFStringCreateWithCString(kCFAllocatorDefault, "", kCFStringEncodingUTF8);
    return result;
}

CFStringRef TextConverter::CreateWithUnicodeConverter(const char* bytes, size_t length) {
    // The cached converter is kept across calls and rebuilt only when mSourceEncoding differs from
    // the encoding it was made for.
    if (mUnicodeConverter != nullptr && mUnicodeSourceEncoding != mSourceEncoding) {
        DisposeTextToUnicodeInfo(&mUnicodeConverter);
        mUnicodeConverter = nullptr;
    }
    if (mUnicodeConverter == nullptr) {
        mLastStatus = CreateTextToUnicodeInfoByEncoding(mSourceEncoding, &mUnicodeConverter);
        if (mLastStatus != noErr) {
            mUnicodeConverter = nullptr;
            return nullptr;
        }
        mUnicodeSourceEncoding = mSourceEncoding;
    }
    // One UTF-16 unit (two bytes) at most per source byte; four bytes per byte leave room.
    const size_t outSize = length * 4 + 4;
    // Example: 10 source bytes give 44 bytes, which is room for 22 UniChars.
    std::unique_ptr<UniChar[]> out(new (std::nothrow) UniChar[outSize / sizeof(UniChar)]);
    if (!out)
        return nullptr;
    ByteCount read = 0;
    ByteCount unicodeLength = 0;
    // A byte the encoding does not define (a file holding other bytes than it declares)
    // becomes U+FFFD and conversion carries on: the rest of the text is not lost.
    mLastStatus =
        ConvertFromTextToUnicode(mUnicodeConverter, static_cast<ByteCount>(length), bytes,
                                 kUnicodeUseFallbacksMask, 0, nullptr, nullptr, nullptr,
                                 static_cast<ByteCount>(outSize), &read, &unicodeLength, out.get());
    // This status only means substitutions happened, so it counts as success.
    if (mLastStatus == kTECUsedFallbacksStatus)
        mLastStatus = noErr;
    // On any other failure the string is built from what the converter delivered.
    return CFStringCreateWithCharacters(kCFAllocatorDefault, out.get(),
                                        static_cast<CFIndex>(unicodeLength / sizeof(UniChar)));
}

bool TextConverter::CFStringToCstring(CFStringRef string, char* buffer, int32_t size) {
    if (buffer == nullptr || size < 1)
        return false;
    // The string is written in the system encoding; a null string, or one that cannot be converted
    // into `size` bytes, gets the error text instead.
    if (string != nullptr && CFStringGetCString(string, buffer, size, CFStringGetSystemEncoding()))
        return true;
    static const char kError[] = "Translation Error";
    // The error text is cut to fit: size 5 gives n = 4 and "Tran", and size 1 gives an empty
    // string.
    size_t n = sizeof kError - 1;
    if (n > static_cast<size_t>(size) - 1)
        n = static_cast<size_t>(size) - 1;
    std::memcpy(buffer, kError, n);
    buffer[n] = '\0';
    return false;
}

// ---- External representation ----

unsigned char* CFStringToExternal(CFStringRef string, int32_t* length) {
    if (length != nullptr)
        *length = 0;
    if (string == nullptr)
        return nullptr;
    CFDataRef data = CFStringCreateExternalRepresentation(
        kCFAllocatorDefault, string, kCFStringEncodingUnicode, static_cast<UInt8>('?'));
    if (data == nullptr)
        return nullptr;
    // The data is copied into a new[] block the caller frees with delete[], independent of the
    // CFData released below.
    CFIndex size = CFDataGetLength(data);
    unsigned char* block = nullptr;
    // Sizes beyond the int32_t range of *length are not returned. An empty representation still
    // gets a one-byte block, so a non-null result means success.
    if (size >= 0 && size <= INT32_MAX) {
        block = new (std::nothrow) unsigned char[size > 0 ? size : 1];
        if (block != nullptr) {
            if (size > 0)
                std::memcpy(block, CFDataGetBytePtr(data), static_cast<size_t>(size));
            if (length != nullptr)
                *length = static_cast<int32_t>(size);
        }
    }
    CFRelease(data);
    return block;
}

CFStringRef ExtenalToCFString(const unsigned char* bytes, int32_t length) {
    if (bytes == nullptr || length < 0)
        return nullptr;
    // The bytes are wrapped in a CFData only for this call and released once the string is made.
    CFDataRef data = CFDataCreate(kCFAllocatorDefault, bytes, length);
    if (data == nullptr)
        return nullptr;
    CFStringRef string = CFStringCreateFromExternalRepresentation(kCFAllocatorDefault, data,
                                                                  kCFStringEncodingUnicode);
    CFRelease(data);
    return string;
}
