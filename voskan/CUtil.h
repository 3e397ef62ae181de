// String and number helpers of the comm library. "L" texts are length-prefixed: a length byte
// followed by at most 255 characters; "Z" texts are zero-terminated. Helpers that write a Z text
// take the destination's size in bytes (terminator included); helpers that write an L text take
// the most characters it may hold, and the destination holds that many plus the length byte.
// Null arguments make every helper do nothing (or return its empty result).
#pragma once

#include <ctime>

#include "platform/cf/MacTypes.h"

class CUtil {
public:
    virtual ~CUtil();

    // --- L texts
    // Copies src into dst, cut to max characters.
    static void CpyPStr(StringPtr dst, ConstStringPtr src, SInt16 max);
    // Appends src to dst, the result cut to max characters.
    static void CatPStr(StringPtr dst, ConstStringPtr src, SInt16 max);
    // Appends src to dst so that the result holds at most size - 1 characters.
    static void AppendPStr(StringPtr dst, ConstStringPtr src, SInt16 size);
    // Copies at most max characters of the Z text src into dst.
    static void CpyCToPStr(StringPtr dst, const char* src, SInt16 max);
    // A text of at most max characters: a longer src keeps its start and its end with the
    // character 201 (an ellipsis in Mac Roman) between them.
    static void MakeSmallPString(StringPtr dst, ConstStringPtr src, SInt16 max);
    // Pads an L text with c up to width characters (at most max characters).
    static void PPadWithChar(StringPtr text, SInt16 max, char c, SInt16 width);
    // Negative, 0 or positive as a sorts before, equal to or after b (bytewise, unsigned).
    static SInt16 Compare(ConstStringPtr a, ConstStringPtr b);
    // The same over at most the first n characters of each.
    static SInt16 CompareN(ConstStringPtr a, ConstStringPtr b, SInt16 n);
    // True when b occurs in a.
    static bool PContains(ConstStringPtr a, ConstStringPtr b);
    // The decimal value of an optional sign and the digits after it; stops at the first other
    // character and saturates at the 32-bit limits.
    static SInt32 PStringToLong(ConstStringPtr text);
    // True for an empty text or one of only digits (after one optional sign), or only ASCII
    // letters and digits.
    static bool PStrIsAllNumeric(ConstStringPtr text);
    static bool PStrIsSignedAllNumeric(ConstStringPtr text);
    static bool PStrIsAlphaNumeric(ConstStringPtr text);
    // The 8 upper-case hexadecimal digits of value; dst holds at least 9 bytes (max >= 8).
    static bool NumToHexString(UInt32 value, StringPtr dst, SInt16 max);

    // --- conversions in place
    // Z to L; a text longer than 255 characters is left unchanged and false returned.
    static bool CToPStr(char* text);
    // L to Z; returns the text as a Z text.
    static char* PToCStr(StringPtr text);

    // --- Z texts
    // Copies the L text src into dst, at most size - 1 characters, zero-terminated.
    static void CpyPToCStr(char* dst, ConstStringPtr src, SInt32 size);
    // Copies at most n characters of src (fewer when src ends first), never more than
    // size - 1, and zero-terminates.
    static void CpyNTerm(char* dst, SInt32 size, const char* src, SInt32 n);
    static void ConvertToCaps(char* text);
    // The position of part within the first length characters of text, or null.
    static const char* Contains(const char* text, const char* part, SInt32 length);
    static void ReplaceAllWith(char* text, char from, char to);
    // The position just after the first c in text; null when c does not occur or text is empty.
    static const char* AdvancePast(const char* text, char c);
    // Reverses text in place and returns it.
    static char* Reverse(char* text);
    // Writes value in base (2 to 36; digits 0-9, then upper-case letters), with a leading minus
    // for negatives. False (and an empty dst) for a bad base or a dst too small.
    static bool NumToCString(SInt32 value, char* dst, SInt32 size, SInt16 base);
    // Pads text with c up to width characters, never beyond size - 1.
    static void PadWithChar(char* text, SInt32 size, char c, SInt32 width);
    // Length of the line at text: up to the first CR, LF or end of text, at most max;
    // *truncated tells whether max was reached first.
    static SInt32 GetLineLen(const char* text, SInt32 max, bool* truncated);

    // --- numbers
    static SInt32 Min(SInt32 a, SInt32 b) { return a < b ? a : b; }
    static SInt32 Max(SInt32 a, SInt32 b) { return a > b ? a : b; }
    // base to the exponent; exponents below 1 give 1; saturates at the 32-bit limits.
    static SInt32 Power(SInt32 base, SInt32 exponent);
    // base to the exponent rounded up; exponents not above 0 give 1.
    static float Power(float base, float exponent);
    // Sine and cosine of minus the angle in degrees, exact at the multiples of 90.
    static void GetTrigs(double degrees, double* sine, double* cosine);
    // Seconds since 1970 (UTC), also stored through now when given.
    static SInt64 Time(SInt64* now = nullptr);
    // The local calendar time of such a value.
    static struct tm LocalTime(SInt64 seconds);

    // --- hex dumps
    // Rows of 16 bytes: 16 characters (the byte when printable, else "."), two blanks, then each
    // byte as two upper-case hexadecimal digits; past the end, blanks. To standard output, each
    // row ending in a line feed, then one empty line.
    static void HexDump(const void* data, SInt32 length);
    // One row of up to 16 bytes into out (size at least 51); returns the row's length.
    static SInt32 HexDumpRow(const UInt8* row, SInt32 count, char* out, SInt32 size);
};
