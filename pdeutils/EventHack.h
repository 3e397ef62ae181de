// The main run loop's wake-up: a run-loop source that does nothing when performed, signalled
// after a worker posts an event so that the main loop (or a modal loop) wakes and delivers it.
// One object, gEventHack, is made when the library is loaded, on the loading (main) thread.
#pragma once

#include "platform/cf/CoreFoundation.h"

class EventHack {
public:
    EventHack();
    EventHack(const EventHack&) = delete;
    EventHack& operator=(const EventHack&) = delete;

    // Makes the source on the current run loop, the first time only: -1 when it had already
    // run, -5 when the source cannot be made, else 0.
    static OSStatus testHack();
    // Signals the source and wakes the main event loop's run loop; any thread.
    static void wakeHack();
};

extern EventHack gEventHack;
