// The PPD parser: reads the vendor's declarations line by line and builds the model.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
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

// The lines of the file as the parser and the root's value readers see them. A line read ahead
// and not used (the line that ends an unclosed value, the line after a declaration that turns
// out not to belong to it) is pushed back and delivered again, so that it is parsed in its turn.
class VYRPPD::LineSource : public PPDStream {
public:
    explicit LineSource(PPDFileStream& file) : mFile(file) { mStatus = file.Status(); }

    bool GetLine(char* buffer, size_t size) override {
        mLineCut = false;
        if (buffer == nullptr || size == 0)
            return false;
        Piece piece;
        if (!mPending.empty()) {
            piece = std::move(mPending.back());
            mPending.pop_back();
            mStatus = kGood;
        } else {
            char text[kMinLineBuffer];
            piece.complete = mFile.GetLine(text, sizeof text);
            piece.cut = mFile.LineCut();
            piece.text = text;
            piece.atLineStart = mNextAtLineStart;
            mStatus = mFile.Status();
        }
        const size_t n = std::min(piece.text.size(), size - 1);
        std::memcpy(buffer, piece.text.data(), n);
        buffer[n] = '\0';
        mLineCut = piece.cut;
        mNextAtLineStart = !piece.cut;
        mLast = std::move(piece);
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

    uint64_t Served() const { return mServed; }
    // The last line served, and whether it began a physical line (not the rest of a cut one).
    const std::string& LastText() const { return mLast.text; }
    bool LastAtLineStart() const { return mLast.atLineStart; }
    bool FileBad() const { return mFile.Bad(); }

private:
    struct Piece {
        std::string text;
        bool complete = false;
        bool cut = false;
        bool atLineStart = true;
    };

    PPDFileStream& mFile;
    std::vector<Piece> mPending;
    Piece mLast;
    uint64_t mServed = 0;
    bool mNextAtLineStart = true;
};

namespace {

constexpr size_t kTokenSize = PPDX::kTokenSize;
// PostScript values are read whole: the value buffer holds the whole file (a value cannot be
// longer), at least 4096 bytes and at most this much.
constexpr size_t kMinValueBuffer = 4096 + 2;
constexpr size_t kMaxValueBuffer = 64u << 20;

bool Equal(const char* a, const char* b) {
    return a != nullptr && b != nullptr && std::strcmp(a, b) == 0;
}

bool IsOpener(const char* word) {
    return Equal(word, "*OpenUI") || Equal(word, "*KWOpenUI") || Equal(word, "*OpenUIVYR") ||
           Equal(word, "*BeginUI");
}

bool IsCloser(const char* word) {
    return Equal(word, "*CloseUI") || Equal(word, "*KWCloseUI") || Equal(word, "*CloseUIVYR") ||
           Equal(word, "*EndUI");
}

// A line that starts a new declaration: inside a UI block it means the block was never closed.
bool StartsDeclaration(const char* word) {
    return IsOpener(word) || Equal(word, "*JCLOpenUI") || Equal(word, "*%VYRFlags");
}

// The keyword without its leading "*".
const char* Bare(const char* keyword) {
    return keyword != nullptr && keyword[0] == '*' ? keyword + 1 : keyword;
}

// The first word of a line, up to a blank, tab or colon.
void FirstWord(const char* line, char* word) {
    PPDStream stream(line, static_cast<int32_t>(std::strlen(line)));
    PPDX::NextToken(stream, word, kTokenSize, " \t:", false);
}

// Every non-empty word of a vertical-bar list, to the end of the line.
std::vector<std::string> ReadWords(PPDStream& line) {
    std::vector<std::string> words;
    char word[kTokenSize];
    while (line.PeekChar() >= 0)
        if (PPDX::NextToken(line, word, sizeof word, "|:\"", true))
            words.emplace_back(word);
    return words;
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

void DeleteFlags(PointerList& flags) {
    for (PointerListItr it = flags.Begin(); it != flags.End(); ++it)
        delete static_cast<CString*>(*it);
    flags.MakeEmpty();
}

void DeleteItems(PointerList& items) {
    for (PointerListItr it = items.Begin(); it != items.End(); ++it)
        delete static_cast<_PopupItem*>(*it);
    items.MakeEmpty();
}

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

PPDXErrorObj* VYRPPD::NewError(int16_t code, const char* keyword, bool fatal) {
    if (keyword != nullptr && keyword[0] != '\0')
        return new PPDXErrorObj(code, CString(keyword), fatal);
    return new PPDXErrorObj(code, fatal);
}

// Adds an error; a fatal one, or any in all-errors-fatal mode, stops the parse.
void VYRPPD::Report(int16_t code, const char* keyword, bool fatal) {
    AddError(NewError(code, keyword, fatal));
    if (fatal || mAllErrorsFatal)
        mStop = true;
}

// The next line; false at the end of the file.
bool VYRPPD::ReadLine(char* buffer, size_t size, bool* complete) {
    const bool ended = mLines->GetLine(buffer, size);
    if (!ended && !mLines->LineCut() && buffer[0] == '\0')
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
// quote consumed that line; it is pushed back so that it is parsed.
void VYRPPD::PushBackTerminator(uint64_t servedBefore, bool postscript) {
    if (mLines == nullptr || mLines->Served() == servedBefore || !mLines->LastAtLineStart())
        return;
    const std::string& text = mLines->LastText();
    const bool ends = postscript ? text.size() > 1 && text[0] == '*' && text[1] != '%'
                                 : !text.empty() && text[0] == '*';
    if (ends)
        mLines->PushBack();
}

// The quoted PostScript value of `line` (continuing on the following lines), whole.
int32_t VYRPPD::ReadPostScript(PPDStream& line, std::string& out, bool* truncated) {
    out.clear();
    const uint64_t before = mLines->Served();
    const int32_t length =
        GetPostscriptString(line, mValueBuffer.data(), mValueBuffer.size(), truncated);
    PushBackTerminator(before, true);
    if (length > 0)
        out.assign(mValueBuffer.data(), static_cast<size_t>(length));
    return length;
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
        Report(PPDErr_FileError, nullptr, true);
        return;
    }
    LineSource lines(file);
    mLines = &lines;
    SetLineSource(&lines);
    mStop = false;
    const size_t fileSize = mFile->dataForkSize();
    mValueBuffer.assign(std::clamp(fileSize + 2, kMinValueBuffer, kMaxValueBuffer), '\0');

    char line[PPDStream::kMinLineBuffer];
    char token[kTokenSize];

    // *PPD-Adobe: "4.3"
    bool header = false;
    if (ReadLine(line, sizeof line)) {
        PPDStream stream(line, static_cast<int32_t>(std::strlen(line)));
        if (NextToken(stream, token, sizeof token, " \t:", false) && Equal(token, "*PPD-Adobe")) {
            char version[257];
            const uint64_t before = lines.Served();
            GetQuotedString(stream, version, sizeof version);
            PushBackTerminator(before, false);
            header = Equal(version, "4.3");
        }
    }
    if (!header) {
        Report(PPDErr_NotPPDFile, nullptr, true);
    } else {
        SetParsed(true);
        while (!mStop) {
            if (!ReadLine(line, sizeof line)) {
                if (lines.FileBad())
                    Report(PPDErr_FileError, nullptr, true);
                break;
            }
            PPDStream stream(line, static_cast<int32_t>(std::strlen(line)));
            if (!NextToken(stream, token, sizeof token, " \t:", false))
                continue;
            if (PPDXErrorObj* error = ParseLine(token, stream)) {
                const bool fatal = error->IsFatal();
                AddError(error);
                if (fatal || mAllErrorsFatal)
                    mStop = true;
            }
        }
    }

    ResolveShortcuts();
    mShortcutKeys.clear();
    CollectOrphanGroups();
    ClearGroupNames();
    mKeywordMap->EndInsertion();

    SetLineSource(nullptr);
    mLines = nullptr;
    std::vector<char>().swap(mValueBuffer);
}

PPDXErrorObj* VYRPPD::ParseLine(const char* token, PPDStream& line) {
    if (Equal(token, "*UIConstraints") || Equal(token, "*%VYRUIConstraints"))
        return ParseConstraint(line, false);
    if (Equal(token, "*%VYRPropPage"))
        return ParsePropertyPage(line);
    if (Equal(token, "*%VYRGroupName"))
        return ParseGroupName(line);
    if (Equal(token, "*%VYRParent"))
        return ParseParent(line);
    if (Equal(token, "*%VYRFlags"))
        return ParseControlDeclaration(line);
    if (Equal(token, "*%KWShortcut"))
        return ParseShortcut(line);
    if (Equal(token, "*%VYRSpecialOption"))
        return ParseSpecialOption(line);
    if (Equal(token, "*%VYRJobNote")) {
        PointerList noFlags;
        return ParseJobNote(line, nullptr, noFlags, nullptr, true);
    }
    if (Equal(token, "*%VYRUIRequires"))
        return ParseConstraint(line, true);
    return ParsePSKeywords(line, token);
}

PPDXErrorObj* VYRPPD::ParsePSKeywords(PPDStream& line, const char* keyword) {
    char text[kTokenSize];
    if (Equal(keyword, "*%KWFileVersion") || Equal(keyword, "*%KWVersion")) {
        CString*& slot = Equal(keyword, "*%KWVersion") ? mKWVersion : mKWFileVersion;
        if (NextToken(line, text, sizeof text, "\n\r", true)) {
            delete slot;
            slot = new CString(text);
        }
        return nullptr;
    }
    if (Equal(keyword, "*OpenGroup")) {
        char ended = 0;
        if (!NextToken(line, text, sizeof text, "/:", true, &ended) ||
            !Equal(text, "InstallableOptions") || mGroups == nullptr)
            return nullptr;
        mInInstallableOptions = true;
        if (mInstallableRollDown == nullptr) {
            char name[kTokenSize];
            if (ended != '/' || !NextToken(line, name, sizeof name, "/:", true))
                std::strcpy(name, "InstallableOptions");
            CFStringRef displayName = MakeDisplayName(name);
            mInstallableRollDown = new PPDXRollDown("InstallableOptions", displayName, true);
            CFRelease(displayName);
            mGroups->Add(mInstallableRollDown);
        }
        return nullptr;
    }
    if (Equal(keyword, "*CloseGroup")) {
        if (NextToken(line, text, sizeof text, "/:", true) && Equal(text, "InstallableOptions"))
            mInInstallableOptions = false;
        return nullptr;
    }
    const uint64_t before = mLines != nullptr ? mLines->Served() : 0;
    PPDXErrorObj* error = PPDX::ParsePSKeywords(line, keyword);
    PushBackTerminator(before, false);
    return error;
}

// ---------------------------------------------------------------------------------------------
// Pages, group names, parents

PPDXErrorObj* VYRPPD::ParsePropertyPage(PPDStream& line) {
    char key[kTokenSize];
    char ended = 0;
    if (!NextToken(line, key, sizeof key, "/:", true, &ended))
        return NewError(PPDErr_PropPageParsing, nullptr);
    if (mProperties->Find(key, true) != nullptr)
        return NewError(PPDErr_Duplicate, key);

    // Without translation the key stands in for the name; a line that ends here makes no page.
    std::string name = key;
    if (ended == '/') {
        char translation[kTokenSize];
        char after = 0;
        const bool have = NextToken(line, translation, sizeof translation, ":", false, &after);
        if (!have && after != ':')
            return nullptr;
        if (have)
            name = translation;
    } else if (ended != ':') {
        return nullptr;
    }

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
    if (!NextToken(line, key, sizeof key, "/:", true, &ended))
        return NewError(PPDErr_GroupNameParsing, nullptr);
    if (mGroups->Find(key, true) != nullptr || FindGroupName(key) != nullptr)
        return NewError(PPDErr_Duplicate, key);

    std::string name = key;
    if (ended == '/') {
        char translation[kTokenSize];
        char after = 0;
        const bool have = NextToken(line, translation, sizeof translation, ":", false, &after);
        if (!have && after != ':')
            return nullptr;
        if (have)
            name = translation;
    } else if (ended != ':') {
        return nullptr;
    }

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
    if (!NextToken(line, child, sizeof child, "/:", true))
        return NewError(PPDErr_ParentParsing, nullptr);
    if (!NextToken(line, parent, sizeof parent, "/:", true))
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
    char key[kTokenSize];
    if (!NextToken(line, key, sizeof key, " \t:", true))
        return NewError(PPDErr_ControlParsing, nullptr);
    if (mControlKeys.count(key) != 0)
        return NewError(PPDErr_Duplicate, key);

    PointerList flags;
    for (const std::string& word : ReadWords(line))
        flags.PushBack(new CString(word.c_str()));

    PPDXErrorObj* error = nullptr;
    char next[PPDStream::kMinLineBuffer];
    if (!ReadDeclarationLine(next, sizeof next)) {
        // The file ends inside the declaration: the control is lost, and said so.
        error = NewError(PPDErr_ControlParsing, key);
    } else {
        PPDStream stream(next, static_cast<int32_t>(std::strlen(next)));
        char word[kTokenSize];
        NextToken(stream, word, sizeof word, " \t:", false);
        if (Equal(word, "*%VYRGroup")) {
            error = ParseGroupPlacement(stream, key, flags);
        } else if (IsOpener(word)) {
            error = ParseUIBlock(stream, key, flags, nullptr);
        } else {
            // Not part of the declaration: parsed in its own right.
            mLines->PushBack();
            error = NewError(PPDErr_ControlParsing, key);
        }
    }
    DeleteFlags(flags); // what no control took over
    return error;
}

PPDXErrorObj* VYRPPD::ParseGroupPlacement(PPDStream& line, const char* key, PointerList& flags) {
    char named[kTokenSize];
    if (!NextToken(line, named, sizeof named, " \t:", true) || !Equal(named, key))
        return NewError(PPDErr_GroupParsing, named);
    char groupKey[kTokenSize];
    if (!NextToken(line, groupKey, sizeof groupKey, "/:", true))
        return NewError(PPDErr_GroupParsing, key);

    PPDXGroup* group = mGroups->Find(groupKey, true);
    if (group == nullptr) {
        if (const GroupName* name = FindGroupName(groupKey)) {
            group = new PPDXGroup(groupKey, name->name, name->visible);
            mGroups->Add(group);
        }
    }

    char next[PPDStream::kMinLineBuffer];
    if (!ReadDeclarationLine(next, sizeof next))
        return NewError(PPDErr_GroupParsing, key);
    PPDStream stream(next, static_cast<int32_t>(std::strlen(next)));
    char word[kTokenSize];
    NextToken(stream, word, sizeof word, " \t:", false);
    if (Equal(word, "*%VYRJobNote"))
        return ParseJobNote(stream, key, flags, dynamic_cast<PPDXRollDown*>(group), false);
    if (Equal(word, "*%VYRRange") || Equal(word, "*%VYRUnitRange"))
        return ParseRange(stream, key, flags, group);
    if (IsOpener(word))
        return ParseUIBlock(stream, key, flags, group);
    mLines->PushBack();
    return NewError(PPDErr_GroupParsing, key);
}

PPDXErrorObj* VYRPPD::ParseUIBlock(PPDStream& line, const char* key, PointerList& flags,
                                   PPDXGroup* group) {
    char option[kTokenSize];
    char ended = 0;
    if (!NextToken(line, option, sizeof option, "/:", true, &ended))
        return NewError(PPDErr_OpenUIParsing, key);

    // "*OpenUI *Key/Translation: Type"; without translation the keyword stands in.
    std::string name = Bare(option);
    if (ended == '/') {
        char translation[kTokenSize];
        char after = 0;
        if (NextToken(line, translation, sizeof translation, ":", false, &after))
            name = translation;
        if (after != ':')
            return NewError(PPDErr_InvalidOpenUIType, key);
    } else if (ended != ':') {
        return NewError(PPDErr_InvalidOpenUIType, key);
    }
    char type[kTokenSize];
    NextToken(line, type, sizeof type, ";(;)", true);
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

// A default line of a UI block for `key`: "*Default<Key>: Option" or "*Default: *Key/Option".
// Default lines naming another keyword (a stray one, from outside the block) are not this
// control's.
bool DefaultOf(const char* token, PPDStream& line, const char* key, std::string& value) {
    char text[kTokenSize];
    if (Equal(token, "*Default")) {
        if (!PPDX::NextToken(line, text, sizeof text, "/:", true) || !Equal(text, key))
            return false;
        PPDX::NextToken(line, text, sizeof text, "|:\"", true);
        value = text;
        return true;
    }
    if (std::strncmp(token, "*Default", 8) != 0 || !Equal(token + 8, Bare(key)))
        return false;
    PPDX::NextToken(line, text, sizeof text, "/:", true);
    value = text;
    return true;
}

} // namespace

PPDXErrorObj* VYRPPD::ParseBooleanBlock(const char* key, CFStringRef name, PointerList& flags,
                                        PPDXGroup* group) {
    bool sawDefault = false, defaultTrue = false;
    bool haveTrue = false, haveFalse = false;
    std::string trueText, falseText, truePS, falsePS;
    BlockEnd end = BlockEnd::kEndOfFile;

    char text[PPDStream::kMinLineBuffer];
    char word[kTokenSize], token[kTokenSize];
    while (ReadLine(text, sizeof text)) {
        FirstWord(text, word);
        if (IsCloser(word)) {
            end = BlockEnd::kClosed;
            break;
        }
        if (StartsDeclaration(word)) {
            mLines->PushBack();
            end = BlockEnd::kUnclosed;
            break;
        }
        PPDStream line(text, static_cast<int32_t>(std::strlen(text)));
        if (!NextToken(line, token, sizeof token, ":", true) || Equal(token, "*OrderDependency"))
            continue;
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
        bool truncated = false;
        ReadPostScript(line, code, &truncated);
        if (truncated)
            Report(PPDErr_BooleanParsing, key);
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
    auto* control = new PPDXBooleanControl(key, name, flags, true, stateText(haveTrue, trueText),
                                           NewBlock(truePS), static_cast<SInt32>(truePS.size()),
                                           stateText(haveFalse, falseText), NewBlock(falsePS),
                                           static_cast<SInt32>(falsePS.size()), defaultTrue);
    flags.MakeEmpty();
    PlaceControl(group, control, true);
    mKeywordMap->insert(key, control);
    return nullptr;
}

PPDXErrorObj* VYRPPD::ParsePopupBlock(const char* key, CFStringRef name, PointerList& flags,
                                      PPDXGroup* group, bool pickMany) {
    bool sawDefault = false;
    std::string defaultOption;
    PointerList items;
    BlockEnd end = BlockEnd::kEndOfFile;

    char text[PPDStream::kMinLineBuffer];
    char word[kTokenSize], token[kTokenSize];
    while (ReadLine(text, sizeof text)) {
        FirstWord(text, word);
        if (IsCloser(word)) {
            end = BlockEnd::kClosed;
            break;
        }
        if (StartsDeclaration(word)) {
            mLines->PushBack();
            end = BlockEnd::kUnclosed;
            break;
        }
        PPDStream line(text, static_cast<int32_t>(std::strlen(text)));
        if (!NextToken(line, token, sizeof token, ":", true) || Equal(token, "*OrderDependency"))
            continue;
        std::string value;
        if (std::strncmp(token, "*Def", 4) == 0) {
            if (DefaultOf(token, line, key, value)) {
                if (sawDefault) {
                    DeleteItems(items);
                    return NewError(PPDErr_PopupParsing, key, true);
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
        bool truncated = false;
        ReadPostScript(line, code, &truncated);
        if (option.empty() || truncated) {
            Report(PPDErr_PopupParsing, key);
            if (option.empty())
                continue;
        }
        auto* item = new _PopupItem;
        item->keyword = new CString(option.c_str());
        item->localName = MakeDisplayName(translation.c_str());
        item->postScript = NewBlock(code);
        item->psLength = static_cast<SInt32>(code.size());
        items.PushBack(item);
    }

    if (end == BlockEnd::kEndOfFile) {
        DeleteItems(items);
        return NewError(PPDErr_PopupParsing, key, true);
    }
    if (end == BlockEnd::kUnclosed)
        Report(PPDErr_PopupParsing, key);
    if (!sawDefault)
        Report(PPDErr_NoDefaultValueFlag, key);
    group = GroupForControls(group);
    if (group == nullptr && !ParseOrphans()) {
        DeleteItems(items);
        return NewError(PPDErr_NoParent, key);
    }
    auto* control = new PPDXPopupControl(key, name, flags, true, pickMany, items,
                                         sawDefault ? new CString(defaultOption.c_str()) : nullptr);
    flags.MakeEmpty();
    items.MakeEmpty();
    PlaceControl(group, control, true);
    mKeywordMap->insert(key, control);
    return nullptr;
}

PPDXErrorObj* VYRPPD::ParseRange(PPDStream& line, const char* key, PointerList& flags,
                                 PPDXGroup* group) {
    char named[kTokenSize];
    char ended = 0;
    if (!NextToken(line, named, sizeof named, "/:", true, &ended) || !Equal(named, key))
        return NewError(PPDErr_RangeParsing, named);
    std::string name = Bare(key);
    if (ended == '/') {
        char translation[kTokenSize];
        char after = 0;
        if (NextToken(line, translation, sizeof translation, ":", false, &after))
            name = translation;
        if (after != ':')
            return NewError(PPDErr_RangeParsing, key);
    } else if (ended != ':') {
        return NewError(PPDErr_RangeParsing, key);
    }

    // (minimum;maximum;increment;default)
    line.SkipWhiteSpace();
    char c = 0;
    if (!line.GetChar(c) || c != '(')
        return NewError(PPDErr_RangeParsing, key);
    SInt32 numbers[4];
    char number[kTokenSize];
    for (SInt32& n : numbers)
        if (!NextToken(line, number, sizeof number, ";(;)", true) || !ParseInt(number, n))
            return NewError(PPDErr_RangeParsing, key);

    std::string code;
    bool truncated = false;
    ReadPostScript(line, code, &truncated);
    if (truncated)
        Report(PPDErr_RangeParsing, key);
    if (code.empty())
        Report(PPDErr_NoPostscript, key);
    group = GroupForControls(group);
    if (group == nullptr && !ParseOrphans())
        return NewError(PPDErr_NoParent, key);

    CFStringRef displayName = MakeDisplayName(name.c_str());
    auto* control = new PPDXRangeControl(key, displayName, flags, NewBlock(code),
                                         static_cast<SInt32>(code.size()), numbers[0], numbers[1],
                                         numbers[2], numbers[3], true);
    CFRelease(displayName);
    flags.MakeEmpty();
    PlaceControl(group, control, true);
    mKeywordMap->insert(key, control);
    return nullptr;
}

PPDXErrorObj* VYRPPD::ParseJobNote(PPDStream& line, const char* key, PointerList& flags,
                                   PPDXGroup* group, bool topLevel) {
    char named[kTokenSize];
    char ended = 0;
    const bool haveKey = NextToken(line, named, sizeof named, "/:", true, &ended);
    if (!haveKey)
        return NewError(PPDErr_JobNoteParsing, topLevel ? nullptr : key);
    if (!topLevel && !Equal(named, key))
        return NewError(PPDErr_JobNoteParsing, named);
    const std::string noteKey = topLevel ? named : key;

    std::string name = Bare(noteKey.c_str());
    if (ended == '/') {
        char translation[kTokenSize];
        char after = 0;
        if (NextToken(line, translation, sizeof translation, ":", false, &after))
            name = translation;
        if (after != ':')
            return NewError(PPDErr_JobNoteParsing, noteKey.c_str());
    } else if (ended != ':') {
        return NewError(PPDErr_JobNoteParsing, noteKey.c_str());
    }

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
        NextToken(stream, word, sizeof word, " \t:", false);
        const char* bare = Bare(noteKey.c_str());
        const size_t wordLength = std::strlen(word), bareLength = std::strlen(bare);
        if (std::strncmp(word, "*%De", 4) == 0 && wordLength >= 4 + bareLength &&
            std::strcmp(word + wordLength - bareLength, bare) == 0) {
            bool truncated = false;
            ReadPostScript(stream, defaultText, &truncated);
            if (truncated)
                Report(PPDErr_JobNoteParsing, noteKey.c_str());
            // A text, not code: without the line end the reader adds.
            if (!defaultText.empty() && defaultText.back() == '\n')
                defaultText.pop_back();
            haveDefault = true;
        } else {
            mLines->PushBack();
        }
    }

    CFStringRef displayName = MakeDisplayName(name.c_str());
    auto* note = new PPDXJobNote(noteKey.c_str(), displayName, flags, nullptr, 0,
                                 haveDefault ? defaultText.c_str() : nullptr, LanguageEncoding(),
                                 true, maxLength, noteFlags, minLength);
    CFRelease(displayName);
    flags.MakeEmpty();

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
    if (!NextToken(line, key, sizeof key, ":", true))
        return nullptr;
    // An option without value is present with the value "".
    NextToken(line, value, sizeof value, "\n\r", true);
    CFStringRef displayName = MakeDisplayName(key);
    PointerList noFlags;
    auto* option = new PPDXSpecialOption(key, displayName, noFlags, value, nullptr, 0, false);
    CFRelease(displayName);
    PlaceControl(nullptr, option, false);
    return nullptr;
}

PPDXErrorObj* VYRPPD::ParseShortcut(PPDStream& line) {
    char key[kTokenSize];
    const bool have = NextToken(line, key, sizeof key, "\n\r", true);
    if (!PPDXControl::ValidKeyword(have ? key : nullptr))
        return NewError(PPDErr_BadShortcut, key);
    mShortcutKeys.emplace_back(key);
    return nullptr;
}

void VYRPPD::ResolveShortcuts() {
    PointerList found;
    for (const std::string& key : mShortcutKeys) {
        auto at = mControlKeys.find(key);
        if (at == mControlKeys.end())
            Report(PPDErr_BadShortcut, key.c_str());
        else
            found.PushBack(at->second);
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
    // key1 [option1] key2 [option2], separated by any run of blanks and tabs.
    char key1[kTokenSize], word[kTokenSize], option1[kTokenSize] = "", key2[kTokenSize] = "",
                                             option2[kTokenSize] = "";
    NextToken(line, key1, sizeof key1, " \t", true);
    NextToken(line, word, sizeof word, " \t", true);
    if (word[0] == '*') {
        std::strcpy(key2, word);
    } else {
        std::strcpy(option1, word);
        NextToken(line, key2, sizeof key2, " \t", true);
    }
    if (key2[0] == '\0')
        return NewError(PPDErr_BadConstraint, key1);
    NextToken(line, option2, sizeof option2, " \t", true);

    const int32_t o2 = mConstraintStrings->Insert(option2);
    const int32_t k2 = mConstraintStrings->Insert(key2);
    const int32_t o1 = mConstraintStrings->Insert(option1);
    const int32_t k1 = mConstraintStrings->Insert(key1);
    if (requiresLine) {
        mRequires->insert(k1, o1, k2, o2);
        ++sRequiresLines;
    } else {
        mConstraints->insert(k1, o1, k2, o2);
        ++sConstraintLines;
    }
    return nullptr;
}
