// CFString and CFMutableString. Text is kept as UTF-8; lengths and indices are counted in UTF-16
// units as on the Mac (a character outside the BMP counts 2). Other encodings go through iconv.
#pragma once

#include "platform/cf/CFBase.h"

CF_EXTERN_C_BEGIN

typedef UInt32 CFStringEncoding;

enum : CFStringEncoding {
    kCFStringEncodingMacRoman = 0,
    kCFStringEncodingMacJapanese = 1,
    kCFStringEncodingMacCyrillic = 7,
    kCFStringEncodingMacCentralEurRoman = 29,
    kCFStringEncodingMacIcelandic = 37,
    kCFStringEncodingUnicode = 0x0100,
    kCFStringEncodingUTF16 = 0x0100,
    kCFStringEncodingISOLatin1 = 0x0201,
    kCFStringEncodingISOLatin2 = 0x0202,
    kCFStringEncodingISOLatinCyrillic = 0x0205,
    kCFStringEncodingISOLatinGreek = 0x0207,
    kCFStringEncodingISOLatin5 = 0x0209,
    kCFStringEncodingISOLatin9 = 0x020F,
    kCFStringEncodingDOSLatinUS = 0x0400,
    kCFStringEncodingDOSJapanese = 0x0420,
    kCFStringEncodingWindowsLatin1 = 0x0500,
    kCFStringEncodingWindowsLatin2 = 0x0501,
    kCFStringEncodingWindowsCyrillic = 0x0502,
    kCFStringEncodingWindowsGreek = 0x0503,
    kCFStringEncodingWindowsLatin5 = 0x0504,
    kCFStringEncodingASCII = 0x0600,
    kCFStringEncodingEUC_JP = 0x0920,
    kCFStringEncodingShiftJIS = 0x0A01,
    kCFStringEncodingUTF8 = 0x08000100,
    kCFStringEncodingUTF16BE = 0x10000100,
    kCFStringEncodingUTF16LE = 0x14000100,
    kCFStringEncodingUTF32 = 0x0c000100,
    kCFStringEncodingUTF32BE = 0x18000100,
    kCFStringEncodingUTF32LE = 0x1c000100,
    kCFStringEncodingInvalidId = 0xffffffffU,
};

typedef CFOptionFlags CFStringCompareFlags;
enum : CFStringCompareFlags {
    kCFCompareCaseInsensitive = 1,
    kCFCompareBackwards = 4,
    kCFCompareAnchored = 8,
    kCFCompareNonliteral = 16,
    kCFCompareLocalized = 32,
    kCFCompareNumerically = 64,
    kCFCompareDiacriticInsensitive = 128,
    kCFCompareWidthInsensitive = 256,
    kCFCompareForcedOrdering = 512,
};

// Constant strings. CFSTR("text") yields a string object that lives for the whole process and
// ignores retain and release. The text is UTF-8; equal texts share one object.
CF_EXPORT CFStringRef __CFStringMakeConstantString(const char* cStr);
#ifdef __cplusplus
#define CFSTR(cStr)                                                                                \
    ([]() -> CFStringRef {                                                                         \
        static const CFStringRef s_cfstr = __CFStringMakeConstantString("" cStr "");               \
        return s_cfstr;                                                                            \
    }())
#else
#define CFSTR(cStr) __CFStringMakeConstantString("" cStr "")
#endif

CF_EXPORT CFTypeID CFStringGetTypeID(void);

// Creation. Each returns NULL when the bytes are not valid in the given encoding or the encoding
// is not available.
CF_EXPORT CFStringRef CFStringCreateWithCString(CFAllocatorRef alloc, const char* cStr,
                                                CFStringEncoding encoding);
// A UTF-16 / UTF-32 encoding without byte order reads a byte-order mark when present (and drops
// it); without one it takes the host byte order. With isExternalRepresentation the BOM is read
// the same way.
CF_EXPORT CFStringRef CFStringCreateWithBytes(CFAllocatorRef alloc, const UInt8* bytes,
                                              CFIndex numBytes, CFStringEncoding encoding,
                                              Boolean isExternalRepresentation);
// Unpaired surrogates become U+FFFD.
CF_EXPORT CFStringRef CFStringCreateWithCharacters(CFAllocatorRef alloc, const UniChar* chars,
                                                   CFIndex numChars);
// Length-prefixed (Str255) text.
CF_EXPORT CFStringRef CFStringCreateWithPascalString(CFAllocatorRef alloc, ConstStr255Param pStr,
                                                     CFStringEncoding encoding);
CF_EXPORT CFStringRef CFStringCreateWithFileSystemRepresentation(CFAllocatorRef alloc,
                                                                 const char* buffer);
CF_EXPORT CFStringRef CFStringCreateCopy(CFAllocatorRef alloc, CFStringRef theString);
CF_EXPORT CFStringRef CFStringCreateWithSubstring(CFAllocatorRef alloc, CFStringRef str,
                                                  CFRange range);

// printf-style formatting, locale independent. Besides the C conversions (d i u o x X c s p f F
// e E g G a A, length modifiers hh h l ll q j z t L, flags, width, precision, '*' and n$
// positions), %@ inserts CFCopyDescription of an object ("(null)" for NULL), %C a UniChar and %S
// a NUL-terminated UniChar string. formatOptions is ignored.
CF_EXPORT CFStringRef CFStringCreateWithFormat(CFAllocatorRef alloc, CFDictionaryRef formatOptions,
                                               CFStringRef format, ...);
CF_EXPORT CFStringRef CFStringCreateWithFormatAndArguments(CFAllocatorRef alloc,
                                                           CFDictionaryRef formatOptions,
                                                           CFStringRef format, va_list arguments);

// UTF-16 with a byte-order mark, in host byte order; characters the encoding cannot represent
// become lossByte (0: the conversion fails and NULL is returned). Other encodings give their bytes
// without a mark.
CF_EXPORT CFDataRef CFStringCreateExternalRepresentation(CFAllocatorRef alloc,
                                                         CFStringRef theString,
                                                         CFStringEncoding encoding, UInt8 lossByte);
CF_EXPORT CFStringRef CFStringCreateFromExternalRepresentation(CFAllocatorRef alloc, CFDataRef data,
                                                               CFStringEncoding encoding);

// Mutable strings. maxLength is a hint and not enforced.
CF_EXPORT CFMutableStringRef CFStringCreateMutable(CFAllocatorRef alloc, CFIndex maxLength);
CF_EXPORT CFMutableStringRef CFStringCreateMutableCopy(CFAllocatorRef alloc, CFIndex maxLength,
                                                       CFStringRef theString);
CF_EXPORT void CFStringAppend(CFMutableStringRef theString, CFStringRef appendedString);
CF_EXPORT void CFStringAppendCString(CFMutableStringRef theString, const char* cStr,
                                     CFStringEncoding encoding);
CF_EXPORT void CFStringAppendPascalString(CFMutableStringRef theString, ConstStr255Param pStr,
                                          CFStringEncoding encoding);
CF_EXPORT void CFStringAppendCharacters(CFMutableStringRef theString, const UniChar* chars,
                                        CFIndex numChars);
CF_EXPORT void CFStringAppendFormat(CFMutableStringRef theString, CFDictionaryRef formatOptions,
                                    CFStringRef format, ...);
CF_EXPORT void CFStringAppendFormatAndArguments(CFMutableStringRef theString,
                                                CFDictionaryRef formatOptions, CFStringRef format,
                                                va_list arguments);
CF_EXPORT void CFStringInsert(CFMutableStringRef str, CFIndex idx, CFStringRef insertedStr);
CF_EXPORT void CFStringDelete(CFMutableStringRef theString, CFRange range);
CF_EXPORT void CFStringReplace(CFMutableStringRef theString, CFRange range,
                               CFStringRef replacement);
CF_EXPORT void CFStringReplaceAll(CFMutableStringRef theString, CFStringRef replacement);
// Replaces every occurrence inside rangeToSearch; returns the number of replacements.
CF_EXPORT CFIndex CFStringFindAndReplace(CFMutableStringRef theString, CFStringRef stringToFind,
                                         CFStringRef replacementString, CFRange rangeToSearch,
                                         CFStringCompareFlags compareOptions);
CF_EXPORT void CFStringTrim(CFMutableStringRef theString, CFStringRef trimString);
CF_EXPORT void CFStringTrimWhitespace(CFMutableStringRef theString);
// The locale argument is ignored; case mapping is the same everywhere.
CF_EXPORT void CFStringLowercase(CFMutableStringRef theString, const void* locale);
CF_EXPORT void CFStringUppercase(CFMutableStringRef theString, const void* locale);

// Access.
CF_EXPORT CFIndex CFStringGetLength(CFStringRef theString);
CF_EXPORT UniChar CFStringGetCharacterAtIndex(CFStringRef theString, CFIndex idx);
CF_EXPORT void CFStringGetCharacters(CFStringRef theString, CFRange range, UniChar* buffer);
// Writes the text and a terminating NUL into buffer (bufferSize bytes in all). Returns false,
// leaving an empty string when bufferSize > 0, when the text does not fit or a character cannot
// be represented in the encoding. Never writes past bufferSize.
CF_EXPORT Boolean CFStringGetCString(CFStringRef theString, char* buffer, CFIndex bufferSize,
                                     CFStringEncoding encoding);
// The internal UTF-8 text for UTF-8 requests, and for ASCII, MacRoman, Latin-1 and CP1252
// requests when the string is plain ASCII; otherwise NULL. Valid while the string lives unchanged.
CF_EXPORT const char* CFStringGetCStringPtr(CFStringRef theString, CFStringEncoding encoding);
// Converts the characters in range (UTF-16 units) into buffer (maxBufLen bytes; buffer NULL
// only measures). Stops before the first character that does not fit or cannot be represented
// when lossByte is 0; otherwise such characters become lossByte. With isExternalRepresentation a
// byte-order mark leads UTF-16/UTF-32 output. Returns the number of UTF-16 units converted and
// the byte count in *usedBufLen.
CF_EXPORT CFIndex CFStringGetBytes(CFStringRef theString, CFRange range, CFStringEncoding encoding,
                                   UInt8 lossByte, Boolean isExternalRepresentation, UInt8* buffer,
                                   CFIndex maxBufLen, CFIndex* usedBufLen);
// The largest byte count `length` UTF-16 units can need in the encoding (no terminator);
// kCFNotFound on overflow.
CF_EXPORT CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding);
CF_EXPORT Boolean CFStringGetFileSystemRepresentation(CFStringRef string, char* buffer,
                                                      CFIndex maxBufLen);
CF_EXPORT CFIndex CFStringGetMaximumSizeOfFileSystemRepresentation(CFStringRef string);

// Comparison and search. Ranges and results are in UTF-16 units. Case-insensitive comparison
// folds case with Unicode simple case mapping; kCFCompareNumerically compares runs of ASCII
// digits by value. Other flags not listed here are accepted and ignored.
CF_EXPORT CFComparisonResult CFStringCompare(CFStringRef theString1, CFStringRef theString2,
                                             CFStringCompareFlags compareOptions);
CF_EXPORT CFComparisonResult CFStringCompareWithOptions(CFStringRef theString1,
                                                        CFStringRef theString2,
                                                        CFRange rangeToCompare,
                                                        CFStringCompareFlags compareOptions);
CF_EXPORT Boolean CFStringHasPrefix(CFStringRef theString, CFStringRef prefix);
CF_EXPORT Boolean CFStringHasSuffix(CFStringRef theString, CFStringRef suffix);
// {kCFNotFound, 0} when absent. Honours kCFCompareCaseInsensitive, kCFCompareBackwards and
// kCFCompareAnchored.
CF_EXPORT CFRange CFStringFind(CFStringRef theString, CFStringRef stringToFind,
                               CFStringCompareFlags compareOptions);
// Splits at every occurrence of separatorString (an empty string yields one part).
CF_EXPORT CFArrayRef CFStringCreateArrayBySeparatingStrings(CFAllocatorRef alloc,
                                                            CFStringRef theString,
                                                            CFStringRef separatorString);
CF_EXPORT CFStringRef CFStringCreateByCombiningStrings(CFAllocatorRef alloc, CFArrayRef theArray,
                                                       CFStringRef separatorString);

// Numbers: leading white space is skipped, then an optional sign and digits. 0 when the text
// does not start with a number; GetIntValue clamps to the SInt32 range. Locale independent.
CF_EXPORT SInt32 CFStringGetIntValue(CFStringRef str);
CF_EXPORT double CFStringGetDoubleValue(CFStringRef str);

// Encodings. The system encoding is UTF-8.
CF_EXPORT CFStringEncoding CFStringGetSystemEncoding(void);
CF_EXPORT Boolean CFStringIsEncodingAvailable(CFStringEncoding encoding);
// The closest classic Mac script encoding (kCFStringEncodingUnicode for the Unicode forms,
// kCFStringEncodingInvalidId for an unknown encoding).
CF_EXPORT CFStringEncoding CFStringGetMostCompatibleMacStringEncoding(CFStringEncoding encoding);
CF_EXPORT CFStringEncoding CFStringConvertIANACharSetNameToEncoding(CFStringRef theString);
// The kCFStringEncodingInvalidId-terminated list of available encodings.
CF_EXPORT const CFStringEncoding* CFStringGetListOfAvailableEncodings(void);

CF_EXTERN_C_END
