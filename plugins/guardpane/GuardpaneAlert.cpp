/*
 * Shows a standard alert whose text is the bundle's localised string for a key. RunAlert builds
 * and runs it and returns the button hit, or 0 when the string, the alert or its run fails;
 * AskGuardpaneUser takes that 0 as a refusal.
 */
#include "GuardpaneAlert.h"

#include "pdeutils/PDEBundle.h"
#include "platform/cf/CFRef.h"

namespace {

// The alert's button hit, 0 when it cannot be shown.
DialogItemIndex RunAlert(AlertType type, CFStringRef key, bool cancel) {
    CFRef<CFStringRef> message(PDEBundle::GetLocalizedCFString(key, nullptr));
    AlertStdCFStringAlertParamRec param{};
    GetStandardAlertDefaultParams(&param, kStdCFStringAlertVersionOne);
    // Without a cancel button only OK shows.
    param.cancelText = cancel ? kAlertDefaultCancelText : nullptr;
    param.cancelButton = cancel ? kAlertStdAlertCancelButton : 0;
    DialogRef alert = nullptr;
    DialogItemIndex hit = 0;
    if (!message || CreateStandardAlert(type, message.get(), CFSTR(""), &param, &alert) != noErr ||
        RunStandardAlert(alert, nullptr, &hit) != noErr) {
        return 0;
    }
    return hit;
}

} // namespace

void TellGuardpaneUser(CFStringRef key) {
    RunAlert(kAlertNoteAlert, key, false);
}

bool AskGuardpaneUser(CFStringRef key) {
    return RunAlert(kAlertCautionAlert, key, true) == kAlertStdAlertOKButton;
}
