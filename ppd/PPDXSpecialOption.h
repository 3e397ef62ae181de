// PPDXSpecialOption: a control that only carries a text value from the PPD (the vendor's
// special-option keyword). Panels test for its presence and read its value.
#pragma once

#include "ppd/PPDXControl.h"

class CString;

class PPDXSpecialOption : public PPDXControl {
public:
    PPDXSpecialOption(); // value ""
    // A null value gives "".
    PPDXSpecialOption(const char* keyword, CFStringRef localName, PointerList& flags,
                      const char* value, unsigned char* postScript, const SInt32& length,
                      const bool& visible);
    // The control items and 'soVl'; a missing value restores as "".
    PPDXSpecialOption(Settings& settings, const SInt32& id);
    ~PPDXSpecialOption() override;

    // The value text; never null ("" for an empty option).
    const char* GetValue() const;

    // A new string with the value; released by the caller.
    CFStringRef GetCurrentControlValueString() override;
    // Special options are not set from the interface: nothing changes.
    void SetCurrentControlWithCFString(CFStringRef) override {}
    // The value becomes "" (not the PPD's text).
    void ResetToDefaultValue() override;

    // 'soCN' and 'soVl' after the control items.
    OSErr Save(Settings& settings, const SInt32& id) override;
    // Replaces the value with the saved one ("" when missing); returns 0.
    OSErr Restore(Settings& settings, const SInt32& id) override;

private:
    void SetValueText(const char* text);

    CString* mValue = nullptr; // never null once constructed
};
