// PPDXFloatRangeControl: the real-valued twin of the integer range control, for options with
// fractional steps. Same kind, limits, settings items and PostScript substitution, with
// single-precision values. Saved under its own marker 'FRng' so that it never restores as an
// integer range.
#pragma once

#include "ppd/PPDXControl.h"
#include "ppd/PPDXRangeItems.h"

class PPDXFloatRangeControl : public PPDXControl {
public:
    PPDXFloatRangeControl();
    // The integers become floats; the value starts at the default, as given (not clamped).
    PPDXFloatRangeControl(const char* keyword, CFStringRef localName, PointerList& flags,
                          unsigned char* postScript, const SInt32& length, const SInt32& minimum,
                          const SInt32& maximum, const SInt32& increment,
                          const SInt32& defaultValue, const bool& visible);
    // The control items, then 'RCVl', 'RCMn', 'RCMx', 'RCIn' and 'RCDf' (each when 4 bytes).
    PPDXFloatRangeControl(Settings& settings, const SInt32& id);
    ~PPDXFloatRangeControl() override;

    float MinVal() const { return mMinimum; }
    float MaxVal() const { return mMaximum; }
    float Increment() const { return mIncrement; }
    float DefaultValue() const { return mDefault; }
    float GetValue() const { return mValue; }

    // Clamps the value to the limits; when value / increment lies within 0.01 above a whole
    // number, the value becomes that multiple of the increment. An increment of 0 only clamps;
    // a value that is not a number becomes the minimum.
    void SetValue(const float& value);
    void ResetToDefaultValue() override { SetValue(mDefault); }

    // A new string with the value in "%f" form (six decimals, "." whatever the locale).
    CFStringRef GetCurrentControlValueString() override;
    // The string's numeric value ("." as decimal point), 0 when it holds no finite number; taken
    // without clamping.
    void SetCurrentControlWithCFString(CFStringRef value) override;

    // The feature block with the value truncated to an integer in place of "<" keyword ">";
    // 0 without keyword. Follows the PostScript contract.
    SInt32 PostScript(unsigned char* buffer, SInt32 capacity) override;

    // The control items, the marker 'FRng', then 'RCVl', 'RCMn', 'RCMx', 'RCIn', 'RCDf' (each
    // the 4 bytes of the float); stops at the first failure.
    OSErr Save(Settings& settings, const SInt32& id) override;
    // Reads 'RCVl' into the value: a missing item returns the store's result, an item of
    // another size returns 0 and changes nothing.
    OSErr Restore(Settings& settings, const SInt32& id) override;

    static constexpr UInt32 kMarkerTag = PPDXTag("FRng");

private:
    float mValue = 0;
    float mMinimum = 0;
    float mMaximum = 0;
    float mIncrement = 0;
    float mDefault = 0;
    PPDXKeptCode mCode;
};
