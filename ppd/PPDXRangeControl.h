// PPDXRangeControl: an integer option with a minimum, a maximum, an increment and a default. Its
// PostScript is the PPD's code for the option with the value put in place of "<" keyword ">".
#pragma once

#include "ppd/PPDXControl.h"
#include "ppd/PPDXRangeItems.h"

class PPDXRangeControl : public PPDXControl {
public:
    PPDXRangeControl();
    // The value starts at the default, as given (not clamped).
    PPDXRangeControl(const char* keyword, CFStringRef localName, PointerList& flags,
                     unsigned char* postScript, const SInt32& length, const SInt32& minimum,
                     const SInt32& maximum, const SInt32& increment, const SInt32& defaultValue,
                     const bool& visible);
    // The control items, then 'RCVl', 'RCMn', 'RCMx', 'RCIn' and 'RCDf' (each when 4 bytes).
    PPDXRangeControl(Settings& settings, const SInt32& id);
    ~PPDXRangeControl() override;

    SInt32 MinVal() const { return mMinimum; }
    SInt32 MaxVal() const { return mMaximum; }
    SInt32 Increment() const { return mIncrement; }
    SInt32 DefaultValue() const { return mDefault; }
    SInt32 GetValue() const { return mValue; }

    // Clamps the value to the limits and rounds it to a multiple of the increment (multiples
    // count from 0, rounding toward zero); when that multiple lies outside the limits the
    // nearest multiple inside them is taken, and when no multiple lies inside them the clamped
    // value is kept. The result always lies within the limits (when minimum <= maximum).
    void SetValue(const SInt32& value);
    void ResetToDefaultValue() override { SetValue(mDefault); }

    // A new string with the value in decimal; released by the caller.
    CFStringRef GetCurrentControlValueString() override;
    // The string's integer value (0 when it holds none), taken without clamping or rounding.
    void SetCurrentControlWithCFString(CFStringRef value) override;

    // "%%BeginFeature: " keyword " " value LF, the code with the value substituted (a lone LF
    // without code), "%%EndFeature" LF; 0 without keyword. Follows the PostScript contract.
    SInt32 PostScript(unsigned char* buffer, SInt32 capacity) override;

    OSErr Save(Settings& settings, const SInt32& id) override;
    // Reads 'RCVl' into the value: a missing item returns the store's result, an item of
    // another size returns 0 and changes nothing.
    OSErr Restore(Settings& settings, const SInt32& id) override;

    // The value a SetValue(value) would give under these limits.
    static SInt32 RoundToLimits(SInt32 value, SInt32 minimum, SInt32 maximum, SInt32 increment);

private:
    SInt32 mValue = 0;
    SInt32 mMinimum = 0;
    SInt32 mMaximum = 0;
    SInt32 mIncrement = 0;
    SInt32 mDefault = 0;
    PPDXKeptCode mCode;
};
