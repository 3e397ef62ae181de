// Byte-string helpers. A length-prefixed string holds its length in its first byte. Every
// function that writes a buffer takes the buffer's size in bytes.
#pragma once

#include <cstddef>

#include "platform/cf/MacTypes.h"

// Zero-terminated text (at most 255 bytes) into a length-prefixed string in `out` (size bytes);
// false, leaving an empty string when size > 0, when the text is longer or does not fit.
bool ctoPStr(const char* text, unsigned char* out, size_t size);
// Length-prefixed into zero-terminated text in `out` (size bytes); false, leaving "" when size
// > 0, when it does not fit.
bool ptoCStr(const unsigned char* lengthPrefixed, char* out, size_t size);
// Item `index` (from 1) of the string list `listID` along the resource chain (GetIndString),
// as zero-terminated text in `out` (size bytes). Returns `out`, or null (with "" in out when
// size > 0) when the item is empty, missing or does not fit.
char* getIndString(SInt16 listID, SInt16 index, char* out, size_t size);
// Decimal text of `number` into `out` (size bytes); false when it does not fit.
bool num2String(SInt32 number, char* out, size_t size);
// The leading decimal number of the text (optional sign, blanks before it skipped), clamped to
// the 32-bit range; 0 when there is none.
SInt32 string2Number(const char* text);
// Removes the characters at positions from up to but not including to (counted from 0; `to`
// is limited to the end). Nothing when from >= to or from lies at or beyond the end. Returns
// the new end of the text (its terminator); null for null text.
char* deleteCharRangeInStr(char* text, size_t from, size_t to);
// The first occurrence of c, or null.
char* findChar(char* text, char c);
const char* findChar(const char* text, char c);
// A new zero-terminated string of `length` copies of c, freed by the caller with free(); null
// when memory runs out.
char* newInitalizedCString(size_t length, char c);
// False when the text holds a run of more than maxDigits consecutive decimal digits.
bool validateRangeValues(const char* text, UInt32 maxDigits);
