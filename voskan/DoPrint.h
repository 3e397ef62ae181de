// The comm library's own small formatter, used by its log calls.
#pragma once

#include <cstdarg>

#include "platform/cf/MacTypes.h"

// Formats into out and returns the number of characters written. At most size - 1 characters are
// written and the text is always zero-terminated (nothing at all is written when size is 0).
//
// A conversion is "%", optional flags "-" (left-justify), "|" (centre), "0" (zero padding, only
// when right-justified), an optional width (digits or "*"), an optional "." and precision (digits
// or "*"), an optional length modifier and the conversion letter. Each argument is fetched with
// the type its conversion names:
//   d i        int; with h/hh short/char, l long, ll/L long long, z ssize_t
//   u x X o b  the unsigned forms of the same (decimal, hex, upper-case hex, octal, binary)
//   c          one character (int); a zero character prints as backslash and '0'
//   s          a zero-terminated text; null prints "<NULL>"; a precision other than 0 limits it
//   p          a pointer, printed as "0x" and upper-case hexadecimal digits
// Any other character after "%" (including "%") prints itself. Numbers take no precision; a
// negative number padded with '0' puts its minus sign before the zeros.
SInt32 DoPrint(char* out, UInt32 size, const char* format, va_list args);

// DoPrint with the arguments given directly.
SInt32 DoPrintf(char* out, UInt32 size, const char* format, ...);
