// TextConverter: converts a PPD's translation strings and job-note texts from the encoding its
// *LanguageEncoding names into platform strings or into the system encoding (UTF-8).
// Also the hexadecimal-run decoder of PPD strings and the external (UTF-16) form of platform
// strings used by the settings store.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/cf/CoreFoundation.h"
#include "platform/hitoolbox/Carbon.h"

class PPDX;

// The languages whose PPDs are trusted to hold their declared encoding even with bytes of
// 0x80 and above (see TextConverter::Convert).
class HexLanguageExceptions {
public:
    // Exact, case-sensitive comparison; null is not an exception.
    bool IsException(const char* language) const;
    size_t Count() const;
};

class TextConverter {
public:
    static constexpr TextEncoding kUnknownEncoding = 65535;
    // Result of Convert for an empty text and of DehexBufferFill for a malformed run.
    static constexpr OSStatus kNoTextOrBadHex = 5000;

    // Source encoding from the PPD's *LanguageEncoding, output the system encoding.
    explicit TextConverter(PPDX* ppd);
    TextConverter(PPDX* ppd, const TextEncoding& output);
    // No language version; either encoding unknown leaves the converter not valid.
    TextConverter(TextEncoding& source, const TextEncoding& output);
    // From the *LanguageEncoding and *LanguageVersion texts (either may be null).
    TextConverter(const char* languageEncoding, const char* languageVersion, TextEncoding output);
    virtual ~TextConverter();
    TextConverter(const TextConverter&) = delete;
    TextConverter& operator=(const TextConverter&) = delete;

    bool ValidConverter() const { return mValid; }
    static TextEncoding GetPPDEncoding(PPDX* ppd);
    // The system's text encoding (UTF-8).
    static TextEncoding GetCurrentEncoding();
    TextEncoding GetOutputEncoding() const { return mOutputEncoding; }
    TextEncoding GetSourceEncoding() const { return mSourceEncoding; }
    OSStatus LastStatus() const { return mLastStatus; }

    // The encoding a *LanguageEncoding value names; kUnknownEncoding for anything unknown.
    // "UTF-8" also prints the encoding found to standard output.
    static TextEncoding LanguageStringToEncoding(const char* languageEncoding);

    // Converts the NUL-terminated text in place (the buffer holds `capacity` bytes). Returns 0,
    // -50 for a null text, 5000 for an empty one, -108 without memory, or the converter's
    // result; on failure the text is unchanged. A result longer than capacity - 1 bytes is cut
    // at a character boundary and LastConvertCut() reports it.
    OSStatus Convert(char* text, int32_t capacity);
    bool LastConvertCut() const { return mLastConvertCut; }

    // A new platform string (released by the caller) of the text, hexadecimal runs decoded.
    // Bytes the encoding does not define become U+FFFD; the rest of the text is kept. The
    // second argument is not used.
    CFStringRef ConvertToCFString(const char* text, int32_t unused = 0);

    // The string in the system encoding into buffer (size bytes); on failure the buffer gets
    // "Translation Error" cut to size - 1 bytes. Returns true on success.
    static bool CFStringToCstring(CFStringRef string, char* buffer, int32_t size);

    static const HexLanguageExceptions mExceptionsList;

private:
    void Init(TextEncoding source, const char* languageVersion, TextEncoding output);
    bool CreateConverter();
    void DisposeConverter();
    bool UsesMacRomanFallback(const char* text, size_t length) const;
    CFStringRef CreateWithUnicodeConverter(const char* bytes, size_t length);

    TextEncoding mSourceEncoding = kUnknownEncoding;
    TextEncoding mOutputEncoding = kUnknownEncoding;
    TECObjectRef mConverter = nullptr;
    OSStatus mLastStatus = 0;
    bool mValid = false;
    bool mLastConvertCut = false;
    TextToUnicodeInfo mUnicodeConverter = nullptr;
    TextEncoding mUnicodeSourceEncoding = kUnknownEncoding;
    char* mLanguageVersion = nullptr;
};

// Decodes hexadecimal runs "<48 65>" of source into output (outputSize bytes, which must hold
// strlen(source) + 1). Digit pairs give one byte each, high nibble first; blanks, tabs, CR and
// LF between digits are skipped. A run with an odd number of digits, another character, or no
// closing ">" stops decoding: the rest of the text from that run on is copied unchanged.
// Returns the number of bytes written, terminator included, or 5000 when a malformed run
// stopped decoding; -50 when output is null or too small. `written`, when given, always
// receives the byte count (the decoded text may hold NUL bytes).
int32_t DehexBufferFill(const char* source, char* output, size_t outputSize,
                        size_t* written = nullptr);

// A new block (free with delete[]) holding the string's external representation: UTF-16 with
// a byte-order mark, '?' for characters that cannot be represented; its byte count in *length.
// Null for a null string or a failed conversion.
unsigned char* CFStringToExternal(CFStringRef string, int32_t* length);
// The platform string back from an external representation; null for a null block or bytes
// that are not one.
CFStringRef ExtenalToCFString(const unsigned char* bytes, int32_t length);
