/*
 * Implements the integer range control: values are clamped and snapped to the increment by
 * RoundToLimits, formatted as decimal text, and handed to PPDXKeptCode to build the feature block.
 * Each change of the value drops the kept code, so the next PostScript call substitutes the new
 * text.
 */
#include "ppd/PPDXRangeControl.h"

#include <charconv>
#include <cstdint>

#include "ppd/Settings.h"

namespace {

constexpr UInt32 kTagRange = PPDXTag("RngC");

// The value in decimal, locale-independent; `text` holds at least 12 bytes.
void FormatValue(SInt32 value, char (&text)[16]) {
    // One byte is left for the terminator; the longest SInt32 text, -2147483648, is 11 characters,
    // so 15 bytes of room are enough.
    auto result = std::to_chars(text, text + sizeof(text) - 1, value);
    *result.ptr = '\0';
}

} // namespace

PPDXRangeControl::PPDXRangeControl() {
    mType = kPPDXRange;
}

PPDXRangeControl::PPDXRangeControl(const char* keyword, CFStringRef localName, PointerList& flags,
                                   unsigned char* postScript, const SInt32& length,
                                   const SInt32& minimum, const SInt32& maximum,
                                   const SInt32& increment, const SInt32& defaultValue,
                                   const bool& visible)
    : PPDXControl(keyword, localName, flags, postScript, length, visible), mValue(defaultValue),
      mMinimum(minimum), mMaximum(maximum), mIncrement(increment), mDefault(defaultValue) {
    mType = kPPDXRange;
}

PPDXRangeControl::PPDXRangeControl(Settings& settings, const SInt32& id)
    : PPDXControl(settings, id) {
    mType = kPPDXRange;
    // Each item is read on its own, and a failed read does not stop the reads after it.
    GetInt32Item(settings, PPDXRangeItems::kValue, id, mValue);
    GetInt32Item(settings, PPDXRangeItems::kMinimum, id, mMinimum);
    GetInt32Item(settings, PPDXRangeItems::kMaximum, id, mMaximum);
    GetInt32Item(settings, PPDXRangeItems::kIncrement, id, mIncrement);
    GetInt32Item(settings, PPDXRangeItems::kDefault, id, mDefault);
}

PPDXRangeControl::~PPDXRangeControl() = default;

SInt32 PPDXRangeControl::RoundToLimits(SInt32 value, SInt32 minimum, SInt32 maximum,
                                       SInt32 increment) {
    // 64-bit arithmetic: limits and increments near the ends of the 32-bit range cannot
    // overflow.
    int64_t v = value;
    if (v < minimum)
        v = minimum;
    if (v > maximum)
        v = maximum;
    if (increment == 0)
        return static_cast<SInt32>(v);
    // A negative increment steps like its magnitude, so -5 behaves as 5.
    const int64_t step = increment < 0 ? -static_cast<int64_t>(increment) : increment;
    if (v % step == 0)
        return static_cast<SInt32>(v);
    // Division truncates: 17 with step 5 gives 15, and -7 gives -5.
    int64_t rounded = (v / step) * step; // toward zero
    // When a multiple exists inside the limits, one step back is enough: min 2, max 9, step 4
    // turns 3 into 0, then into 4.
    if (rounded < minimum)
        rounded += step;
    else if (rounded > maximum)
        rounded -= step;
    // With min 1, max 3, step 5, the value 2 becomes 0, then 5; neither lies inside, so 2 is kept.
    if (rounded < minimum || rounded > maximum)
        return static_cast<SInt32>(v); // no multiple within the limits
    return static_cast<SInt32>(rounded);
}

void PPDXRangeControl::SetValue(const SInt32& value) {
    mValue = RoundToLimits(value, mMinimum, mMaximum, mIncrement);
    // The kept code still holds the old value's text, so it must be rebuilt on the next PostScript
    // call.
    mCode.Drop();
}

CFStringRef PPDXRangeControl::GetCurrentControlValueString() {
    char text[16];
    FormatValue(mValue, text);
    return CFStringCreateWithCString(nullptr, text, kCFStringEncodingASCII);
}

void PPDXRangeControl::SetCurrentControlWithCFString(CFStringRef value) {
    // A null string sets the value to 0.
    mValue = value != nullptr ? CFStringGetIntValue(value) : 0;
    mCode.Drop();
}

SInt32 PPDXRangeControl::PostScript(unsigned char* buffer, SInt32 capacity) {
    char text[16];
    FormatValue(mValue, text);
    return mCode.RangePostScript(*this, text, buffer, capacity);
}

OSErr PPDXRangeControl::Save(Settings& settings, const SInt32& id) {
    OSErr err = PPDXControl::Save(settings, id);
    if (err != noErr)
        return err;
    // The base control items are written before the range items, and a failure there skips the
    // range items.
    return PPDXRangeItems::Save(settings, id, kTagRange,
                                {mValue, mMinimum, mMaximum, mIncrement, mDefault});
}

OSErr PPDXRangeControl::Restore(Settings& settings, const SInt32& id) {
    bool read = false;
    OSErr err = PPDXRangeItems::RestoreValue(settings, id, mValue, read);
    // The kept code is dropped only when a value was actually read, so a missing item keeps the
    // cached block.
    if (read)
        mCode.Drop();
    return err;
}
