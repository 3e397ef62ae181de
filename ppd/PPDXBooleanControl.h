// A PPD option with two states, True and False, each with its own text and PostScript.
#pragma once

#include "ppd/PPDXControl.h"

class CString;

class PPDXBooleanControl : public PPDXControl {
public:
    PPDXBooleanControl();
    // The texts and PostScript blocks are taken over (any may be null); value and default both
    // start at `defaultValue`.
    PPDXBooleanControl(const char* keyword, CFStringRef localName, PointerList& flags,
                       const bool& visible, CString* trueText, unsigned char* truePS,
                       const SInt32& truePSLength, CString* falseText, unsigned char* falsePS,
                       const SInt32& falsePSLength, const bool& defaultValue);
    // The control items, then 'BCtT', 'BCfT', 'BCcV', 'BCdV' (4 bytes each), 'BtPT', 'BfPT'.
    PPDXBooleanControl(Settings& settings, const SInt32& id);
    ~PPDXBooleanControl() override;

    bool IsTrue() const { return mValue != 0; }
    void SetValue(const bool& value) { mValue = value ? 1 : 0; }
    bool DefaultState() const { return mDefault != 0; }
    void ResetToDefaultValue() override { mValue = mDefault; }
    const char* TrueDisplayText() const;  // null when absent
    const char* FalseDisplayText() const; // null when absent

    // "True" or "False", new, released by the caller.
    CFStringRef GetCurrentControlValueString() override;
    // True when the text begins with "true" in any letter case; otherwise false.
    void SetCurrentControlWithCFString(CFStringRef value) override;

    // The feature block of the current state: option "True" or "False", always wrapped.
    SInt32 PostScript(unsigned char* buffer, SInt32 capacity) override;

    // The control items, then 'BlnC', 'BCcV', 'BCdV', 'BCtT', 'BCfT', 'BtPT', 'BfPT'.
    OSErr Save(Settings& settings, const SInt32& id) override;
    // Reapplies only the current value ('BCcV').
    OSErr Restore(Settings& settings, const SInt32& id) override;

private:
    SInt32 mValue = 0;
    SInt32 mDefault = 0;
    CString* mTrueText = nullptr;
    CString* mFalseText = nullptr;
    unsigned char* mTruePS = nullptr;
    SInt32 mTruePSLength = 0;
    unsigned char* mFalsePS = nullptr;
    SInt32 mFalsePSLength = 0;
};
