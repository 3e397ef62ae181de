// PPDX: the abstract root of a parsed PPD. It owns the PPD file object, the error list and the
// standard document keywords, counts references, checks the file's *PCFileName against the names
// a plug-in accepts, and supplies the tokenizer every parser routine reads lines with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/cf/CoreFoundation.h"
#include "platform/hitoolbox/Files.h"
#include "platform/hitoolbox/TextEncodingConverter.h"

class CString;
class PPDFile;
class PPDStream;
class PPDXErrorObj;
class PPDXErrors;
class Settings;
class TextConverter;

class PPDX {
public:
    // Size of the token buffer the parser uses: at most 255 characters and the terminator.
    static constexpr size_t kTokenSize = 256;
    // Bytes of a file searched for the *PCFileName keyword.
    static constexpr size_t kPCFileNameSearchSize = 4096;

    PPDX();
    PPDX(CFURLRef url, CFArrayRef acceptedNames);
    PPDX(const FSSpec& spec, CFArrayRef acceptedNames);
    PPDX(Settings& settings, CFURLRef url, CFArrayRef acceptedNames);
    virtual ~PPDX();

    PPDX(const PPDX&) = delete;
    PPDX& operator=(const PPDX&) = delete;

    // Reference counting: a new object starts at 0, so one Release() without a Retain() deletes
    // it. Release() returns true when it deleted the object.
    virtual PPDX* Retain();
    virtual bool Release();

    // Reads the file into the model; the vendor model implements it.
    virtual void Parse() = 0;

    // Standard document keywords: *PCFileName, *FormatVersion, *FileVersion and *ModelName take
    // their quoted value, *LanguageVersion and *LanguageEncoding the rest of the line, trimmed.
    // A repeated keyword replaces the earlier value; other keywords are ignored. `stream` stands
    // after the keyword. The root never reports an error here and returns null; a derived model
    // may return an error object (owned by the caller).
    virtual PPDXErrorObj* ParsePSKeywords(PPDStream& stream, const char* keyword);

    PPDXErrors* GetErrors() const { return mErrors; }
    void AllErrorsFatal(const bool& on) { mAllErrorsFatal = on; }
    bool AllErrorsFatal() const { return mAllErrorsFatal; }
    bool IsValidPPD() const;
    bool IsValidPrinterName() const { return mPrinterNameValid; }
    bool IsParsed() const { return mParsed; }

    // Output encoding of the text converter, 0 without converter.
    TextEncoding GetStringTextEncoding() const;
    TextConverter* GetTextConverter() const { return mTextConverter; }
    PPDFile* GetFile() const { return mFile; }

    // Document keyword values; null when the keyword was not read.
    const char* FormatVersion() const;
    const char* FileVersion() const;
    const char* PCFileName() const;
    const char* LanguageVersion() const;
    const char* LanguageEncoding() const;
    const char* ModelName() const;

    static int32_t PPDXManagerVersion() { return 9; }

    // True when `acceptedNames` is null. Otherwise checks the *PCFileName of `file`, or, when no
    // file object is given, of the file the URL names.
    static bool ValidateFileName(CFURLRef url, CFArrayRef acceptedNames, PPDFile* file);
    // Reads the first kPCFileNameSearchSize bytes of the file, finds the *PCFileName keyword at
    // the start of a line and compares its quoted value, as a whole, with each accepted name
    // (converted to Mac Roman; names that cannot be converted are skipped). The keyword line
    // must be complete within the bytes read; nothing outside them is looked at.
    static bool ValidateAgainstPCFilename(CFArrayRef acceptedNames, PPDFile* file);
    // The check above on bytes already in memory.
    static bool ValidatePCFileNameInBuffer(CFArrayRef acceptedNames, const unsigned char* data,
                                           size_t length);

    // ---- Tokenizer ----
    //
    // A set of delimiter bytes, made once (at compile time for the parser's own sets) so that
    // a token is scanned with one table lookup per byte. LF and CR always end a token as the
    // line end, also when the set names them. A NUL byte is never a delimiter; it is marked
    // apart because it ends the text of a token (though not the token).
    class Delimiters {
    public:
        enum : uint8_t { kNone = 0, kNul = 1, kDelimiter = 2, kLineEnd = 3 };
        constexpr explicit Delimiters(const char* set) : mKind{} {
            for (const char* p = set; p != nullptr && *p != '\0'; ++p)
                mKind[static_cast<unsigned char>(*p)] = kDelimiter;
            mKind[static_cast<unsigned char>('\n')] = kLineEnd;
            mKind[static_cast<unsigned char>('\r')] = kLineEnd;
            mKind[0] = kNul;
        }
        uint8_t Kind(unsigned char c) const { return mKind[c]; }

    private:
        uint8_t mKind[256];
    };

    // NextToken reads the characters up to the next delimiter (when `delimiters` is given) or
    // line end (LF, CR LF, a lone CR, or the end of the stream); the delimiter is consumed.
    // At most size-1 characters are kept; the rest of an overlong token is consumed and dropped.
    // With `strip`, blanks and tabs before the token are skipped (also when they are
    // delimiters, so that runs of blanks separate tokens like one blank) and trailing blanks
    // and tabs are removed. Returns false for a null or zero-sized buffer and for an empty
    // token. `ended`, when given, receives the delimiter that ended the token, or 0 when the
    // line or stream ended it; `length`, when given, the token's length.
    static bool NextToken(PPDStream& stream, char* buffer, size_t size, const char* delimiters,
                          bool strip, char* ended = nullptr);
    static bool NextToken(PPDStream& stream, char* buffer, size_t size,
                          const Delimiters& delimiters, bool strip, char* ended = nullptr,
                          size_t* length = nullptr);

    // How the last quoted value read (GetQuotedString, GetPostscriptString, ReadQuotedValue)
    // ended.
    enum class ValueEnd : uint8_t {
        kNoValue,   // the line holds no opening double quote
        kClosed,    // at its closing double quote
        kNextEntry, // open, at a line that begins the next entry; that line was taken from the
                    // line source and is not part of the value (the caller gives it back)
        kEndOfLine, // open, at the end of its line, with no line source to continue on
        kEndOfFile, // open, at the end of the file
    };
    ValueEnd LastValueEnd() const { return mLastValueEnd; }
    // The value was opened and not closed: it ended at the next entry or the end of the file.
    bool LastValueUnclosed() const {
        return mLastValueEnd != ValueEnd::kNoValue && mLastValueEnd != ValueEnd::kClosed;
    }

    // Reads a double-quoted value: skips to the first double quote of the line and copies up to
    // the closing one. A value left open on its line continues on the following lines of the
    // current line source (see SetLineSource): empty lines are skipped, lines are joined with a
    // line feed, and a line that begins the next entry ends the value: "*" followed by a letter,
    // "%" or "?" (a "*" followed by anything else is part of the value). The value is
    // NUL-terminated; the result is its length in bytes, 0 when it is empty or the line holds no
    // double quote. A value longer than size-1 bytes is cut and `truncated` (when given) set.
    int32_t GetQuotedString(PPDStream& stream, char* buffer, size_t size,
                            bool* truncated = nullptr);

    // As GetQuotedString, for PostScript code: the value ends with a line feed, which the
    // result includes (an empty value gives 0 and no line feed); lines are joined with a line
    // feed, the line end right after the opening quote included (the code is kept as the file
    // has it); a following line beginning with "*%" is taken without those two characters,
    // except the vendor's own declarations ("*%VYR...", "*%KW..."), which end the value like
    // any other entry; so does the end of the file. A physical line longer than the line
    // reader's 255 bytes arrives in pieces, which are joined without a line feed. The buffer is
    // NUL-terminated after the value.
    int32_t GetPostscriptString(PPDStream& stream, char* buffer, size_t size,
                                bool* truncated = nullptr);

    // The reader behind both: appends the value (PostScript: with its closing line feed) to
    // `out`, at most `limit` bytes of it; returns false when it had to cut the value there.
    bool ReadQuotedValue(PPDStream& stream, std::string& out, size_t limit, bool postscript);

    // Remove blanks and tabs in place. Null is ignored.
    static void StripLeadingWhiteSpace(char* text);
    static void StripTrailingWhiteSpace(char* text);

    // Copies into `out` what follows the first "/" of `text` (empty when there is none, cut at
    // size-1 bytes). Returns true when `text` holds a "/".
    static bool ParseMainKeyword(const char* text, char* out, size_t size);

    // The line source multi-line values continue on: the file stream while Parse runs.
    void SetLineSource(PPDStream* stream) { mCurrentStream = stream; }
    PPDStream* LineSource() const { return mCurrentStream; }

    // Writes the keys of the root (tag 1000): the marker, the file location and the document
    // keyword texts. Returns false at the first item that cannot be written.
    bool Save(Settings& settings);

    // Settings keys of the root.
    static constexpr uint32_t kRootTag = 1000;
    static constexpr int32_t kMarkerId = 1001;
    static constexpr int32_t kFileSpecId = 1002;
    static constexpr int32_t kFormatVersionId = 1003;
    static constexpr int32_t kFileVersionId = 1004;
    static constexpr int32_t kPCFileNameId = 1005;
    static constexpr int32_t kLanguageVersionId = 1006;
    static constexpr int32_t kLanguageEncodingId = 1007;
    static constexpr int32_t kModelNameId = 1008;
    static constexpr int32_t kMarkerValue = 1024;

protected:
    // Restores the root from a store (see the restoring constructor). Returns false, leaving
    // the model unparsed and without error list, when the store has no marker.
    bool BuildFromSettings(Settings& settings, CFURLRef url, CFArrayRef acceptedNames);

    // Adds an error to the list (taking it over); makes the list when there is none.
    void AddError(PPDXErrorObj* error);
    void SetParsed(bool parsed) { mParsed = parsed; }

    bool mParsed = false;
    bool mPrinterNameValid = true;
    PPDFile* mFile = nullptr;
    PPDXErrors* mErrors = nullptr;
    bool mAllErrorsFatal = false;
    CString* mFormatVersion = nullptr;
    CString* mFileVersion = nullptr;
    CString* mPCFileName = nullptr;
    CString* mLanguageVersion = nullptr;
    CString* mLanguageEncoding = nullptr;
    CString* mModelName = nullptr;
    TextConverter* mTextConverter = nullptr;
    PPDStream* mCurrentStream = nullptr;
    ValueEnd mLastValueEnd = ValueEnd::kNoValue;
    CFArrayRef mAcceptedNames = nullptr;
    int32_t mRefCount = 0;

private:
    void CheckAcceptedNames(CFArrayRef acceptedNames);
    void RebuildTextConverter();
    int32_t ReadQuoted(PPDStream& stream, char* buffer, size_t size, bool postscript,
                       bool* truncated);
    std::string mValueScratch; // the value being read by the buffer forms
};
