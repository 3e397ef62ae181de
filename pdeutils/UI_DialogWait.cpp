// The modal dialog base.
#include "pdeutils/UI_DialogWait.h"

#include "pdeutils/ControlUtils.h"
#include "pdeutils/PDEBundle.h"
#include "platform/cf/CFRef.h"

UI_DialogWait::UI_DialogWait(WindowRef parent) : mParent(parent) {}

UI_DialogWait::~UI_DialogWait() {
    // Teardown runs in reverse order of setup: the handler is removed before its UPP is disposed,
    // a sheet is detached before its window is disposed, and the nib reference goes last.
    if (mHandler != nullptr) {
        RemoveEventHandler(mHandler);
    }
    if (mHandlerUPP != nullptr) {
        DisposeEventHandlerUPP(mHandlerUPP);
    }
    if (mWindow != nullptr) {
        if (isSheet(mWindow)) {
            HideSheetWindow(mWindow);
        }
        DisposeWindow(mWindow);
    }
    if (mNibRef != nullptr) {
        DisposeNibReference(mNibRef);
    }
}

OSStatus UI_DialogWait::loadWindow(CFStringRef nibName, CFStringRef windowName) {
    if (!PDEBundle::isInitialized() || PDEBundle::GetBundle() == nullptr) {
        return paramErr;
    }
    OSStatus status = CreateNibReferenceWithCFBundle(PDEBundle::GetBundle(), nibName, &mNibRef);
    // If the window cannot be made, mNibRef stays set and the destructor disposes it.
    if (status == noErr) {
        status = CreateWindowFromNib(mNibRef, windowName, &mWindow);
    }
    return status;
}

bool UI_DialogWait::isSheet(WindowRef window) {
    WindowClass windowClass = 0;
    return window != nullptr && GetWindowClass(window, &windowClass) == noErr &&
           (windowClass == kSheetWindowClass || windowClass == kSheetAlertWindowClass);
}

OSStatus UI_DialogWait::installEventHandler(WindowRef window) {
    // A second call keeps the first handler and reports success, even when it names another
    // window.
    if (mHandler != nullptr) {
        return noErr;
    }
    static const EventTypeSpec kCommands[] = {{kEventClassCommand, kEventCommandProcess}};
    mHandlerUPP = NewEventHandlerUPP(handleCommand);
    OSStatus status = InstallWindowEventHandler(window, mHandlerUPP, 1, kCommands, this, &mHandler);
    // On failure both members are cleared, so a later call can try again and the destructor finds
    // nothing to remove.
    if (status != noErr) {
        DisposeEventHandlerUPP(mHandlerUPP);
        mHandlerUPP = nullptr;
        mHandler = nullptr;
    }
    return status;
}

OSStatus UI_DialogWait::handleCommand(EventHandlerCallRef, EventRef event, void* userData) {
    HICommand command{};
    // Only the two dialog results are consumed. Every other command, and an event that carries no
    // command, goes on to the next handler.
    if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command,
                          nullptr, &command) != noErr ||
        (command.commandID != kDialogOK && command.commandID != kDialogCancelled)) {
        return eventNotHandledErr;
    }
    static_cast<UI_DialogWait*>(userData)->runCommand(command.commandID);
    return noErr;
}

void UI_DialogWait::runCommand(UInt32 command) {
    if (command == kDialogCancelled) {
        // A dialog whose Cancel button is hidden offers no way to cancel.
        ControlRef cancel = getControlByID(kCancelButtonSignature, 0);
        // A missing Cancel button does not block cancelling; only one that is present but hidden
        // does.
        if (cancel == nullptr || IsControlVisible(cancel)) {
            onCancel();
        }
        return;
    }
    // kInputKeepOpen, or any value other than -1 and 1, leaves the dialog up and the loop running.
    SInt32 verdict = validateInput();
    if (verdict == kInputCancel) {
        onCancel();
    } else if (verdict == kInputAccepted) {
        onOK();
    }
}

SInt32 UI_DialogWait::validateInput() {
    return kInputAccepted;
}

void UI_DialogWait::endDialog(UInt32 result) {
    // The result is stored before the loop is told to quit, so a caller reading result() after
    // waitForUser sees it.
    hide();
    mResult = result;
    QuitAppModalLoopForWindow(mWindow);
}

void UI_DialogWait::onOK() {
    endDialog(kDialogOK);
}

void UI_DialogWait::onCancel() {
    endDialog(kDialogCancelled);
}

OSStatus UI_DialogWait::waitForUser() {
    // Blocks until endDialog quits the loop. The status returned is the loop's own; the dialog's
    // answer comes from result().
    return RunAppModalLoopForWindow(mWindow);
}

void UI_DialogWait::show() {
    // A sheet attaches to the parent window; any other window is brought to the front and then
    // shown.
    if (isSheet(mWindow)) {
        ShowSheetWindow(mWindow, mParent);
        return;
    }
    SelectWindow(mWindow);
    ShowWindow(mWindow);
}

void UI_DialogWait::hide() {
    if (isSheet(mWindow)) {
        HideSheetWindow(mWindow);
        return;
    }
    HideWindow(mWindow);
}

void UI_DialogWait::enableOK(bool on) {
    ControlRef button = getControlByID(kOKButtonSignature, 0);
    on ? EnableControl(button) : DisableControl(button);
}

void UI_DialogWait::enableCancel(bool on) {
    ControlRef button = getControlByID(kCancelButtonSignature, 0);
    on ? EnableControl(button) : DisableControl(button);
}

void UI_DialogWait::setStandardButtonTitles() {
    const struct {
        OSType signature;
        CFStringRef key;
    } kButtons[] = {{kOKButtonSignature, CFSTR("OK")}, {kCancelButtonSignature, CFSTR("Cancel")}};
    for (const auto& button : kButtons) {
        ControlRef control = getControlByID(button.signature, 0);
        // The title is looked up in the "Dialogs" strings table. A missing button or text leaves
        // that button as it is; otherwise the button is resized to its new title.
        CFRef<CFStringRef> title(
            PDEBundle::GetLocalizedCFStringFromFile(button.key, CFSTR("Dialogs")));
        if (control != nullptr && title) {
            ControlUtils::SetControlTitle(control, title.get());
            ControlUtils::SizeControl(control, mWindow, false);
        }
    }
}

ControlRef UI_DialogWait::getControlByID(OSType signature, SInt32 id) const {
    ControlID controlID = {signature, id};
    ControlRef control = nullptr;
    return GetControlByID(mWindow, &controlID, &control) == noErr ? control : nullptr;
}

OSStatus UI_DialogWait::setFontInfo(ControlRef control, SInt16 font, SInt16 size, SInt16 style) {
    return ControlUtils::setControlFontInfo(control, font, size, style, -1);
}
