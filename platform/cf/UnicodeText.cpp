// UTF-8 / UTF-16 / UTF-32 transforms and simple case mapping for the string classes.
#include "platform/cf/CFInternal.h"

namespace cf {

namespace {

// Length of the sequence a valid lead byte starts (0 for a byte that cannot lead).
int sequenceLength(UInt8 lead) {
    // Rejects C0 and C1 as leads because they can only start overlong two-byte forms. It also
    // rejects continuation bytes 80–BF and F5 and above, which would exceed U+10FFFF.
    if (lead < 0x80) {
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    return 0;
}

} // namespace

// Checks each lead byte, that its sequence fits, and that every trailing byte is 10xxxxxx. It then
// limits the second byte after E0 (overlong), ED (surrogates), F0 (overlong) and F4 (above
// U+10FFFF). For example, ED A0 80 would encode U+D800 and is refused because A0 > 9F.
bool utf8Valid(std::string_view s) {
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        const UInt8 c = static_cast<UInt8>(s[i]);
        const int len = sequenceLength(c);
        if (len == 0 || i + static_cast<size_t>(len) > n) {
            return false;
        }
        for (int k = 1; k < len; ++k) {
            if ((static_cast<UInt8>(s[i + static_cast<size_t>(k)]) & 0xC0) != 0x80) {
                return false;
            }
        }
        if (len >= 3) {
            const UInt8 c1 = static_cast<UInt8>(s[i + 1]);
            if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 > 0x9F) || (c == 0xF0 && c1 < 0x90) ||
                (c == 0xF4 && c1 > 0x8F)) {
                return false; // overlong, surrogate or beyond U+10FFFF
            }
        }
        i += static_cast<size_t>(len);
    }
    return true;
}

bool isAscii(std::string_view s) {
    for (char ch : s) {
        if (static_cast<UInt8>(ch) >= 0x80) {
            return false;
        }
    }
    return true;
}

// Decodes without the second-byte range checks. A bad lead or a truncated tail emits U+FFFD and
// skips one byte. The lead mask keeps the payload bits, so C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
std::u32string utf8ToUtf32(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const UInt8 c = static_cast<UInt8>(s[i]);
        int len = sequenceLength(c);
        if (len == 0 || i + static_cast<size_t>(len) > s.size()) {
            out.push_back(0xFFFD); // not reached for validated text
            ++i;
            continue;
        }
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k < len; ++k) {
            cp = (cp << 6) | (static_cast<UInt8>(s[i + static_cast<size_t>(k)]) & 0x3F);
        }
        out.push_back(cp);
        i += static_cast<size_t>(len);
    }
    return out;
}

// Code points above the BMP become surrogate pairs. U+1F600 minus 0x10000 is 0xF600; its high ten
// bits, 0x3D, give D83D and its low ten bits, 0x200, give DE00.
std::u16string utf32ToUtf16(std::u32string_view s) {
    std::u16string out;
    out.reserve(s.size());
    for (char32_t cp : s) {
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::u16string utf8ToUtf16(std::string_view s) {
    return utf32ToUtf16(utf8ToUtf32(s));
}

// Surrogate code points have no UTF-8 form and are written as U+FFFD, as are values above U+10FFFF
// through the single recursive call.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) {
        cp = 0xFFFD;
    }
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp <= 0x10FFFF) {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        appendUtf8(out, 0xFFFD);
    }
}

// Combines only a high surrogate that is directly followed by a low one; every unpaired half
// becomes U+FFFD.
std::u32string utf16ToUtf32(std::u16string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const char16_t u = s[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
            s[i + 1] <= 0xDFFF) {
            out.push_back(0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) +
                          (static_cast<char32_t>(s[i + 1]) - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            out.push_back(0xFFFD);
        } else {
            out.push_back(u);
        }
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view s) {
    std::string out;
    // Reserves one byte per unit as a lower bound; non-ASCII text grows past it.
    out.reserve(s.size());
    for (char32_t cp : utf16ToUtf32(s)) {
        appendUtf8(out, cp);
    }
    return out;
}

namespace {

// Upper-case code point to lower case for the scripts the system's text is written in: Latin,
// Greek, Cyrillic, Armenian and full-width Latin. Anything else maps to itself.
char32_t lowerOf(char32_t c) {
    if (c < 0x80) {
        return c >= 'A' && c <= 'Z' ? c + 32 : c;
    }
    // In Latin-1, capitals C0–DE map +32, skipping D7 (the multiplication sign).
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) {
        return c + 32;
    }
    // Latin Extended-A mostly pairs an even capital with the next odd lower case, so 0x100 →
    // 0x101. In the shifted ranges 139–148 and 179–17E the capital is odd, so 0x139 → 0x13A. 130
    // maps to 'i' and 178 to FF, while 131, 138, 149 and 17F are left as they are.
    if (c >= 0x100 && c <= 0x17F) {
        if (c == 0x130) {
            return 'i';
        }
        if (c == 0x178) {
            return 0xFF;
        }
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) {
            return (c & 1) ? c + 1 : c;
        }
        if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) {
            return c;
        }
        return (c & 1) ? c : c + 1;
    }
    // Greek capitals 391–3AB map +32, skipping the unassigned 3A2. The accented capitals between
    // 386 and 38F use the irregular offsets in the switch; for example, 0x388 + 37 = 0x3AD.
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) {
        return c + 32;
    }
    if (c >= 0x386 && c <= 0x38F) {
        switch (c) {
        case 0x386:
            return 0x3AC;
        case 0x388:
        case 0x389:
        case 0x38A:
            return c + 37;
        case 0x38C:
            return 0x3CC;
        case 0x38E:
        case 0x38F:
            return c + 63;
        default:
            return c;
        }
    }
    // Cyrillic basic capitals map +32 and the 400–40F block maps +80, so 0x401 → 0x451. The
    // extended blocks pair an even capital with the next odd lower case.
    if (c >= 0x410 && c <= 0x42F) {
        return c + 32;
    }
    if (c >= 0x400 && c <= 0x40F) {
        return c + 80;
    }
    if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F)) {
        return (c & 1) ? c : c + 1;
    }
    if (c >= 0x531 && c <= 0x556) {
        return c + 48;
    }
    // Latin Extended Additional uses even/odd pairs, except for 1E96–1E9F, which have no simple
    // pairing here.
    if (c >= 0x1E00 && c <= 0x1EFF && c != 0x1E9E && !(c >= 0x1E96 && c <= 0x1E9F)) {
        return (c & 1) ? c : c + 1;
    }
    if (c >= 0xFF21 && c <= 0xFF3A) {
        return c + 32;
    }
    return c;
}

// Mirrors lowerOf with the reverse offsets. FF maps to 178, 131 to 'I', 17F to 'S', and the final
// sigma 3C2 to the capital 3A3.
char32_t upperOf(char32_t c) {
    if (c < 0x80) {
        return c >= 'a' && c <= 'z' ? c - 32 : c;
    }
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) {
        return c - 32;
    }
    if (c == 0xFF) {
        return 0x178;
    }
    if (c >= 0x100 && c <= 0x17F) {
        if (c == 0x131) {
            return 'I';
        }
        if (c == 0x17F) {
            return 'S';
        }
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) {
            return (c & 1) ? c : c - 1;
        }
        if (c == 0x130 || c == 0x138 || c == 0x149) {
            return c;
        }
        return (c & 1) ? c - 1 : c;
    }
    if (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) {
        return c - 32;
    }
    if (c == 0x3C2) {
        return 0x3A3;
    }
    switch (c) {
    case 0x3AC:
        return 0x386;
    case 0x3AD:
    case 0x3AE:
    case 0x3AF:
        return c - 37;
    case 0x3CC:
        return 0x38C;
    case 0x3CD:
    case 0x3CE:
        return c - 63;
    default:
        break;
    }
    if (c >= 0x430 && c <= 0x44F) {
        return c - 32;
    }
    if (c >= 0x450 && c <= 0x45F) {
        return c - 80;
    }
    if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F)) {
        return (c & 1) ? c - 1 : c;
    }
    if (c >= 0x561 && c <= 0x586) {
        return c - 48;
    }
    if (c >= 0x1E00 && c <= 0x1EFF && !(c >= 0x1E96 && c <= 0x1E9F)) {
        return (c & 1) ? c - 1 : c;
    }
    if (c >= 0xFF41 && c <= 0xFF5A) {
        return c - 32;
    }
    return c;
}

} // namespace

// Final sigma and long s fold to σ and 's', so they compare equal to their ordinary forms. Dotless
// i stays itself rather than matching 'i'.
char32_t foldCase(char32_t cp) {
    if (cp == 0x3C2) {
        return 0x3C3; // final sigma folds with sigma
    }
    if (cp == 0x17F) {
        return 's';
    }
    if (cp == 0x131) {
        return 0x131;
    }
    return lowerOf(cp);
}

char32_t toUpperCase(char32_t cp) {
    return upperOf(cp);
}

// Recognizes the listed ASCII and Unicode spaces plus the range U+2000–U+200A. U+200B is not
// included.
bool isWhitespace(char32_t cp) {
    switch (cp) {
    case ' ':
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r':
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
        return true;
    default:
        return cp >= 0x2000 && cp <= 0x200A;
    }
}

} // namespace cf
