#include "EditControlFilters.h"

#include "platform/cf/CFRef.h"
#include "platform/hitoolbox/CarbonEvents.h"
#include "platform/hitoolbox/Sound.h"

namespace {

// Backspace, tab, return, escape and the arrow keys: they edit or move, never add.
constexpr UInt32 kEditingKeyMask = 0xF8002300;

bool IsEditingKey(SInt16 charCode) {
    return charCode >= 0 && charCode < 32 && (kEditingKeyMask >> charCode) & 1;
}

bool IsAlphaNumeric(SInt16 c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The field's content (a new reference): the password data of a password field, else its text;
// null when it has none. *tag gets the tag it was read with.
CFRef<CFStringRef> CopyContent(ControlRef control, ControlDataTag* tag) {
    for (ControlDataTag t : {kControlEditTextPasswordCFStringTag, kControlEditTextCFStringTag}) {
        CFStringRef text = nullptr;
        if (GetControlData(control, kControlEntireControl, t, sizeof text, &text, nullptr) ==
            noErr) {
            *tag = t;
            return CFRef<CFStringRef>(text);
        }
    }
    return {};
}

CFIndex SelectionLength(ControlRef control) {
    ControlEditTextSelectionRec sel{0, 0};
    GetControlData(control, kControlEntireControl, kControlEditTextSelectionTag, sizeof sel, &sel,
                   nullptr);
    return sel.selEnd - sel.selStart;
}

ControlKeyFilterResult Refuse() {
    SysBeep(10);
    return kControlKeyFilterBlockKey;
}

ControlKeyFilterResult LengthFilter(ControlRef control, SInt16 charCode, UInt16 modifiers) {
    ControlDataTag tag = 0;
    CFRef<CFStringRef> text = CopyContent(control, &tag);
    SInt32 maximum = GetControl32BitMaximum(control);
    if (!text || maximum < 1 || (modifiers & cmdKey) || IsEditingKey(charCode))
        return kControlKeyFilterPassKey;
    if (CFStringGetLength(text.get()) - SelectionLength(control) + 1 <= maximum)
        return kControlKeyFilterPassKey;
    return Refuse();
}

} // namespace

ControlKeyFilterResult EditControlMaxLengthKeyFilter(ControlRef control, SInt16*, SInt16* charCode,
                                                     UInt16* modifiers) {
    return LengthFilter(control, *charCode, *modifiers);
}

ControlKeyFilterResult EditControlAlphaNumericMaxLengthKeyFilter(ControlRef control, SInt16*,
                                                                 SInt16* charCode,
                                                                 UInt16* modifiers) {
    if (!IsAlphaNumeric(*charCode) && !IsEditingKey(*charCode) && !(*modifiers & cmdKey))
        return Refuse();
    return LengthFilter(control, *charCode, *modifiers);
}

void EditControlMaxLengthValidationProc(ControlRef control) {
    ControlDataTag tag = 0;
    CFRef<CFStringRef> text = CopyContent(control, &tag);
    if (!text)
        return;
    CFRef<CFMutableStringRef> cleaned(CFStringCreateMutableCopy(nullptr, 0, text.get()));
    for (CFIndex i = CFStringGetLength(cleaned.get()); i-- > 0;) {
        if (CFStringGetCharacterAtIndex(cleaned.get(), i) < 32)
            CFStringDelete(cleaned.get(), CFRangeMake(i, 1));
    }
    SInt32 maximum = GetControl32BitMaximum(control);
    CFIndex length = CFStringGetLength(cleaned.get());
    if (maximum >= 1 && length > maximum)
        CFStringDelete(cleaned.get(), CFRangeMake(maximum, length - maximum));
    if (CFStringCompare(cleaned.get(), text.get(), 0) == kCFCompareEqualTo)
        return;
    CFStringRef result = cleaned.get();
    SetControlData(control, kControlEntireControl, tag, sizeof result, &result);
    SysBeep(10);
}

OSStatus InstallEditControlLimits(ControlRef control, SInt32 maximum,
                                  ControlKeyFilterUPP keyFilter) {
    ControlEditTextValidationUPP validation = EditControlMaxLengthValidationProc;
    SetControl32BitMaximum(control, maximum);
    OSStatus status = SetControlData(control, kControlEntireControl, kControlEditTextKeyFilterTag,
                                     sizeof keyFilter, &keyFilter);
    if (status == noErr)
        status = SetControlData(control, kControlEntireControl, kControlEditTextValidationProcTag,
                                sizeof validation, &validation);
    return status;
}
