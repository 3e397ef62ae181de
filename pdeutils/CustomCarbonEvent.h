// An event that carries a command (HICommand) to a window from any thread: made with the window,
// given parameters, then posted to the main event queue, which wakes the main loop.
#pragma once

#include "platform/hitoolbox/Carbon.h"

class CustomCarbonEvent {
public:
    // Without a window nothing is made and the event is not valid.
    CustomCarbonEvent(const HICommand& command, WindowRef window, UInt32 eventClass,
                      UInt32 eventKind);
    ~CustomCarbonEvent();
    CustomCarbonEvent(const CustomCarbonEvent&) = delete;
    CustomCarbonEvent& operator=(const CustomCarbonEvent&) = delete;

    bool isValid() const { return mValid; }
    EventRef event() const { return mEvent; }
    // paramErr when the event is not valid.
    OSStatus addParameter(EventParamName name, const void* data, ByteCount size,
                          EventParamType type);
    // paramErr when the event is not valid or target is null.
    OSStatus setEventTarget(EventTargetRef target);
    // Posts the event, aimed at the window, to `queue` (null: the main queue) with `priority`,
    // then wakes the main run loop. paramErr when the event is not valid.
    OSStatus send(EventQueueRef queue, EventPriority priority);

private:
    WindowRef mWindow;
    bool mValid = false;
    EventRef mEvent = nullptr;
};
