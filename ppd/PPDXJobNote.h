// PPDXJobNote: a free-text field of the print job (instructions, notes, account or password
// fields). It keeps the typed text, a default text, length limits and a word of flags saying which
// characters are allowed and how the field behaves. Its PostScript substitutes the text into the
// PPD's code for the field or, when the PPD gives none, writes a comment line of its own.
#pragma once

#include <cstddef>

#include "ppd/PPDXControl.h"

class CString;

// One bit per job-note flag word.
typedef UInt32 JobNoteFlag;
enum : JobNoteFlag {
    kJobNoteAlpha = 0x1,
    kJobNoteNumeric = 0x2,
    kJobNoteDecimal = 0x4,
    kJobNoteRequired = 0x8,
    kJobNoteRemembered = 0x10,
    kJobNotePassword = 0x20,
    kJobNoteAlwaysDisplay = 0x40,
    kJobNoteResume = 0x80,
    kJobNoteMember = 0x100,
    kJobNoteOnOffSwitch = 0x200,
    kJobNoteLengthReq = 0x400,
    kJobNoteSecPrint = 0x800,
    kJobNoteCommand = 0x1000,
    kJobNoteSpace = 0x2000,
    kJobNoteNegative = 0x4000,
    kJobNoteEncrypt = 0x8000,
    kJobNoteMultiSpace = 0x10000,
    kJobNoteMultiComma = 0x20000,
    kJobNoteLCD = 0x40000,
    kJobNoteHyphen = 0x80000,
    kJobNoteTwoCharField = 0x100000,
    kJobNoteNoComma = 0x200000,
    kJobNoteMinLength = 0x400000,
    // The character classes; a note with none of them takes any text.
    kJobNoteCharacterClasses = kJobNoteAlpha | kJobNoteNumeric | kJobNoteDecimal | kJobNoteSpace |
                               kJobNoteNegative | kJobNoteMultiSpace | kJobNoteMultiComma,
};

// A flag word as written in the PPD, its bit, and the lowest extension level that accepts it.
struct JobNoteFlagWord {
    const char* word;
    JobNoteFlag bit;
    UInt32 level;
};

class PPDXJobNote : public PPDXControl {
public:
    // The flag words in table order (the parser looks words up here).
    static constexpr size_t kFlagWordCount = 23;
    static const JobNoteFlagWord kFlagWords[kFlagWordCount];
    // Index of `word` in kFlagWords (exact comparison), or -1.
    static int FlagWordIndex(const char* word);
    // Whether the extension level accepts the flag word of that index: level 0 the words 0-8,
    // level 1 the words 0-11, level 2 the words 0-14, any other level all of them.
    static bool FlagWordAccepted(int index, UInt32 extensionLevel);

    // Longest text put into the PostScript the note writes.
    static constexpr size_t kMaxPostScriptText = 511;

    PPDXJobNote();
    // `initialText` becomes the notes and, copied, the default notes. `languageEncoding` is the
    // PPD's *LanguageEncoding name: a default text that is not UTF-8 is converted from it into
    // UTF-8, the encoding every note text is kept in.
    PPDXJobNote(const char* keyword, CFStringRef localName, PointerList& flags,
                unsigned char* postScript, const SInt32& length, const char* initialText,
                const char* languageEncoding, const bool& visible, const SInt32& maxLength,
                const JobNoteFlag& noteFlags, const SInt32& minLength);
    // The control items, then 'jNtT', 'jNDT', 'jMxL', 'jMnL', 'jNtF' and 'jNOn'.
    PPDXJobNote(Settings& settings, const SInt32& id, const char* languageEncoding);
    ~PPDXJobNote() override;

    const char* GetNotes() const;        // null when there are none
    const char* GetDefaultNotes() const; // null when there are none
    void SetNotes(const char* text);     // null clears the notes
    void ResetToDefaultValue() override;

    void SetNotesOnValue(bool on) { mNotesOn = on ? 1 : 0; }
    bool GetNotesOnValue() const { return mNotesOn != 0; }

    SInt32 MaxLength() const { return mMaxLength; }
    SInt32 MinLength() const { return mMinLength; }
    JobNoteFlag Flags() const { return mFlags; }

    bool IsAlpha() const { return Has(kJobNoteAlpha); }
    bool IsNumeric() const { return Has(kJobNoteNumeric); }
    bool IsDecimal() const { return Has(kJobNoteDecimal); }
    bool IsRequired() const { return Has(kJobNoteRequired); }
    bool Remember() const { return Has(kJobNoteRemembered); }
    bool IsPassword() const { return Has(kJobNotePassword); }
    bool AlwaysDisplay() const { return Has(kJobNoteAlwaysDisplay); }
    bool Resume() const { return Has(kJobNoteResume); }
    bool IsMember() const { return Has(kJobNoteMember); }
    bool IsOnOffSwitch() const { return Has(kJobNoteOnOffSwitch); }
    bool IsLengthReq() const { return Has(kJobNoteLengthReq); }
    bool IsSecPrint() const { return Has(kJobNoteSecPrint); }
    bool IsSpace() const { return Has(kJobNoteSpace); }
    bool IsNegative() const { return Has(kJobNoteNegative); }
    bool IsEncrypt() const { return Has(kJobNoteEncrypt); }
    bool IsMultiSpace() const { return Has(kJobNoteMultiSpace); }
    bool IsMultiComma() const { return Has(kJobNoteMultiComma); }
    bool IsLCD() const { return Has(kJobNoteLCD); }
    bool IsHyphen() const { return Has(kJobNoteHyphen); }
    bool IsTwoCharFields() const { return Has(kJobNoteTwoCharField); }
    bool IsNoComma() const { return Has(kJobNoteNoComma); }
    bool IsAnyText() const { return (mFlags & kJobNoteCharacterClasses) == 0; }

    // A new string with the notes, "" when there are none; released by the caller.
    CFStringRef GetCurrentControlValueString() override;
    void SetCurrentControlWithCFString(CFStringRef value) override;

    // Options 0 and 1: shown when visible; otherwise always. A note is never hidden for being
    // an orphan.
    bool OkayToDisplay(const _DISPLAY_OPTIONS_& options) const override;

    // The feature block "%%BeginFeature: " keyword " " notes LF, the note's code, "%%EndFeature"
    // LF; 0 without notes or keyword. The code is the PPD's code with the notes (at most 511
    // bytes) put in place of "<" keyword ">", or, without code, a comment line of its own. Line
    // ends in the notes never end a comment line early and PostScript string delimiters in them
    // are escaped. Follows the PostScript contract of PPDXControl.
    SInt32 PostScript(unsigned char* buffer, SInt32 capacity) override;

    OSErr Save(Settings& settings, const SInt32& id) override;
    // Replaces the notes with the saved ones (none when missing); returns 0.
    OSErr Restore(Settings& settings, const SInt32& id) override;

private:
    bool Has(JobNoteFlag bit) const { return (mFlags & bit) != 0; }
    void DropPostScript();
    bool BuildPostScript(); // false when the substituted code could not be made

    CString* mNotes = nullptr;
    SInt32 mMaxLength = 0;
    SInt32 mMinLength = 0;
    JobNoteFlag mFlags = 0;
    CString* mDefaultNotes = nullptr;
    UInt32 mNotesOn = 0;
    unsigned char* mPSText = nullptr; // kept code, built on the first PostScript call
    SInt32 mPSTextLength = 0;
    bool mPSTextBuilt = false;
};
