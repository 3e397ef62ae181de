#include "ppd/PPDXRangeControl.h"

#include <charconv>
#include <cstdint>

#include "ppd/Settings.h"

namespace {

constexpr UInt32 kTagRange = PPDXTag("RngC");
constexpr UInt32 kTagValue = PPDXTag("RCVl");
constexpr UInt32 kTagMinimum = PPDXTag("RCMn");
constexpr UInt32 kTagMaximum = PPDXTag("RCMx");
constexpr UInt32 kTagIncrement = PPDXTag("RCIn");
constexpr UInt32 kTagDefault = PPDXTag("RCDf");

// The value in decimal, locale-independent; `text` holds at least 12 bytes.
void FormatValue(SInt32 value, char (&text)[16]) {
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
    GetInt32Item(settings, kTagValue, id, mValue);
    GetInt32Item(settings, kTagMinimum, id, mMinimum);
    GetInt32Item(settings, kTagMaximum, id, mMaximum);
    GetInt32Item(settings, kTagIncrement, id, mIncrement);
    GetInt32Item(settings, kTagDefault, id, mDefault);
}

PPDXRangeControl::~PPDXRangeControl() {
    delete[] mPSText;
}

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
    const int64_t step = increment < 0 ? -static_cast<int64_t>(increment) : increment;
    if (v % step == 0)
        return static_cast<SInt32>(v);
    int64_t rounded = (v / step) * step; // toward zero
    if (rounded < minimum)
        rounded += step;
    else if (rounded > maximum)
        rounded -= step;
    if (rounded < minimum || rounded > maximum)
        return static_cast<SInt32>(v); // no multiple within the limits
    return static_cast<SInt32>(rounded);
}

void PPDXRangeControl::SetValue(const SInt32& value) {
    mValue = RoundToLimits(value, mMinimum, mMaximum, mIncrement);
    DropPostScript();
}

CFStringRef PPDXRangeControl::GetCurrentControlValueString() {
    char text[16];
    FormatValue(mValue, text);
    return CFStringCreateWithCString(nullptr, text, kCFStringEncodingASCII);
}

void PPDXRangeControl::SetCurrentControlWithCFString(CFStringRef value) {
    mValue = value != nullptr ? CFStringGetIntValue(value) : 0;
    DropPostScript();
}

void PPDXRangeControl::DropPostScript() {
    delete[] mPSText;
    mPSText = nullptr;
    mPSTextLength = 0;
    mPSTextBuilt = false;
}

SInt32 PPDXRangeControl::PostScript(unsigned char* buffer, SInt32 capacity) {
    if (Keyword() == nullptr)
        return 0;
    char text[16];
    FormatValue(mValue, text);
    if (!mPSTextBuilt) {
        if (PostScriptDataLength() > 0) {
            mPSTextLength =
                Inject(Keyword(), PostScriptData(), PostScriptDataLength(), text, mPSText);
            // Out of memory: no PostScript at all rather than a feature block without its code;
            // the next call tries again.
            if (mPSText == nullptr)
                return 0;
        }
        mPSTextBuilt = true;
    }
    return GeneratePSOutputData(buffer, capacity, mPSText, mPSTextLength, text, true);
}

OSErr PPDXRangeControl::Save(Settings& settings, const SInt32& id) {
    OSErr err = PPDXControl::Save(settings, id);
    if (err != noErr)
        return err;
    const UInt8 marker = 1;
    if ((err = AddItem(settings, kTagRange, id, &marker, 1)) != noErr)
        return err;
    const struct {
        UInt32 tag;
        SInt32 value;
    } items[] = {{kTagValue, mValue},
                 {kTagMinimum, mMinimum},
                 {kTagMaximum, mMaximum},
                 {kTagIncrement, mIncrement},
                 {kTagDefault, mDefault}};
    for (const auto& item : items)
        if ((err = AddInt32Item(settings, item.tag, id, item.value)) != noErr)
            return err;
    return noErr;
}

OSErr PPDXRangeControl::Restore(Settings& settings, const SInt32& id) {
    SInt32 size = 0;
    OSErr err = settings.Get(kTagValue, id, nullptr, size, false);
    if (err != noErr)
        return err;
    if (size != 4)
        return noErr;
    err = GetInt32Item(settings, kTagValue, id, mValue);
    DropPostScript();
    return err;
}
