/*
 * Helpers for length-prefixed (L) and zero-terminated (Z) texts, number formatting and parsing,
 * integer and float powers, trigonometry, time, and hex dumps. Every L-text writer first passes
 * its character limit through ClampMax, so no helper writes past a 256-byte L buffer, whatever
 * limit the caller gives. Z-text writers cut to size - 1 and then write the terminator. The
 * classification helpers IsDigit, IsAlpha and IsPrintable test ASCII ranges directly, so the
 * results do not depend on the C locale. HexDump builds each row with HexDumpRow and prints it.
 */
#include "voskan/CUtil.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr SInt16 kMaxPLen = 255;

// Forces a caller's limit into 0..255, the room of an L text. For example, 300 gives 255 and -5
// gives 0.
SInt16 ClampMax(SInt32 max) {
    return static_cast<SInt16>(max < 0 ? 0 : max > kMaxPLen ? kMaxPLen : max);
}

bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

bool IsAlpha(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsPrintable(unsigned char c) {
    return c >= 0x20 && c < 0x7F;
}

} // namespace

CUtil::~CUtil() = default;

void CUtil::CpyPStr(StringPtr dst, ConstStringPtr src, SInt16 max) {
    if (!dst || !src)
        return;
    SInt16 limit = ClampMax(max);
    // memmove rather than memcpy, so dst and src may overlap or be the same text.
    SInt16 n = src[0] < limit ? src[0] : limit;
    memmove(dst + 1, src + 1, static_cast<size_t>(n));
    dst[0] = static_cast<unsigned char>(n);
}

void CUtil::CatPStr(StringPtr dst, ConstStringPtr src, SInt16 max) {
    if (!dst || !src)
        return;
    SInt16 limit = ClampMax(max);
    // A dst that is already at or over the limit is cut back to the limit and nothing is appended.
    // For example, limit 10 with a 12-character dst gives 10 characters.
    if (dst[0] >= limit) {
        dst[0] = static_cast<unsigned char>(limit);
        return;
    }
    // Only the room left under the limit is taken from src. For example, limit 10, dst of 7 and
    // src of 5 appends 3 characters.
    SInt16 room = static_cast<SInt16>(limit - dst[0]);
    SInt16 n = src[0] < room ? src[0] : room;
    memmove(dst + 1 + dst[0], src + 1, static_cast<size_t>(n));
    dst[0] = static_cast<unsigned char>(dst[0] + n);
}

void CUtil::AppendPStr(StringPtr dst, ConstStringPtr src, SInt16 size) {
    // size counts the length byte too, so the text may hold size - 1 characters.
    CatPStr(dst, src, static_cast<SInt16>(size - 1));
}

void CUtil::CpyCToPStr(StringPtr dst, const char* src, SInt16 max) {
    if (!dst || !src)
        return;
    // strnlen stops at the limit, so src needs no terminator within the first max bytes.
    size_t n = strnlen(src, static_cast<size_t>(ClampMax(max)));
    memmove(dst + 1, src, n);
    dst[0] = static_cast<unsigned char>(n);
}

void CUtil::MakeSmallPString(StringPtr dst, ConstStringPtr src, SInt16 max) {
    if (!dst || !src)
        return;
    SInt16 limit = ClampMax(max);
    SInt16 len = src[0];
    // A text that already fits is copied unchanged, with no ellipsis.
    if (len <= limit) {
        CpyPStr(dst, src, limit);
        return;
    }
    if (limit == 0) {
        dst[0] = 0;
        return;
    }
    // The tail keeps half the room, the head the rest less one for the ellipsis, so that the
    // result is exactly max characters long.
    SInt16 tail = static_cast<SInt16>(limit / 2);
    SInt16 head = static_cast<SInt16>(limit - tail - 1);
    // The result is built in a scratch buffer first because dst may be the same storage as src.
    // Writing the head in place could overwrite tail characters before they are read. Worked
    // example: limit 9, length 20: tail 4, head 4. The result is 4 head characters, the ellipsis
    // and the last 4 characters, 9 in all.
    unsigned char out[256];
    memcpy(out + 1, src + 1, static_cast<size_t>(head));
    out[1 + head] = 201;
    memcpy(out + 2 + head, src + 1 + len - tail, static_cast<size_t>(tail));
    out[0] = static_cast<unsigned char>(limit);
    memcpy(dst, out, static_cast<size_t>(limit) + 1);
}

void CUtil::PPadWithChar(StringPtr text, SInt16 max, char c, SInt16 width) {
    if (!text)
        return;
    // The target is the smaller of width and max, clamped to 0..255. A text already that long is
    // left as is.
    SInt16 target = ClampMax(width < max ? width : max);
    while (text[0] < target) {
        text[0] = static_cast<unsigned char>(text[0] + 1);
        text[text[0]] = static_cast<unsigned char>(c);
    }
}

SInt16 CUtil::Compare(ConstStringPtr a, ConstStringPtr b) {
    // A limit of 255 covers every L text, so the whole strings are compared.
    return CompareN(a, b, kMaxPLen);
}

SInt16 CUtil::CompareN(ConstStringPtr a, ConstStringPtr b, SInt16 n) {
    if (!a || !b)
        return static_cast<SInt16>((a != nullptr) - (b != nullptr));
    SInt16 limit = ClampMax(n);
    SInt16 la = a[0] < limit ? a[0] : limit;
    SInt16 lb = b[0] < limit ? b[0] : limit;
    int c = memcmp(a + 1, b + 1, static_cast<size_t>(la < lb ? la : lb));
    if (c != 0)
        return static_cast<SInt16>(c < 0 ? -1 : 1);
    // When the compared prefix is equal, the shorter text sorts first. For example, "ab" against
    // "abc" gives -1.
    return static_cast<SInt16>(la < lb ? -1 : la > lb ? 1 : 0);
}

bool CUtil::PContains(ConstStringPtr a, ConstStringPtr b) {
    if (!a || !b)
        return false;
    // An empty b is contained in any a.
    if (b[0] == 0)
        return true;
    // The last start tried is a[0] - b[0]. When b is longer than a, no position is tried and the
    // result is false.
    for (int i = 0; i + b[0] <= a[0]; ++i) {
        if (memcmp(a + 1 + i, b + 1, b[0]) == 0)
            return true;
    }
    return false;
}

SInt32 CUtil::PStringToLong(ConstStringPtr text) {
    if (!text || text[0] == 0)
        return 0;
    int i = 1;
    bool negative = false;
    // Only one sign is accepted. A second sign stops the digit loop at once, so "--5" gives 0.
    if (text[1] == '-' || text[1] == '+') {
        negative = text[1] == '-';
        ++i;
    }
    long long v = 0;
    for (; i <= text[0] && IsDigit(text[i]); ++i) {
        v = v * 10 + (text[i] - '0');
        // v is capped at 2^31 as digits accumulate. This keeps the long long from overflowing on
        // long digit runs and keeps exactly -2^31 reachable for negatives.
        if (v > 2147483648LL)
            v = 2147483648LL;
    }
    if (negative)
        v = -v;
    // A positive 2^31 saturates to INT32_MAX. The negated cap is INT32_MIN and passes unchanged.
    // For example, "12x3" gives 12.
    return static_cast<SInt32>(v > INT32_MAX ? INT32_MAX : v);
}

bool CUtil::PStrIsAllNumeric(ConstStringPtr text) {
    if (!text)
        return false;
    for (int i = 1; i <= text[0]; ++i) {
        if (!IsDigit(text[i]))
            return false;
    }
    return true;
}

bool CUtil::PStrIsSignedAllNumeric(ConstStringPtr text) {
    if (!text)
        return false;
    int i = 1;
    // The sign is skipped only when present, so a lone "-" or "+" counts as numeric because no
    // digits need to follow.
    if (text[0] > 0 && (text[1] == '-' || text[1] == '+'))
        ++i;
    for (; i <= text[0]; ++i) {
        if (!IsDigit(text[i]))
            return false;
    }
    return true;
}

bool CUtil::PStrIsAlphaNumeric(ConstStringPtr text) {
    if (!text)
        return false;
    for (int i = 1; i <= text[0]; ++i) {
        if (!IsDigit(text[i]) && !IsAlpha(text[i]))
            return false;
    }
    return true;
}

bool CUtil::NumToHexString(UInt32 value, StringPtr dst, SInt16 max) {
    if (!dst)
        return false;
    // A destination that cannot hold 8 digits gets an empty text and false.
    if (max < 8) {
        dst[0] = 0;
        return false;
    }
    static const char kDigits[] = "0123456789ABCDEF";
    // Digits are written from the last position backwards, one nibble per step, least significant
    // first. For example, 0x1A gives "0000001A".
    for (int i = 8; i >= 1; --i, value >>= 4)
        dst[i] = static_cast<unsigned char>(kDigits[value & 0xF]);
    dst[0] = 8;
    return true;
}

bool CUtil::CToPStr(char* text) {
    if (!text)
        return false;
    // strnlen looks at most at 256 bytes, so a longer text is detected without scanning to its
    // end.
    size_t len = strnlen(text, kMaxPLen + 1);
    if (len > kMaxPLen)
        return false;
    // Shifting right by one byte overwrites the old terminator with the last character. The buffer
    // therefore needs len + 1 bytes, which the Z text already occupies.
    memmove(text + 1, text, len);
    text[0] = static_cast<char>(static_cast<unsigned char>(len));
    return true;
}

char* CUtil::PToCStr(StringPtr text) {
    if (!text)
        return nullptr;
    unsigned char len = text[0];
    // Shifting left by one frees the slot of the last character for the terminator, so the text
    // needs no extra byte.
    memmove(text, text + 1, len);
    text[len] = 0;
    return reinterpret_cast<char*>(text);
}

void CUtil::CpyPToCStr(char* dst, ConstStringPtr src, SInt32 size) {
    if (!dst || !src || size < 1)
        return;
    // At most size - 1 characters are copied, leaving room for the terminator.
    SInt32 n = src[0] < size - 1 ? src[0] : size - 1;
    memmove(dst, src + 1, static_cast<size_t>(n));
    dst[n] = '\0';
}

void CUtil::CpyNTerm(char* dst, SInt32 size, const char* src, SInt32 n) {
    if (!dst || !src || size < 1)
        return;
    SInt32 limit = n < size - 1 ? n : size - 1;
    // strnlen stops at the end of src if it comes before limit. A limit of 0 or less copies
    // nothing but still terminates dst.
    size_t count = limit > 0 ? strnlen(src, static_cast<size_t>(limit)) : 0;
    memmove(dst, src, count);
    dst[count] = '\0';
}

void CUtil::ConvertToCaps(char* text) {
    for (; text && *text; ++text) {
        if (*text >= 'a' && *text <= 'z')
            *text = static_cast<char>(*text - 'a' + 'A');
    }
}

const char* CUtil::Contains(const char* text, const char* part, SInt32 length) {
    if (!text || !part || length < 0)
        return nullptr;
    size_t textLen = strnlen(text, static_cast<size_t>(length));
    size_t partLen = strlen(part);
    if (partLen > textLen)
        return nullptr;
    for (size_t i = 0; i + partLen <= textLen; ++i) {
        if (memcmp(text + i, part, partLen) == 0)
            return text + i;
    }
    return nullptr;
}

void CUtil::ReplaceAllWith(char* text, char from, char to) {
    for (; text && *text; ++text) {
        if (*text == from)
            *text = to;
    }
}

const char* CUtil::AdvancePast(const char* text, char c) {
    if (!text || !*text)
        return nullptr;
    const char* at = strchr(text, c);
    // A c of '\0' gives null, although strchr would find the terminator.
    return at && c != '\0' ? at + 1 : nullptr;
}

char* CUtil::Reverse(char* text) {
    if (!text)
        return nullptr;
    size_t len = strlen(text);
    for (size_t i = 0; i < len / 2; ++i) {
        char t = text[i];
        text[i] = text[len - 1 - i];
        text[len - 1 - i] = t;
    }
    return text;
}

bool CUtil::NumToCString(SInt32 value, char* dst, SInt32 size, SInt16 base) {
    if (!dst || size < 1)
        return false;
    dst[0] = '\0';
    if (base < 2 || base > 36)
        return false;
    static const char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    char digits[40];
    int n = 0;
    // The value is widened to long long so that negating INT32_MIN does not overflow.
    long long v = value;
    unsigned long long magnitude = static_cast<unsigned long long>(v < 0 ? -v : v);
    do {
        // Digits are collected least significant first and the minus sign last. The copy below
        // reverses them. For example, -255 in base 16 collects "FF-" and writes "-FF". 40 slots
        // cover 32 binary digits and a sign.
        digits[n++] = kDigits[magnitude % static_cast<unsigned>(base)];
        magnitude /= static_cast<unsigned>(base);
    } while (magnitude != 0);
    if (value < 0)
        digits[n++] = '-';
    // A dst too small is left empty, its terminator already written above.
    if (n > size - 1)
        return false;
    for (int i = 0; i < n; ++i)
        dst[i] = digits[n - 1 - i];
    dst[n] = '\0';
    return true;
}

void CUtil::PadWithChar(char* text, SInt32 size, char c, SInt32 width) {
    if (!text || size < 1)
        return;
    SInt32 target = width < size - 1 ? width : size - 1;
    // strnlen is bounded by size - 1, so a text with no terminator inside the buffer is treated as
    // size - 1 characters long and terminated at the end.
    SInt32 len = static_cast<SInt32>(strnlen(text, static_cast<size_t>(size - 1)));
    for (; len < target; ++len)
        text[len] = c;
    text[len] = '\0';
}

SInt32 CUtil::GetLineLen(const char* text, SInt32 max, bool* truncated) {
    SInt32 n = 0;
    if (text) {
        while (n < max && text[n] != '\0' && text[n] != '\r' && text[n] != '\n')
            ++n;
    }
    if (truncated)
        *truncated = text && max >= 0 && n == max;
    return n;
}

SInt32 CUtil::Power(SInt32 base, SInt32 exponent) {
    // Exponents below 1 give 1, as does base 1 for any exponent.
    if (exponent < 1 || base == 1)
        return 1;
    if (base == 0)
        return 0;
    if (base == -1)
        return exponent % 2 ? -1 : 1;
    // |base| >= 2: the limits are reached within 32 steps.
    long long result = 1;
    for (SInt32 i = 0; i < exponent; ++i) {
        result *= base;
        // The long long product is checked after each step, before it can overflow. For example, 2
        // to the 31 reaches 2147483648 and returns INT32_MAX. -2 to the 31 equals INT32_MIN
        // exactly and is returned unchanged.
        if (result > INT32_MAX)
            return INT32_MAX;
        if (result < INT32_MIN)
            return INT32_MIN;
    }
    return static_cast<SInt32>(result);
}

float CUtil::Power(float base, float exponent) {
    // The negated test also sends a NaN exponent to 1.
    if (!(exponent > 0.0f))
        return 1.0f;
    // The exponent is rounded up to a whole number. For example, base 2 with exponent 1.5 gives 2
    // squared, 4.
    return std::pow(base, std::ceil(exponent));
}

void CUtil::GetTrigs(double degrees, double* sine, double* cosine) {
    double s;
    double c;
    // The multiples of 90 are set by hand because sin and cos of the converted radians are not
    // exact. For example, cos(pi/2) is a tiny nonzero number rather than 0.
    if (degrees == 0.0) {
        s = 0.0;
        c = 1.0;
    } else if (degrees == 90.0 || degrees == -270.0) {
        s = -1.0;
        c = 0.0;
    } else if (degrees == 180.0 || degrees == -180.0) {
        s = 0.0;
        c = -1.0;
    } else if (degrees == 270.0 || degrees == -90.0) {
        s = 1.0;
        c = 0.0;
    } else {
        // The angle is negated. So 90 degrees gives a sine of -1, matching the explicit case
        // above.
        double radians = -degrees * M_PI / 180.0;
        s = std::sin(radians);
        c = std::cos(radians);
    }
    if (sine)
        *sine = s;
    if (cosine)
        *cosine = c;
}

SInt64 CUtil::Time(SInt64* now) {
    SInt64 t = static_cast<SInt64>(::time(nullptr));
    if (now)
        *now = t;
    return t;
}

struct tm CUtil::LocalTime(SInt64 seconds) {
    // out is zero-initialised, so a failing localtime_r returns an all-zero struct.
    struct tm out {};
    time_t t = static_cast<time_t>(seconds);
    localtime_r(&t, &out);
    return out;
}

SInt32 CUtil::HexDumpRow(const UInt8* row, SInt32 count, char* out, SInt32 size) {
    constexpr SInt32 kRowLen = 16 + 2 + 32;
    // A null row is accepted only with count 0, in which case row is never read because every
    // index fails i < count.
    if (!out || size < kRowLen + 1 || (!row && count > 0))
        return 0;
    static const char kHex[] = "0123456789ABCDEF";
    // The layout is columns 0-15 for characters, 16-17 for blanks and 18-49 for hex pairs, giving
    // kRowLen 50 plus the terminator at 50.
    for (SInt32 i = 0; i < 16; ++i) {
        out[i] = i < count ? (IsPrintable(row[i]) ? static_cast<char>(row[i]) : '.') : ' ';
        out[18 + 2 * i] = i < count ? kHex[row[i] >> 4] : ' ';
        out[19 + 2 * i] = i < count ? kHex[row[i] & 0xF] : ' ';
    }
    out[16] = out[17] = ' ';
    out[kRowLen] = '\0';
    return kRowLen;
}

void CUtil::HexDump(const void* data, SInt32 length) {
    const UInt8* bytes = static_cast<const UInt8*>(data);
    char row[64];
    for (SInt32 at = 0; bytes && at < length; at += 16) {
        // The last row gets the remaining count, and HexDumpRow pads it with blanks. A zero or
        // negative length prints only the empty line.
        HexDumpRow(bytes + at, length - at < 16 ? length - at : 16, row, sizeof row);
        fputs(row, stdout);
        fputc('\n', stdout);
    }
    fputc('\n', stdout);
    fflush(stdout);
}
