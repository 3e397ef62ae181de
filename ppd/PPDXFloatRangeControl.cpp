/*
 * Implements a range control whose value, limits, increment and default are floats. The value
 * comes from the PPD as integers, from settings as raw 4-byte float bits, from the user through
 * SetValue (clamped and snapped) or from text (not clamped). Every change of the value calls
 * mCode.Drop() before PostScript next substitutes it, so PostScript does not use what mCode kept
 * for an earlier value. PostScript puts the value in truncated to an integer. Save writes the
 * control items, the 'FRng' marker and all five floats, while Restore reads back only the value.
 */
#include "ppd/PPDXFloatRangeControl.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/cf/CFStringUTF8.h"
#include "ppd/Settings.h"

namespace {

using namespace PPDXRangeItems;

// How far above a whole multiple of the increment a value may lie and still be snapped to it.
constexpr double kSnapTolerance = 0.01;

// Reads a float saved as its 4 bytes; `value` is left when the item is missing or not 4 bytes.
OSErr GetFloatItem(Settings& settings, UInt32 tag, SInt32 id, float& value) {
    // The float's own bits are passed in as the fallback, so a missing or wrong-sized item leaves
    // `value` unchanged; the bits read are reinterpreted as a float, not converted.
    SInt32 bits = std::bit_cast<SInt32>(value);
    OSErr err = PPDXElement::GetInt32Item(settings, tag, id, bits);
    value = std::bit_cast<float>(bits);
    return err;
}

// The value truncated toward zero to an integer, in decimal; non-numbers give 0 and values past
// the 32-bit range its nearest end.
std::string TruncatedText(float value) {
    // Example: 2.7 gives "2", -2.7 gives "-2", NaN or infinity gives "0"; clamping before the cast
    // keeps 3e10 from overflowing the conversion and yields "2147483647".
    double v = std::isfinite(value) ? std::trunc(double(value)) : 0.0;
    v = std::fmin(std::fmax(v, double(INT32_MIN)), double(INT32_MAX));
    return std::to_string(static_cast<SInt32>(v));
}

} // namespace

PPDXFloatRangeControl::PPDXFloatRangeControl() {
    mType = kPPDXRange;
}

PPDXFloatRangeControl::PPDXFloatRangeControl(const char* keyword, CFStringRef localName,
                                             PointerList& flags, unsigned char* postScript,
                                             const SInt32& length, const SInt32& minimum,
                                             const SInt32& maximum, const SInt32& increment,
                                             const SInt32& defaultValue, const bool& visible)
    : PPDXControl(keyword, localName, flags, postScript, length, visible),
      mValue(float(defaultValue)), mMinimum(float(minimum)), mMaximum(float(maximum)),
      mIncrement(float(increment)), mDefault(float(defaultValue)) {
    mType = kPPDXRange;
}

PPDXFloatRangeControl::PPDXFloatRangeControl(Settings& settings, const SInt32& id)
    : PPDXControl(settings, id) {
    mType = kPPDXRange;
    GetFloatItem(settings, kValue, id, mValue);
    GetFloatItem(settings, kMinimum, id, mMinimum);
    GetFloatItem(settings, kMaximum, id, mMaximum);
    GetFloatItem(settings, kIncrement, id, mIncrement);
    GetFloatItem(settings, kDefault, id, mDefault);
}

PPDXFloatRangeControl::~PPDXFloatRangeControl() = default;

void PPDXFloatRangeControl::SetValue(const float& value) {
    // NaN fails both comparisons below, so it is mapped to the minimum first; otherwise it would
    // pass through unclamped.
    float v = std::isnan(value) ? mMinimum : value;
    if (v < mMinimum)
        v = mMinimum;
    if (v > mMaximum)
        v = mMaximum;
    // Snapping needs a finite, non-zero increment. Example: increment 0.5 and value 1.004 give
    // quotient 2.008, whole 2 and distance 0.008, so the value becomes 1.0. Because trunc goes
    // toward zero, only quotients just beyond a whole number snap: 1.996 gives 3.992 and is kept.
    if (mIncrement != 0 && std::isfinite(mIncrement)) {
        const double quotient = double(v) / double(mIncrement);
        const double whole = std::trunc(quotient);
        if (std::fabs(quotient - whole) <= kSnapTolerance)
            v = float(double(mIncrement) * whole);
    }
    mValue = v;
    mCode.Drop();
}

CFStringRef PPDXFloatRangeControl::GetCurrentControlValueString() {
    char text[64];
    // to_chars writes no terminator, so one byte is held back for it; fixed form with precision 6
    // matches "%f" whatever the locale. Example: 2.5 becomes "2.500000".
    auto result = std::to_chars(text, text + sizeof(text) - 1, mValue, std::chars_format::fixed, 6);
    *result.ptr = '\0';
    return CFStringCreateWithCString(nullptr, text, kCFStringEncodingASCII);
}

void PPDXFloatRangeControl::SetCurrentControlWithCFString(CFStringRef value) {
    // Leading blanks and a single '+' are skipped because from_chars accepts neither; a '-' is
    // still read, and text after the number is ignored. Example: " +1.25" gives 1.25, "2.5mm"
    // gives 2.5, and "abc" or "1e999" (out of range) gives 0.
    const std::string text = CFStringToUTF8(value);
    const char* begin = text.c_str();
    while (*begin == ' ' || *begin == '\t')
        ++begin;
    if (*begin == '+')
        ++begin;
    float parsed = 0;
    auto result = std::from_chars(begin, text.c_str() + text.size(), parsed);
    mValue = result.ec == std::errc() && std::isfinite(parsed) ? parsed : 0.0f;
    mCode.Drop();
}

SInt32 PPDXFloatRangeControl::PostScript(unsigned char* buffer, SInt32 capacity) {
    // The value goes in as integer text, so 12.9 is substituted as "12".
    return mCode.RangePostScript(*this, TruncatedText(mValue).c_str(), buffer, capacity);
}

OSErr PPDXFloatRangeControl::Save(Settings& settings, const SInt32& id) {
    OSErr err = PPDXControl::Save(settings, id);
    if (err != noErr)
        return err;
    // Each float is passed as its bit pattern, so the shared SInt32 writer stores exactly the 4
    // bytes that the settings constructor and Restore turn back with bit_cast.
    return PPDXRangeItems::Save(settings, id, kMarkerTag,
                                {std::bit_cast<SInt32>(mValue), std::bit_cast<SInt32>(mMinimum),
                                 std::bit_cast<SInt32>(mMaximum), std::bit_cast<SInt32>(mIncrement),
                                 std::bit_cast<SInt32>(mDefault)});
}

OSErr PPDXFloatRangeControl::Restore(Settings& settings, const SInt32& id) {
    // The current bits serve as the fallback, and `read` tells whether RestoreValue actually took
    // an item. Only then is the value replaced and mCode dropped, so an item of another size
    // leaves everything as it was.
    SInt32 bits = std::bit_cast<SInt32>(mValue);
    bool read = false;
    OSErr err = PPDXRangeItems::RestoreValue(settings, id, bits, read);
    if (read) {
        mValue = std::bit_cast<float>(bits);
        mCode.Drop();
    }
    return err;
}
