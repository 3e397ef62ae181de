// Recorded standard alerts.
#include "platform/hitoolbox/Dialogs.h"
#include "platform/hitoolbox/HeadlessHost.h"
#include "platform/hitoolbox/ToolboxModel.h"

#include <vector>

// Built by CreateStandardAlert, and freed by dispose inside RunStandardAlert. defaultButton stays
// OK unless param names a cancel or other button that the alert has.
struct OpaqueDialogPtr {
    AlertType type = kAlertPlainAlert;
    CFStringRef message = nullptr;     // owned
    CFStringRef explanation = nullptr; // owned, may be NULL
    bool hasCancel = false;
    bool hasOther = false;
    DialogItemIndex defaultButton = kAlertStdAlertOKButton;
};

namespace {

// One per alert run, in order of running. itemHit stays 0 until the responder has answered.
// _ClearAlertRecords releases the retained strings.
struct Record {
    AlertType type;
    CFStringRef message;     // owned
    CFStringRef explanation; // owned, may be NULL
    DialogItemIndex itemHit;
};

// Allocated once and never deleted, so no destructor runs on it at exit.
std::vector<Record>& records() {
    static auto* r = new std::vector<Record>;
    return *r;
}

// Set by _SetAlertResponder. While it is null, hit stays 0, which names no button, so every alert
// is answered by its default button.
_AlertResponderProcPtr gResponder = nullptr;
void* gResponderRefcon = nullptr;

// OK always exists, while Cancel and Other count only if the alert has them. Any other index, the
// help button included, never counts.
bool hasButton(const OpaqueDialogPtr& a, DialogItemIndex item) {
    return item == kAlertStdAlertOKButton || (item == kAlertStdAlertCancelButton && a.hasCancel) ||
           (item == kAlertStdAlertOtherButton && a.hasOther);
}

// The record is appended before the responder runs, so the responder can already read it through
// _CountAlerts and _CopyAlertRecord, with itemHit 0. An index is kept rather than a reference
// because a nested alert inside the responder can grow the vector.
DialogItemIndex run(const OpaqueDialogPtr& a) {
    size_t index = records().size();
    records().push_back(
        Record{a.type, static_cast<CFStringRef>(CFRetain(a.message)),
               a.explanation ? static_cast<CFStringRef>(CFRetain(a.explanation)) : nullptr, 0});
    DialogItemIndex hit = 0;
    if (gResponder != nullptr) {
        hit = gResponder(a.type, a.message, a.explanation, gResponderRefcon);
    }
    // For example, an answer of 2 for an alert with no cancel button becomes its default button.
    if (!hasButton(a, hit)) {
        hit = a.defaultButton;
    }
    if (index < records().size()) { // the responder may have cleared the records
        records()[index].itemHit = hit;
    }
    return hit;
}

// The record holds its own retains, so its strings outlive the alert.
void dispose(DialogRef alert) {
    CFRelease(alert->message);
    if (alert->explanation != nullptr) {
        CFRelease(alert->explanation);
    }
    delete alert;
}

} // namespace

OSStatus GetStandardAlertDefaultParams(AlertStdCFStringAlertParamPtr param, UInt32 version) {
    if (param == nullptr || version != kStdCFStringAlertVersionOne) {
        return paramErr;
    }
    *param = AlertStdCFStringAlertParamRec{};
    param->version = version;
    param->movable = true;
    param->defaultText = kAlertDefaultOKText;
    param->defaultButton = kAlertStdAlertOKButton;
    return noErr;
}

OSStatus CreateStandardAlert(AlertType alertType, CFStringRef error, CFStringRef explanation,
                             const AlertStdCFStringAlertParamRec* param, DialogRef* outAlert) {
    if (outAlert == nullptr) {
        return paramErr;
    }
    *outAlert = nullptr;
    if (error == nullptr || alertType < kAlertStopAlert || alertType > kAlertPlainAlert) {
        return paramErr;
    }
    auto* a = new OpaqueDialogPtr;
    a->type = alertType;
    // Copied so that later edits to a caller's mutable string do not change the alert.
    a->message = CFStringCreateCopy(nullptr, error);
    a->explanation = explanation ? CFStringCreateCopy(nullptr, explanation) : nullptr;
    if (param != nullptr) {
        a->hasCancel = param->cancelText != nullptr;
        a->hasOther = param->otherText != nullptr;
        // If the requested default names a button the alert lacks, OK remains the default. For
        // example, defaultButton 2 with a null cancelText gives OK.
        if (param->defaultButton == kAlertStdAlertCancelButton && a->hasCancel) {
            a->defaultButton = kAlertStdAlertCancelButton;
        } else if (param->defaultButton == kAlertStdAlertOtherButton && a->hasOther) {
            a->defaultButton = kAlertStdAlertOtherButton;
        }
    }
    *outAlert = a;
    return noErr;
}

// The filter procedure is ignored. inAlert is freed before returning and must not be used again.
OSStatus RunStandardAlert(DialogRef inAlert, ModalFilterUPP, DialogItemIndex* outItemHit) {
    if (inAlert == nullptr) {
        return paramErr;
    }
    DialogItemIndex hit = run(*inAlert);
    dispose(inAlert);
    if (outItemHit != nullptr) {
        *outItemHit = hit;
    }
    return noErr;
}

// The Pascal strings are converted to CF strings and released right after CreateStandardAlert,
// because the alert keeps its own copies.
OSErr StandardAlert(AlertType inAlertType, ConstStr255Param inError, ConstStr255Param inExplanation,
                    const AlertStdAlertParamRec* inAlertParam, SInt16* outItemHit) {
    if (inError == nullptr) {
        return paramErr;
    }
    CFStringRef error = toolbox::fromPascal(inError);
    CFStringRef explanation = inExplanation ? toolbox::fromPascal(inExplanation) : nullptr;
    AlertStdCFStringAlertParamRec param;
    GetStandardAlertDefaultParams(&param, kStdCFStringAlertVersionOne);
    if (inAlertParam != nullptr) {
        // Only whether each button exists matters here; its title is not shown.
        param.cancelText = inAlertParam->cancelText ? kAlertDefaultCancelText : nullptr;
        param.otherText = inAlertParam->otherText ? kAlertDefaultOtherText : nullptr;
        // Passed through unchecked; CreateStandardAlert falls back to OK if the button is absent.
        param.defaultButton = inAlertParam->defaultButton;
    }
    DialogRef alert = nullptr;
    // A failed conversion of the message yields paramErr.
    OSStatus err =
        error ? CreateStandardAlert(inAlertType, error, explanation, &param, &alert) : paramErr;
    if (error != nullptr) {
        CFRelease(error);
    }
    if (explanation != nullptr) {
        CFRelease(explanation);
    }
    if (err != noErr) {
        return static_cast<OSErr>(err);
    }
    DialogItemIndex hit = 0;
    err = RunStandardAlert(alert, nullptr, &hit);
    if (outItemHit != nullptr) {
        *outItemHit = hit;
    }
    return static_cast<OSErr>(err);
}

// Replaces any earlier responder. refcon is handed back on each call.
void _SetAlertResponder(_AlertResponderProcPtr responder, void* refcon) {
    gResponder = responder;
    gResponderRefcon = refcon;
}

ItemCount _CountAlerts(void) {
    return static_cast<ItemCount>(records().size());
}

// The strings returned are retained, so the caller releases them. A missing explanation comes back
// as null.
OSStatus _CopyAlertRecord(ItemCount index, AlertType* type, CFStringRef* message,
                          CFStringRef* explanation, DialogItemIndex* itemHit) {
    if (index >= records().size()) {
        return paramErr;
    }
    const Record& r = records()[index];
    if (type != nullptr) {
        *type = r.type;
    }
    if (message != nullptr) {
        *message = static_cast<CFStringRef>(CFRetain(r.message));
    }
    if (explanation != nullptr) {
        *explanation = r.explanation ? static_cast<CFStringRef>(CFRetain(r.explanation)) : nullptr;
    }
    if (itemHit != nullptr) {
        *itemHit = r.itemHit;
    }
    return noErr;
}

// Drops the records' retains and empties the list, so later alerts are numbered again from 0.
void _ClearAlertRecords(void) {
    for (Record& r : records()) {
        CFRelease(r.message);
        if (r.explanation != nullptr) {
            CFRelease(r.explanation);
        }
    }
    records().clear();
}
