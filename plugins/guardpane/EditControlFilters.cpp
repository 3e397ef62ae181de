#include "EditControlFilters.h"

#include "GuardpaneAlert.h"
#include "platform/cf/CFRef.h"
#include "platform/hitoolbox/Sound.h"

#include <algorithm>
#include <string>

namespace {

// Backspace, tab, return, escape and the arrow keys: they edit or move, never add.
constexpr UInt32 kEditingKeyMask = 0xF8002300;

bool IsEditingKey(SInt16 charCode) {
    return charCode >= 0 && charCode < 32 && (kEditingKeyMask >> charCode) & 1;
}

bool IsAlphaNumeric(UniChar c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A UTF-16 unit the preferences store within one line: no C0 or C1 control character, no
// U+FFFE or U+FFFF (the XML form has no way to write them).
bool IsStorableUnit(UniChar c) {
    return c >= 0x20 && !(c >= 0x7F && c <= 0x9F) && c != 0xFFFE && c != 0xFFFF;
}

bool IsHighSurrogate(UniChar c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

// The UTF-8 bytes a typed key adds: a high surrogate comes as the key of its pair.
CFIndex KeyBytes(UniChar c) {
    if (c < 0x80) {
        return 1;
    }
    if (c < 0x800) {
        return 2;
    }
    return IsHighSurrogate(c) ? 4 : 3;
}

CFIndex UTF8Bytes(CFStringRef text, CFRange range) {
    CFIndex used = 0;
    CFStringGetBytes(text, range, kCFStringEncodingUTF8, 0, false, nullptr, 0, &used);
    return used;
}

CFIndex UTF8Bytes(CFStringRef text) {
    return UTF8Bytes(text, CFRangeMake(0, CFStringGetLength(text)));
}

bool AllUnits(CFStringRef text, bool (*test)(UniChar)) {
    for (CFIndex i = 0; i < CFStringGetLength(text); ++i) {
        if (!test(CFStringGetCharacterAtIndex(text, i))) {
            return false;
        }
    }
    return true;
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

// The selection, within the text's `length` units.
CFRange Selection(ControlRef control, CFIndex length) {
    ControlEditTextSelectionRec sel{0, 0};
    GetControlData(control, kControlEntireControl, kControlEditTextSelectionTag, sizeof sel, &sel,
                   nullptr);
    const CFIndex start = std::clamp<CFIndex>(sel.selStart, 0, length);
    const CFIndex end = std::clamp<CFIndex>(sel.selEnd, start, length);
    return CFRangeMake(start, end - start);
}

// The bytes the field's record would hold with its selection replaced by `added` bytes.
CFIndex BytesWith(ControlRef control, CFStringRef text, CFIndex added) {
    const CFIndex length = CFStringGetLength(text);
    return UTF8Bytes(text) - UTF8Bytes(text, Selection(control, length)) + added;
}

ControlKeyFilterResult Refuse() {
    SysBeep(10);
    return kControlKeyFilterBlockKey;
}

ControlKeyFilterResult LengthFilter(ControlRef control, SInt16 charCode, UInt16 modifiers) {
    ControlDataTag tag = 0;
    CFRef<CFStringRef> text = CopyContent(control, &tag);
    SInt32 maximum = GetControl32BitMaximum(control);
    if ((modifiers & cmdKey) || IsEditingKey(charCode))
        return kControlKeyFilterPassKey;
    if (!IsStorableUnit(static_cast<UniChar>(charCode)))
        return Refuse();
    if (!text || maximum < 1)
        return kControlKeyFilterPassKey;
    if (BytesWith(control, text.get(), KeyBytes(static_cast<UniChar>(charCode))) <= maximum)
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
    if (!IsAlphaNumeric(static_cast<UniChar>(*charCode)) && !IsEditingKey(*charCode) &&
        !(*modifiers & cmdKey))
        return Refuse();
    return LengthFilter(control, *charCode, *modifiers);
}

namespace {

// How many units of the text, whole characters only, fit into `bytes` bytes of UTF-8.
CFIndex UnitsWithin(CFStringRef text, CFIndex bytes) {
    const CFIndex length = CFStringGetLength(text);
    CFIndex units = 0;
    for (CFIndex used = 0; units < length;) {
        const bool pair =
            IsHighSurrogate(CFStringGetCharacterAtIndex(text, units)) && units + 1 < length;
        const CFIndex count = pair ? 2 : 1;
        used += UTF8Bytes(text, CFRangeMake(units, count));
        if (used > bytes) {
            break;
        }
        units += count;
    }
    return units;
}

} // namespace

void EditControlMaxLengthValidationProc(ControlRef control) {
    ControlDataTag tag = 0;
    CFRef<CFStringRef> text = CopyContent(control, &tag);
    if (!text)
        return;
    CFRef<CFMutableStringRef> cleaned(CFStringCreateMutableCopy(nullptr, 0, text.get()));
    for (CFIndex i = CFStringGetLength(cleaned.get()); i-- > 0;) {
        if (!IsStorableUnit(CFStringGetCharacterAtIndex(cleaned.get(), i)))
            CFStringDelete(cleaned.get(), CFRangeMake(i, 1));
    }
    const SInt32 maximum = GetControl32BitMaximum(control);
    const CFIndex length = CFStringGetLength(cleaned.get());
    const CFIndex kept = maximum >= 1 ? UnitsWithin(cleaned.get(), maximum) : length;
    if (kept < length)
        CFStringDelete(cleaned.get(), CFRangeMake(kept, length - kept));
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

CFIndex FieldTextBytes(ControlRef control) {
    ControlDataTag tag = 0;
    CFRef<CFStringRef> text = CopyContent(control, &tag);
    return text ? UTF8Bytes(text.get()) : 0;
}

bool IsStorableText(CFStringRef text) {
    return text != nullptr && AllUnits(text, IsStorableUnit);
}

bool IsLettersAndDigits(CFStringRef text) {
    return text != nullptr && AllUnits(text, IsAlphaNumeric);
}

namespace {

// The scrap's text (UTF-8), null when it has none.
CFRef<CFStringRef> CopyScrapText() {
    ScrapRef scrap = nullptr;
    Size size = 0;
    if (GetCurrentScrap(&scrap) != noErr ||
        GetScrapFlavorSize(scrap, kScrapFlavorTypeText, &size) != noErr || size < 0) {
        return {};
    }
    std::string bytes(static_cast<size_t>(size), '\0');
    Size copied = size;
    if (GetScrapFlavorData(scrap, kScrapFlavorTypeText, &copied, bytes.data()) != noErr ||
        copied != size) {
        return {};
    }
    return CFRef<CFStringRef>(CFStringCreateWithBytes(
        nullptr, reinterpret_cast<const UInt8*>(bytes.data()), size, kCFStringEncodingUTF8, false));
}

// The key filter of the window's focused field when it is one of these filters, else null.
ControlKeyFilterUPP FocusedFilter(WindowRef window, ControlRef* field) {
    ControlKeyFilterUPP filter = nullptr;
    if (GetKeyboardFocus(window, field) != noErr || *field == nullptr ||
        GetControlData(*field, kControlEntireControl, kControlEditTextKeyFilterTag, sizeof filter,
                       &filter, nullptr) != noErr) {
        return nullptr;
    }
    const bool ours = filter == EditControlMaxLengthKeyFilter ||
                      filter == EditControlAlphaNumericMaxLengthKeyFilter;
    return ours ? filter : nullptr;
}

// The pasted text replaces the selection; the caret goes after it.
void ReplaceSelection(ControlRef field, CFStringRef pasted) {
    ControlDataTag tag = 0;
    CFRef<CFStringRef> text = CopyContent(field, &tag);
    ControlEditTextSelectionRec sel{0, 0};
    GetControlData(field, kControlEntireControl, kControlEditTextSelectionTag, sizeof sel, &sel,
                   nullptr);
    CFRef<CFMutableStringRef> edited(
        CFStringCreateMutableCopy(nullptr, 0, text ? text.get() : CFSTR("")));
    const CFIndex length = CFStringGetLength(edited.get());
    const CFIndex start = std::clamp<CFIndex>(sel.selStart, 0, length);
    const CFIndex end = std::clamp<CFIndex>(sel.selEnd, start, length);
    CFStringReplace(edited.get(), CFRangeMake(start, end - start), pasted);
    CFStringRef result = edited.get();
    SetControlData(field, kControlEntireControl, tag, sizeof result, &result);
    const auto caret =
        static_cast<SInt16>(std::min<CFIndex>(start + CFStringGetLength(pasted), 32767));
    ControlEditTextSelectionRec after{caret, caret};
    SetControlData(field, kControlEntireControl, kControlEditTextSelectionTag, sizeof after,
                   &after);
}

// How many units of `pasted`, whole characters from its start, the field's maximum leaves room
// for in place of its selection.
CFIndex PastedUnitsThatFit(ControlRef field, CFStringRef pasted) {
    ControlDataTag tag = 0;
    CFRef<CFStringRef> text = CopyContent(field, &tag);
    const SInt32 maximum = GetControl32BitMaximum(field);
    if (maximum < 1) {
        return CFStringGetLength(pasted);
    }
    const CFIndex room = maximum - BytesWith(field, text ? text.get() : CFSTR(""), 0);
    return room > 0 ? UnitsWithin(pasted, room) : 0;
}

bool IsPasswordField(ControlRef field) {
    ControlDataTag tag = 0;
    return CopyContent(field, &tag) && tag == kControlEditTextPasswordCFStringTag;
}

// The message for a paste the field's filter would not have let in, null when it may go in
// (`fits` units of it: PastedUnitsThatFit). A password field takes a paste whole or not at all:
// the user cannot see what a cut one holds.
CFStringRef PasteRefusal(ControlKeyFilterUPP filter, ControlRef field, CFStringRef pasted,
                         CFIndex fits) {
    if (filter == EditControlAlphaNumericMaxLengthKeyFilter && !IsLettersAndDigits(pasted)) {
        return CFSTR("PasteLettersAndDigitsOnly");
    }
    if (!IsStorableText(pasted)) {
        return CFSTR("PasteNotStorable");
    }
    const bool whole = fits == CFStringGetLength(pasted);
    return whole || !IsPasswordField(field) ? nullptr : CFSTR("PasteTooLong");
}

} // namespace

OSStatus HandleFieldPaste(WindowRef window) {
    ControlRef field = nullptr;
    ControlKeyFilterUPP filter = FocusedFilter(window, &field);
    if (filter == nullptr) {
        return eventNotHandledErr;
    }
    CFRef<CFStringRef> pasted = CopyScrapText();
    if (!pasted) {
        return noErr; // nothing to paste
    }
    const CFIndex fits = PastedUnitsThatFit(field, pasted.get());
    if (CFStringRef refusal = PasteRefusal(filter, field, pasted.get(), fits)) {
        SysBeep(10);
        TellGuardpaneUser(refusal);
        return noErr;
    }
    // A visible field keeps what fits: the beep says that the rest was left out, the field shows
    // what was kept.
    if (fits < CFStringGetLength(pasted.get())) {
        SysBeep(10);
        if (fits == 0) {
            return noErr;
        }
        pasted.reset(CFStringCreateWithSubstring(nullptr, pasted.get(), CFRangeMake(0, fits)));
    }
    ReplaceSelection(field, pasted.get());
    EditControlMaxLengthValidationProc(field);
    return noErr;
}
