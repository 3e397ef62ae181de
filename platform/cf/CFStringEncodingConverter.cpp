// The encoding table and the conversions between UTF-8 (the strings' inner form) and other
// encodings. Unicode forms, ASCII and Latin-1 are converted here; the rest through iconv.
#include "platform/cf/CFInternal.h"
#include "platform/cf/Iconv.h"

#include <bit>
#include <cerrno>
#include <mutex>
#include <unordered_map>

namespace cf {

namespace {

// Consulted by bigEndianFor only for the UTF-16 and UTF-32 forms that name no byte order.
constexpr bool kHostLittleEndian = std::endian::native == std::endian::little;

// clang-format off
const EncodingInfo kEncodings[] = {
    // encoding                          iconv                iana                    display name                      Mac script encoding                  max   ascii
    {kCFStringEncodingMacRoman,          "MACINTOSH",         "macintosh",            "Western (Mac OS Roman)",         kCFStringEncodingMacRoman,           1, true},
    {kCFStringEncodingMacJapanese,       "SHIFT_JIS",         "x-mac-japanese",       "Japanese (Mac OS)",              kCFStringEncodingMacJapanese,        2, false},
    {kCFStringEncodingMacCyrillic,       "MAC-CYRILLIC",      "x-mac-cyrillic",       "Cyrillic (Mac OS)",              kCFStringEncodingMacCyrillic,        1, true},
    {kCFStringEncodingMacCentralEurRoman,"MAC-CENTRALEUROPE", "x-mac-centraleurroman","Central European (Mac OS)",      kCFStringEncodingMacCentralEurRoman, 1, true},
    {kCFStringEncodingMacIcelandic,      "MAC-IS",            "x-mac-icelandic",      "Icelandic (Mac OS)",             kCFStringEncodingMacIcelandic,       1, true},
    {kCFStringEncodingUTF16,             nullptr,             "utf-16",               "Unicode (UTF-16)",               kCFStringEncodingUnicode,            2, false},
    {kCFStringEncodingISOLatin1,         nullptr,             "iso-8859-1",           "Western (ISO Latin 1)",          kCFStringEncodingMacRoman,           1, true},
    {kCFStringEncodingISOLatin2,         "ISO-8859-2",        "iso-8859-2",           "Central European (ISO Latin 2)", kCFStringEncodingMacCentralEurRoman, 1, true},
    {kCFStringEncodingISOLatinCyrillic,  "ISO-8859-5",        "iso-8859-5",           "Cyrillic (ISO 8859-5)",          kCFStringEncodingMacCyrillic,        1, true},
    {kCFStringEncodingISOLatinGreek,     "ISO-8859-7",        "iso-8859-7",           "Greek (ISO 8859-7)",             6,                                   1, true},
    {kCFStringEncodingISOLatin5,         "ISO-8859-9",        "iso-8859-9",           "Turkish (ISO Latin 5)",          35,                                  1, true},
    {kCFStringEncodingISOLatin9,         "ISO-8859-15",       "iso-8859-15",          "Western (ISO Latin 9)",          kCFStringEncodingMacRoman,           1, true},
    {kCFStringEncodingDOSLatinUS,        "CP437",             "cp437",                "Latin-US (DOS)",                 kCFStringEncodingMacRoman,           1, true},
    {kCFStringEncodingDOSJapanese,       "CP932",             "cp932",                "Japanese (Windows, DOS)",        kCFStringEncodingMacJapanese,        2, true},
    {kCFStringEncodingWindowsLatin1,     "CP1252",            "windows-1252",         "Western (Windows Latin 1)",      kCFStringEncodingMacRoman,           1, true},
    {kCFStringEncodingWindowsLatin2,     "CP1250",            "windows-1250",         "Central European (Windows Latin 2)", kCFStringEncodingMacCentralEurRoman, 1, true},
    {kCFStringEncodingWindowsCyrillic,   "CP1251",            "windows-1251",         "Cyrillic (Windows)",             kCFStringEncodingMacCyrillic,        1, true},
    {kCFStringEncodingWindowsGreek,      "CP1253",            "windows-1253",         "Greek (Windows)",                6,                                   1, true},
    {kCFStringEncodingWindowsLatin5,     "CP1254",            "windows-1254",         "Turkish (Windows Latin 5)",      35,                                  1, true},
    {kCFStringEncodingASCII,             nullptr,             "us-ascii",             "Western (ASCII)",                kCFStringEncodingMacRoman,           1, true},
    {kCFStringEncodingEUC_JP,            "EUC-JP",            "euc-jp",               "Japanese (EUC)",                 kCFStringEncodingMacJapanese,        3, true},
    // Shift-JIS as the Mac's JIS83-RKSJ uses it: ASCII stays ASCII (backslash, tilde), which
    // CP932 keeps and iconv's plain SHIFT_JIS does not.
    {kCFStringEncodingShiftJIS,          "CP932",             "shift_jis",            "Japanese (Shift JIS)",           kCFStringEncodingMacJapanese,        2, true},
    {kCFStringEncodingUTF8,              nullptr,             "utf-8",                "Unicode (UTF-8)",                kCFStringEncodingUnicode,            3, true},
    {kCFStringEncodingUTF16BE,           nullptr,             "utf-16be",             "Unicode (UTF-16BE)",             kCFStringEncodingUnicode,            2, false},
    {kCFStringEncodingUTF16LE,           nullptr,             "utf-16le",             "Unicode (UTF-16LE)",             kCFStringEncodingUnicode,            2, false},
    {kCFStringEncodingUTF32,             nullptr,             "utf-32",               "Unicode (UTF-32)",               kCFStringEncodingUnicode,            4, false},
    {kCFStringEncodingUTF32BE,           nullptr,             "utf-32be",             "Unicode (UTF-32BE)",             kCFStringEncodingUnicode,            4, false},
    {kCFStringEncodingUTF32LE,           nullptr,             "utf-32le",             "Unicode (UTF-32LE)",             kCFStringEncodingUnicode,            4, false},
};
// clang-format on

bool isUtf16(CFStringEncoding e) {
    // kCFStringEncodingUnicode has the same value (0x0100) as kCFStringEncodingUTF16, so it is
    // matched here too and takes the same path.
    return e == kCFStringEncodingUTF16 || e == kCFStringEncodingUTF16BE ||
           e == kCFStringEncodingUTF16LE;
}

// Lets decodeBytes and Encoder::encode send all three UTF-32 forms through the same four-byte
// code.
bool isUtf32(CFStringEncoding e) {
    return e == kCFStringEncodingUTF32 || e == kCFStringEncodingUTF32BE ||
           e == kCFStringEncodingUTF32LE;
}

// Byte order of a UTF-16/32 form: true for big endian.
bool bigEndianFor(CFStringEncoding e) {
    // The BE and LE forms fix the byte order whatever the host is.
    if (e == kCFStringEncodingUTF16BE || e == kCFStringEncodingUTF32BE) {
        return true;
    }
    if (e == kCFStringEncodingUTF16LE || e == kCFStringEncodingUTF32LE) {
        return false;
    }
    // UTF16 and UTF32 fall through to the host order here; decodeUtf16 and decodeUtf32 may still
    // override this from a byte-order mark.
    return !kHostLittleEndian;
}

// Fails on an odd byte count. Only plain UTF16 looks for a byte-order mark; UTF16BE/LE keep a
// leading FEFF or FFFE as text. Example: FF FE 41 00 read as UTF16 finds the little-endian mark,
// drops it, and yields the unit 0x0041, "A".
bool decodeUtf16(const UInt8* p, size_t n, CFStringEncoding e, std::string& out) {
    if (n % 2 != 0) {
        return false;
    }
    bool big = bigEndianFor(e);
    // The n >= 2 check keeps the reads of p[0] and p[1] in bounds before any mark is tested.
    if (e == kCFStringEncodingUTF16 && n >= 2) {
        if (p[0] == 0xFE && p[1] == 0xFF) {
            big = true;
            p += 2;
            n -= 2;
        } else if (p[0] == 0xFF && p[1] == 0xFE) {
            big = false;
            p += 2;
            n -= 2;
        }
    }
    std::u16string units(n / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i) {
        const UInt8 a = p[2 * i];
        const UInt8 b = p[2 * i + 1];
        // Bytes 0x12 0x34 give unit 0x1234 when big and 0x3412 when little.
        units[i] = static_cast<char16_t>(big ? (a << 8) | b : (b << 8) | a);
    }
    out = utf16ToUtf8(units);
    return true;
}

// Fails unless the byte count is a multiple of four. Only plain UTF32 reads a mark (00 00 FE FF or
// FF FE 00 00).
bool decodeUtf32(const UInt8* p, size_t n, CFStringEncoding e, std::string& out) {
    if (n % 4 != 0) {
        return false;
    }
    bool big = bigEndianFor(e);
    if (e == kCFStringEncodingUTF32 && n >= 4) {
        if (p[0] == 0 && p[1] == 0 && p[2] == 0xFE && p[3] == 0xFF) {
            big = true;
            p += 4;
            n -= 4;
        } else if (p[0] == 0xFF && p[1] == 0xFE && p[2] == 0 && p[3] == 0) {
            big = false;
            p += 4;
            n -= 4;
        }
    }
    out.clear();
    for (size_t i = 0; i < n; i += 4) {
        // Example, big endian: bytes 00 01 F6 00 give 0x0001F600, that is U+1F600.
        const char32_t cp = big ? (char32_t(p[i]) << 24) | (char32_t(p[i + 1]) << 16) |
                                      (char32_t(p[i + 2]) << 8) | p[i + 3]
                                : (char32_t(p[i + 3]) << 24) | (char32_t(p[i + 2]) << 16) |
                                      (char32_t(p[i + 1]) << 8) | p[i];
        // One value above U+10FFFF or in the surrogate block fails the whole decode; out may
        // already hold the earlier characters.
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        appendUtf8(out, cp);
    }
    return true;
}

// Converts from the named charset into UTF-8 in passes. The output buffer is emptied into out
// after each call, so a full buffer only costs another pass.
bool decodeIconv(const char* name, const UInt8* p, size_t n, std::string& out) {
    Iconv cd("UTF-8", name);
    if (!cd.valid()) {
        return false;
    }
    out.clear();
    // A first guess of four output bytes per input byte plus slack; if it is too small, E2BIG
    // below simply causes another pass.
    std::string buffer(n * 4 + 16, '\0');
    char* in = reinterpret_cast<char*>(const_cast<UInt8*>(p));
    size_t inLeft = n;
    bool ok = true;
    while (true) {
        char* outPtr = buffer.data();
        size_t outLeft = buffer.size();
        // With no input left, a null input pointer asks the converter, as in iconv(3), only for
        // the bytes that return it to the initial shift state.
        const size_t r = cd.convert(inLeft > 0 ? &in : nullptr, &inLeft, &outPtr, &outLeft);
        // Output is appended before the result is checked, so the bytes from an E2BIG pass are
        // kept.
        out.append(buffer.data(), buffer.size() - outLeft);
        if (r != static_cast<size_t>(-1)) {
            if (inLeft == 0) {
                break; // input used up (and state flushed by the NULL-input call below)
            }
            continue;
        }
        // Buffer full: in and inLeft have already advanced past what was converted, so the loop
        // resumes from there.
        if (errno == E2BIG) {
            continue;
        }
        ok = false; // EILSEQ: a byte sequence not valid here; EINVAL: cut off at the end
        break;
    }
    if (ok) {
        // Flush any shift state.
        char* outPtr = buffer.data();
        size_t outLeft = buffer.size();
        // Stateful encodings may still owe bytes that end a shift sequence; these are written only
        // when the input was accepted.
        cd.convert(nullptr, nullptr, &outPtr, &outLeft);
        out.append(buffer.data(), buffer.size() - outLeft);
    }
    // The result is accepted only if it is well-formed UTF-8, so bad converter output still fails
    // the decode.
    return ok && utf8Valid(out);
}

// Writes the low `bytes` bytes of v. Example: 0xFEFF with bytes 2 gives FE FF when big and FF FE
// when little.
void putUnit(std::string& out, UInt32 v, int bytes, bool big) {
    for (int k = 0; k < bytes; ++k) {
        const int shift = big ? 8 * (bytes - 1 - k) : 8 * k;
        out.push_back(static_cast<char>((v >> shift) & 0xFF));
    }
}

} // namespace

// Linear scan; the first matching row wins, so kCFStringEncodingUnicode finds the UTF16 row.
// Returns nullptr for an unlisted encoding, which callers treat as unavailable.
const EncodingInfo* findEncoding(CFStringEncoding encoding) {
    for (const EncodingInfo& info : kEncodings) {
        if (info.encoding == encoding) {
            return &info;
        }
    }
    return nullptr;
}

// Zero length succeeds with an empty result even when bytes is null; a null pointer with a nonzero
// length fails. `external` only matters for UTF-8, because the UTF-16/32 decoders read a mark on
// their own.
bool decodeBytes(const UInt8* bytes, size_t length, CFStringEncoding encoding, bool external,
                 std::string& utf8) {
    const EncodingInfo* info = findEncoding(encoding);
    if (info == nullptr || (bytes == nullptr && length > 0)) {
        return false;
    }
    if (length == 0) {
        utf8.clear();
        return true;
    }
    if (isUtf16(encoding)) {
        return decodeUtf16(bytes, length, encoding, utf8);
    }
    if (isUtf32(encoding)) {
        return decodeUtf32(bytes, length, encoding, utf8);
    }
    switch (encoding) {
    case kCFStringEncodingUTF8: {
        std::string_view v(reinterpret_cast<const char*>(bytes), length);
        // EF BB BF is dropped only for an external representation; otherwise it stays in the text
        // as U+FEFF.
        if (external && v.size() >= 3 && v.substr(0, 3) == "\xEF\xBB\xBF") {
            v.remove_prefix(3);
        }
        if (!utf8Valid(v)) {
            return false;
        }
        utf8.assign(v);
        return true;
    }
    // Any byte of 0x80 or above fails the whole decode.
    case kCFStringEncodingASCII:
        for (size_t i = 0; i < length; ++i) {
            if (bytes[i] >= 0x80) {
                return false;
            }
        }
        utf8.assign(reinterpret_cast<const char*>(bytes), length);
        return true;
    // Every byte maps to the code point of the same value, so this case cannot fail; 0xE9 becomes
    // U+00E9, written as C3 A9.
    case kCFStringEncodingISOLatin1:
        utf8.clear();
        utf8.reserve(length);
        for (size_t i = 0; i < length; ++i) {
            appendUtf8(utf8, bytes[i]);
        }
        return true;
    // Every table row handled in neither the checks nor the cases above has an iconv name, so
    // decodeIconv gets a non-null name here.
    default:
        return decodeIconv(info->iconvName, bytes, length, utf8);
    }
}

// An unknown encoding leaves info_ null and valid_ untouched. Rows without an iconv name are
// encoded in code; the others open a converter from UTF-8, and the encoder is valid only if it
// opened.
Encoder::Encoder(CFStringEncoding encoding) : info_(findEncoding(encoding)) {
    if (info_ == nullptr) {
        return;
    }
    if (info_->iconvName == nullptr) {
        valid_ = true;
        return;
    }
    cd_ = std::make_unique<Iconv>(info_->iconvName, "UTF-8");
    valid_ = cd_->valid();
}

Encoder::~Encoder() = default;

// Appends the bytes for one code point. Each false return leaves out unchanged, so encodeText can
// put a loss byte in its place.
bool Encoder::encode(char32_t cp, std::string& out) {
    if (!valid_) {
        return false;
    }
    const CFStringEncoding e = info_->encoding;
    // Rows marked ASCII-safe write code points below 0x80 as themselves, without iconv. The
    // UTF-16/32 rows are not marked, so 'A' still becomes two or four bytes.
    if (cp < 0x80 && info_->asciiSafe) {
        out.push_back(static_cast<char>(cp));
        return true;
    }
    if (isUtf16(e)) {
        const bool big = bigEndianFor(e);
        // A code point above U+FFFF becomes a surrogate pair: U+1F600 gives D83D DE00, each unit
        // written as two bytes.
        for (char16_t u : utf32ToUtf16(std::u32string_view(&cp, 1))) {
            putUnit(out, u, 2, big);
        }
        return true;
    }
    if (isUtf32(e)) {
        putUnit(out, cp, 4, bigEndianFor(e));
        return true;
    }
    switch (e) {
    case kCFStringEncodingUTF8:
        appendUtf8(out, cp);
        return true;
    // The ASCII row is ASCII-safe, so any code point that reaches here is 0x80 or above.
    case kCFStringEncodingASCII:
        return false; // only ASCII, handled above
    case kCFStringEncodingISOLatin1:
        // Code points below 0x100 are the byte itself: U+00E9 becomes the single byte 0xE9.
        if (cp >= 0x100) {
            return false;
        }
        out.push_back(static_cast<char>(cp));
        return true;
    default:
        break;
    }
    // Each code point is converted alone: its UTF-8 bytes go through iconv into a 16-byte buffer,
    // larger than the three-byte maximum any iconv row lists.
    std::string in;
    appendUtf8(in, cp);
    char* inPtr = in.data();
    size_t inLeft = in.size();
    char buf[16];
    char* outPtr = buf;
    size_t outLeft = sizeof buf;
    const size_t r = cd_->convert(&inPtr, &inLeft, &outPtr, &outLeft);
    // The reset clears any state left by the failed call, so the next code point starts from the
    // initial state.
    if (r == static_cast<size_t>(-1) || inLeft != 0) {
        cd_->reset(); // reset after the failure
        return false;
    }
    // glibc counts characters it had to approximate in r; only exact conversions are accepted.
    if (r != 0) {
        return false;
    }
    out.append(buf, sizeof buf - outLeft);
    return true;
}

// Only UTF16 and UTF32 get a mark, in host order. On a little-endian host UTF16 gives FF FE. The
// BE/LE forms and other encodings get an empty string.
std::string Encoder::byteOrderMark() const {
    std::string bom;
    if (info_ == nullptr) {
        return bom;
    }
    if (info_->encoding == kCFStringEncodingUTF16) {
        putUnit(bom, 0xFEFF, 2, bigEndianFor(info_->encoding));
    } else if (info_->encoding == kCFStringEncodingUTF32) {
        putUnit(bom, 0xFEFF, 4, bigEndianFor(info_->encoding));
    }
    return bom;
}

// UTF-8 output is a plain copy, without a mark even when external is set. Otherwise each code
// point is encoded in turn. With lossByte 0 the first code point that cannot be encoded returns
// false, leaving the bytes done so far in out; else that code point is replaced by lossByte.
bool encodeText(std::string_view utf8, CFStringEncoding encoding, UInt8 lossByte, bool external,
                std::string& out) {
    out.clear();
    if (encoding == kCFStringEncodingUTF8) {
        out.assign(utf8);
        return true;
    }
    Encoder enc(encoding);
    if (!enc.valid()) {
        return false;
    }
    if (external) {
        out = enc.byteOrderMark();
    }
    // The UTF-8 length is only a starting size; out grows as needed.
    out.reserve(out.size() + utf8.size());
    for (char32_t cp : utf8ToUtf32(utf8)) {
        if (!enc.encode(cp, out)) {
            if (lossByte == 0) {
                return false;
            }
            out.push_back(static_cast<char>(lossByte));
        }
    }
    return true;
}

} // namespace cf
