/*
 * Implements the shared base of PPD option controls. It owns a list of flag words and an optional
 * PostScript block, and stores both with a sort order in a settings store. It also produces the
 * feature-wrapped PostScript that derived controls emit. Flag words are taken over from the
 * caller's list and walked with one cursor, which FirstControlFlag resets and NextControlFlag
 * advances. Inject substitutes a value for a <name> placeholder in PostScript text, escaping it by
 * whether the placeholder stands inside a string or outside one. ValidKeyword refuses the keywords
 * listed here.
 */
#include "ppd/PPDXControl.h"

#include <cstring>
#include <new>
#include <string>

#include "ppd/CString.h"
#include "ppd/Settings.h"

namespace {

// Settings tags of the base control items, each stored under the control id.
constexpr UInt32 kOrderTag = PPDXTag("Ordr");
constexpr UInt32 kPostScriptTag = PPDXTag("PSDt");
constexpr UInt32 kFlagsTag = PPDXTag("CFlg");

// Wrapper lines of a feature block. The lengths exclude the terminating NUL: 16 for the begin
// prefix with its trailing blank, and 13 for the end line with its line feed.
constexpr char kBeginFeature[] = "%%BeginFeature: ";
constexpr char kEndFeature[] = "%%EndFeature\n";
constexpr SInt32 kBeginFeatureLength = sizeof kBeginFeature - 1;
constexpr SInt32 kEndFeatureLength = sizeof kEndFeature - 1;

// Keywords the panels handle themselves and that therefore may not be shortcuts.
constexpr const char* kNoShortcutKeywords[] = {
    "*KWTintSmith",
    "*KW_PROP_COLORMODE",
    "*KW_PROP_JX_PURE_BLACK",
    "*KW_PROP_JX_OVER_PRINT",
    "*KW_PROP_JX_RGB_SEPARATION",
    "*KW_PROP_JX_SOURCE_PROFILES",
    "*KW_PROP_JX_SIMULATION",
    "*KW_PROP_JX_SPOTCOLORS",
    "*KW_PROP_JX_OUTPUT_PROFILE",
    "*KW_PROP_JX_SIM_SPEED",
    "*KW_PROP_JX_COLOR_SMART",
    "*KW_PROP_JX_GAMMA",
    "*KW_PROP_JX_WHITEPOINT",
    "*KW_PROP_JX_PHOSPHORS",
    "*KW_PROP_JX_CRD",
    "*KW_PROP_JX_CRD_IMAGES",
    "*KW_PROP_JX_CRD_GRAPHICS",
    "*KW_PROP_JX_CRD_TEXT",
    "*KW_PROP_JX_CRD_IMAGES_HT",
    "*KW_PROP_JX_CRD_GRAPHICS_HT",
    "*KW_PROP_JX_CRD_TEXT_HT",
    "*KW_LOCAL_PROP_FIRSTPAGESOURCE",
    "*KW_LOCAL_PROP_FIRSTPAGEMEDIA",
    "*KW_LOCAL_PROP_BACKPAGESOURCE",
    "*KW_LOCAL_PROP_BACKPAGEMEDIA",
    "*KW_PROP_WATERMARK_FIRSTPAGEONLY",
    "*KW_PROP_WATERMARK_FOREGROUND",
    "*KW_PROP_WATERMARK_OUTLINE",
    "*KW_PROP_WATERMARK",
    "*KW_PROP_LOCAL_KWLANDSCAPE",
};

// Lowers only ASCII capitals, so the result does not depend on the C locale.
unsigned char AsciiLower(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// Whether `text` (of `length` bytes) starts with `pattern` at `at`, ignoring ASCII case.
bool MatchesAt(const unsigned char* text, size_t length, size_t at, const std::string& pattern) {
    // Callers pass at below length, so the subtraction stays in range. A pattern longer than the
    // remaining text cannot match.
    if (pattern.size() > length - at)
        return false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (AsciiLower(text[at + i]) != AsciiLower(static_cast<unsigned char>(pattern[i])))
            return false;
    }
    return true;
}

// Appends the value as it may stand inside a PostScript string: the delimiters and the escape
// character are escaped, line ends written as escapes.
void AppendStringEscaped(std::string& out, const char* value) {
    // Backslash and both parentheses get a leading backslash, so an inserted ")" cannot close the
    // surrounding string; for example a(b becomes a\(b. CR and LF become the \r and \n escapes.
    for (const char* p = value; *p != '\0'; ++p) {
        switch (*p) {
        case '\\':
        case '(':
        case ')':
            out += '\\';
            out += *p;
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            out += *p;
        }
    }
}

// Appends the value as it may stand in code or a comment: line ends become spaces.
void AppendLineSafe(std::string& out, const char* value) {
    // Outside a string a line end would end a comment or split code. Each CR or LF therefore
    // becomes one blank, keeping the length unchanged.
    for (const char* p = value; *p != '\0'; ++p)
        out += (*p == '\r' || *p == '\n') ? ' ' : *p;
}

} // namespace

// The cursor starts at the end, so NextControlFlag returns null until FirstControlFlag has been
// called.
PPDXControl::PPDXControl() : mFlagCursor(mFlags.End()) {}

PPDXControl::PPDXControl(const char* keyword, CFStringRef localName, PointerList& flags,
                         unsigned char* postScript, const SInt32& length, const bool& visible)
    : PPDXElement(keyword, localName, visible), mFlagCursor(mFlags.End()) {
    // The block is kept only when it is non-null with a positive length; otherwise it is freed
    // here. Either way the caller gives up ownership.
    AdoptFlags(flags);
    if (postScript != nullptr && length > 0) {
        mPSData = postScript;
        mPSLength = length;
    } else {
        delete[] postScript;
    }
}

PPDXControl::PPDXControl(Settings& settings, const SInt32& id)
    : PPDXElement(settings, id), mFlagCursor(mFlags.End()) {
    // Missing items leave the defaults. The flag words are stored as one text, each word followed
    // by "|". Splitting skips empty pieces, so "a|b|" yields a and b, and a word that cannot be
    // allocated is dropped.
    SInt16 order = 0;
    if (GetInt16Item(settings, kOrderTag, id, order) == noErr)
        mOrder = order;
    mPSData = GetBlockItem(settings, kPostScriptTag, id, mPSLength);
    CString* words = GetSettingsString(settings, kFlagsTag, id);
    if (words != nullptr) {
        const char* text = *words;
        while (text != nullptr && *text != '\0') {
            const char* bar = std::strchr(text, '|');
            const size_t length = bar != nullptr ? size_t(bar - text) : std::strlen(text);
            if (length > 0) {
                CString* word = new (std::nothrow) CString(std::string(text, length).c_str());
                if (word != nullptr)
                    mFlags.PushBack(word);
            }
            text = bar != nullptr ? bar + 1 : nullptr;
        }
        delete words;
    }
}

PPDXControl::~PPDXControl() {
    // Each flag entry is an owned CString, deleted one by one before the list is emptied.
    DeleteFlags();
    delete[] mPSData;
}

// Null entries are skipped, and the others are appended after any words mFlags already holds.
void PPDXControl::AdoptFlags(PointerList& flags) {
    for (PointerListItr it = flags.Begin(); it != flags.End(); ++it) {
        if (*it != nullptr)
            mFlags.PushBack(*it);
    }
    // The strings are ours now; the caller's list must not reach them any more.
    flags.MakeEmpty();
}

void PPDXControl::DeleteFlags() {
    for (PointerListItr it = mFlags.Begin(); it != mFlags.End(); ++it)
        delete static_cast<CString*>(*it);
    mFlags.MakeEmpty();
    // The old cursor would refer into the emptied list, so it is set back to the end.
    mFlagCursor = mFlags.End();
}

OSErr PPDXControl::Save(Settings& settings, const SInt32& id) {
    OSErr result = PPDXElement::Save(settings, id);
    if (result != noErr)
        return result;
    // mOrder is written as its raw bytes, with its own size as the length.
    result = AddItem(settings, kOrderTag, id, &mOrder, SInt32(sizeof mOrder));
    if (result != noErr)
        return result;
    if (mPSData != nullptr && mPSLength > 0) {
        result = AddItem(settings, kPostScriptTag, id, mPSData, mPSLength);
        if (result != noErr)
            return result;
    }
    // Each word gets a trailing "|", the form the settings constructor splits. A null word becomes
    // an empty piece, which that constructor drops. Without flags no item is written, and the
    // result of the last write is returned.
    if (!mFlags.Empty()) {
        std::string words;
        for (PointerListItr it = mFlags.Begin(); it != mFlags.End(); ++it) {
            const char* word = *static_cast<CString*>(*it);
            words += word != nullptr ? word : "";
            words += '|';
        }
        result = AddItem(settings, kFlagsTag, id, words.data(), SInt32(words.size()));
    }
    return result;
}

// With a null buffer this returns the size needed. A buffer smaller than the block gives
// kPPDXBufferTooSmall and nothing is copied.
SInt32 PPDXControl::PostScript(unsigned char* buffer, SInt32 capacity) {
    const SInt32 length = mPSData != nullptr ? mPSLength : 0;
    if (buffer == nullptr)
        return length;
    if (capacity < length)
        return kPPDXBufferTooSmall;
    if (length > 0)
        std::memcpy(buffer, mPSData, size_t(length));
    return length;
}

UInt32 PPDXControl::ControlFlagCount() const {
    return mFlags.Size();
}

const char* PPDXControl::FirstControlFlag() {
    mFlagCursor = mFlags.Begin();
    if (mFlagCursor == mFlags.End())
        return nullptr;
    return *static_cast<CString*>(*mFlagCursor);
}

// Once the cursor reaches the end it stays there, so every call after the last word returns null.
const char* PPDXControl::NextControlFlag() {
    if (mFlagCursor == mFlags.End())
        return nullptr;
    ++mFlagCursor;
    if (mFlagCursor == mFlags.End())
        return nullptr;
    return *static_cast<CString*>(*mFlagCursor);
}

// Matches by CString equality with the given C string. A null word never matches.
bool PPDXControl::FindControlFlag(const char* word) const {
    if (word == nullptr)
        return false;
    for (ConstPointerListItr it = mFlags.Begin(); it != mFlags.End(); ++it) {
        if (*static_cast<const CString*>(*it) == word)
            return true;
    }
    return false;
}

SInt32 PPDXControl::GeneratePSOutputData(unsigned char* buffer, SInt32 capacity,
                                         const unsigned char* code, const SInt32& codeLength,
                                         const char* option, const bool& wrap) const {
    const char* keyword = Keyword() != nullptr ? Keyword() : "";
    if (option == nullptr)
        option = "";
    const bool hasCode = code != nullptr && codeLength > 0;
    const size_t keywordLength = std::strlen(keyword);
    const size_t optionLength = std::strlen(option);

    size_t total = 0;
    if (wrap)
        total += size_t(kBeginFeatureLength) + keywordLength + 1 + optionLength + 1;
    if (hasCode) {
        total += size_t(codeLength);
        // The end line must start a line of its own.
        if (wrap && code[codeLength - 1] != '\n')
            total += 1;
    } else {
        // Without code the block still holds one empty line, so the begin and end lines stay
        // apart.
        total += 1;
    }
    if (wrap)
        total += size_t(kEndFeatureLength);
    // The result is returned as SInt32, so a total beyond INT32_MAX is refused with the buffer
    // error.
    if (total > size_t(INT32_MAX))
        return kPPDXBufferTooSmall;

    if (buffer == nullptr)
        return SInt32(total);
    if (capacity < 0 || size_t(capacity) < total)
        return kPPDXBufferTooSmall;

    unsigned char* out = buffer;
    auto put = [&out](const void* bytes, size_t n) {
        std::memcpy(out, bytes, n);
        out += n;
    };
    if (wrap) {
        put(kBeginFeature, size_t(kBeginFeatureLength));
        put(keyword, keywordLength);
        *out++ = ' ';
        // The option text may come from the user: it cannot end the comment line early.
        for (size_t i = 0; i < optionLength; ++i)
            *out++ = (option[i] == '\n' || option[i] == '\r') ? ' ' : option[i];
        *out++ = '\n';
    }
    if (hasCode) {
        put(code, size_t(codeLength));
        if (wrap && code[codeLength - 1] != '\n')
            *out++ = '\n';
    } else {
        *out++ = '\n';
    }
    if (wrap)
        put(kEndFeature, size_t(kEndFeatureLength));
    return SInt32(out - buffer);
}

// Copies the text while replacing each <name> (matched ignoring ASCII case) with value. It tracks
// whether the scan is inside a parenthesised PostScript string, counting nesting, or inside a %
// comment. The result is a NUL-terminated copy owned by the caller and its length; bad input or a
// failed allocation gives 0 with result null. Example: name N, text (a<N>) and value x) give
// (ax\)).
SInt32 PPDXControl::Inject(const char* name, const unsigned char* data, SInt32 length,
                           const char* value, unsigned char*& result) {
    result = nullptr;
    if (data == nullptr || length < 0)
        return 0;
    if (value == nullptr)
        value = "";
    // The data is text: up to `length` bytes or its first NUL.
    const void* nul = std::memchr(data, 0, size_t(length));
    const size_t size =
        nul != nullptr ? size_t(static_cast<const unsigned char*>(nul) - data) : size_t(length);
    // With a null name there is no placeholder, and the text is copied unchanged.
    const std::string placeholder = name != nullptr ? std::string("<") + name + ">" : std::string();

    std::string out;
    out.reserve(size + 16);
    int stringDepth = 0;    // nesting of ( ) inside a PostScript string
    bool inComment = false; // after % outside a string, up to the line end
    for (size_t i = 0; i < size;) {
        // The placeholder check runs before the state tracking, so the inserted value never
        // changes the string depth or the comment state.
        if (!placeholder.empty() && MatchesAt(data, size, i, placeholder)) {
            // A placeholder inside a comment has depth 0 and gets the line-safe form.
            if (stringDepth > 0)
                AppendStringEscaped(out, value);
            else
                AppendLineSafe(out, value);
            i += placeholder.size();
            continue;
        }
        const unsigned char c = data[i];
        out += char(c);
        ++i;
        if (stringDepth > 0) {
            if (c == '\\' && i < size) {
                out += char(data[i]); // escaped character: no delimiter
                ++i;
            } else if (c == '(') {
                ++stringDepth;
            } else if (c == ')') {
                --stringDepth;
            }
        } else if (inComment) {
            if (c == '\n' || c == '\r')
                inComment = false;
        } else if (c == '(') {
            stringDepth = 1;
        } else if (c == '%') {
            inComment = true;
        }
    }

    // The length must fit the SInt32 result. The extra byte holds the terminator, which the
    // returned length does not count.
    if (out.size() > size_t(INT32_MAX))
        return 0;
    unsigned char* copy = new (std::nothrow) unsigned char[out.size() + 1];
    if (copy == nullptr)
        return 0;
    std::memcpy(copy, out.data(), out.size());
    copy[out.size()] = '\0';
    result = copy;
    return SInt32(out.size());
}

// Uses an exact, case-sensitive comparison against the list. A null keyword is refused as well.
bool PPDXControl::ValidKeyword(const char* keyword) {
    if (keyword == nullptr)
        return false;
    for (const char* refused : kNoShortcutKeywords) {
        if (std::strcmp(keyword, refused) == 0)
            return false;
    }
    return true;
}
