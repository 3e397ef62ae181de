// The abstract base of every user-visible option of the PPD model: boolean, popup (pick-one and
// pick-many), range, job note and special option. It adds to the element a kind, an order, the
// control's flag words and raw PostScript, and the feature-block and value-substitution code
// that every kind's PostScript is built with.
//
// Byte blocks (PostScript data and the like) handed to or returned by the controls are allocated
// with `new unsigned char[]` and released with `delete[]`.
//
// PostScript contract, binding every kind and every caller: PostScript(nullptr, 0) returns the
// exact number of bytes; PostScript(buffer, capacity) with capacity at least that number writes
// exactly that many bytes, writes no terminator and returns the same number. A buffer smaller
// than the block is left untouched and kPPDXBufferTooSmall is returned; nothing is ever written
// beyond `capacity`.
#pragma once

#include "ppd/PPDXElement.h"
#include "ppd/PointerList.h"

// Control kinds.
enum CNTL_TYPE : SInt32 {
    kPPDXNoControl = 0,
    kPPDXJobNote = 1,
    kPPDXRange = 2,
    kPPDXBoolean = 3,
    kPPDXPopup = 4,
    kPPDXSpecialOption = 5,
};

enum : SInt32 { kPPDXBufferTooSmall = -1 };

class PPDXControl : public PPDXElement {
public:
    PPDXControl();
    // `flags` holds CString* flag words: the pointers are copied and the control owns the strings
    // from then on (the caller empties its list without deleting them). `postScript` (length
    // bytes, not terminated) is taken over; null or a length below 1 means no data.
    PPDXControl(const char* keyword, CFStringRef localName, PointerList& flags,
                unsigned char* postScript, const SInt32& length, const bool& visible);
    // The element items, then 'Ordr' (2 bytes), 'PSDt' and 'CFlg' (words each ended by "|").
    PPDXControl(Settings& settings, const SInt32& id);
    ~PPDXControl() override = 0;

    // The element items, then 'Ordr', 'PSDt' (when there is data) and 'CFlg' (when there are
    // flags); stops at the first failure and returns its result.
    OSErr Save(Settings& settings, const SInt32& id) override;
    virtual void ResetToDefaultValue() = 0;
    // The control's feature block, under the contract above. The base gives its raw data.
    virtual SInt32 PostScript(unsigned char* buffer, SInt32 capacity);
    // Reapplies the current value saved under `id` to an existing control.
    virtual OSErr Restore(Settings& settings, const SInt32& id) = 0;
    // A new string (released by the caller) with the current value.
    virtual CFStringRef GetCurrentControlValueString() = 0;
    virtual void SetCurrentControlWithCFString(CFStringRef value) = 0;

    CNTL_TYPE Type() const { return mType; }
    SInt16 Order() const { return mOrder; }
    void SetOrder(SInt16 order) { mOrder = order; }

    UInt32 ControlFlagCount() const;
    const char* FirstControlFlag(); // resets the cursor; null when there are none
    const char* NextControlFlag();  // null after the last
    bool FindControlFlag(const char* word) const;
    bool IsCommand() const { return FindControlFlag("Command"); }
    bool IsSpooler() const { return FindControlFlag("Spooler"); }
    bool IsSetup() const { return FindControlFlag("Setup"); }
    bool IsMacVJN() const { return FindControlFlag("MacVJN"); }
    bool IsMacImgShift() const { return FindControlFlag("MacIS"); }

    // The raw PostScript data (not terminated) and its length; null and 0 when there is none.
    const unsigned char* PostScriptData() const { return mPSData; }
    SInt32 PostScriptDataLength() const { return mPSLength; }

    // A feature block: with `wrap`, "%%BeginFeature: " keyword " " option LF; then the code (or a
    // lone LF when there is none); then, with `wrap`, "%%EndFeature\n" on a line of its own (a LF
    // is added when the code does not end with one). Line ends in `option` become spaces so that
    // the comment line cannot be ended early. A null buffer only counts; see the contract above.
    SInt32 GeneratePSOutputData(unsigned char* buffer, SInt32 capacity, const unsigned char* code,
                                const SInt32& codeLength, const char* option,
                                const bool& wrap) const;

    // Replaces every "<" name ">" in the data (text up to `length` bytes or its first NUL),
    // compared ignoring case, by `value`. Inside a PostScript string the value's "\", "(" and ")"
    // are escaped and CR/LF written as \r/\n; elsewhere CR and LF become spaces, so the value can
    // end neither the string nor the line it sits on. The text is scanned once, so a value that
    // contains the placeholder is not substituted again. `result` receives a new[] NUL-terminated
    // copy (freed by the caller with delete[]); the result is its length without terminator. Null
    // data gives a null result and 0.
    static SInt32 Inject(const char* name, const unsigned char* data, SInt32 length,
                         const char* value, unsigned char*& result);

    // Whether a keyword may serve as a shortcut: false for null and for the colour, watermark and
    // page-source keywords the panels handle themselves.
    static bool ValidKeyword(const char* keyword);

protected:
    CNTL_TYPE mType = kPPDXNoControl; // each kind sets its own in its constructors

private:
    void AdoptFlags(PointerList& flags);
    void DeleteFlags();

    SInt16 mOrder = 0;
    PointerList mFlags; // CString*, owned
    PointerListItr mFlagCursor;
    unsigned char* mPSData = nullptr; // owned
    SInt32 mPSLength = 0;
};
