/*
 * Holds a printer description's document-level facts: its file, the header keyword values, the
 * text converter built from the language keywords, the error list and a reference count. The
 * values come either from parsing or from Settings. In parsing, ParsePSKeywords stores each
 * recognized header keyword, and the tokenizer and quoted-value readers pull bytes from a
 * PPDStream. From Settings, Save writes the values and BuildFromSettings reads them back. An
 * accepted-name list can be checked against the *PCFileName line near the start of the file,
 * setting mPrinterNameValid. ReadQuotedValue follows a value over later lines only while
 * mCurrentStream is set.
 */
#include "ppd/PPDX.h"

#include <cstring>
#include <vector>

#include "ppd/BoyerMoore.h"
#include "ppd/CString.h"
#include "ppd/PPDFile.h"
#include "ppd/PPDStream.h"
#include "ppd/PPDXErrorObj.h"
#include "ppd/PPDXErrors.h"
#include "ppd/Settings.h"
#include "ppd/TextConverter.h"

namespace {

bool IsBlank(int c) {
    return c == ' ' || c == '\t';
}

// Replaces *slot with a new string holding text.
void AssignText(CString*& slot, const char* text) {
    delete slot;
    // A null text becomes an empty string, so after this call the slot is never null; accessors
    // then return "" rather than null for a keyword that was read.
    slot = new CString(text != nullptr ? text : "");
}

// Null when the value was never read or restored, and the public accessors pass that on to their
// callers.
const char* TextOf(const CString* s) {
    return s != nullptr ? static_cast<const char*>(*s) : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction

PPDX::PPDX() = default;

// The error list is created at once, and the name check runs here at construction against the
// file's first bytes.
PPDX::PPDX(CFURLRef url, CFArrayRef acceptedNames) {
    mErrors = new PPDXErrors;
    mFile = new PPDFile(url);
    CheckAcceptedNames(acceptedNames);
}

PPDX::PPDX(const FSSpec& spec, CFArrayRef acceptedNames) {
    mErrors = new PPDXErrors;
    mFile = new PPDFile(spec);
    CheckAcceptedNames(acceptedNames);
}

// The result of BuildFromSettings is dropped; when the marker is missing it returns before any
// file or error list is created here.
PPDX::PPDX(Settings& settings, CFURLRef url, CFArrayRef acceptedNames) {
    BuildFromSettings(settings, url, acceptedNames);
}

// Each error object in the list is owned here and is deleted before the list itself is deleted.
PPDX::~PPDX() {
    delete mFile;
    if (mErrors != nullptr) {
        for (PPDXErrorObj* e = mErrors->First(); e != nullptr; e = mErrors->Next())
            delete e;
        delete mErrors;
    }
    delete mFormatVersion;
    delete mFileVersion;
    delete mPCFileName;
    delete mLanguageVersion;
    delete mLanguageEncoding;
    delete mModelName;
    delete mTextConverter;
}

// mAcceptedNames is set only for the duration of the check and cleared after it. With no list,
// mPrinterNameValid keeps its initial value.
void PPDX::CheckAcceptedNames(CFArrayRef acceptedNames) {
    if (acceptedNames == nullptr)
        return;
    mAcceptedNames = acceptedNames;
    mPrinterNameValid = ValidateAgainstPCFilename(acceptedNames, mFile);
    mAcceptedNames = nullptr;
}

PPDX* PPDX::Retain() {
    ++mRefCount;
    return this;
}

// The object is deleted once the count drops to zero or below, and true is returned then; the
// caller must not touch the object after that. Each Retain needs a matching Release.
bool PPDX::Release() {
    if (--mRefCount <= 0) {
        delete this;
        return true;
    }
    return false;
}

// The list is created lazily because the default constructor and the settings path may not have
// one; a null error is ignored.
void PPDX::AddError(PPDXErrorObj* error) {
    if (error == nullptr)
        return;
    if (mErrors == nullptr)
        mErrors = new PPDXErrors;
    mErrors->Add(error);
}

// ---------------------------------------------------------------------------------------------
// Queries

bool PPDX::IsValidPPD() const {
    // A document that was not parsed is never valid. With mAllErrorsFatal, any recorded error
    // makes it invalid; otherwise only errors whose IsFatal() is true do, so non-fatal errors
    // alone leave it valid.
    if (!mParsed)
        return false;
    if (mErrors == nullptr)
        return true;
    if (mAllErrorsFatal)
        return mErrors->Empty();
    for (PPDXErrorObj* e = mErrors->First(); e != nullptr; e = mErrors->Next())
        if (e->IsFatal())
            return false;
    return true;
}

// 0 until a converter exists, which ParsePSKeywords and BuildFromSettings build only once both
// language values are set.
TextEncoding PPDX::GetStringTextEncoding() const {
    return mTextConverter != nullptr ? mTextConverter->GetOutputEncoding() : 0;
}

const char* PPDX::FormatVersion() const {
    return TextOf(mFormatVersion);
}
const char* PPDX::FileVersion() const {
    return TextOf(mFileVersion);
}
const char* PPDX::PCFileName() const {
    return TextOf(mPCFileName);
}
const char* PPDX::LanguageVersion() const {
    return TextOf(mLanguageVersion);
}
const char* PPDX::LanguageEncoding() const {
    return TextOf(mLanguageEncoding);
}
const char* PPDX::ModelName() const {
    return TextOf(mModelName);
}

// ---------------------------------------------------------------------------------------------
// *PCFileName check

bool PPDX::ValidateFileName(CFURLRef url, CFArrayRef acceptedNames, PPDFile* file) {
    // No list means no restriction, so any file passes. A given file is checked as it is;
    // otherwise a temporary file object is made from the URL and dropped on return.
    if (acceptedNames == nullptr)
        return true;
    if (file != nullptr)
        return ValidateAgainstPCFilename(acceptedNames, file);
    PPDFile urlFile(url);
    return ValidateAgainstPCFilename(acceptedNames, &urlFile);
}

bool PPDX::ValidateAgainstPCFilename(CFArrayRef acceptedNames, PPDFile* file) {
    if (file == nullptr)
        return false;
    // Only the first kPCFileNameSearchSize bytes are read. A file whose fork cannot be opened or
    // read fails the check, and so does one whose *PCFileName line lies later than those bytes.
    if (file->openDataFork(fsRdPerm) != noErr)
        return false;
    std::vector<unsigned char> buffer(kPCFileNameSearchSize, 0);
    UInt32 count = static_cast<UInt32>(buffer.size());
    OSErr err = file->dataForkRead(reinterpret_cast<char*>(buffer.data()), &count);
    // The fork is closed before the read result is examined, so no path after the open skips the
    // close.
    file->closeDataFork();
    // eofErr is expected for a file shorter than the buffer; count then holds what was read.
    if (err != noErr && err != eofErr)
        return false;
    // The count is clamped so that a larger reported count can never read past the buffer.
    size_t length = count <= buffer.size() ? count : buffer.size();
    return ValidatePCFileNameInBuffer(acceptedNames, buffer.data(), length);
}

bool PPDX::ValidatePCFileNameInBuffer(CFArrayRef acceptedNames, const unsigned char* data,
                                      size_t length) {
    static const char kKeyword[] = "*PCFileName";
    const size_t keywordLength = sizeof(kKeyword) - 1;
    // The INT32_MAX bound keeps the length within the int32_t that the searcher takes.
    if (data == nullptr || acceptedNames == nullptr || length < keywordLength ||
        length > static_cast<size_t>(INT32_MAX))
        return false;

    // The keyword counts only where it starts a line; a comment or another keyword that holds
    // the text is passed over.
    BoyerMoore searcher(kKeyword, static_cast<int16_t>(keywordLength), data,
                        static_cast<int32_t>(length));
    size_t at = 0;
    bool found = false;
    for (size_t from = 0; from + keywordLength <= length;) {
        // hit is an offset from "from", so it is added back to get the buffer position; a negative
        // hit means no further match.
        int32_t hit = searcher.Search(static_cast<int32_t>(from), nullptr, 0);
        if (hit < 0)
            break;
        at = from + static_cast<size_t>(hit);
        if (at + keywordLength > length)
            break;
        // A match counts only at the buffer start or right after a CR or LF. For example, in
        // "x*PCFileName" the match at 1 follows 'x', so the search resumes from 2.
        if (at == 0 || data[at - 1] == '\n' || data[at - 1] == '\r') {
            found = true;
            break;
        }
        from = at + 1;
    }
    if (!found)
        return false;

    // *PCFileName: "NAME.PPD" — the quoted value must lie whole within the bytes read.
    size_t i = at + keywordLength;
    // Spaces and tabs may surround the colon, but nothing else. For example, *PCFileName:
    // "ABC.PPD" gives nameStart at the A and nameLength 7.
    while (i < length && IsBlank(data[i]))
        ++i;
    if (i >= length || data[i] != ':')
        return false;
    ++i;
    while (i < length && IsBlank(data[i]))
        ++i;
    if (i >= length || data[i] != '"')
        return false;
    const size_t nameStart = ++i;
    // The name may not cross a line end. A line with no closing quote fails, and so does one cut
    // off by the read size.
    while (i < length && data[i] != '"' && data[i] != '\n' && data[i] != '\r')
        ++i;
    if (i >= length || data[i] != '"')
        return false;
    const size_t nameLength = i - nameStart;

    // Matching is exact and byte-wise against each accepted name converted to MacRoman, so case
    // matters: "abc.ppd" does not match "ABC.PPD". Entries that are not strings, or that do not
    // convert into 256 bytes, are skipped.
    const CFIndex count = CFArrayGetCount(acceptedNames);
    for (CFIndex n = 0; n < count; ++n) {
        const void* value = CFArrayGetValueAtIndex(acceptedNames, n);
        if (value == nullptr || CFGetTypeID(value) != CFStringGetTypeID())
            continue;
        char name[256];
        if (!CFStringGetCString(static_cast<CFStringRef>(value), name, sizeof(name),
                                kCFStringEncodingMacRoman))
            continue;
        if (std::strlen(name) == nameLength && std::memcmp(name, data + nameStart, nameLength) == 0)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Tokenizer

bool PPDX::NextToken(PPDStream& stream, char* buffer, size_t size, const char* delimiters,
                     bool strip, char* ended) {
    // The delimiter set is built anew for each call through this overload.
    const Delimiters set(delimiters);
    return NextToken(stream, buffer, size, set, strip, ended);
}

bool PPDX::NextToken(PPDStream& stream, char* buffer, size_t size, const Delimiters& delimiters,
                     bool strip, char* ended, size_t* length) {
    if (length != nullptr)
        *length = 0;
    if (ended != nullptr)
        *ended = '\0';
    if (buffer == nullptr || size == 0)
        return false;
    buffer[0] = '\0';

    // Only blanks and tabs are skipped here, never line ends.
    if (strip)
        stream.SkipWhiteSpace();

    // Scan the stream's block a run at a time: copy up to the first byte that ends the token,
    // and ask for the next block when the run reaches the end of this one.
    size_t n = 0;
    bool nul = false;
    for (;;) {
        size_t avail = stream.Available();
        // Refilled() loads the next block; when there is no more data, the token ends with
        // whatever was collected.
        if (avail == 0) {
            if (!stream.Refilled())
                break;
            avail = stream.Available();
        }
        const unsigned char* begin = reinterpret_cast<const unsigned char*>(stream.Cursor());
        const unsigned char* p = begin;
        const unsigned char* const end = begin + avail;
        // Tokens are short: copy while scanning, up to the room left, then scan on.
        const size_t room = size - 1 - n;
        // copyEnd limits copying to the room left in the buffer. The second loop then consumes the
        // rest of an over-long token without storing it, so the stream still ends past the whole
        // token. For example, size 4 and the token "ABCDE," store "ABC" and leave the stream after
        // the comma.
        const unsigned char* const copyEnd = avail < room ? end : begin + room;
        while (p < copyEnd && delimiters.Kind(*p) == Delimiters::kNone)
            buffer[n++] = static_cast<char>(*p++);
        while (p < end && delimiters.Kind(*p) == Delimiters::kNone)
            ++p;
        const size_t run = static_cast<size_t>(p - begin);
        // A run that reaches the block's end may continue in the next block, so the token is not
        // ended here.
        if (p == end) {
            stream.Skip(run);
            continue;
        }
        // The delimiter byte itself is consumed in every case.
        stream.Skip(run + 1);
        const uint8_t kind = delimiters.Kind(*p);
        // A NUL classed as kNul does not end the scan. It is stored when there is room, and strlen
        // later cuts the text at the first NUL.
        if (kind == Delimiters::kNul) {
            // Part of the token, stored like any byte; the token's text ends there.
            if (n + 1 < size)
                buffer[n++] = '\0';
            nul = true;
            continue;
        }
        if (kind == Delimiters::kLineEnd) {
            // CR LF counts as one line end. A line end is never reported through "ended"; only
            // other delimiters are.
            if (*p == '\r' && stream.PeekChar() == '\n')
                stream.Skip(1);
        } else if (ended != nullptr) {
            *ended = static_cast<char>(*p);
        }
        break;
    }
    buffer[n] = '\0';
    if (nul)
        n = std::strlen(buffer);
    if (strip)
        while (n > 0 && IsBlank(static_cast<unsigned char>(buffer[n - 1])))
            buffer[--n] = '\0';
    if (length != nullptr)
        *length = n;
    // An empty token returns false even when a delimiter was read, for example a line of only
    // blanks when strip is set.
    return n > 0;
}

int32_t PPDX::GetQuotedString(PPDStream& stream, char* buffer, size_t size, bool* truncated) {
    return ReadQuoted(stream, buffer, size, false, truncated);
}

int32_t PPDX::GetPostscriptString(PPDStream& stream, char* buffer, size_t size, bool* truncated) {
    return ReadQuoted(stream, buffer, size, true, truncated);
}

int32_t PPDX::ReadQuoted(PPDStream& stream, char* buffer, size_t size, bool postscript,
                         bool* truncated) {
    if (truncated != nullptr)
        *truncated = false;
    mLastValueEnd = ValueEnd::kNoValue;
    // PostScript keeps room for its closing line feed; both keep room for the terminator.
    const size_t reserve = postscript ? 2 : 1;
    // For example, a size of 257 lets a quoted value hold 256 bytes. A PostScript value holds 255
    // plus the line feed that ReadQuotedValue adds. Both end with the terminator at index 256.
    if (buffer == nullptr || size < reserve)
        return 0;
    // mValueScratch is reused across calls; clearing it makes the value start at offset 0, which
    // ReadQuotedValue takes as its start.
    mValueScratch.clear();
    const bool whole = ReadQuotedValue(stream, mValueScratch, size - reserve, postscript);
    // The line feed of PostScript lies beyond the limit: it always fits in the reserve.
    const size_t length = mValueScratch.size();
    std::memcpy(buffer, mValueScratch.data(), length);
    buffer[length] = '\0';
    if (truncated != nullptr)
        *truncated = !whole;
    // The length counts any NUL bytes inside the value, which a caller reading the buffer as C
    // text would not see.
    return static_cast<int32_t>(length);
}

namespace {

// Where a line met inside an open value stands: part of the value, the next entry (which ends
// the value), or a PostScript comment line whose "*%" is dropped.
enum class OpenValueLine { kValue, kNextEntry, kCommentedValue };

// Only lines that start with '*' can end a value. For example, "*PageSize" ends it and "*%note"
// ends a plain value. In PostScript, "*%moveto" becomes "moveto", while "*%VYR..." and "*%KW..."
// still end the value. A '*' followed by a digit stays part of the value.
OpenValueLine ClassifyOpenValueLine(const char* line, size_t length, bool postscript) {
    if (length < 2 || line[0] != '*')
        return OpenValueLine::kValue;
    const unsigned char next = static_cast<unsigned char>(line[1]);
    if (next == '%') {
        if (!postscript)
            return OpenValueLine::kNextEntry;
        // The vendor's own declarations are never code.
        if ((length >= 5 && std::memcmp(line, "*%VYR", 5) == 0) ||
            (length >= 4 && std::memcmp(line, "*%KW", 4) == 0))
            return OpenValueLine::kNextEntry;
        return OpenValueLine::kCommentedValue;
    }
    if (next == '?' || (next >= 'A' && next <= 'Z') || (next >= 'a' && next <= 'z'))
        return OpenValueLine::kNextEntry;
    return OpenValueLine::kValue;
}

} // namespace

bool PPDX::ReadQuotedValue(PPDStream& stream, std::string& out, size_t limit, bool postscript) {
    mLastValueEnd = ValueEnd::kNoValue;
    const size_t start = out.size();
    bool cut = false;
    // Appends bytes of the value, up to the limit.
    auto append = [&](const char* bytes, size_t n) {
        // room is measured from start, so text already in "out" before the call does not count
        // against the limit. Bytes past the limit are dropped and cut is set.
        const size_t room = limit - (out.size() - start);
        if (n > room) {
            n = room;
            cut = true;
        }
        out.append(bytes, n);
    };

    // To the opening quote, within the line.
    for (;;) {
        // Phase one scans to the opening quote within the current line. If the end of data or a
        // line end comes first, there is no value: nothing is appended, mLastValueEnd stays
        // kNoValue, and true is returned because nothing was cut.
        int c = stream.PeekChar();
        if (c < 0)
            return true;
        stream.Skip(1);
        if (c == '"')
            break;
        if (c == '\n' || c == '\r')
            return true;
    }

    // The rest of the value's own line.
    static constexpr Delimiters kValueStop("\"");
    // Phase two takes bytes up to a stop byte in the current block. Any byte that Kind ranks above
    // kNul stops the run, but only a quote closes the value; any other stop byte is consumed and
    // leaves the value open.
    bool closed = false;
    for (;;) {
        size_t avail = stream.Available();
        if (avail == 0) {
            if (!stream.Refilled())
                break;
            avail = stream.Available();
        }
        const unsigned char* begin = reinterpret_cast<const unsigned char*>(stream.Cursor());
        const unsigned char* p = begin;
        const unsigned char* const end = begin + avail;
        while (p < end && kValueStop.Kind(*p) <= Delimiters::kNul) // NUL bytes are value
            ++p;
        append(reinterpret_cast<const char*>(begin), static_cast<size_t>(p - begin));
        if (p == end) {
            // The block ran out inside the value, so all of it is consumed and the next block is
            // asked for.
            stream.Skip(avail);
            continue;
        }
        stream.Skip(static_cast<size_t>(p - begin) + 1);
        closed = *p == '"';
        break;
    }

    // The value continues on the following lines of the file.
    if (!closed && mCurrentStream == nullptr)
        mLastValueEnd = ValueEnd::kEndOfLine;
    // Phase three runs only with a line reader. Lines are read until a closing quote (kClosed), a
    // line that starts the next entry (kNextEntry), or the end of data (kEndOfFile remains).
    // Without a reader, an open value ends at its own line and is marked kEndOfLine.
    if (!closed && mCurrentStream != nullptr) {
        mLastValueEnd = ValueEnd::kEndOfFile;
        char line[PPDStream::kMinLineBuffer];
        // If the reader's last line was cut at 255 bytes, the next piece continues that line, so
        // it must not be classified as a new line.
        bool atLineStart = !mCurrentStream->LineCut(); // the value's own line may go on
        // A line feed goes in before the next byte, so that no empty piece leaves one behind.
        // PostScript keeps the line end right after the opening quote as well.
        bool separatorPending = false;
        for (;;) {
            size_t length = 0;
            const bool complete = mCurrentStream->GetLine(line, sizeof(line), &length);
            // complete, pieceCut and last are exclusive: the line ended with a line end, was cut
            // at 255 bytes, or met the end of data, which may still deliver a final unterminated
            // line.
            const bool pieceCut = !complete && mCurrentStream->LineCut();
            const bool last = !complete && !pieceCut;
            const char* piece = line;
            if (atLineStart) {
                // Empty lines add nothing, not even a line feed, because the separator is written
                // only before a non-empty piece.
                if (length == 0) {
                    if (last)
                        break;
                    continue; // empty line
                }
                switch (ClassifyOpenValueLine(line, length, postscript)) {
                case OpenValueLine::kNextEntry:
                    mLastValueEnd = ValueEnd::kNextEntry;
                    break;
                case OpenValueLine::kCommentedValue:
                    piece += 2;
                    length -= 2;
                    break;
                case OpenValueLine::kValue:
                    break;
                }
                // A next entry ends the value without appending any of that line.
                if (mLastValueEnd == ValueEnd::kNextEntry)
                    break;
                // A plain value gets a line feed between lines only once it holds bytes;
                // PostScript gets one even after an empty first line. For example, PostScript "abc
                // on one line and def" on the next gives abc, line feed, def, line feed. A plain
                // value opened by a bare quote and followed by abc" gives just abc.
                if (postscript || out.size() > start)
                    separatorPending = true;
            }
            // Bytes after a closing quote on this line are dropped, since GetLine has already
            // consumed the whole line.
            const char* quote = static_cast<const char*>(std::memchr(piece, '"', length));
            const size_t take = quote != nullptr ? static_cast<size_t>(quote - piece) : length;
            if (take > 0 && separatorPending) {
                append("\n", 1);
                separatorPending = false;
            }
            append(piece, take);
            if (quote != nullptr) {
                closed = true;
                mLastValueEnd = ValueEnd::kClosed;
                break;
            }
            if (last)
                break;
            // A line longer than the line reader takes continues in the next piece.
            atLineStart = !pieceCut;
        }
    }
    if (closed)
        mLastValueEnd = ValueEnd::kClosed;

    // This trailing line feed lies outside the limit, and the reserve of 2 in ReadQuoted makes
    // room for it. An empty PostScript value gets none.
    if (postscript && out.size() > start)
        out.push_back('\n');
    // False only when bytes were dropped at the limit. Reading still goes on to the closing quote,
    // so the stream ends past the whole value.
    return !cut;
}

// Shifts the text down over leading blanks and tabs, moving the terminator with it.
void PPDX::StripLeadingWhiteSpace(char* text) {
    if (text == nullptr)
        return;
    size_t skip = 0;
    while (IsBlank(static_cast<unsigned char>(text[skip])))
        ++skip;
    if (skip > 0)
        std::memmove(text, text + skip, std::strlen(text + skip) + 1);
}

void PPDX::StripTrailingWhiteSpace(char* text) {
    if (text == nullptr)
        return;
    size_t n = std::strlen(text);
    while (n > 0 && IsBlank(static_cast<unsigned char>(text[n - 1])))
        text[--n] = '\0';
}

// For example, "Letter/US Letter" gives "US Letter": the text after the first slash is copied and
// cut to size - 1 bytes. With no slash, false is returned and out is left empty.
bool PPDX::ParseMainKeyword(const char* text, char* out, size_t size) {
    if (out == nullptr || size == 0)
        return false;
    out[0] = '\0';
    const char* slash = text != nullptr ? std::strchr(text, '/') : nullptr;
    if (slash == nullptr)
        return false;
    size_t n = std::strlen(slash + 1);
    if (n > size - 1)
        n = size - 1;
    std::memcpy(out, slash + 1, n);
    out[n] = '\0';
    return true;
}

// ---------------------------------------------------------------------------------------------
// Document keywords

PPDXErrorObj* PPDX::ParsePSKeywords(PPDStream& stream, const char* keyword) {
    if (keyword == nullptr)
        return nullptr;

    struct Entry {
        const char* keyword;
        CString* PPDX::*slot;
        bool quoted;
    };
    // Member pointers let one loop fill each slot. Quoted values go through GetQuotedString; the
    // language values go through NextToken up to the line end, with blanks trimmed.
    static const Entry kEntries[] = {
        {"*PCFileName", &PPDX::mPCFileName, true},
        {"*FormatVersion", &PPDX::mFormatVersion, true},
        {"*FileVersion", &PPDX::mFileVersion, true},
        {"*ModelName", &PPDX::mModelName, true},
        {"*LanguageVersion", &PPDX::mLanguageVersion, false},
        {"*LanguageEncoding", &PPDX::mLanguageEncoding, false},
    };
    if (keyword[0] != '*')
        return nullptr;
    for (const Entry& entry : kEntries) {
        // The second character first: most keywords of a file are none of these.
        if (keyword[1] != entry.keyword[1] || std::strcmp(keyword, entry.keyword) != 0)
            continue;
        // Values of at most 256 bytes.
        char value[257];
        // value is always terminated, because both readers write a terminator for a buffer of this
        // size before reading.
        if (entry.quoted)
            GetQuotedString(stream, value, sizeof(value));
        else
            NextToken(stream, value, sizeof(value), "\n\r", true);
        // A repeated keyword replaces the earlier value.
        AssignText(this->*entry.slot, value);
        // The converter is rebuilt after either language keyword is read, once both are known, so
        // a later repeat rebuilds it again.
        if (!entry.quoted && mLanguageVersion != nullptr && mLanguageEncoding != nullptr)
            RebuildTextConverter();
        break;
    }
    // Every path returns null. An unknown keyword leaves the stream untouched for the caller.
    return nullptr;
}

// GetStringTextEncoding reads the output encoding of the converter made here.
void PPDX::RebuildTextConverter() {
    delete mTextConverter;
    mTextConverter = new TextConverter(this);
}

// ---------------------------------------------------------------------------------------------
// Settings

bool PPDX::Save(Settings& settings) {
    // The marker goes first, because BuildFromSettings refuses settings without a 4-byte marker
    // entry. Any failed Add returns false at once and leaves the entries already added in place.
    SInt32 marker = kMarkerValue;
    if (settings.Add(kRootTag, kMarkerId, &marker, sizeof(marker)) != noErr)
        return false;
    // The location is saved as raw FSSpec bytes, and BuildFromSettings takes it back only when the
    // stored size equals sizeof(FSSpec).
    if (mFile != nullptr) {
        FSSpec spec;
        std::memset(&spec, 0, sizeof(spec));
        mFile->getFileInfo(&spec);
        if (settings.Add(kRootTag, kFileSpecId, &spec, sizeof(spec)) != noErr)
            return false;
    }
    const struct {
        SInt32 id;
        const CString* text;
    } texts[] = {
        {kFormatVersionId, mFormatVersion},
        {kFileVersionId, mFileVersion},
        {kPCFileNameId, mPCFileName},
        {kLanguageVersionId, mLanguageVersion},
        {kLanguageEncodingId, mLanguageEncoding},
        {kModelNameId, mModelName},
    };
    for (const auto& t : texts) {
        // Absent or empty texts are not written at all.
        if (t.text == nullptr || t.text->Empty())
            continue;
        const char* bytes = *t.text;
        if (settings.Add(kRootTag, t.id, const_cast<char*>(bytes),
                         static_cast<SInt32>(t.text->Size())) != noErr)
            return false;
    }
    return true;
}

bool PPDX::BuildFromSettings(Settings& settings, CFURLRef url, CFArrayRef acceptedNames) {
    SInt32 size = 0;
    // A Get with a null buffer is used for the entry's size; only the 4 bytes of the SInt32 that
    // Save writes pass.
    if (settings.Get(kRootTag, kMarkerId, nullptr, size, false) != noErr || size != 4)
        return false;
    if (mErrors == nullptr)
        mErrors = new PPDXErrors;

    // The printer's PPD as the caller names it now; the saved location when no URL is given
    // or the URL names no file.
    PPDFile* file = nullptr;
    // The file is chosen in this order: the URL when it names an existing file, then the saved
    // FSSpec, then the URL even if it names no file. With neither a URL nor a saved location,
    // mFile ends up null.
    if (url != nullptr) {
        file = new PPDFile(url);
        if (!file->exists()) {
            delete file;
            file = nullptr;
        }
    }
    size = 0;
    if (file == nullptr && settings.Get(kRootTag, kFileSpecId, nullptr, size, false) == noErr &&
        size == static_cast<SInt32>(sizeof(FSSpec))) {
        FSSpec spec;
        std::memset(&spec, 0, sizeof(spec));
        settings.Get(kRootTag, kFileSpecId, &spec, size, true);
        file = new PPDFile(spec);
    }
    if (file == nullptr && url != nullptr)
        file = new PPDFile(url);
    delete mFile;
    mFile = file;

    // *PCFileName is restored whatever the check's outcome. The check reads the chosen file's
    // contents, not this saved value.
    delete mPCFileName;
    mPCFileName = GetSettingsString(settings, kRootTag, kPCFileNameId);
    if (acceptedNames != nullptr) {
        mAcceptedNames = acceptedNames;
        mPrinterNameValid = ValidateAgainstPCFilename(acceptedNames, mFile);
        mAcceptedNames = nullptr;
    }
    // When the check fails, the other texts keep their earlier values, yet true is still returned.
    // With no list given, mPrinterNameValid keeps whatever value it had before.
    if (!mPrinterNameValid)
        return true;

    const struct {
        SInt32 id;
        CString* PPDX::*slot;
    } texts[] = {
        {kFormatVersionId, &PPDX::mFormatVersion},
        {kFileVersionId, &PPDX::mFileVersion},
        {kLanguageVersionId, &PPDX::mLanguageVersion},
        {kLanguageEncodingId, &PPDX::mLanguageEncoding},
        {kModelNameId, &PPDX::mModelName},
    };
    // Each slot's old string is freed before the saved one is read into it.
    for (const auto& t : texts) {
        delete (this->*t.slot);
        this->*t.slot = GetSettingsString(settings, kRootTag, t.id);
    }
    // As in parsing, a converter exists only when both language values were restored.
    if (mLanguageVersion != nullptr && mLanguageEncoding != nullptr)
        RebuildTextConverter();
    return true;
}
