/*
 * Holds a special option's text value in an owned CString that every constructor sets, with ""
 * standing for no value. Save writes the base control items, then a one-byte marker item, then the
 * value item only when the value is not empty. The settings constructor and Restore read the value
 * item back through GetSettingsString and fall back to "" when it is missing or unreadable. The
 * platform string is built as UTF-8 first, then as ISO Latin-1.
 */
#include "ppd/PPDXSpecialOption.h"

#include "ppd/CString.h"
#include "ppd/Settings.h"

namespace {

constexpr UInt32 kTagSpecialOption = PPDXTag("soCN");
constexpr UInt32 kTagValue = PPDXTag("soVl");

} // namespace

PPDXSpecialOption::PPDXSpecialOption() : mValue(new CString("")) {
    mType = kPPDXSpecialOption;
}

PPDXSpecialOption::PPDXSpecialOption(const char* keyword, CFStringRef localName, PointerList& flags,
                                     const char* value, unsigned char* postScript,
                                     const SInt32& length, const bool& visible)
    : PPDXControl(keyword, localName, flags, postScript, length, visible) {
    mType = kPPDXSpecialOption;
    SetValueText(value);
}

PPDXSpecialOption::PPDXSpecialOption(Settings& settings, const SInt32& id)
    : PPDXControl(settings, id) {
    mType = kPPDXSpecialOption;
    // mValue is still null here, so taking GetSettingsString's new CString leaks nothing; this
    // object now owns it.
    mValue = GetSettingsString(settings, kTagValue, id);
    // A missing, empty or unallocatable value item gives null, and SetValueText then keeps the
    // never-null rule.
    if (mValue == nullptr || static_cast<const char*>(*mValue) == nullptr)
        SetValueText("");
}

PPDXSpecialOption::~PPDXSpecialOption() {
    delete mValue;
}

void PPDXSpecialOption::SetValueText(const char* text) {
    // Deleting a null mValue is a no-op, so this also serves the first assignment.
    delete mValue;
    mValue = new CString(text != nullptr ? text : "");
}

const char* PPDXSpecialOption::GetValue() const {
    const char* text = mValue != nullptr ? static_cast<const char*>(*mValue) : nullptr;
    return text != nullptr ? text : "";
}

CFStringRef PPDXSpecialOption::GetCurrentControlValueString() {
    // GetValue never returns null, so the conversion always gets a string, even if only "".
    CFStringRef s = CFStringCreateWithCString(nullptr, GetValue(), kCFStringEncodingUTF8);
    if (s == nullptr) // a PPD text in a single-byte encoding
        s = CFStringCreateWithCString(nullptr, GetValue(), kCFStringEncodingISOLatin1);
    return s;
}

void PPDXSpecialOption::ResetToDefaultValue() {
    SetValueText("");
}

OSErr PPDXSpecialOption::Save(Settings& settings, const SInt32& id) {
    OSErr err = PPDXControl::Save(settings, id);
    if (err != noErr)
        return err;
    // Without its marker the option would not come back: a failure here is reported.
    const UInt8 marker = 1;
    if ((err = AddItem(settings, kTagSpecialOption, id, &marker, 1)) != noErr)
        return err;
    const char* value = GetValue();
    // The stored length is the CString's own size, not strlen of the text.
    const SInt32 size = mValue != nullptr ? static_cast<SInt32>(mValue->Size()) : 0;
    if (size == 0)
        return noErr; // an empty value restores as "" without an item
    return AddItem(settings, kTagValue, id, value, size);
}

OSErr PPDXSpecialOption::Restore(Settings& settings, const SInt32& id) {
    CString* value = GetSettingsString(settings, kTagValue, id);
    if (value == nullptr || static_cast<const char*>(*value) == nullptr) {
        delete value;
        SetValueText("");
    } else {
        // The old value is freed before the restored CString is adopted, so exactly one CString
        // stays owned.
        delete mValue;
        mValue = value;
    }
    return noErr;
}
