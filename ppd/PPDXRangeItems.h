// What the integer and the real-valued range controls share: the code kept with the value
// substituted, their feature block, and their settings items.
#pragma once

#include "ppd/PPDXControl.h"

// The control's code with the value in place of "<" keyword ">", built on the first PostScript
// call and kept until the value changes.
class PPDXKeptCode {
public:
    PPDXKeptCode() = default;
    ~PPDXKeptCode() { Drop(); }
    PPDXKeptCode(const PPDXKeptCode&) = delete;
    PPDXKeptCode& operator=(const PPDXKeptCode&) = delete;

    void Drop();
    // The feature block of `control` with `value` (decimal text) as option and in its code;
    // 0 without keyword. When memory for the substituted code runs out there is no PostScript
    // at all rather than a block without its code, and the next call tries again.
    SInt32 RangePostScript(const PPDXControl& control, const char* value, unsigned char* buffer,
                           SInt32 capacity);

private:
    unsigned char* mText = nullptr;
    SInt32 mLength = 0;
    bool mBuilt = false;
};

namespace PPDXRangeItems {

constexpr UInt32 kValue = PPDXTag("RCVl");
constexpr UInt32 kMinimum = PPDXTag("RCMn");
constexpr UInt32 kMaximum = PPDXTag("RCMx");
constexpr UInt32 kIncrement = PPDXTag("RCIn");
constexpr UInt32 kDefault = PPDXTag("RCDf");

// The one-byte marker, then value, minimum, maximum, increment and default as 4-byte items (in
// that order in `items`); stops at the first failure.
OSErr Save(Settings& settings, SInt32 id, UInt32 marker, const SInt32 (&items)[5]);
// Reads the saved value's 4 bytes into `value`: a missing item returns the store's result, an
// item of another size returns 0 and leaves `value`. `read` tells whether it was read.
OSErr RestoreValue(Settings& settings, SInt32 id, SInt32& value, bool& read);

} // namespace PPDXRangeItems
