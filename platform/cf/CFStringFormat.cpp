// printf-style formatting for CFStringCreateWithFormat and friends: the C conversions through
// snprintf in the "C" locale, plus %@ (an object's description), %C and %S (UTF-16 text) and
// n$ positions.
#include "platform/cf/CFInternal.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <locale.h>

namespace cf {

namespace {

// How each argument position is read from the va_list. The integer kinds differ only in the type
// handed to va_arg. None marks a position no conversion names, or a conversion this code does not
// know.
enum class ArgKind {
    None,
    Int,
    Long,
    LongLong,
    IntMax,
    Size,
    PtrDiff,
    Double,
    LongDouble,
    Pointer
};

// One argument, read once and possibly used by several conversions. Only the member that matches
// kind is set; every integer kind is widened into i.
struct Arg {
    ArgKind kind = ArgKind::None;
    long long i = 0;
    double d = 0;
    long double ld = 0;
    const void* p = nullptr;
};

// One conversion together with the literal text that comes before it. parse ends its list with a
// spec that is not a conversion and holds the remaining text.
struct Spec {
    std::string literal; // text before the conversion (or the whole tail)
    bool isConversion = false;
    int argIndex = -1;   // 0-based
    int widthIndex = -1; // argument holding the width, or -1
    int precIndex = -1;  // argument holding the precision, or -1
    std::string flags;
    int width = -1; // literal width, or -1
    int precision = -1;
    bool hasPrecision = false;
    std::string length; // hh h l ll q L j z t
    char conv = 0;
};

// Maps a conversion character and its length to the type va_arg must read. hh and h fall through
// to Int because such values arrive promoted to int. D, U and O read a long whatever the length. A
// return of None tells parse that the character is not a conversion.
ArgKind kindFor(const Spec& s) {
    switch (s.conv) {
    case 'd':
    case 'i':
    case 'o':
    case 'u':
    case 'x':
    case 'X':
        if (s.length == "l") {
            return ArgKind::Long;
        }
        if (s.length == "ll" || s.length == "q") {
            return ArgKind::LongLong;
        }
        if (s.length == "j") {
            return ArgKind::IntMax;
        }
        if (s.length == "z") {
            return ArgKind::Size;
        }
        if (s.length == "t") {
            return ArgKind::PtrDiff;
        }
        return ArgKind::Int;
    case 'D':
    case 'U':
    case 'O':
        return ArgKind::Long;
    case 'c':
    case 'C':
        return ArgKind::Int;
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
        return s.length == "L" ? ArgKind::LongDouble : ArgKind::Double;
    case 's':
    case 'S':
    case 'p':
    case '@':
    case 'n':
        return ArgKind::Pointer;
    default:
        return ArgKind::None;
    }
}

// Reads "<digits>$" at pos; returns the 0-based index or -1 (pos unchanged).
int readPosition(std::string_view f, size_t& pos) {
    size_t p = pos;
    int n = 0;
    bool any = false;
    while (p < f.size() && f[p] >= '0' && f[p] <= '9' && n < 100000) {
        n = n * 10 + (f[p] - '0');
        ++p;
        any = true;
    }
    if (any && p < f.size() && f[p] == '$' && n > 0) {
        pos = p + 1;
        return n - 1;
    }
    return -1;
}

// Consumes every digit but stops growing the value once it reaches 100000, so it cannot overflow.
// For example "1234567" consumes all seven digits and yields 123456.
int readNumber(std::string_view f, size_t& pos) {
    int n = 0;
    while (pos < f.size() && f[pos] >= '0' && f[pos] <= '9') {
        if (n < 100000) {
            n = n * 10 + (f[pos] - '0');
        }
        ++pos;
    }
    return n;
}

// An unnumbered conversion takes the next index, and a '*' takes its own index before the value
// does. For example "%*d" gives widthIndex 0 and argIndex 1. A numbered conversion moves the
// counter past itself, so in "%2$d %d" the second conversion reads index 2.
std::vector<Spec> parse(std::string_view f) {
    std::vector<Spec> specs;
    std::string literal;
    int next = 0;
    size_t i = 0;
    while (i < f.size()) {
        if (f[i] != '%') {
            literal.push_back(f[i++]);
            continue;
        }
        // "%%" becomes one literal percent sign and uses no argument.
        if (i + 1 < f.size() && f[i + 1] == '%') {
            literal.push_back('%');
            i += 2;
            continue;
        }
        const size_t start = i;
        ++i;
        Spec s;
        s.argIndex = readPosition(f, i);
        while (i < f.size() && std::string_view("-+ #0'").find(f[i]) != std::string_view::npos) {
            s.flags.push_back(f[i++]);
        }
        if (i < f.size() && f[i] == '*') {
            ++i;
            const int pos = readPosition(f, i);
            s.widthIndex = pos >= 0 ? pos : next++;
        } else if (i < f.size() && f[i] >= '0' && f[i] <= '9') {
            s.width = readNumber(f, i);
        }
        if (i < f.size() && f[i] == '.') {
            ++i;
            s.hasPrecision = true;
            if (i < f.size() && f[i] == '*') {
                ++i;
                const int pos = readPosition(f, i);
                s.precIndex = pos >= 0 ? pos : next++;
            } else {
                s.precision = readNumber(f, i);
            }
        }
        while (i < f.size() && std::string_view("hlqLjzt").find(f[i]) != std::string_view::npos) {
            s.length.push_back(f[i++]);
        }
        // kindFor looks only at conv, so a copy carrying the candidate character is tested before
        // anything is committed to s.
        if (i >= f.size() || kindFor([&] {
                                 Spec probe = s;
                                 probe.conv = f[i];
                                 return probe;
                             }()) == ArgKind::None) {
            // Not a conversion we know: keep the text as written.
            const size_t stop = i < f.size() ? i + 1 : i;
            // The text from '%' through the unrecognised character is copied verbatim. If the
            // format ends in the middle of a spec, the rest of it is copied.
            literal.append(f.substr(start, stop - start));
            i = stop;
            continue;
        }
        s.conv = f[i++];
        if (s.argIndex < 0) {
            s.argIndex = next++;
        } else {
            next = s.argIndex + 1;
        }
        s.literal = std::move(literal);
        literal.clear();
        s.isConversion = true;
        specs.push_back(std::move(s));
    }
    // The trailing literal always becomes a final spec, even when it is empty.
    Spec tail;
    tail.literal = std::move(literal);
    specs.push_back(std::move(tail));
    return specs;
}

// Created once, on the first call; local static initialisation is thread-safe in C++.
locale_t cLocale() {
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

// snprintf in the "C" locale into a std::string.
template <class... T> std::string cFormat(const std::string& fmt, T... values) {
    locale_t old = uselocale(cLocale());
    std::string out;
    char small[128];
    const int n = snprintf(small, sizeof small, fmt.c_str(), values...);
    if (n >= 0 && static_cast<size_t>(n) < sizeof small) {
        out.assign(small, static_cast<size_t>(n));
    } else if (n >= 0) {
        out.resize(static_cast<size_t>(n) + 1);
        snprintf(out.data(), out.size(), fmt.c_str(), values...);
        out.resize(static_cast<size_t>(n));
    }
    uselocale(old);
    return out;
}

// Counts every byte that is not a UTF-8 continuation byte (10xxxxxx). For example "é" is two bytes
// but counts as 1.
size_t countCodePoints(std::string_view s) {
    size_t n = 0;
    for (char ch : s) {
        if ((static_cast<UInt8>(ch) & 0xC0) != 0x80) {
            ++n;
        }
    }
    return n;
}

// Width and precision for text conversions, counted in characters.
std::string padText(std::string text, const Spec& s, int width, int precision) {
    if (precision >= 0) {
        size_t cps = 0;
        size_t cut = 0;
        while (cut < text.size()) {
            if ((static_cast<UInt8>(text[cut]) & 0xC0) != 0x80) {
                if (cps == static_cast<size_t>(precision)) {
                    break;
                }
                ++cps;
            }
            ++cut;
        }
        text.resize(cut);
    }
    const size_t len = countCodePoints(text);
    if (width > 0 && len < static_cast<size_t>(width)) {
        const std::string pad(static_cast<size_t>(width) - len, ' ');
        const bool left = s.flags.find('-') != std::string::npos;
        text = left ? text + pad : pad + text;
    }
    return text;
}

// Reads code units up to a 0 unit. A null pointer gives "".
std::string utf16Text(const UniChar* p) {
    std::u16string units;
    if (p != nullptr) {
        for (; *p != 0; ++p) {
            units.push_back(*p);
        }
    }
    return utf16ToUtf8(units);
}

// Each wchar_t is taken as one code point.
std::string wideText(const wchar_t* p) {
    std::string out;
    if (p != nullptr) {
        for (; *p != 0; ++p) {
            appendUtf8(out, static_cast<char32_t>(*p));
        }
    }
    return out;
}

// A conversion whose argument is missing, or was never read, renders as nothing.
std::string render(const Spec& s, const std::vector<Arg>& args) {
    auto argAt = [&](int index) -> const Arg* {
        return index >= 0 && static_cast<size_t>(index) < args.size() &&
                       args[static_cast<size_t>(index)].kind != ArgKind::None
                   ? &args[static_cast<size_t>(index)]
                   : nullptr;
    };
    const Arg* a = argAt(s.argIndex);
    if (a == nullptr) {
        return std::string();
    }
    int width = s.width;
    std::string flags = s.flags;
    if (s.widthIndex >= 0) {
        const Arg* w = argAt(s.widthIndex);
        // A '*' width taken from an argument. For example -8 becomes the '-' flag with width 8.
        width = w != nullptr ? static_cast<int>(w->i) : -1;
        if (width < 0 && w != nullptr) {
            flags.push_back('-'); // a negative '*' width means left adjustment
            width = -width;
        }
    }
    int precision = s.hasPrecision ? s.precision : -1;
    if (s.precIndex >= 0) {
        const Arg* p = argAt(s.precIndex);
        precision = p != nullptr ? static_cast<int>(p->i) : -1; // negative: as if omitted
    }
    // padText reads the flags from a Spec, so a copy carrying the possibly added '-' is passed in.
    Spec eff = s;
    eff.flags = flags;

    switch (s.conv) {
    case '@':
        return padText(describe(static_cast<CFTypeRef>(a->p)), eff, width, precision);
    case 'S':
        return padText(s.length == "l" ? wideText(static_cast<const wchar_t*>(a->p))
                                       : utf16Text(static_cast<const UniChar*>(a->p)),
                       eff, width, precision);
    case 'C': {
        std::string t;
        // Only the low 16 bits of the argument are used.
        appendUtf8(t, static_cast<UniChar>(a->i));
        return padText(t, eff, width, -1);
    }
    case 's':
        if (s.length == "l") {
            return padText(wideText(static_cast<const wchar_t*>(a->p)), eff, width, precision);
        }
        if (a->p == nullptr) {
            return padText("(null)", eff, width, precision);
        }
        // As in C the precision counts bytes, and no byte past it is read ("%.*s" of a buffer
        // without terminator); the width counts characters.
        {
            const char* text = static_cast<const char*>(a->p);
            // strnlen stops at precision bytes, so a buffer without a terminator is read no
            // further than that.
            const size_t n =
                precision >= 0 ? strnlen(text, static_cast<size_t>(precision)) : strlen(text);
            return padText(std::string(text, n), eff, width, -1);
        }
    case 'c':
        if (s.length == "l") {
            std::string t;
            appendUtf8(t, static_cast<char32_t>(a->i));
            return padText(t, eff, width, -1);
        }
        // Plain %c goes through snprintf as a single byte.
        break;
    case 'n':
        return std::string(); // never writes through an argument
    default:
        break;
    }

    // Rebuild a plain C conversion with the width and precision spelled out.
    std::string fmt = "%" + flags;
    if (width >= 0) {
        fmt += std::to_string(width);
    }
    if (precision >= 0) {
        fmt += "." + std::to_string(precision);
    }
    char conv = s.conv;
    std::string length = s.length == "q" ? "ll" : s.length;
    // Maps D, U and O onto l with the lowercase letter; 'D' + 32 is 'd'.
    if (conv == 'D' || conv == 'U' || conv == 'O') {
        length = "l";
        conv = static_cast<char>(conv + 32);
    }
    switch (a->kind) {
    case ArgKind::Int:
        // The length is kept as written here, so hh and h still narrow the printed value.
        return cFormat(fmt + length + conv, static_cast<int>(a->i));
    case ArgKind::Long:
        return cFormat(fmt + "l" + conv, static_cast<long>(a->i));
    case ArgKind::LongLong:
    case ArgKind::IntMax:
    case ArgKind::Size:
    case ArgKind::PtrDiff:
        // j, z and t values were widened when read and are printed through ll. For example %zu is
        // printed with "%llu".
        return cFormat(fmt + "ll" + conv, a->i);
    case ArgKind::Double:
        // Any length letter is dropped; only L changes how a floating value is read.
        return cFormat(fmt + conv, a->d);
    case ArgKind::LongDouble:
        return cFormat(fmt + "L" + conv, a->ld);
    case ArgKind::Pointer:
        // Only 'p' reaches this case, because every other Pointer conversion has already returned
        // above.
        return cFormat(fmt + conv, a->p);
    case ArgKind::None:
        break;
    }
    return std::string();
}

} // namespace

// Works in two passes. First it records the type of every position so the va_list can be read
// once, front to back, as va_arg requires. Then each spec is rendered from the stored values.
// Reading from a va_copy leaves the caller's list unread.
std::string formatString(std::string_view format, va_list args) {
    std::vector<Spec> specs = parse(format);

    // The kind of every argument position, then the arguments in order.
    std::vector<ArgKind> kinds;
    auto note = [&](int index, ArgKind kind) {
        if (index < 0) {
            return;
        }
        // When a position is named more than once, the kind recorded last is the one read.
        if (static_cast<size_t>(index) >= kinds.size()) {
            kinds.resize(static_cast<size_t>(index) + 1, ArgKind::None);
        }
        kinds[static_cast<size_t>(index)] = kind;
    };
    for (const Spec& s : specs) {
        if (s.isConversion) {
            note(s.widthIndex, ArgKind::Int);
            note(s.precIndex, ArgKind::Int);
            note(s.argIndex, kindFor(s));
        }
    }
    std::vector<Arg> values(kinds.size());
    va_list ap;
    va_copy(ap, args);
    for (size_t k = 0; k < kinds.size(); ++k) {
        Arg& v = values[k];
        v.kind = kinds[k];
        switch (kinds[k]) {
        case ArgKind::Int:
            v.i = va_arg(ap, int);
            break;
        case ArgKind::Long:
            v.i = va_arg(ap, long);
            break;
        case ArgKind::LongLong:
            v.i = va_arg(ap, long long);
            break;
        case ArgKind::IntMax:
            v.i = static_cast<long long>(va_arg(ap, intmax_t));
            break;
        case ArgKind::Size:
            v.i = static_cast<long long>(va_arg(ap, size_t));
            break;
        case ArgKind::PtrDiff:
            v.i = static_cast<long long>(va_arg(ap, ptrdiff_t));
            break;
        case ArgKind::Double:
            v.d = va_arg(ap, double);
            break;
        case ArgKind::LongDouble:
            v.ld = va_arg(ap, long double);
            break;
        case ArgKind::Pointer:
            v.p = va_arg(ap, const void*);
            break;
        // Positions after the gap stay unread. Conversions that name them fail argAt in render and
        // produce nothing.
        case ArgKind::None:
            // A position no conversion names: its type is unknown, so nothing after it can be
            // read safely.
            values.resize(k);
            k = kinds.size();
            break;
        }
    }
    va_end(ap);

    std::string out;
    for (const Spec& s : specs) {
        out += s.literal;
        if (s.isConversion) {
            out += render(s, values);
        }
    }
    // %s, %c and the snprintf output pass bytes through unchanged. Invalid sequences are replaced
    // here so the result is valid UTF-8.
    if (!utf8Valid(out)) {
        // %s and %c take bytes as they come; keep the result valid text.
        std::string fixed;
        size_t i = 0;
        while (i < out.size()) {
            size_t len = 1;
            // Tries prefixes of 1 to 4 bytes until one is valid UTF-8. For example a lone 0xFF
            // byte matches none of them and becomes U+FFFD, after which the scan moves on by one
            // byte.
            while (len <= 4 && i + len <= out.size() && !utf8Valid(out.substr(i, len))) {
                ++len;
            }
            if (len <= 4 && i + len <= out.size()) {
                fixed.append(out, i, len);
                i += len;
            } else {
                appendUtf8(fixed, 0xFFFD);
                ++i;
            }
        }
        out = fixed;
    }
    return out;
}

// std::to_chars with no precision produces the shortest text that reads back as the same double.
// For example 0.1 gives "0.1".
std::string formatDouble(double value) {
    if (std::isnan(value)) {
        return "nan"; // whatever its sign bit
    }
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

} // namespace cf
