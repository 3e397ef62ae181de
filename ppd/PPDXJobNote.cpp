/*
 * Implements the job-note control: a free text the user enters, kept in UTF-8, together with its
 * default, length limits and note flags. Texts from the PPD are converted to UTF-8 from the PPD's
 * language encoding, while texts from settings are taken as stored. PostScript output is built by
 * BuildPostScript and kept in mPSText until SetNotes or Restore drops it. It is either the PPD's
 * code with the note text injected, or a "%%" comment line chosen by the note's kind. The
 * flag-word table maps PPD flag words to flag bits and to the extension level each needs.
 */
#include "ppd/PPDXJobNote.h"

#include <cstring>
#include <string>

#include "platform/cf/CFStringUTF8.h"
#include "ppd/CString.h"
#include "ppd/Settings.h"
#include "ppd/TextConverter.h"

namespace {

constexpr UInt32 kTagJobNote = PPDXTag("JbNt");
constexpr UInt32 kTagNotes = PPDXTag("jNtT");
constexpr UInt32 kTagDefaultNotes = PPDXTag("jNDT");
constexpr UInt32 kTagMaxLength = PPDXTag("jMxL");
constexpr UInt32 kTagMinLength = PPDXTag("jMnL");
constexpr UInt32 kTagFlags = PPDXTag("jNtF");
constexpr UInt32 kTagNotesOn = PPDXTag("jNOn");

// Length of the UTF-8 sequence starting at s[i] when it is well formed and complete within n
// bytes, else 0.
size_t Utf8SequenceLength(const unsigned char* s, size_t i, size_t n) {
    // Lead bytes C2–DF, E0–EF and F0–F4 start 2-, 3- and 4-byte sequences, and any other byte of
    // 0x80 or above is rejected as a lead. Only the lead's range and that each following byte has
    // the form 10xxxxxx are checked. Example: C3 A9 gives 2.
    const unsigned char c = s[i];
    size_t len;
    if (c < 0x80)
        return 1;
    if (c >= 0xC2 && c <= 0xDF)
        len = 2;
    else if (c >= 0xE0 && c <= 0xEF)
        len = 3;
    else if (c >= 0xF0 && c <= 0xF4)
        len = 4;
    else
        return 0;
    // A sequence running past the end counts as malformed, so a text cut inside a character is not
    // UTF-8.
    if (i + len > n)
        return 0;
    for (size_t k = 1; k < len; ++k)
        if ((s[i + k] & 0xC0) != 0x80)
            return 0;
    return len;
}

bool IsUtf8(const char* text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    const size_t n = std::strlen(text);
    // An empty text counts as UTF-8.
    for (size_t i = 0; i < n;) {
        const size_t len = Utf8SequenceLength(s, i, n);
        if (len == 0)
            return false;
        i += len;
    }
    return true;
}

// The first `limit` bytes of the text; a UTF-8 text is not cut inside a character.
std::string CutText(const char* text, size_t limit) {
    // Example: limit 4 on "abcé" (a b c C3 A9, 5 bytes): s[4] is a continuation byte, so end backs
    // up to 3 and the result is "abc". A text that is not UTF-8 is cut at exactly `limit` bytes.
    const size_t n = std::strlen(text);
    if (n <= limit)
        return std::string(text, n);
    size_t end = limit;
    if (IsUtf8(text)) {
        const auto* s = reinterpret_cast<const unsigned char*>(text);
        while (end > 0 && (s[end] & 0xC0) == 0x80)
            --end;
    }
    return std::string(text, end);
}

// The text for a comment line: CR and LF become blanks so the line cannot end early.
std::string CommentText(const std::string& text) {
    // Only CR and LF are replaced; a line break inside the note would otherwise end the "%%"
    // comment and leave the rest of the note on a line of its own in the job.
    std::string out = text;
    for (char& c : out)
        if (c == '\r' || c == '\n')
            c = ' ';
    return out;
}

// A note default read from the PPD comes in the PPD's encoding; the notes are kept in UTF-8,
// the encoding of everything the user types.
CString* MakeNoteText(const char* text, const char* languageEncoding) {
    if (text == nullptr)
        return nullptr;
    // Valid UTF-8 is kept as it is. An unknown encoding name or a failed conversion falls back to
    // the raw bytes, so a text is never dropped.
    if (IsUtf8(text) || languageEncoding == nullptr)
        return new CString(text);
    const TextEncoding source = TextConverter::LanguageStringToEncoding(languageEncoding);
    if (source == TextConverter::kUnknownEncoding)
        return new CString(text);
    CFStringRef s = CFStringCreateWithCString(nullptr, text, source);
    if (s == nullptr)
        return new CString(text);
    CString* result = new CString(CFStringToUTF8(s).c_str());
    CFRelease(s);
    return result;
}

} // namespace

// Each entry gives a flag word, its flag bit and the lowest extension level that accepts it.
// FlagWordAccepted relies on the entries being sorted by that level, since it tests indices rather
// than reading the level column.
const JobNoteFlagWord PPDXJobNote::kFlagWords[PPDXJobNote::kFlagWordCount] = {
    {"Alpha", kJobNoteAlpha, 0},
    {"Numeric", kJobNoteNumeric, 0},
    {"Decimal", kJobNoteDecimal, 0},
    {"Required", kJobNoteRequired, 0},
    {"Remembered", kJobNoteRemembered, 0},
    {"Password", kJobNotePassword, 0},
    {"AlwaysDisplay", kJobNoteAlwaysDisplay, 0},
    {"Resume", kJobNoteResume, 0},
    {"Member", kJobNoteMember, 0},
    {"OnOfSwitch", kJobNoteOnOffSwitch, 1},
    {"LengthReq", kJobNoteLengthReq, 1},
    {"SecPrint", kJobNoteSecPrint, 1},
    {"Command", kJobNoteCommand, 2},
    {"Space", kJobNoteSpace, 2},
    {"Negative", kJobNoteNegative, 2},
    {"Encrypt", kJobNoteEncrypt, 3},
    {"MultiSpace", kJobNoteMultiSpace, 3},
    {"MultiComma", kJobNoteMultiComma, 3},
    {"LCD", kJobNoteLCD, 3},
    {"Hyphen", kJobNoteHyphen, 3},
    {"TwoCharField", kJobNoteTwoCharField, 3},
    {"NoComma", kJobNoteNoComma, 3},
    {"MinLength", kJobNoteMinLength, 3},
};

// The match is exact and case-sensitive; a null or unknown word gives -1.
int PPDXJobNote::FlagWordIndex(const char* word) {
    if (word == nullptr)
        return -1;
    for (size_t i = 0; i < kFlagWordCount; ++i)
        if (std::strcmp(word, kFlagWords[i].word) == 0)
            return static_cast<int>(i);
    return -1;
}

// Example: "SecPrint" is index 11 and is accepted from level 1 on; "Command" (index 12) needs
// level 2; any level above 2 accepts every word in the table.
bool PPDXJobNote::FlagWordAccepted(int index, UInt32 extensionLevel) {
    if (index < 0 || static_cast<size_t>(index) >= kFlagWordCount)
        return false;
    switch (extensionLevel) {
    case 0:
        return index <= 8;
    case 1:
        return index <= 11;
    case 2:
        return index <= 14;
    default:
        return true;
    }
}

PPDXJobNote::PPDXJobNote() {
    mType = kPPDXJobNote;
}

PPDXJobNote::PPDXJobNote(const char* keyword, CFStringRef localName, PointerList& flags,
                         unsigned char* postScript, const SInt32& length, const char* initialText,
                         const char* languageEncoding, const bool& visible, const SInt32& maxLength,
                         const JobNoteFlag& noteFlags, const SInt32& minLength)
    : PPDXControl(keyword, localName, flags, postScript, length, visible), mMaxLength(maxLength),
      mMinLength(minLength), mFlags(noteFlags) {
    mType = kPPDXJobNote;
    // The default is built from the converted initial text, so ResetToDefaultValue returns to the
    // same UTF-8 text; without an initial text both stay null.
    mNotes = MakeNoteText(initialText, languageEncoding);
    if (mNotes != nullptr)
        mDefaultNotes = new CString(*mNotes);
}

PPDXJobNote::PPDXJobNote(Settings& settings, const SInt32& id, const char* /*languageEncoding*/)
    : PPDXControl(settings, id) {
    // Saved notes are already UTF-8; the encoding only matters for texts read from the PPD.
    mType = kPPDXJobNote;
    mNotes = GetSettingsString(settings, kTagNotes, id);
    mDefaultNotes = GetSettingsString(settings, kTagDefaultNotes, id);
    // GetInt32Item leaves each member at its default when the item is missing or not 4 bytes.
    GetInt32Item(settings, kTagMaxLength, id, mMaxLength);
    GetInt32Item(settings, kTagMinLength, id, mMinLength);
    // The flags and the on-switch are read through a temporary, so a failed read leaves the typed
    // members untouched.
    SInt32 value = 0;
    if (GetInt32Item(settings, kTagFlags, id, value) == noErr)
        mFlags = static_cast<JobNoteFlag>(value);
    if (GetInt32Item(settings, kTagNotesOn, id, value) == noErr)
        mNotesOn = static_cast<UInt32>(value);
}

PPDXJobNote::~PPDXJobNote() {
    delete mNotes;
    delete mDefaultNotes;
    delete[] mPSText;
}

const char* PPDXJobNote::GetNotes() const {
    return mNotes != nullptr ? static_cast<const char*>(*mNotes) : nullptr;
}

const char* PPDXJobNote::GetDefaultNotes() const {
    return mDefaultNotes != nullptr ? static_cast<const char*>(*mDefaultNotes) : nullptr;
}

void PPDXJobNote::SetNotes(const char* text) {
    // The kept PostScript was built from the old text, so it is dropped before the text changes.
    DropPostScript();
    if (mNotes == nullptr)
        mNotes = new CString;
    *mNotes = text;
}

void PPDXJobNote::ResetToDefaultValue() {
    SetNotes(GetDefaultNotes());
}

CFStringRef PPDXJobNote::GetCurrentControlValueString() {
    const char* notes = GetNotes();
    if (notes == nullptr)
        notes = "";
    CFStringRef s = CFStringCreateWithCString(nullptr, notes, kCFStringEncodingUTF8);
    if (s == nullptr) // not UTF-8 after all: every byte is a Latin-1 character
        s = CFStringCreateWithCString(nullptr, notes, kCFStringEncodingISOLatin1);
    return s;
}

void PPDXJobNote::SetCurrentControlWithCFString(CFStringRef value) {
    // A null string clears the notes through SetNotes(nullptr) instead of being converted.
    if (value == nullptr) {
        SetNotes(nullptr);
        return;
    }
    CString text(value);
    SetNotes(text);
}

bool PPDXJobNote::OkayToDisplay(const _DISPLAY_OPTIONS_& options) const {
    // Unlike the element rule, a job note ignores whether it has a parent: options 0 and 1 show it
    // only when it is visible, and any option that includes hidden elements shows it.
    if (options == kDisplayVisibleOnly || options == kDisplayIncludeOrphans)
        return IsVisible();
    return true;
}

void PPDXJobNote::DropPostScript() {
    // All four are reset together, so the next PostScript call builds the text again.
    delete[] mPSText;
    mPSText = nullptr;
    mPSTextLength = 0;
    mPSTextBuilt = false;
}

bool PPDXJobNote::BuildPostScript() {
    // The notes and the keyword must both be non-null here, as PostScript checks before calling;
    // CutText and the strcmp calls below rely on that.
    const std::string text = CutText(GetNotes(), kMaxPostScriptText);

    // Called without a buffer; a result of 1 or more takes the PPD-code branch, otherwise a
    // comment line is built below.
    if (PPDXControl::PostScript(nullptr, 0) >= 1) {
        // The PPD's code with the text in place of "<keyword>"; Inject escapes the text for
        // the PostScript string or comment it lands in.
        mPSTextLength =
            Inject(Keyword(), PostScriptData(), PostScriptDataLength(), text.c_str(), mPSText);
        // A null result from Inject leaves the text unbuilt, so the next PostScript call tries
        // again.
        mPSTextBuilt = mPSText != nullptr;
        return mPSTextBuilt;
    }

    std::string line;
    const char* keyword = Keyword();
    // Resume wins over Member, then the three fixed keywords are compared exactly, and any other
    // keyword gets an empty-option comment. Example: keyword "*Notes1" with text "Room 12\nB"
    // gives "%%VYRCustom1: Room 12 B\n".
    if (Resume())
        line = "%%PersPassword: " + CommentText(text) + "\n";
    else if (IsMember())
        line = "%%DeptPassword: " + CommentText(text) + "\n";
    else if (std::strcmp(keyword, "*Notes1") == 0)
        line = "%%VYRCustom1: " + CommentText(text) + "\n";
    else if (std::strcmp(keyword, "*Notes2") == 0)
        line = "%%VYRCustom2: " + CommentText(text) + "\n";
    else if (std::strcmp(keyword, "*Instruc") == 0)
        line = "%%VYRCustom3: " + CommentText(text) + "\n";
    else
        line = "%%EmptyOption\n\n";
    // The line is copied without a terminating zero; mPSTextLength carries its size.
    mPSText = new unsigned char[line.size()];
    std::memcpy(mPSText, line.data(), line.size());
    mPSTextLength = static_cast<SInt32>(line.size());
    mPSTextBuilt = true;
    return true;
}

SInt32 PPDXJobNote::PostScript(unsigned char* buffer, SInt32 capacity) {
    const char* notes = GetNotes();
    // Empty notes or a missing keyword produce no output at all.
    if (notes == nullptr || notes[0] == '\0' || Keyword() == nullptr)
        return 0;
    // Out of memory for the substituted code: no PostScript at all rather than a feature block
    // without its code; the next call tries again.
    if (!mPSTextBuilt && !BuildPostScript())
        return 0;
    // The whole text names the feature; GeneratePSOutputData keeps it on its comment line.
    return GeneratePSOutputData(buffer, capacity, mPSText, mPSTextLength, notes, true);
}

OSErr PPDXJobNote::Save(Settings& settings, const SInt32& id) {
    OSErr err = PPDXControl::Save(settings, id);
    if (err != noErr)
        return err;
    // The marker goes right after the control items so a restore can recognise a job note; empty
    // or missing texts are skipped, so no 'jNtT' or 'jNDT' item is written for them.
    const UInt8 marker = 1;
    if ((err = AddItem(settings, kTagJobNote, id, &marker, 1)) != noErr)
        return err;
    if (mNotes != nullptr && mNotes->Size() > 0 &&
        (err = AddItem(settings, kTagNotes, id, GetNotes(), static_cast<SInt32>(mNotes->Size()))) !=
            noErr)
        return err;
    if (mDefaultNotes != nullptr && mDefaultNotes->Size() > 0 &&
        (err = AddItem(settings, kTagDefaultNotes, id, GetDefaultNotes(),
                       static_cast<SInt32>(mDefaultNotes->Size()))) != noErr)
        return err;
    // The limits, flags and on-switch are written every time, and the save stops at the first
    // failure.
    if ((err = AddInt32Item(settings, kTagMaxLength, id, mMaxLength)) != noErr)
        return err;
    if ((err = AddInt32Item(settings, kTagMinLength, id, mMinLength)) != noErr)
        return err;
    if ((err = AddInt32Item(settings, kTagFlags, id, static_cast<SInt32>(mFlags))) != noErr)
        return err;
    return AddInt32Item(settings, kTagNotesOn, id, static_cast<SInt32>(mNotesOn));
}

OSErr PPDXJobNote::Restore(Settings& settings, const SInt32& id) {
    // Only the notes text is restored, and the result is noErr whatever was read; limits, flags
    // and the default stay as they are. The kept PostScript is dropped first because it was built
    // from the old text.
    DropPostScript();
    delete mNotes;
    mNotes = GetSettingsString(settings, kTagNotes, id);
    return noErr;
}
