// The PPD parser: reads the vendor's declarations line by line and builds the model.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "ppd/CString.h"
#include "ppd/CStringSoup.h"
#include "ppd/KeywordTo_PPDControl.h"
#include "ppd/PPDErrorCodes.h"
#include "ppd/PPDFile.h"
#include "ppd/PPDFileStream.h"
#include "ppd/PPDStream.h"
#include "ppd/PPDXBooleanControl.h"
#include "ppd/PPDXControls.h"
#include "ppd/PPDXErrorObj.h"
#include "ppd/PPDXGroups.h"
#include "ppd/PPDXJobNote.h"
#include "ppd/PPDXPopupControl.h"
#include "ppd/PPDXProperties.h"
#include "ppd/PPDXRangeControl.h"
#include "ppd/PPDXRollDown.h"
#include "ppd/PPDXScrollPane.h"
#include "ppd/PPDXShortcuts.h"
#include "ppd/PPDXSpecialOption.h"
#include "ppd/VYRPPD.h"

// The lines of the file as the parser and the root's value readers see them, with their line
// numbers. A line read ahead and not used (the line that ends an unclosed value, the line after
// a declaration that turns out not to belong to it) is pushed back and delivered again, so that
// it is parsed in its turn.
class VYRPPD::LineSource : public PPDStream {
public:
    explicit LineSource(PPDFileStream& file) : mFile(file) { mStatus = file.Status(); }

    bool GetLine(char* buffer, size_t size, size_t* length = nullptr) override {
        mLineCut = false;
        if (length != nullptr)
            *length = 0;
        if (buffer == nullptr || size == 0)
            return false;
        if (!mPending.empty()) {
            mLast = mPending.back();
            mPending.pop_back();
            mStatus = kGood;
        } else {
            size_t n = 0;
            mLast.complete = mFile.GetLine(mLast.text, sizeof mLast.text, &n);
            mLast.length = static_cast<uint16_t>(n);
            mLast.cut = mFile.LineCut();
            mLast.atLineStart = mNextAtLineStart;
            if (mLast.atLineStart)
                ++mLineNumber;
            mLast.line = mLineNumber;
            mStatus = mFile.Status();
        }
        const size_t n = std::min<size_t>(mLast.length, size - 1);
        CopyLine(buffer, size, mLast.text, n);
        if (length != nullptr)
            *length = n;
        mLineCut = mLast.cut;
        mNextAtLineStart = !mLast.cut;
        ++mServed;
        return mLast.complete;
    }

    // Delivers the last line again on the next GetLine.
    void PushBack() {
        if (mServed == 0)
            return;
        mNextAtLineStart = mLast.atLineStart;
        mPending.push_back(mLast);
    }

    bool FileBad() const { return mFile.Bad(); }
    // The file line (from 1) of the last line served.
    int32_t CurrentLine() const { return mLast.line; }
    // The line errors name: the current one, unless a scope below names another.
    int32_t ErrorLine() const { return mErrorLine > 0 ? mErrorLine : mLast.line; }

    // Makes the errors raised while it lives name `line` (a block's or a declaration's first
    // line, rather than the line reading had reached).
    class ErrorLineScope {
    public:
        ErrorLineScope(LineSource* source, int32_t line) : mSource(source) {
            if (mSource != nullptr) {
                mSaved = mSource->mErrorLine;
                mSource->mErrorLine = line;
            }
        }
        ~ErrorLineScope() {
            if (mSource != nullptr)
                mSource->mErrorLine = mSaved;
        }
        ErrorLineScope(const ErrorLineScope&) = delete;
        ErrorLineScope& operator=(const ErrorLineScope&) = delete;

    private:
        LineSource* mSource;
        int32_t mSaved = 0;
    };

private:
    // Copies n bytes and a terminator into a buffer of `size` bytes. Lines are short and their
    // buffers are whole line buffers: 16-byte blocks (within both buffers) copy them faster
    // than a copy of the exact length.
    static void CopyLine(char* buffer, size_t size, const char* text, size_t n) {
        if (size >= kMinLineBuffer) {
            const size_t blocks = (n + 16) / 16 * 16; // covers the terminator too
            for (size_t i = 0; i < blocks && i < kMinLineBuffer; i += 16)
                std::memcpy(buffer + i, text + i, 16);
        } else {
            std::memcpy(buffer, text, n);
        }
        buffer[n] = '\0';
    }

    struct Piece {
        char text[kMinLineBuffer] = {};
        uint16_t length = 0;
        bool complete = false;
        bool cut = false;
        bool atLineStart = true;
        int32_t line = 0;
    };

    PPDFileStream& mFile;
    std::vector<Piece> mPending;
    Piece mLast;
    uint64_t mServed = 0;
    bool mNextAtLineStart = true;
    int32_t mLineNumber = 0;
    int32_t mErrorLine = 0;
};

namespace {

constexpr size_t kTokenSize = PPDX::kTokenSize;
// Values of PostScript are read whole, whatever their length (a value cannot be longer than its
// file); this bound only keeps a damaged file from asking for more.
constexpr size_t kMaxValue = 64u << 20;

// The delimiter sets of the grammar.
constexpr PPDX::Delimiters kKeywordEnd(" \t:");
constexpr PPDX::Delimiters kKeyEnd("/:");
constexpr PPDX::Delimiters kTranslationEnd(":");
constexpr PPDX::Delimiters kWordEnd("|:\"");
constexpr PPDX::Delimiters kNumberEnd(";(;)");
constexpr PPDX::Delimiters kLineEnd("\n\r");

bool Equal(const char* a, const char* b) {
    return a != nullptr && b != nullptr && std::strcmp(a, b) == 0;
}

bool IsOpener(const char* word) {
    return Equal(word, "*OpenUI") || Equal(word, "*KWOpenUI") || Equal(word, "*OpenUIVYR") ||
           Equal(word, "*BeginUI");
}

// What the first word of a line inside a UI block means to the block.
enum class BlockLine {
    kCloser, // "*CloseUI" or another closer: the block ends with it
    // A line that cannot belong to a UI block: a new declaration, a group border or a
    // constraint line. Met inside a block, it means the block was never closed: the block ends
    // before it, and the line is parsed in its own right.
    kBreak,
    kOther,
};

BlockLine ClassifyBlockLine(const char* word) {
    if (word[0] != '*')
        return BlockLine::kOther;
    // The second character tells the few candidates apart, so that option lines (most of a
    // block) are passed at once.
    switch (word[1]) {
    case 'C':
        if (Equal(word, "*CloseUI") || Equal(word, "*CloseUIVYR"))
            return BlockLine::kCloser;
        if (Equal(word, "*CloseGroup") || Equal(word, "*CloseSubGroup"))
            return BlockLine::kBreak;
        break;
    case 'K':
        if (Equal(word, "*KWCloseUI"))
            return BlockLine::kCloser;
        if (Equal(word, "*KWOpenUI"))
            return BlockLine::kBreak;
        break;
    case 'E':
        if (Equal(word, "*EndUI"))
            return BlockLine::kCloser;
        break;
    case 'O':
        if (Equal(word, "*OpenUI") || Equal(word, "*OpenUIVYR") || Equal(word, "*OpenGroup") ||
            Equal(word, "*OpenSubGroup"))
            return BlockLine::kBreak;
        break;
    case 'B':
        if (Equal(word, "*BeginUI"))
            return BlockLine::kBreak;
        break;
    case 'J':
        if (Equal(word, "*JCLOpenUI"))
            return BlockLine::kBreak;
        break;
    case 'U':
        if (Equal(word, "*UIConstraints"))
            return BlockLine::kBreak;
        break;
    case 'N':
        if (Equal(word, "*NonUIConstraints"))
            return BlockLine::kBreak;
        break;
    case '%':
        if (std::strncmp(word, "*%VYR", 5) == 0)
            return BlockLine::kBreak;
        break;
    default:
        break;
    }
    return BlockLine::kOther;
}

// The keyword without its leading "*".
const char* Bare(const char* keyword) {
    return keyword != nullptr && keyword[0] == '*' ? keyword + 1 : keyword;
}

// The first word of a line, up to a blank, tab or colon.
void FirstWord(const char* line, size_t length, char* word) {
    PPDStream stream(line, static_cast<int32_t>(length));
    PPDX::NextToken(stream, word, kTokenSize, kKeywordEnd, false);
}

// The end of the word at p: the first blank or tab before `end`. Eight bytes are looked at a
// time where eight are left (a byte is blank when it equals ' ' or '\t': the lowest byte
// flagged by the zero-byte test of the two differences is the first such byte).
const char* WordEnd(const char* p, const char* end) {
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHighs = 0x8080808080808080ull;
    while (end - p >= 8) {
        uint64_t chunk;
        std::memcpy(&chunk, p, 8);
        const uint64_t blanks = chunk ^ (kOnes * ' ');
        const uint64_t tabs = chunk ^ (kOnes * '\t');
        const uint64_t found = (((blanks - kOnes) & ~blanks) | ((tabs - kOnes) & ~tabs)) & kHighs;
        if (found != 0)
            return p + __builtin_ctzll(found) / 8;
        p += 8;
    }
    while (p < end && *p != ' ' && *p != '\t')
        ++p;
    return p;
}

// Every non-empty word of a vertical-bar list, to the end of the line.
std::vector<std::string> ReadWords(PPDStream& line) {
    std::vector<std::string> words;
    char word[kTokenSize];
    while (line.PeekChar() >= 0)
        if (PPDX::NextToken(line, word, sizeof word, kWordEnd, true))
            words.emplace_back(word);
    return words;
}

// The display name after a key that ended at `ended`: the translation after '/', or the key
// (already in `name`) when there is none. False when the line ends before the ':' that closes it;
// unless `strict`, a translation that runs to the end of the line is taken without its ':'.
bool ReadDisplayName(PPDStream& line, char ended, std::string& name, bool strict) {
    if (ended != '/')
        return ended == ':';
    char translation[kTokenSize];
    char after = 0;
    const bool have =
        PPDX::NextToken(line, translation, sizeof translation, kTranslationEnd, false, &after);
    if (have)
        name = translation;
    return after == ':' || (have && !strict);
}

// A whole decimal number within 32 bits.
bool ParseInt(const char* text, SInt32& value) {
    if (text == nullptr || text[0] == '\0')
        return false;
    errno = 0;
    char* end = nullptr;
    const long long n = std::strtoll(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || n < INT32_MIN || n > INT32_MAX)
        return false;
    value = static_cast<SInt32>(n);
    return true;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The number after "MinLength": one or two digits; -1 when the first character is no digit,
// -3 when the second is none, -2 for more than two characters.
SInt32 MinLengthOf(const char* digits) {
    if (!IsDigit(digits[0]))
        return -1;
    if (digits[1] == '\0')
        return digits[0] - '0';
    if (!IsDigit(digits[1]))
        return -3;
    if (digits[2] != '\0')
        return -2;
    return (digits[0] - '0') * 10 + (digits[1] - '0');
}

// Owned objects as the PointerList a model constructor adopts them from: made at the call
// (`new PPDXRangeControl(..., Adoptable(flags), ...)`), it deletes whatever the constructor
// left in it when the call is over.
template <typename T> class Adoptable {
public:
    explicit Adoptable(std::vector<std::unique_ptr<T>>& owned) {
        for (std::unique_ptr<T>& object : owned)
            mList.PushBack(object.release());
        owned.clear();
    }
    ~Adoptable() {
        for (PointerListItr it = mList.Begin(); it != mList.End(); ++it)
            delete static_cast<T*>(*it);
    }
    Adoptable(const Adoptable&) = delete;
    Adoptable& operator=(const Adoptable&) = delete;
    operator PointerList&() { return mList; }

private:
    PointerList mList;
};

unsigned char* NewBlock(const std::string& bytes) {
    if (bytes.empty())
        return nullptr;
    auto* block = new unsigned char[bytes.size()];
    std::memcpy(block, bytes.data(), bytes.size());
    return block;
}

// An option line of a UI block: the control key, blanks, the option, optionally "/" and its
// translation. `token` is the text before the line's first colon.
bool SplitOptionLine(const char* token, const char* key, std::string& option,
                     std::string& translation, bool& translated) {
    const size_t keyLength = std::strlen(key);
    if (std::strncmp(token, key, keyLength) != 0)
        return false;
    const char* p = token + keyLength;
    if (*p != ' ' && *p != '\t')
        return false;
    while (*p == ' ' || *p == '\t')
        ++p;
    const char* slash = std::strchr(p, '/');
    option.assign(p, slash != nullptr ? static_cast<size_t>(slash - p) : std::strlen(p));
    while (!option.empty() && (option.back() == ' ' || option.back() == '\t'))
        option.pop_back();
    translated = slash != nullptr && slash[1] != '\0';
    translation = translated ? slash + 1 : option;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Errors and lines

// A new error naming the line being parsed (or the line an enclosing scope names).
PPDXErrorObj* VYRPPD::NewError(int16_t code, const char* keyword, bool fatal) {
    PPDXErrorObj* error = keyword != nullptr && keyword[0] != '\0'
                              ? new PPDXErrorObj(code, CString(keyword), fatal)
                              : new PPDXErrorObj(code, fatal);
    if (mLines != nullptr)
        error->SetLine(mLines->ErrorLine());
    return error;
}

void VYRPPD::Raise(PPDXErrorObj* error) {
    const bool fatal = error->IsFatal();
    AddError(error);
    if (fatal || mAllErrorsFatal)
        mStop = true;
}

void VYRPPD::Report(int16_t code, const char* keyword, bool fatal) {
    Raise(NewError(code, keyword, fatal));
}

// The next line; false at the end of the file.
bool VYRPPD::ReadLine(char* buffer, size_t size, bool* complete) {
    size_t length = 0;
    const bool ended = mLines->GetLine(buffer, size, &length);
    if (!ended && !mLines->LineCut() && length == 0)
        return false;
    if (complete != nullptr)
        *complete = ended;
    return true;
}

// The next line that holds a keyword, passing over empty lines and lines that begin with white
// space; false at the end of the file.
bool VYRPPD::ReadDeclarationLine(char* buffer, size_t size) {
    while (ReadLine(buffer, size)) {
        if (buffer[0] != '\0' && buffer[0] != ' ' && buffer[0] != '\t')
            return true;
    }
    return false;
}

// A value reader that met the next entry ("*..." at the start of a line) before its closing
// quote took that line from the file; it is pushed back so that it is parsed.
void VYRPPD::PushBackTerminator() {
    if (mLines != nullptr && LastValueEnd() == ValueEnd::kNextEntry) {
        mLines->PushBack();
        mLastValueEnd = ValueEnd::kNoValue;
    }
}

// The quoted PostScript value of `line` (continuing on the following lines), whole. A value cut
// or left open (ended by the next entry or the end of the file) is reported with `code` and
// `key`, naming the line the value began on.
int32_t VYRPPD::ReadPostScript(PPDStream& line, std::string& out, int16_t code, const char* key) {
    out.clear();
    const int32_t first = mLines->CurrentLine();
    const bool whole = ReadQuotedValue(line, out, kMaxValue, true);
    const bool unclosed = LastValueUnclosed();
    PushBackTerminator();
    if (!whole || unclosed) {
        LineSource::ErrorLineScope at(mLines, first);
        PPDXErrorObj* error = NewError(code, key);
        error->Description(whole ? "A quoted value is not closed: it ends at the next entry or "
                                   "at the end of the file."
                                 : "A quoted value is too long and was cut.");
        Raise(error);
    }
    return static_cast<int32_t>(out.size());
}

// ---------------------------------------------------------------------------------------------
// The file

void VYRPPD::Parse() {
    if (mGroups == nullptr || mControls == nullptr || mProperties == nullptr) {
        Report(PPDErr_OutOfMemory, nullptr, true);
        return;
    }
    PPDFileStream file(mFile, true);
    if (file.Bad()) {
        PPDXErrorObj* error = NewError(PPDErr_FileError, nullptr, true);
        if (file.EmptyFile()) {
            // Nothing to read where the header line should be.
            error->Description("The printer description file is empty.");
            error->SetLine(1);
        }
        Raise(error);
        return;
    }
    LineSource lines(file);
    mLines = &lines;
    SetLineSource(&lines);
    mStop = false;

    char line[PPDStream::kMinLineBuffer];
    char token[kTokenSize];

    // *PPD-Adobe: "4.3"
    bool header = false;
    size_t length = 0;
    if (ReadLine(line, sizeof line)) {
        PPDStream stream(line, static_cast<int32_t>(std::strlen(line)));
        if (NextToken(stream, token, sizeof token, kKeywordEnd, false) &&
            Equal(token, "*PPD-Adobe")) {
            char version[257];
            GetQuotedString(stream, version, sizeof version);
            PushBackTerminator();
            header = Equal(version, "4.3");
        }
    }
    if (!header) {
        Report(PPDErr_NotPPDFile, nullptr, true);
    } else {
        SetParsed(true);
        while (!mStop) {
            const bool ended = lines.GetLine(line, sizeof line, &length);
            if (!ended && !lines.LineCut() && length == 0) {
                if (lines.FileBad())
                    Report(PPDErr_FileError, nullptr, true);
                break;
            }
            // Only lines that begin with a keyword can hold a declaration; the others (code
            // inside values the parser does not read, blank lines) are passed over at once.
            if (line[0] != '*')
                continue;
            // (A NUL byte ends the line's text, as in every line the parser reads.)
            PPDStream stream(line, static_cast<int32_t>(std::strlen(line)));
            size_t tokenLength = 0;
            if (!NextToken(stream, token, sizeof token, kKeywordEnd, false, nullptr, &tokenLength))
                continue;
            // The most frequent line of large files is told apart here, by its length first.
            static constexpr char kConstraints[] = "*UIConstraints";
            const bool constraint = tokenLength == sizeof kConstraints - 1 &&
                                    std::memcmp(token, kConstraints, sizeof kConstraints - 1) == 0;
            if (PPDXErrorObj* error =
                    constraint ? ParseConstraint(stream, false) : ParseLine(token, stream))
                Raise(error);
        }
    }

    ResolveShortcuts();
    mShortcutKeys.clear();
    CollectOrphanGroups();
    ClearGroupNames();
    mKeywordMap->EndInsertion();

    SetLineSource(nullptr);
    mLines = nullptr;
}

PPDXErrorObj* VYRPPD::ParseLine(const char* token, PPDStream& line) {
    // Every line form below begins "*UIConstraints", "*%VYR" or "*%KW"; other keywords go
    // straight to the document keywords (the first characters are looked at first: they rule
    // out most lines at once).
    if (token[0] != '*' || (token[1] != 'U' && token[1] != '%'))
        return ParsePSKeywords(line, token);
    if (token[1] == 'U') {
        if (Equal(token, "*UIConstraints"))
            return ParseConstraint(line, false);
        return ParsePSKeywords(line, token);
    }
    if (token[2] == 'V' && token[3] == 'Y' && token[4] == 'R') {
        const char* rest = token + 5;
        if (Equal(rest, "UIConstraints"))
            return ParseConstraint(line, false);
        if (Equal(rest, "PropPage"))
            return ParsePropertyPage(line);
        if (Equal(rest, "GroupName"))
            return ParseGroupName(line);
        if (Equal(rest, "Parent"))
            return ParseParent(line);
        if (Equal(rest, "Flags"))
            return ParseControlDeclaration(line);
        if (Equal(rest, "SpecialOption"))
            return ParseSpecialOption(line);
        if (Equal(rest, "JobNote")) {
            OwnedFlags noFlags;
            return ParseJobNote(line, nullptr, noFlags, nullptr, true);
        }
        if (Equal(rest, "UIRequires"))
            return ParseConstraint(line, true);
    }
    if (Equal(token, "*%KWShortcut"))
        return ParseShortcut(line);
    return ParsePSKeywords(line, token);
}

PPDXErrorObj* VYRPPD::ParsePSKeywords(PPDStream& line, const char* keyword) {
    char text[kTokenSize];
    const char second = keyword[0] == '*' ? keyword[1] : '\0';
    if (second == '%' && (Equal(keyword, "*%KWFileVersion") || Equal(keyword, "*%KWVersion"))) {
        CString*& slot = Equal(keyword, "*%KWVersion") ? mKWVersion : mKWFileVersion;
        if (NextToken(line, text, sizeof text, kLineEnd, true)) {
            delete slot;
            slot = new CString(text);
        }
        return nullptr;
    }
    if (second == 'O' && Equal(keyword, "*OpenGroup")) {
        char ended = 0;
        if (!NextToken(line, text, sizeof text, kKeyEnd, true, &ended) ||
            !Equal(text, "InstallableOptions") || mGroups == nullptr)
            return nullptr;
        mInInstallableOptions = true;
        if (mInstallableRollDown == nullptr) {
            char name[kTokenSize];
            if (ended != '/' || !NextToken(line, name, sizeof name, kKeyEnd, true))
                std::strcpy(name, "InstallableOptions");
            CFStringRef displayName = MakeDisplayName(name);
            mInstallableRollDown = new PPDXRollDown("InstallableOptions", displayName, true);
            CFRelease(displayName);
            mGroups->Add(mInstallableRollDown);
        }
        return nullptr;
    }
    if (second == 'C' && Equal(keyword, "*CloseGroup")) {
        if (NextToken(line, text, sizeof text, kKeyEnd, true) && Equal(text, "InstallableOptions"))
            mInInstallableOptions = false;
        return nullptr;
    }
    mLastValueEnd = ValueEnd::kNoValue;
    PPDXErrorObj* error = PPDX::ParsePSKeywords(line, keyword);
    PushBackTerminator();
    return error;
}
// ---------------------------------------------------------------------------------------------
// Pages, group names, parents

PPDXErrorObj* VYRPPD::ParsePropertyPage(PPDStream& line) {
    char key[kTokenSize];
    char ended = 0;
    if (!NextToken(line, key, sizeof key, kKeyEnd, true, &ended))
        return NewError(PPDErr_PropPageParsing, nullptr);
    if (mProperties->Find(key, true) != nullptr)
        return NewError(PPDErr_Duplicate, key);

    // Without translation the key stands in for the name; a line that ends here makes no page.
    std::string name = key;
    if (!ReadDisplayName(line, ended, name, false))
        return nullptr;

    bool visible = false, inPrintProperties = true, inApplication = true;
    for (const std::string& word : ReadWords(line)) {
        if (word == "True")
            visible = true;
        else if (word == "Prop")
            inApplication = false;
        else if (word == "App")
            inPrintProperties = false;
    }
    if (!visible && !ParseHidden())
        return nullptr;
    CFStringRef displayName = MakeDisplayName(name.c_str());
    mProperties->Add(new PPDXProperty(key, displayName, visible, inPrintProperties, inApplication));
    CFRelease(displayName);
    return nullptr;
}

PPDXErrorObj* VYRPPD::ParseGroupName(PPDStream& line) {
    char key[kTokenSize];
    char ended = 0;
    if (!NextToken(line, key, sizeof key, kKeyEnd, true, &ended))
        return NewError(PPDErr_GroupNameParsing, nullptr);
    if (mGroups->Find(key, true) != nullptr || FindGroupName(key) != nullptr)
        return NewError(PPDErr_Duplicate, key);

    std::string name = key;
    if (!ReadDisplayName(line, ended, name, false))
        return nullptr;

    bool visible = false;
    for (const std::string& word : ReadWords(line))
        if (word == "True")
            visible = true;
    if (!visible && !ParseHidden())
        return nullptr;
    CFStringRef displayName = MakeDisplayName(name.c_str());
    RecordGroupName(key, displayName, visible);
    CFRelease(displayName);
    return nullptr;
}

PPDXErrorObj* VYRPPD::ParseParent(PPDStream& line) {
    char child[kTokenSize], parent[kTokenSize];
    if (!NextToken(line, child, sizeof child, kKeyEnd, true))
        return NewError(PPDErr_ParentParsing, nullptr);
    if (!NextToken(line, parent, sizeof parent, kKeyEnd, true))
        return NewError(PPDErr_ParentParsing, child);

    bool visible = false;
    int kind = 0;
    for (const std::string& word : ReadWords(line)) {
        if (word == "True")
            visible = true;
        else if (word == "Scrollpane")
            kind = 1;
        else if (word == "Rolldown")
            kind = 2;
    }
    if (!visible && !ParseHidden())
        return nullptr;
    const GroupName* name = FindGroupName(child);
    if (name == nullptr)
        return nullptr;

    if (kind == 1) {
        PPDXProperty* page = mProperties->Find(parent, true);
        if (page == nullptr)
            return NewError(PPDErr_ParentParsingNoParent, parent);
        auto* pane = new PPDXScrollPane(name->key.c_str(), name->name, visible);
        pane->SetParent(page);
        page->SetScrollDown(pane);
        mGroups->Add(pane);
    } else if (kind == 2) {
        auto* pane = dynamic_cast<PPDXScrollPane*>(mGroups->Find(parent, true));
        if (pane == nullptr)
            return NewError(PPDErr_ParentParsingNoParent, parent);
        auto* rollDown = new PPDXRollDown(name->key.c_str(), name->name, visible);
        rollDown->SetParent(pane);
        pane->RollDowns()->Add(rollDown);
        mGroups->Add(rollDown);
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Control declarations

PPDXErrorObj* VYRPPD::ParseControlDeclaration(PPDStream& line) {
    const int32_t declaration = mLines->CurrentLine();
    char key[kTokenSize];
    if (!NextToken(line, key, sizeof key, kKeywordEnd, true))
        return NewError(PPDErr_ControlParsing, nullptr);
    if (mControlKeys.count(key) != 0)
        return NewError(PPDErr_Duplicate, key);

    OwnedFlags flags;
    for (const std::string& word : ReadWords(line))
        flags.push_back(std::make_unique<CString>(word.c_str()));

    PPDXErrorObj* error = nullptr;
    char next[PPDStream::kMinLineBuffer];
    if (!ReadDeclarationLine(next, sizeof next)) {
        // The file ends inside the declaration: the control is lost, and said so.
        LineSource::ErrorLineScope at(mLines, declaration);
        error = NewError(PPDErr_ControlParsing, key);
    } else {
        PPDStream stream(next, static_cast<int32_t>(std::strlen(next)));
        char word[kTokenSize];
        NextToken(stream, word, sizeof word, kKeywordEnd, false);
        if (Equal(word, "*%VYRGroup")) {
            error = ParseGroupPlacement(stream, key, flags);
        } else if (IsOpener(word)) {
            error = ParseUIBlock(stream, key, flags, nullptr);
        } else {
            // Not part of the declaration: parsed in its own right.
            mLines->PushBack();
            LineSource::ErrorLineScope at(mLines, declaration);
            error = NewError(PPDErr_ControlParsing, key);
        }
    }
    return error;
}

PPDXErrorObj* VYRPPD::ParseGroupPlacement(PPDStream& line, const char* key, OwnedFlags& flags) {
    const int32_t placement = mLines->CurrentLine();
    char named[kTokenSize];
    if (!NextToken(line, named, sizeof named, kKeywordEnd, true) || !Equal(named, key))
        return NewError(PPDErr_GroupParsing, named);
    char groupKey[kTokenSize];
    if (!NextToken(line, groupKey, sizeof groupKey, kKeyEnd, true))
        return NewError(PPDErr_GroupParsing, key);

    PPDXGroup* group = mGroups->Find(groupKey, true);
    if (group == nullptr) {
        if (const GroupName* name = FindGroupName(groupKey)) {
            group = new PPDXGroup(groupKey, name->name, name->visible);
            mGroups->Add(group);
        }
    }

    char next[PPDStream::kMinLineBuffer];
    if (!ReadDeclarationLine(next, sizeof next)) {
        LineSource::ErrorLineScope at(mLines, placement);
        return NewError(PPDErr_GroupParsing, key);
    }
    PPDStream stream(next, static_cast<int32_t>(std::strlen(next)));
    char word[kTokenSize];
    NextToken(stream, word, sizeof word, kKeywordEnd, false);
    if (Equal(word, "*%VYRJobNote"))
        return ParseJobNote(stream, key, flags, dynamic_cast<PPDXRollDown*>(group), false);
    if (Equal(word, "*%VYRRange") || Equal(word, "*%VYRUnitRange"))
        return ParseRange(stream, key, flags, group);
    if (IsOpener(word))
        return ParseUIBlock(stream, key, flags, group);
    mLines->PushBack();
    LineSource::ErrorLineScope at(mLines, placement);
    return NewError(PPDErr_GroupParsing, key);
}

PPDXErrorObj* VYRPPD::ParseUIBlock(PPDStream& line, const char* key, OwnedFlags& flags,
                                   PPDXGroup* group) {
    char option[kTokenSize];
    char ended = 0;
    if (!NextToken(line, option, sizeof option, kKeyEnd, true, &ended))
        return NewError(PPDErr_OpenUIParsing, key);

    // "*OpenUI *Key/Translation: Type"; without translation the keyword stands in.
    std::string name = Bare(option);
    if (!ReadDisplayName(line, ended, name, true))
        return NewError(PPDErr_InvalidOpenUIType, key);
    char type[kTokenSize];
    NextToken(line, type, sizeof type, kNumberEnd, true);
    const bool boolean = Equal(type, "Boolean");
    const bool pickOne = Equal(type, "PickOne");
    const bool pickMany = Equal(type, "PickMany");
    if (!boolean && !pickOne && !pickMany)
        return NewError(PPDErr_InvalidOpenUIType, key);

    CFStringRef displayName = MakeDisplayName(name.c_str());
    PPDXErrorObj* error = boolean ? ParseBooleanBlock(key, displayName, flags, group)
                                  : ParsePopupBlock(key, displayName, flags, group, pickMany);
    CFRelease(displayName);
    return error;
}

namespace {

// Keywords name the same option whatever the case of their letters (ASCII only, whatever the
// locale).
bool EqualIgnoringCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y)
            return false;
        if (x == '\0')
            return true;
    }
}

// A default line of a UI block for `key`: "*Default<Key>: Option" or "*Default: *Key/Option",
// the key in any case ("*DefaultColorMODEL" is the default of "*ColorModel"). Default lines
// naming another keyword (a stray one, from outside the block) are not this control's.
bool DefaultOf(const char* token, PPDStream& line, const char* key, std::string& value) {
    char text[kTokenSize];
    if (Equal(token, "*Default")) {
        if (!PPDX::NextToken(line, text, sizeof text, kKeyEnd, true) ||
            !EqualIgnoringCase(text, key))
            return false;
        PPDX::NextToken(line, text, sizeof text, kWordEnd, true);
        value = text;
        return true;
    }
    if (std::strncmp(token, "*Default", 8) != 0 || !EqualIgnoringCase(token + 8, Bare(key)))
        return false;
    PPDX::NextToken(line, text, sizeof text, kKeyEnd, true);
    value = text;
    return true;
}

} // namespace

bool VYRPPD::NextBlockLine(char* text, size_t size, char* token, PPDStream& line, BlockEnd& end) {
    char word[kTokenSize];
    while (ReadLine(text, size)) {
        const size_t textLength = std::strlen(text);
        FirstWord(text, textLength, word);
        const BlockLine kind = ClassifyBlockLine(word);
        if (kind == BlockLine::kCloser) {
            end = BlockEnd::kClosed;
            return false;
        }
        if (kind == BlockLine::kBreak) {
            mLines->PushBack();
            end = BlockEnd::kUnclosed;
            return false;
        }
        line.Setup(text, static_cast<int32_t>(textLength));
        if (NextToken(line, token, kTokenSize, kTranslationEnd, true) &&
            !Equal(token, "*OrderDependency"))
            return true;
    }
    end = BlockEnd::kEndOfFile;
    return false;
}

PPDXErrorObj* VYRPPD::ParseBooleanBlock(const char* key, CFStringRef name, OwnedFlags& flags,
                                        PPDXGroup* group) {
    const int32_t opened = mLines->CurrentLine(); // the *OpenUI line
    bool sawDefault = false, defaultTrue = false;
    bool haveTrue = false, haveFalse = false;
    std::string trueText, falseText, truePS, falsePS;
    BlockEnd end = BlockEnd::kEndOfFile;

    char text[PPDStream::kMinLineBuffer];
    char token[kTokenSize];
    PPDStream line;
    while (NextBlockLine(text, sizeof text, token, line, end)) {
        std::string value;
        if (std::strncmp(token, "*Def", 4) == 0) {
            if (DefaultOf(token, line, key, value)) {
                sawDefault = true;
                defaultTrue = value == "True";
            }
            continue;
        }
        std::string option, translation;
        bool translated = false;
        if (!SplitOptionLine(token, key, option, translation, translated))
            continue;
        if (option != "True" && option != "False")
            return NewError(PPDErr_BooleanParsing, key);
        std::string code;
        ReadPostScript(line, code, PPDErr_BooleanParsing, key);
        if (option == "True") {
            haveTrue = true;
            trueText = translation;
            truePS = code;
        } else {
            haveFalse = true;
            falseText = translation;
            falsePS = code;
        }
    }

    // What concerns the block as a whole names its first line.
    LineSource::ErrorLineScope at(mLines, opened);
    if (end == BlockEnd::kEndOfFile)
        return NewError(PPDErr_BooleanParsing, key);
    if (end == BlockEnd::kUnclosed)
        Report(PPDErr_BooleanParsing, key);
    if (!sawDefault)
        Report(PPDErr_NoDefaultValueFlag, key);
    group = GroupForControls(group);
    if (group == nullptr && !ParseOrphans())
        return NewError(PPDErr_NoParent, key);

    // The state texts in the system encoding, like every other display text.
    auto stateText = [this](bool have, const std::string& translation) -> CString* {
        if (!have)
            return nullptr;
        CFStringRef converted = MakeDisplayName(translation.c_str());
        auto* result = new CString(converted);
        CFRelease(converted);
        return result;
    };
    auto* control = new PPDXBooleanControl(
        key, name, Adoptable(flags), true, stateText(haveTrue, trueText), NewBlock(truePS),
        static_cast<SInt32>(truePS.size()), stateText(haveFalse, falseText), NewBlock(falsePS),
        static_cast<SInt32>(falsePS.size()), defaultTrue);
    PlaceControl(group, control, true);
    mKeywordMap->insert(key, control);
    return nullptr;
}

PPDXErrorObj* VYRPPD::ParsePopupBlock(const char* key, CFStringRef name, OwnedFlags& flags,
                                      PPDXGroup* group, bool pickMany) {
    const int32_t opened = mLines->CurrentLine(); // the *OpenUI line
    bool sawDefault = false;
    int32_t secondDefault = 0; // the line of a second default line, if any
    std::string defaultOption;
    std::vector<std::unique_ptr<_PopupItem>> items;
    BlockEnd end = BlockEnd::kEndOfFile;

    char text[PPDStream::kMinLineBuffer];
    char token[kTokenSize];
    PPDStream line;
    while (NextBlockLine(text, sizeof text, token, line, end)) {
        std::string value;
        if (std::strncmp(token, "*Def", 4) == 0) {
            if (DefaultOf(token, line, key, value)) {
                // A second default is decided on when the block ends: in a closed block it is
                // fatal; in a block the file never closed it is a stray line from outside the
                // block, which leaves the control and the parse as they are.
                if (sawDefault) {
                    if (secondDefault == 0)
                        secondDefault = mLines->CurrentLine();
                    continue;
                }
                sawDefault = true;
                defaultOption = value;
            }
            continue;
        }
        std::string option, translation;
        bool translated = false;
        if (!SplitOptionLine(token, key, option, translation, translated))
            continue;
        std::string code;
        ReadPostScript(line, code, PPDErr_PopupParsing, key);
        if (option.empty()) {
            Report(PPDErr_PopupParsing, key);
            continue;
        }
        auto item = std::make_unique<_PopupItem>();
        item->keyword = new CString(option.c_str());
        item->localName = MakeDisplayName(translation.c_str());
        item->postScript = NewBlock(code);
        item->psLength = static_cast<SInt32>(code.size());
        items.push_back(std::move(item));
    }

    if (secondDefault != 0 && end != BlockEnd::kEndOfFile) {
        LineSource::ErrorLineScope at(mLines, secondDefault);
        if (end == BlockEnd::kClosed)
            return NewError(PPDErr_PopupParsing, key, true);
        PPDXErrorObj* stray = NewError(PPDErr_PopupParsing, key);
        stray->Description("A pop-up control's block was not closed and a second default line "
                           "followed it; the first default is kept.");
        Raise(stray);
    }
    // What concerns the block as a whole names its first line.
    LineSource::ErrorLineScope at(mLines, opened);
    if (end == BlockEnd::kEndOfFile)
        return NewError(PPDErr_PopupParsing, key, true);
    if (end == BlockEnd::kUnclosed)
        Report(PPDErr_PopupParsing, key);
    if (!sawDefault)
        Report(PPDErr_NoDefaultValueFlag, key);
    group = GroupForControls(group);
    if (group == nullptr && !ParseOrphans())
        return NewError(PPDErr_NoParent, key);
    auto* control =
        new PPDXPopupControl(key, name, Adoptable(flags), true, pickMany, Adoptable(items),
                             sawDefault ? new CString(defaultOption.c_str()) : nullptr);
    PlaceControl(group, control, true);
    mKeywordMap->insert(key, control);
    return nullptr;
}

PPDXErrorObj* VYRPPD::ParseRange(PPDStream& line, const char* key, OwnedFlags& flags,
                                 PPDXGroup* group) {
    const int32_t rangeLine = mLines->CurrentLine();
    char named[kTokenSize];
    char ended = 0;
    if (!NextToken(line, named, sizeof named, kKeyEnd, true, &ended) || !Equal(named, key))
        return NewError(PPDErr_RangeParsing, named);
    std::string name = Bare(key);
    if (!ReadDisplayName(line, ended, name, true))
        return NewError(PPDErr_RangeParsing, key);

    // (minimum;maximum;increment;default)
    line.SkipWhiteSpace();
    char c = 0;
    if (!line.GetChar(c) || c != '(')
        return NewError(PPDErr_RangeParsing, key);
    SInt32 numbers[4];
    char number[kTokenSize];
    for (SInt32& n : numbers)
        if (!NextToken(line, number, sizeof number, kNumberEnd, true) || !ParseInt(number, n))
            return NewError(PPDErr_RangeParsing, key);

    std::string code;
    ReadPostScript(line, code, PPDErr_RangeParsing, key);
    // The value may have taken further lines: what follows concerns the range line.
    LineSource::ErrorLineScope at(mLines, rangeLine);
    if (code.empty())
        Report(PPDErr_NoPostscript, key);
    group = GroupForControls(group);
    if (group == nullptr && !ParseOrphans())
        return NewError(PPDErr_NoParent, key);

    CFStringRef displayName = MakeDisplayName(name.c_str());
    auto* control = new PPDXRangeControl(key, displayName, Adoptable(flags), NewBlock(code),
                                         static_cast<SInt32>(code.size()), numbers[0], numbers[1],
                                         numbers[2], numbers[3], true);
    CFRelease(displayName);
    PlaceControl(group, control, true);
    mKeywordMap->insert(key, control);
    return nullptr;
}

PPDXErrorObj* VYRPPD::ParseJobNote(PPDStream& line, const char* key, OwnedFlags& flags,
                                   PPDXGroup* group, bool topLevel) {
    char named[kTokenSize];
    char ended = 0;
    const bool haveKey = NextToken(line, named, sizeof named, kKeyEnd, true, &ended);
    if (!haveKey)
        return NewError(PPDErr_JobNoteParsing, topLevel ? nullptr : key);
    if (!topLevel && !Equal(named, key))
        return NewError(PPDErr_JobNoteParsing, named);
    const std::string noteKey = topLevel ? named : key;

    std::string name = Bare(noteKey.c_str());
    if (!ReadDisplayName(line, ended, name, true))
        return NewError(PPDErr_JobNoteParsing, noteKey.c_str());

    // Maximum length, then the flag words.
    const std::vector<std::string> words = ReadWords(line);
    SInt32 maxLength = 0;
    if (words.empty() || !ParseInt(words[0].c_str(), maxLength))
        return NewError(PPDErr_JobNoteParsing, noteKey.c_str());
    JobNoteFlag noteFlags = 0;
    SInt32 minLength = 0;
    bool unsupported = false;
    const int minLengthIndex = PPDXJobNote::FlagWordIndex("MinLength");
    for (size_t i = 1; i < words.size(); ++i) {
        const char* word = words[i].c_str();
        int index = PPDXJobNote::FlagWordIndex(word);
        const bool minLengthWord = std::strncmp(word, "MinLength", 9) == 0;
        if (minLengthWord)
            index = minLengthIndex;
        if (index < 0)
            continue;
        if (!PPDXJobNote::FlagWordAccepted(index, sExtensionsSupport)) {
            unsupported = true;
            continue;
        }
        noteFlags |= PPDXJobNote::kFlagWords[index].bit;
        if (minLengthWord)
            minLength = MinLengthOf(word + 9);
    }
    if (unsupported)
        Report(PPDErr_UnsupportedJobNoteFlag, noteKey.c_str());

    // The following line may carry the default text: "*%Default<Key>: "text"". Any other
    // line is parsed in its turn.
    std::string defaultText;
    bool haveDefault = false;
    char next[PPDStream::kMinLineBuffer];
    if (ReadDeclarationLine(next, sizeof next)) {
        PPDStream stream(next, static_cast<int32_t>(std::strlen(next)));
        char word[kTokenSize];
        NextToken(stream, word, sizeof word, kKeywordEnd, false);
        const char* bare = Bare(noteKey.c_str());
        const size_t wordLength = std::strlen(word), bareLength = std::strlen(bare);
        if (std::strncmp(word, "*%De", 4) == 0 && wordLength >= 4 + bareLength &&
            std::strcmp(word + wordLength - bareLength, bare) == 0) {
            ReadPostScript(stream, defaultText, PPDErr_JobNoteParsing, noteKey.c_str());
            // A text, not code: without the line end the reader adds.
            if (!defaultText.empty() && defaultText.back() == '\n')
                defaultText.pop_back();
            haveDefault = true;
        } else {
            mLines->PushBack();
        }
    }

    CFStringRef displayName = MakeDisplayName(name.c_str());
    auto* note = new PPDXJobNote(noteKey.c_str(), displayName, Adoptable(flags), nullptr, 0,
                                 haveDefault ? defaultText.c_str() : nullptr, LanguageEncoding(),
                                 true, maxLength, noteFlags, minLength);
    CFRelease(displayName);

    // In the roll-down of its declaration, else in the notes group.
    PPDXGroup* home = topLevel ? nullptr : group;
    if (home == nullptr)
        home = mGroups->Find("VKKWNotes", true);
    PlaceControl(home, note, false);
    mKeywordMap->insert(noteKey.c_str(), note);
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Special options, shortcuts

PPDXErrorObj* VYRPPD::ParseSpecialOption(PPDStream& line) {
    char key[kTokenSize], value[kTokenSize];
    if (!NextToken(line, key, sizeof key, kTranslationEnd, true))
        return nullptr;
    // An option without value is present with the value "".
    NextToken(line, value, sizeof value, kLineEnd, true);
    CFStringRef displayName = MakeDisplayName(key);
    PointerList noFlags;
    auto* option = new PPDXSpecialOption(key, displayName, noFlags, value, nullptr, 0, false);
    CFRelease(displayName);
    PlaceControl(nullptr, option, false);
    return nullptr;
}

PPDXErrorObj* VYRPPD::ParseShortcut(PPDStream& line) {
    char key[kTokenSize];
    const bool have = NextToken(line, key, sizeof key, kLineEnd, true);
    if (!PPDXControl::ValidKeyword(have ? key : nullptr))
        return NewError(PPDErr_BadShortcut, key);
    mShortcutKeys.emplace_back(key, mLines->CurrentLine());
    return nullptr;
}

void VYRPPD::ResolveShortcuts() {
    PointerList found;
    for (const auto& [key, line] : mShortcutKeys) {
        auto at = mControlKeys.find(key);
        if (at == mControlKeys.end()) {
            LineSource::ErrorLineScope named(mLines, line); // the *%KWShortcut line
            Report(PPDErr_BadShortcut, key.c_str());
        } else {
            found.PushBack(at->second);
        }
    }
    delete mShortcuts;
    mShortcuts = new PPDXShortcuts(found);
}

void VYRPPD::CollectOrphanGroups() {
    if (!ParseOrphans())
        return;
    for (const GroupName& name : mGroupNames)
        if (mGroups->Find(name.key.c_str(), true) == nullptr)
            mGroups->Add(new PPDXGroup(name.key.c_str(), name.name, name.visible));
}

// ---------------------------------------------------------------------------------------------
// Constraint lines

PPDXErrorObj* VYRPPD::ParseConstraint(PPDStream& line, bool requiresLine) {
    // key1 [option1] key2 [option2], separated by any run of blanks and tabs. The words are
    // taken in place from the rest of the line (it holds no line end), as the blank-delimited
    // tokens they are.
    std::string_view words[4];
    const char* p = line.Cursor();
    const char* const end = p + line.Available();
    for (std::string_view& word : words) {
        while (p < end && (*p == ' ' || *p == '\t'))
            ++p;
        const char* start = p;
        p = WordEnd(p, end);
        word = std::string_view(start, static_cast<size_t>(p - start));
    }
    line.Skip(static_cast<size_t>(p - line.Cursor()));
    std::string_view key1 = words[0], option1, key2, option2;
    if (!words[1].empty() && words[1][0] == '*') {
        key2 = words[1];
        option2 = words[2];
    } else {
        option1 = words[1];
        key2 = words[2];
        option2 = words[3];
    }
    if (key2.empty())
        return NewError(PPDErr_BadConstraint, std::string(key1).c_str());

    // Constraint lines mostly come in pairs, the second naming the first's words the other
    // way round ("*A a *B b", then "*B b *A a"): each word is tried against the word of the
    // line before it in the swapped place first.
    std::string_view* placed[4] = {&key1, &option1, &key2, &option2};
    int32_t index[4];
    for (int n : {3, 2, 1, 0})
        index[n] = mConstraintStrings->Insert(*placed[n], mLastConstraintWords[(n + 2) % 4]);
    std::copy(index, index + 4, mLastConstraintWords);
    const int32_t k1 = index[0], o1 = index[1], k2 = index[2], o2 = index[3];
    if (requiresLine) {
        mRequires->insert(k1, o1, k2, o2);
        ++sRequiresLines;
    } else {
        mConstraints->insert(k1, o1, k2, o2);
        ++sConstraintLines;
    }
    return nullptr;
}
