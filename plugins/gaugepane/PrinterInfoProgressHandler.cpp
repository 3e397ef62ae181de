/*
 * Carries a worker's progress reports to the pane's window as events and shows them there. The
 * *Imp overrides post one event per report, the window handler installed by the constructor
 * receives it, and ProcessProgressEvent turns the chasing arrows and sets their caption from the
 * step. The arrows exist only when the handler was installed and the window has the placeholder
 * control; without them every report is dropped. The destructor removes the handler and its UPP.
 */
#include "plugins/gaugepane/PrinterInfoProgressHandler.h"

#include "pdeutils/PDEBundle.h"
#include "pdeutils/UI_IPAddressPanel.h"
#include "pdeutils/UI_VYRAlert.h"
#include "platform/cf/CFRef.h"

namespace {

constexpr OSType kArrowsSignature = 0x6172726F; // 'arro'
constexpr UInt32 kUnreachableAlertFlags = 514;

} // namespace

PrinterInfoProgressHandler::PrinterInfoProgressHandler(WindowRef window, void* userData)
    : ProgressHandler(window, userData) {
    // A handler that fails to install leaves mArrows empty, so later reports are accepted but show
    // nothing.
    if (window != nullptr && InstallMyEventHandler() == noErr) {
        InitializeChasingArrows();
    }
}

PrinterInfoProgressHandler::~PrinterInfoProgressHandler() {
    RemoveMyEventHandler();
}

OSStatus PrinterInfoProgressHandler::InstallMyEventHandler() {
    static const EventTypeSpec kEvents[] = {{kEventClassPrinterInfo, kProgressEventKind}};
    // The UPP is kept so RemoveMyEventHandler can dispose of it; this object is passed as user
    // data for the static trampoline.
    mHandlerUPP = NewEventHandlerUPP(PrinterInfoProgressEventHandler);
    return InstallWindowEventHandler(window(), mHandlerUPP, 1, kEvents, this, &mHandlerRef);
}

void PrinterInfoProgressHandler::RemoveMyEventHandler() {
    // Both members are nulled, so a second call does nothing; the handler is removed before the
    // UPP it calls.
    if (mHandlerRef != nullptr) {
        RemoveEventHandler(mHandlerRef);
        mHandlerRef = nullptr;
    }
    if (mHandlerUPP != nullptr) {
        DisposeEventHandlerUPP(mHandlerUPP);
        mHandlerUPP = nullptr;
    }
}

void PrinterInfoProgressHandler::InitializeChasingArrows() {
    ControlID id = {kArrowsSignature, 1};
    ControlRef control = nullptr;
    if (GetControlByID(window(), &id, &control) != noErr || control == nullptr) {
        return;
    }
    Rect bounds;
    // The arrows take the placeholder's bounds and superior control, so they appear where it was
    // laid out; a failed GetSuperControl leaves the parent null.
    GetControlBounds(control, &bounds);
    ControlRef parent = nullptr;
    GetSuperControl(control, &parent);
    mArrows = std::make_unique<UI_ChasingArrows>(window(), bounds, false, parent, true, nullptr);
}

void PrinterInfoProgressHandler::done() {
    postCommand(kCompletionCommand);
}

void PrinterInfoProgressHandler::StopProgress() {
    if (mArrows) {
        mArrows->hide();
    }
}

OSStatus PrinterInfoProgressHandler::startImp(ProgressArg a, ProgressArg, ProgressArg) {
    // Only the first argument is used, as the step the event carries; the same holds for endImp
    // and updateImp.
    return postProgress(kEventClassPrinterInfo, kProgressStart, UInt32(a));
}

OSStatus PrinterInfoProgressHandler::endImp(ProgressArg a, ProgressArg, ProgressArg) {
    return postProgress(kEventClassPrinterInfo, kProgressEnd, UInt32(a));
}

OSStatus PrinterInfoProgressHandler::updateImp(ProgressArg a, ProgressArg, ProgressArg) {
    return postProgress(kEventClassPrinterInfo, kProgressUpdate, UInt32(a));
}

// reportError(code, step): the error code and the step it happened in.
OSStatus PrinterInfoProgressHandler::errorImp(ProgressArg a, ProgressArg b, ProgressArg,
                                              ProgressArg) {
    UInt32 error = UInt32(a);
    // Here the step is the second argument, and the error code travels as the extra event
    // parameter; ProcessProgressEvent does not read it.
    return postProgress(kEventClassPrinterInfo, kProgressError, UInt32(b), &error);
}

OSStatus PrinterInfoProgressHandler::PrinterInfoProgressEventHandler(EventHandlerCallRef,
                                                                     EventRef event,
                                                                     void* userData) {
    HICommand command{};
    // Events without an HICommand are passed on to other handlers.
    if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command,
                          nullptr, &command) != noErr) {
        return eventNotHandledErr;
    }
    return static_cast<PrinterInfoProgressHandler*>(userData)->ProcessProgressEvent(command, event);
}

OSStatus PrinterInfoProgressHandler::ProcessProgressEvent(const HICommand& command,
                                                          EventRef event) {
    if (command.commandID != kProgressCommand) {
        return eventNotHandledErr;
    }
    // A report of a worker that was cancelled for a newer one shows nothing.
    if (!mArrows || !isCurrent(event)) {
        return noErr;
    }
    UInt32 step = 0;
    // A report without a step leaves step at 0, and the text for step 0 is looked up.
    GetEventParameter(event, kProgressParamStep, typeUInt32, nullptr, sizeof step, nullptr, &step);
    CFRef<CFStringRef> text(getProgressString(step));
    // The kind of report travels in the command's attributes field.
    switch (command.attributes) {
    case kProgressStart:
        if (text) {
            mArrows->setCaption(text.get(), true);
        }
        mArrows->show();
        break;
    case kProgressEnd:
        mArrows->hide();
        break;
    case kProgressUpdate:
        mArrows->setCaption(text.get(), true);
        break;
    case kProgressError:
        // Every error report raises the same alert, whatever code it carries.
        TellUnreachable();
        break;
    default:
        break;
    }
    return noErr;
}

// The alert asks the user to press OK to enter an address: OK asks the server-address pane for
// its dialog.
void PrinterInfoProgressHandler::TellUnreachable() {
    SysBeep(1);
    CFRef<CFStringRef> message(
        PDEBundle::CopyTableString(CFSTR("IP_NOT_CONFIG"), CFSTR("BidiStrings")));
    CFRef<CFStringRef> second(
        PDEBundle::CopyTableString(CFSTR("PRESS_OKAY"), CFSTR("BidiStrings")));
    // Missing table strings fall back to their keys, so the alert always has text.
    const UInt32 answer = UI_VYRAlert::TellUser(message ? message.get() : CFSTR("IP_NOT_CONFIG"),
                                                second ? second.get() : CFSTR("PRESS_OKAY"),
                                                kUnreachableAlertFlags, window());
    if (answer == kDialogOK) {
        UI_IPAddressPanel::RequestAddress(window());
    }
}
