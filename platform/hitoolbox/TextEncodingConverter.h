// Text Encoding Converter and the text-to-Unicode converter, over iconv.
//
// A TextEncoding packs a base encoding (bits 0-15), a variant (bits 16-25, ignored here) and a
// format (bits 26-31, used by the Unicode bases). The numbers equal the CFStringEncoding numbers,
// so the two can be passed to each other: MacRoman 0, ISO Latin-1 0x0201, Latin-2 0x0202,
// Latin-5 0x0209, Windows Latin-1 0x0500, Shift-JIS 0x0A01, UTF-16 0x0100, UTF-8 0x08000100.
// The system's (and the application's) text encoding is UTF-8.
//
// Results:
//   kTECNoConversionPathErr     -8749  an encoding is unknown or iconv has no path between them
//   kTextMalformedInputErr      -8739  the input is not valid in its encoding (also an incomplete
//                                      character left at the end when the converter is flushed)
//   kTECUnmappableElementErr    -8754  a valid character has no equivalent in the output encoding
//   kTECPartialCharErr          -8753  an unterminated Unicode conversion stopped before an
//                                      incomplete character (the bytes are left unread)
//   kTECOutputBufferFullStatus  -8785  the output buffer filled; the counts report the input used
//                                      and the output made so far, and the caller continues with
//                                      the rest of the input and more room
//   kTECUsedFallbacksStatus     -8783  fallbacks (U+FFFD) replaced malformed input
// kTECBufferBelowMinimumSizeErr (-8750) is a grow-the-buffer status callers may treat like
// kTECOutputBufferFullStatus; these converters never return it. Unmappable input therefore has
// its own number so that such a caller cannot keep growing its buffer for input that will never
// convert.
#pragma once

#include "platform/hitoolbox/CarbonBase.h"

CARBON_EXTERN_C_BEGIN

typedef UInt32 TextEncodingBase;
typedef UInt32 TextEncodingVariant;
typedef UInt32 TextEncodingFormat;
typedef UInt8* TextPtr;
typedef const UInt8* ConstTextPtr;
typedef const void* ConstLogicalAddress;
typedef UInt32 ByteOffset;

enum : TextEncodingBase {
    kTextEncodingMacRoman = 0,
    kTextEncodingMacCyrillic = 7,
    kTextEncodingMacCentralEurRoman = 29,
    kTextEncodingMacIcelandic = 37,
    kTextEncodingUnicodeDefault = 0x0100,
    kTextEncodingISOLatin1 = 0x0201,
    kTextEncodingISOLatin2 = 0x0202,
    kTextEncodingISOLatinCyrillic = 0x0205,
    kTextEncodingISOLatinGreek = 0x0207,
    kTextEncodingISOLatin5 = 0x0209,
    kTextEncodingISOLatin9 = 0x020F,
    kTextEncodingDOSLatinUS = 0x0400,
    kTextEncodingDOSJapanese = 0x0420,
    kTextEncodingWindowsLatin1 = 0x0500,
    kTextEncodingWindowsLatin2 = 0x0501,
    kTextEncodingWindowsCyrillic = 0x0502,
    kTextEncodingWindowsGreek = 0x0503,
    kTextEncodingWindowsLatin5 = 0x0504,
    kTextEncodingUS_ASCII = 0x0600,
    kTextEncodingEUC_JP = 0x0920,
    kTextEncodingEUC_CN = 0x0930,
    kTextEncodingEUC_KR = 0x0940,
    kTextEncodingShiftJIS = 0x0A01,
    kTextEncodingBig5 = 0x0A03,
};

enum : TextEncodingVariant {
    kTextEncodingDefaultVariant = 0,
};

enum : TextEncodingFormat {
    kTextEncodingDefaultFormat = 0,
    kUnicode16BitFormat = 0, // host byte order
    kUnicodeUTF7Format = 1,
    kUnicodeUTF8Format = 2,
    kUnicode32BitFormat = 3, // host byte order
    kUnicodeUTF16BEFormat = 4,
    kUnicodeUTF16LEFormat = 5,
    kUnicodeUTF32BEFormat = 6,
    kUnicodeUTF32LEFormat = 7,
};

// Script Manager script codes understood by UpgradeScriptInfoToTextEncoding.
enum : ScriptCode {
    smSystemScript = -1,
    smCurrentScript = -2,
    smRoman = 0,
    smCyrillic = 7,
    smCentralEuroRoman = 29,
    kTextScriptDontCare = -128,
};
enum : LangCode {
    kTextLanguageDontCare = -128,
};
enum : RegionCode {
    kTextRegionDontCare = -128,
};

enum : OSStatus {
    kTextUnsupportedEncodingErr = -8738,
    kTextMalformedInputErr = -8739,
    kTextUndefinedElementErr = -8740,
    kTECNoConversionPathErr = -8749,
    kTECBufferBelowMinimumSizeErr = -8750,
    kTECPartialCharErr = -8753,
    kTECUnmappableElementErr = -8754,
    kTECUsedFallbacksStatus = -8783,
    kTECOutputBufferFullStatus = -8785,
};

CARBON_EXPORT TextEncoding CreateTextEncoding(TextEncodingBase encodingBase,
                                              TextEncodingVariant encodingVariant,
                                              TextEncodingFormat encodingFormat);
CARBON_EXPORT TextEncodingBase GetTextEncodingBase(TextEncoding encoding);
CARBON_EXPORT TextEncodingFormat GetTextEncodingFormat(TextEncoding encoding);

// UTF-8.
CARBON_EXPORT TextEncoding GetApplicationTextEncoding(void);
// smSystemScript, smCurrentScript and kTextScriptDontCare give UTF-8; smRoman, smCyrillic and
// smCentralEuroRoman their Mac encodings; other scripts paramErr. Language, region and font name
// are not used.
CARBON_EXPORT OSStatus UpgradeScriptInfoToTextEncoding(ScriptCode iTextScriptID,
                                                       LangCode iTextLanguageID,
                                                       RegionCode iRegionID,
                                                       ConstStr255Param iTextFontname,
                                                       TextEncoding* oEncoding);

// Text Encoding Converter. A converter keeps its state between calls (shift states, and an
// incomplete character at the end of one input, which the next input completes).
typedef struct OpaqueTECObjectRef* TECObjectRef;

CARBON_EXPORT OSStatus TECCreateConverter(TECObjectRef* newEncodingConverter,
                                          TextEncoding inputEncoding, TextEncoding outputEncoding);
CARBON_EXPORT OSStatus TECDisposeConverter(TECObjectRef encodingConverter);
CARBON_EXPORT OSStatus TECConvertText(TECObjectRef encodingConverter, ConstTextPtr inputBuffer,
                                      ByteCount inputBufferLength, ByteCount* actualInputLength,
                                      TextPtr outputBuffer, ByteCount outputBufferLength,
                                      ByteCount* actualOutputLength);
// Ends the text: writes any closing shift sequence and resets the converter.
CARBON_EXPORT OSStatus TECFlushText(TECObjectRef encodingConverter, TextPtr outputBuffer,
                                    ByteCount outputBufferLength, ByteCount* actualOutputLength);

// Text to Unicode (UTF-16 in host byte order, without byte-order mark).
typedef struct OpaqueTextToUnicodeInfo* TextToUnicodeInfo;

enum : OptionBits {
    kUnicodeUseFallbacksMask = 1U << 0,       // U+FFFD for malformed input instead of stopping
    kUnicodeKeepInfoMask = 1U << 1,           // keep shift state from the previous call
    kUnicodeStringUnterminatedMask = 1U << 6, // more text follows: leave an incomplete last
                                              // character unread
};

CARBON_EXPORT OSStatus CreateTextToUnicodeInfoByEncoding(TextEncoding iEncoding,
                                                         TextToUnicodeInfo* oTextToUnicodeInfo);
CARBON_EXPORT OSStatus DisposeTextToUnicodeInfo(TextToUnicodeInfo* ioTextToUnicodeInfo);
// iOutputBufLen and *oUnicodeLen count bytes. Offset mapping is not kept: iOffsetCount must be 0
// (paramErr otherwise) and *oOffsetCount is set to 0.
CARBON_EXPORT OSStatus ConvertFromTextToUnicode(
    TextToUnicodeInfo iTextToUnicodeInfo, ByteCount iSourceLen, ConstLogicalAddress iSourceStr,
    OptionBits iControlFlags, ItemCount iOffsetCount, const ByteOffset iOffsetArray[],
    ItemCount* oOffsetCount, ByteOffset oOffsetArray[], ByteCount iOutputBufLen,
    ByteCount* oSourceRead, ByteCount* oUnicodeLen, UniChar oUnicodeStr[]);

CARBON_EXTERN_C_END
