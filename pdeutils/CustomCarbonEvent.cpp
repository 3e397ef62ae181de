// Command events posted from workers to a window.
#include "pdeutils/CustomCarbonEvent.h"

#include "pdeutils/EventHack.h"

CustomCarbonEvent::CustomCarbonEvent(const HICommand& command, WindowRef window, UInt32 eventClass,
                                     UInt32 eventKind)
    : mWindow(window) {
    // With no window or a failed CreateEvent the object stays invalid. mEvent may then be null,
    // which the destructor checks for.
    if (window == nullptr || CreateEvent(nullptr, eventClass, eventKind, GetCurrentEventTime(),
                                         kEventAttributeUserEvent, &mEvent) != noErr) {
        return;
    }
    // The command travels as the direct parameter. If it cannot be set, the event still exists and
    // is released later, but it stays invalid.
    mValid = SetEventParameter(mEvent, kEventParamDirectObject, typeHICommand, sizeof command,
                               &command) == noErr;
}

CustomCarbonEvent::~CustomCarbonEvent() {
    if (mEvent != nullptr) {
        ReleaseEvent(mEvent);
    }
}

OSStatus CustomCarbonEvent::addParameter(EventParamName name, const void* data, ByteCount size,
                                         EventParamType type) {
    // Parameters can be added only to a valid event. Size and type are passed through as given.
    return mValid ? SetEventParameter(mEvent, name, type, size, data) : OSStatus(paramErr);
}

OSStatus CustomCarbonEvent::setEventTarget(EventTargetRef target) {
    if (!mValid || target == nullptr) {
        return paramErr;
    }
    return SetEventParameter(mEvent, kEventParamPostTarget, typeEventTargetRef, sizeof target,
                             &target);
}

OSStatus CustomCarbonEvent::send(EventQueueRef queue, EventPriority priority) {
    if (!mValid) {
        return paramErr;
    }
    // The post target is set to the window on every send, so the event reaches the window's
    // handlers whichever queue receives it.
    OSStatus status = setEventTarget(GetWindowEventTarget(mWindow));
    if (status == noErr) {
        status = PostEventToQueue(queue != nullptr ? queue : GetMainEventQueue(), mEvent, priority);
    }
    // The main loop is woken whatever the posting status was.
    EventHack::wakeHack();
    return status;
}
