// Standard alerts on the headless toolkit. Nothing is shown: each alert that runs is recorded
// (type, message, explanation, the button that answered it) and answered by the host's alert
// responder (HeadlessHost.h), by default with its default button. Main thread only.
#pragma once

#include "platform/cf/CFString.h"
#include "platform/hitoolbox/CarbonBase.h"

CARBON_EXTERN_C_BEGIN

typedef struct OpaqueDialogPtr* DialogRef;
typedef DialogRef DialogPtr;
typedef SInt16 DialogItemIndex;
typedef SInt16 AlertType;

enum : AlertType {
    kAlertStopAlert = 0,
    kAlertNoteAlert = 1,
    kAlertCautionAlert = 2,
    kAlertPlainAlert = 3,
};

enum : DialogItemIndex {
    kAlertStdAlertOKButton = 1,
    kAlertStdAlertCancelButton = 2,
    kAlertStdAlertOtherButton = 3,
    kAlertStdAlertHelpButton = 4,
};

enum : UInt32 {
    kStdCFStringAlertVersionOne = 1,
};

// Button titles: (CFStringRef)-1 for the standard title, NULL for no such button, else the title.
#define kAlertDefaultOKText ((CFStringRef)(-1))
#define kAlertDefaultCancelText ((CFStringRef)(-1))
#define kAlertDefaultOtherText ((CFStringRef)(-1))

typedef struct AlertStdCFStringAlertParamRec {
    UInt32 version;
    Boolean movable;
    Boolean helpButton;
    CFStringRef defaultText;
    CFStringRef cancelText;
    CFStringRef otherText;
    SInt16 defaultButton;
    SInt16 cancelButton;
    UInt16 position;
    UInt32 flags;
} AlertStdCFStringAlertParamRec;
typedef AlertStdCFStringAlertParamRec* AlertStdCFStringAlertParamPtr;

// The same with length-prefixed titles ((StringPtr)-1: the standard title; NULL: no button).
typedef struct AlertStdAlertParamRec {
    Boolean movable;
    Boolean helpButton;
    void* filterProc;
    ConstStringPtr defaultText;
    ConstStringPtr cancelText;
    ConstStringPtr otherText;
    SInt16 defaultButton;
    SInt16 cancelButton;
    UInt16 position;
} AlertStdAlertParamRec;

typedef Boolean (*ModalFilterProcPtr)(DialogRef theDialog, void* theEvent,
                                      DialogItemIndex* itemHit);
typedef ModalFilterProcPtr ModalFilterUPP;

// Defaults: an OK button only, OK as default button. paramErr for another version than 1.
CARBON_EXPORT OSStatus GetStandardAlertDefaultParams(AlertStdCFStringAlertParamPtr param,
                                                     UInt32 version);
// A new alert (message required; explanation and param may be NULL); the strings are copied.
CARBON_EXPORT OSStatus CreateStandardAlert(AlertType alertType, CFStringRef error,
                                           CFStringRef explanation,
                                           const AlertStdCFStringAlertParamRec* param,
                                           DialogRef* outAlert);
// Runs the alert and disposes of it; *outItemHit (may be NULL) is the answering button. An
// answer naming a button the alert does not have counts as its default button.
CARBON_EXPORT OSStatus RunStandardAlert(DialogRef inAlert, ModalFilterUPP filterProc,
                                        DialogItemIndex* outItemHit);
// Length-prefixed texts in the application's encoding (UTF-8).
CARBON_EXPORT OSErr StandardAlert(AlertType inAlertType, ConstStr255Param inError,
                                  ConstStr255Param inExplanation,
                                  const AlertStdAlertParamRec* inAlertParam, SInt16* outItemHit);

CARBON_EXTERN_C_END
