/*
 * Builds and keeps the substituted code for range controls, and reads and writes their five 4-byte
 * settings items behind a one-byte marker.
 */
#include "ppd/PPDXRangeItems.h"

#include "ppd/Settings.h"

void PPDXKeptCode::Drop() {
    delete[] mText;
    mText = nullptr;
    mLength = 0;
    mBuilt = false;
}

SInt32 PPDXKeptCode::RangePostScript(const PPDXControl& control, const char* value,
                                     unsigned char* buffer, SInt32 capacity) {
    if (control.Keyword() == nullptr)
        return 0;
    // With no code at all, mText stays null and mLength stays 0, yet the block is still marked
    // built, which gives the lone line feed. A failed Inject leaves mBuilt false, so the next call
    // tries again.
    if (!mBuilt) {
        if (control.PostScriptDataLength() > 0) {
            mLength = PPDXControl::Inject(control.Keyword(), control.PostScriptData(),
                                          control.PostScriptDataLength(), value, mText);
            if (mText == nullptr)
                return 0;
        }
        mBuilt = true;
    }
    return control.GeneratePSOutputData(buffer, capacity, mText, mLength, value, true);
}

OSErr PPDXRangeItems::Save(Settings& settings, SInt32 id, UInt32 marker, const SInt32 (&items)[5]) {
    const UInt8 present = 1;
    OSErr err = PPDXElement::AddItem(settings, marker, id, &present, 1);
    const UInt32 tags[5] = {kValue, kMinimum, kMaximum, kIncrement, kDefault};
    // A failed marker write stops the loop before any value item is written.
    for (int i = 0; i < 5 && err == noErr; ++i)
        err = PPDXElement::AddInt32Item(settings, tags[i], id, items[i]);
    return err;
}

OSErr PPDXRangeItems::RestoreValue(Settings& settings, SInt32 id, SInt32& value, bool& read) {
    read = false;
    SInt32 size = 0;
    // The item's size is checked before reading, so only a 4-byte item reaches `value`.
    OSErr err = settings.Get(kValue, id, nullptr, size, false);
    if (err != noErr || size != 4)
        return err;
    read = true;
    return PPDXElement::GetInt32Item(settings, kValue, id, value);
}
