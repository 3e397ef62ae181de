// One- and two-line alerts.
#include "pdeutils/UI_VYRAlert.h"

#include "pdeutils/ControlUtils.h"

namespace {

// Signature of the message text controls; index 1 is the first line and index 2 the second.
constexpr OSType kAlertTextSignature = 0x616C7274; // 'alrt'
constexpr SInt16 kSmallSize = 11;

// Returns a string the caller owns, or null for a null input.
CFStringRef copyUTF8(const char* text) {
    return text != nullptr ? CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8)
                           : nullptr;
}

// Takes its own reference, so both constructors leave members that own their strings.
CFStringRef retained(CFStringRef text) {
    return text != nullptr ? static_cast<CFStringRef>(CFRetain(text)) : nullptr;
}

CFStringRef windowName(bool twoLines, bool sheet) {
    static const CFStringRef kNames[2][2] = {
        {CFSTR("One Line"), CFSTR("One Line Sheet")},
        {CFSTR("Two Line"), CFSTR("Two Line Sheet")},
    };
    // The row is chosen by whether there is a second line, the column by whether the alert is a
    // sheet. For example, a second line with a parent that is not a sheet gives "Two Line Sheet".
    return kNames[twoLines ? 1 : 0][sheet ? 1 : 0];
}

} // namespace

UI_VYRAlert::UI_VYRAlert(CFStringRef message, CFStringRef second, UInt32 flags, WindowRef parent,
                         CFStringRef okTitle, CFStringRef cancelTitle)
    : UI_DialogWait(parent), mMessage(retained(message)), mSecond(retained(second)), mFlags(flags) {
    initRefs(okTitle, cancelTitle);
}

UI_VYRAlert::UI_VYRAlert(const char* message, const char* second, UInt32 flags, WindowRef parent,
                         const char* okTitle, const char* cancelTitle)
    : UI_DialogWait(parent), mMessage(copyUTF8(message)), mSecond(copyUTF8(second)), mFlags(flags) {
    // The temporary title strings are released when the constructor returns.
    CFRef<CFStringRef> ok(copyUTF8(okTitle));
    CFRef<CFStringRef> cancel(copyUTF8(cancelTitle));
    initRefs(ok.get(), cancel.get());
}

UI_VYRAlert::~UI_VYRAlert() = default;

void UI_VYRAlert::initRefs(CFStringRef okTitle, CFStringRef cancelTitle) {
    // With no first message no window is loaded; mInitialized stays false, so run returns
    // kDialogNotShown.
    if (!mMessage) {
        return;
    }
    // The alert is a sheet only over a parent that exists and is not itself a sheet.
    bool sheet = mParent != nullptr && !isSheet(mParent);
    if (loadWindow(CFSTR("AlertUI"), windowName(mSecond.get() != nullptr, sheet)) != noErr) {
        return;
    }
    installEventHandler(mWindow);
    setStandardButtonTitles();
    ControlRef ok = getControlByID(kOKButtonSignature, 0);
    ControlRef cancel = getControlByID(kCancelButtonSignature, 0);
    // kAlertHideCancel leaves a single OK button.
    if ((mFlags & kAlertHideCancel) != 0) {
        HideControl(cancel);
    }
    if (okTitle != nullptr) {
        ControlUtils::SetControlTitle(ok, okTitle);
    }
    if (cancelTitle != nullptr) {
        ControlUtils::SetControlTitle(cancel, cancelTitle);
    }
    // The second line is set only when there is a second message, and matches the one- or two-line
    // window loaded above.
    setMessage(1, mMessage.get(), (mFlags & kAlertSmallFirstLine) != 0);
    if (mSecond) {
        setMessage(2, mSecond.get(), (mFlags & kAlertSmallSecondLine) != 0);
    }
    mInitialized = true;
}

void UI_VYRAlert::setMessage(SInt32 line, CFStringRef text, bool small) {
    ControlRef control = getControlByID(kAlertTextSignature, line);
    // A window without this line's text control keeps its text as loaded.
    if (control == nullptr) {
        return;
    }
    ControlUtils::SetControlTitle(control, text);
    if (small) {
        setFontInfo(control, -1, kSmallSize, -1);
    }
}

// A result of 0, when the wait ends without OK or Cancel, is reported as kDialogCancelled.
UInt32 UI_VYRAlert::run(UI_VYRAlert& alert) {
    if (!alert.isInitialized()) {
        return kDialogNotShown;
    }
    alert.show();
    alert.waitForUser();
    return alert.result() != 0 ? alert.result() : UInt32(kDialogCancelled);
}

UInt32 UI_VYRAlert::TellUser(CFStringRef message, UInt32 flags, WindowRef parent,
                             CFStringRef okTitle, CFStringRef cancelTitle) {
    // Each TellUser builds the alert on the stack, so its window goes away when the call returns.
    UI_VYRAlert alert(message, nullptr, flags, parent, okTitle, cancelTitle);
    return run(alert);
}

UInt32 UI_VYRAlert::TellUser(CFStringRef message, CFStringRef second, UInt32 flags,
                             WindowRef parent, CFStringRef okTitle, CFStringRef cancelTitle) {
    UI_VYRAlert alert(message, second, flags, parent, okTitle, cancelTitle);
    return run(alert);
}

UInt32 UI_VYRAlert::TellUser(const char* message, UInt32 flags, WindowRef parent,
                             const char* okTitle, const char* cancelTitle) {
    UI_VYRAlert alert(message, nullptr, flags, parent, okTitle, cancelTitle);
    return run(alert);
}

UInt32 UI_VYRAlert::TellUser(const char* message, const char* second, UInt32 flags,
                             WindowRef parent, const char* okTitle, const char* cancelTitle) {
    UI_VYRAlert alert(message, second, flags, parent, okTitle, cancelTitle);
    return run(alert);
}
