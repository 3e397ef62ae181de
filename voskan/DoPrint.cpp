/*
 * Formats printf-style text into a caller's buffer of fixed size. DoPrint walks the format and
 * reads each conversion's flags ('-' left, '|' centre, '0' zeros), width, precision and length. It
 * fetches the argument of the matching type and turns numbers into digits in a local buffer. Emit
 * then pads that text to the width. A Sink writes every character, drops those past size - 1, and
 * Finish terminates the text and returns how many characters were kept. DoPrintf is the variadic
 * front end.
 */
#include "voskan/DoPrint.h"

#include <cstdint>
#include <cstring>
#include <sys/types.h>

namespace {

// Collects output, dropping every character beyond size - 1.
class Sink {
public:
    // mSize is 0 for a null out, so nothing is written and Finish never touches the pointer.
    Sink(char* out, UInt32 size) : mOut(out), mSize(out ? size : 0) {}

    void Put(char c) {
        // One byte is always left for the terminator; with size 4 at most 3 characters are kept.
        if (mCount + 1 < mSize)
            mOut[mCount++] = c;
    }
    void Put(const char* text, size_t n) {
        for (size_t i = 0; i < n && !Full(); ++i)
            Put(text[i]);
    }
    void Pad(char c, size_t n) {
        for (size_t i = 0; i < n && !Full(); ++i)
            Put(c);
    }
    // Returns the kept count, not the length the full output would need; size 0 returns 0.
    SInt32 Finish() {
        if (mSize > 0)
            mOut[mCount] = '\0';
        return static_cast<SInt32>(mCount);
    }

private:
    bool Full() const { return mCount + 1 >= mSize; }

    char* mOut;
    UInt32 mSize;
    UInt32 mCount = 0;
};

enum class Length { kNone, kChar, kShort, kLong, kLongLong, kSize };

enum Justify { kRight, kLeft, kCentre };

struct Conversion {
    Justify justify = kRight;
    bool zeroPad = false;
    size_t width = 0;
    size_t precision = 0; // 0: none
    Length length = Length::kNone;
};

// char and short arguments arrive promoted to int, so they are read as int and then narrowed;
// "%hhd" with 200 prints -56.
long long FetchSigned(Length length, va_list& args) {
    switch (length) {
    case Length::kChar:
        return static_cast<signed char>(va_arg(args, int));
    case Length::kShort:
        return static_cast<short>(va_arg(args, int));
    case Length::kLong:
        return va_arg(args, long);
    case Length::kLongLong:
        return va_arg(args, long long);
    case Length::kSize:
        return va_arg(args, ssize_t);
    case Length::kNone:
        break;
    }
    return va_arg(args, int);
}

// The same narrowing for unsigned values: "%hhu" with 300 prints 44.
unsigned long long FetchUnsigned(Length length, va_list& args) {
    switch (length) {
    case Length::kChar:
        return static_cast<unsigned char>(va_arg(args, unsigned int));
    case Length::kShort:
        return static_cast<unsigned short>(va_arg(args, unsigned int));
    case Length::kLong:
        return va_arg(args, unsigned long);
    case Length::kLongLong:
        return va_arg(args, unsigned long long);
    case Length::kSize:
        return va_arg(args, size_t);
    case Length::kNone:
        break;
    }
    return va_arg(args, unsigned int);
}

// Writes the digits of value in base into the end of buf; returns the first digit's position.
char* Digits(unsigned long long value, unsigned base, bool upper, char* end) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char* p = end;
    // A do-while loop, so a value of 0 still yields the single digit '0'.
    do {
        *--p = digits[value % base];
        value /= base;
    } while (value != 0);
    return p;
}

void Emit(Sink& sink, const Conversion& conv, const char* text, size_t len) {
    // pad is 0 when the text is already wider than the width; text is never cut to the width.
    size_t pad = conv.width > len ? conv.width - len : 0;
    switch (conv.justify) {
    case kLeft:
        sink.Put(text, len);
        sink.Pad(' ', pad);
        break;
    case kCentre:
        // With centring the odd space goes to the right: width 7 and length 2 give pad 5, with 2
        // spaces before and 3 after.
        sink.Pad(' ', pad / 2);
        sink.Put(text, len);
        sink.Pad(' ', pad - pad / 2);
        break;
    case kRight:
        if (conv.zeroPad && len > 0 && text[0] == '-') {
            // The sign goes before the zeros.
            sink.Put('-');
            // E.g. "%05d" with -42: pad is 5 - 3 = 2, giving "-" then "00" then "42", which is
            // "-0042".
            sink.Pad('0', pad);
            sink.Put(text + 1, len - 1);
        } else {
            sink.Pad(conv.zeroPad ? '0' : ' ', pad);
            sink.Put(text, len);
        }
        break;
    }
}

// Reads a decimal count or "*" (taking an int argument); *negative tells whether a "*" argument
// was negative, in which case its magnitude is returned.
size_t ReadCount(const char*& f, va_list& args, bool* negative) {
    *negative = false;
    // A '*' takes the next int argument in format order, so it must be passed before the value it
    // sizes.
    if (*f == '*') {
        ++f;
        int v = va_arg(args, int);
        if (v < 0) {
            *negative = true;
            return static_cast<size_t>(-static_cast<long long>(v));
        }
        return static_cast<size_t>(v);
    }
    size_t n = 0;
    while (*f >= '0' && *f <= '9') {
        if (n < 100000) // a width beyond any buffer changes nothing but must not overflow
            n = n * 10 + static_cast<size_t>(*f - '0');
        ++f;
    }
    return n;
}

} // namespace

SInt32 DoPrint(char* out, UInt32 size, const char* format, va_list argsIn) {
    Sink sink(out, size);
    if (!format)
        return sink.Finish();

    va_list args;
    // The va_arg calls below advance args, a copy, so argsIn is left as the caller passed it.
    va_copy(args, argsIn);
    const char* f = format;
    while (*f) {
        if (*f != '%') {
            sink.Put(*f++);
            continue;
        }
        ++f;
        Conversion conv;
        // Flags may repeat in any order; the last of '-' and '|' decides the justification.
        for (;; ++f) {
            if (*f == '-')
                conv.justify = kLeft;
            else if (*f == '|')
                conv.justify = kCentre;
            else if (*f == '0')
                conv.zeroPad = true;
            else
                break;
        }
        bool negative = false;
        conv.width = ReadCount(f, args, &negative);
        if (negative) // a negative "*" width left-justifies, as printf does
            conv.justify = kLeft;
        if (*f == '.') {
            ++f;
            // A negative "*" precision counts as no precision.
            conv.precision = ReadCount(f, args, &negative);
            if (negative)
                conv.precision = 0;
        }
        // Length modifiers h, hh, l, ll, L (read as long long) and z select the argument type
        // fetched below.
        if (*f == 'h') {
            conv.length = Length::kShort;
            if (*++f == 'h') {
                conv.length = Length::kChar;
                ++f;
            }
        } else if (*f == 'l') {
            conv.length = Length::kLong;
            if (*++f == 'l') {
                conv.length = Length::kLongLong;
                ++f;
            }
        } else if (*f == 'L') {
            conv.length = Length::kLongLong;
            ++f;
        } else if (*f == 'z') {
            conv.length = Length::kSize;
            ++f;
        }
        if (conv.justify != kRight)
            conv.zeroPad = false; // zeros after or around a number would change its value

        const char letter = *f;
        // A format ending after '%' and its flags stops the output there.
        if (letter == '\0')
            break;
        ++f;

        // 80 bytes hold the longest text: 64 binary digits plus a sign or a "0x" prefix.
        char num[80];
        char* const end = num + sizeof num;
        switch (letter) {
        case 'd':
        case 'i': {
            long long v = FetchSigned(conv.length, args);
            // Negating in unsigned arithmetic gives the magnitude even for the most negative long
            // long, whose signed negation would overflow.
            unsigned long long magnitude = v < 0 ? 0ULL - static_cast<unsigned long long>(v)
                                                 : static_cast<unsigned long long>(v);
            char* p = Digits(magnitude, 10, false, end);
            if (v < 0)
                *--p = '-';
            Emit(sink, conv, p, static_cast<size_t>(end - p));
            break;
        }
        case 'u':
        case 'x':
        case 'X':
        case 'o':
        case 'b': {
            // 'b' prints the value in binary.
            unsigned base = letter == 'u' ? 10 : letter == 'o' ? 8 : letter == 'b' ? 2 : 16;
            char* p = Digits(FetchUnsigned(conv.length, args), base, letter == 'X', end);
            Emit(sink, conv, p, static_cast<size_t>(end - p));
            break;
        }
        case 'p': {
            const void* ptr = va_arg(args, const void*);
            // Pointers print in upper-case hex after a "0x" prefix; null prints "0x0".
            char* p = Digits(reinterpret_cast<uintptr_t>(ptr), 16, true, end);
            *--p = 'x';
            *--p = '0';
            Emit(sink, conv, p, static_cast<size_t>(end - p));
            break;
        }
        case 'c': {
            char c = static_cast<char>(va_arg(args, int));
            // A zero character is shown as the two characters backslash and '0', since a real zero
            // byte would end the output text.
            if (c == '\0')
                Emit(sink, conv, "\\0", 2);
            else
                Emit(sink, conv, &c, 1);
            break;
        }
        case 's': {
            const char* s = va_arg(args, const char*);
            if (!s)
                s = "<NULL>";
            // strnlen reads no further than the precision, so with a precision the string need not
            // be zero-terminated.
            size_t len = conv.precision ? strnlen(s, conv.precision) : strlen(s);
            Emit(sink, conv, s, len);
            break;
        }
        // Unknown letters, and the '%' of "%%", are output as they stand and take no argument.
        default:
            sink.Put(letter);
            break;
        }
    }
    va_end(args);
    return sink.Finish();
}

// Same result as DoPrint, from a variadic argument list.
SInt32 DoPrintf(char* out, UInt32 size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    SInt32 n = DoPrint(out, size, format, args);
    va_end(args);
    return n;
}
