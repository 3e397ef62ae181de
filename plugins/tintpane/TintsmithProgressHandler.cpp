/*
 * Connects the worker that fetches expert features to the panel window. The worker-side *Imp calls
 * post progress events to the window, and the handler installed in the constructor sends them to
 * ProcessProgressEvent. That method sets the chasing arrows' caption and shows or hides them. The
 * error code is atomic because the worker writes it and the window side reads it. Without a
 * window, no handler is installed, no arrows are made, and the posting calls return noErr without
 * posting.
 */
#include "plugins/tintpane/TintsmithProgressHandler.h"

#include "pdeutils/UI_ChasingArrows.h"
#include "platform/cf/CFRef.h"

TintsmithProgressHandler::TintsmithProgressHandler(WindowRef window, void* userData)
    : ProgressHandler(window, userData) {
    // Leaving early keeps mHandler and mArrows null; the destructor and ProcessProgressEvent both
    // check for that.
    if (window == nullptr) {
        return;
    }
    static const EventTypeSpec kEvents[] = {{kEventClass, kProgressEventKind}};
    if (InstallWindowEventHandler(window, HandleEvent, 1, kEvents, this, &mHandler) != noErr) {
        // A failed install leaves no handler to remove and no arrows, since nothing would ever
        // drive them.
        mHandler = nullptr;
        return;
    }
    ControlID id{0x6172726F /* 'arro' */, 0};
    ControlRef place = nullptr;
    // Used when the window has no 'arro' control: a 16 by 16 box at the window origin.
    Rect bounds{0, 0, 16, 16};
    if (GetControlByID(window, &id, &place) == noErr && place != nullptr) {
        GetControlBounds(place, &bounds);
    }
    mArrows = std::make_unique<UI_ChasingArrows>(window, bounds, false, nullptr, true, nullptr);
}

TintsmithProgressHandler::~TintsmithProgressHandler() {
    if (mHandler != nullptr) {
        RemoveEventHandler(mHandler);
    }
}

void TintsmithProgressHandler::clearProgress() {
    // The error is reset so that a new run starts from 0.
    mError.store(0);
    ProgressHandler::clearProgress();
}

void TintsmithProgressHandler::done() {
    if (window() != nullptr) {
        postCommand(kCompletionCommand);
    }
}

void TintsmithProgressHandler::StopProgress() {
    if (mArrows) {
        mArrows->hide();
    }
}

OSStatus TintsmithProgressHandler::startImp(ProgressArg a, ProgressArg, ProgressArg) {
    return window() ? postProgress(kEventClass, kProgressStart, UInt32(a)) : OSStatus(noErr);
}

OSStatus TintsmithProgressHandler::endImp(ProgressArg a, ProgressArg, ProgressArg) {
    return window() ? postProgress(kEventClass, kProgressEnd, UInt32(a)) : OSStatus(noErr);
}

OSStatus TintsmithProgressHandler::updateImp(ProgressArg a, ProgressArg, ProgressArg) {
    return window() ? postProgress(kEventClass, kProgressUpdate, UInt32(a)) : OSStatus(noErr);
}

OSStatus TintsmithProgressHandler::errorImp(ProgressArg a, ProgressArg b, ProgressArg,
                                            ProgressArg) {
    UInt32 error = UInt32(a);
    // The error is stored before posting, so getError reports it even when there is no window to
    // post to.
    mError.store(error);
    // The second argument travels as the event's step, and the error goes with it as an extra
    // parameter.
    return window() ? postProgress(kEventClass, kProgressError, UInt32(b), &error)
                    : OSStatus(noErr);
}

OSStatus TintsmithProgressHandler::HandleEvent(EventHandlerCallRef, EventRef event,
                                               void* userData) {
    // userData is the handler object registered as `this` when the handler was installed.
    return static_cast<TintsmithProgressHandler*>(userData)->ProcessProgressEvent(event);
}

void TintsmithProgressHandler::SetCaption(UInt32 step, const char* fallback) {
    CFRef<CFStringRef> text(getProgressString(step));
    if (!text) {
        // Used when getProgressString has no text for this step.
        text =
            CFRef<CFStringRef>(CFStringCreateWithCString(nullptr, fallback, kCFStringEncodingUTF8));
    }
    // mArrows must exist here; the only caller checks it before calling.
    mArrows->setCaption(text.get(), false);
}

OSStatus TintsmithProgressHandler::ProcessProgressEvent(EventRef event) {
    HICommand command{};
    if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command,
                          nullptr, &command) != noErr ||
        command.commandID != kProgressCommand) {
        return eventNotHandledErr;
    }
    if (!isCurrent(event)) {
        return noErr; // posted by a worker given up since
    }
    UInt32 step = 0;
    // If the event carries no step, step stays 0.
    GetEventParameter(event, kProgressParamStep, typeUInt32, nullptr, sizeof step, nullptr, &step);
    if (!mArrows) {
        return noErr;
    }
    switch (command.attributes) {
    case kProgressStart:
        SetCaption(step, "Contacting server ...");
        mArrows->show();
        break;
    case kProgressUpdate:
        SetCaption(step, "Getting features...");
        break;
    // Any attribute other than start or update also hides the arrows.
    default: // end, error
        mArrows->hide();
        break;
    }
    return noErr;
}
