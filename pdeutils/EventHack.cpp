// The main run loop's wake-up source.
#include "pdeutils/EventHack.h"

#include "platform/hitoolbox/Carbon.h"

#include <atomic>

namespace {

// Atomic because worker threads read it while the loading thread sets it.
std::atomic<CFRunLoopSourceRef> gSource{nullptr};
std::atomic<bool> gTried{false};

} // namespace

EventHack gEventHack;

EventHack::EventHack() {
    testHack();
}

OSStatus EventHack::testHack() {
    // exchange makes the first caller, on any thread, the only one that builds the source. Later
    // calls return -1 without touching it.
    if (gTried.exchange(true)) {
        return -1;
    }
    // A zeroed context has no perform callback, so firing the source only wakes the loop.
    CFRunLoopSourceContext context{};
    CFRunLoopSourceRef source = CFRunLoopSourceCreate(nullptr, 0, &context);
    if (source == nullptr) {
        return -5;
    }
    CFRunLoopAddSource(CFRunLoopGetCurrent(), source, kCFRunLoopCommonModes);
    gSource.store(source);
    CFRelease(source); // the run loop keeps it
    return noErr;
}

void EventHack::wakeHack() {
    CFRunLoopSourceRef source = gSource.load();
    if (source == nullptr) {
        return;
    }
    // Signalling only marks the source. The explicit wake-up is what rouses a run loop that is
    // asleep waiting.
    CFRunLoopSourceSignal(source);
    CFRunLoopWakeUp(static_cast<CFRunLoopRef>(
        const_cast<void*>(GetCFRunLoopFromEventLoop(GetMainEventLoop()))));
}
