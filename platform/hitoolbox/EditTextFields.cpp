// Edit texts beyond typing: password fields, pastes and the validation procedure.
#include "platform/hitoolbox/HeadlessHost.h"
#include "platform/hitoolbox/ToolboxModel.h"

#include <algorithm>
#include <vector>

namespace {

// A password field shows this character once for each UTF-16 unit of its text.
constexpr UniChar kBullet = 0x2022;

} // namespace

namespace toolbox {

// Always returns a reference the caller owns, whether created or retained, and an empty string
// when there is no text. For example, the password "abc" shows as three bullets.
CFStringRef copyShownText(ControlRef control) {
    CFStringRef text = control->text;
    if (text == nullptr) {
        return CFStringCreateWithCString(nullptr, "", kCFStringEncodingUTF8);
    }
    if (!control->password) {
        return static_cast<CFStringRef>(CFRetain(text));
    }
    std::vector<UniChar> bullets(static_cast<size_t>(CFStringGetLength(text)), kBullet);
    return CFStringCreateWithCharacters(nullptr, bullets.data(),
                                        static_cast<CFIndex>(bullets.size()));
}

// The text is copied unless it is a mutable string that only this control holds, so an edit never
// changes a string shared elsewhere. Afterwards control->text is mutable and textEditable is true.
CFMutableStringRef editableText(ControlRef control) {
    if (control->text == nullptr || !control->textEditable ||
        CFGetRetainCount(control->text) != 1) {
        CFMutableStringRef copy =
            CFStringCreateMutableCopy(nullptr, 0, control->text ? control->text : CFSTR(""));
        if (control->text != nullptr) {
            CFRelease(control->text);
        }
        control->text = copy;
        control->textEditable = true;
    }
    return const_cast<CFMutableStringRef>(control->text);
}

// Runs after each change made by the user, once the selection is already updated.
void textChangedByUser(ControlRef control) {
    if (control->validation != nullptr) {
        control->validation(control);
    }
}

} // namespace toolbox

OSStatus _PasteText(WindowRef window, const char* utf8) {
    if (!toolbox::liveWindow(window)) {
        return errInvalidWindowRef;
    }
    if (utf8 == nullptr) {
        return paramErr;
    }
    ControlRef focus = window->focus;
    if (!toolbox::liveControl(focus)) {
        return errCouldntSetFocus;
    }
    CFStringRef pasted = CFStringCreateWithCString(nullptr, utf8, kCFStringEncodingUTF8);
    if (pasted == nullptr) {
        return paramErr; // not UTF-8
    }
    CFMutableStringRef text = toolbox::editableText(focus);
    CFIndex n = CFStringGetLength(text);
    // Clamps a stale selection to the text. With a length of 10, selStart 5 and selEnd 2 give
    // start 5 and end 5, which is a plain insertion.
    CFIndex start = std::clamp<CFIndex>(focus->selStart, 0, n);
    CFIndex end = std::clamp<CFIndex>(focus->selEnd, start, n);
    CFStringReplace(text, CFRangeMake(start, end - start), pasted);
    // Capped at 32767 because the selection fields are SInt16.
    CFIndex caret = std::min<CFIndex>(start + CFStringGetLength(pasted), 32767);
    CFRelease(pasted);
    focus->selStart = focus->selEnd = static_cast<SInt16>(caret);
    toolbox::textChangedByUser(focus);
    return noErr;
}
