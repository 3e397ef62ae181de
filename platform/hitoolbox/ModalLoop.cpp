// Application-modal loops, answered by the host's modal responder.
#include "platform/cf/CFRunLoop.h"
#include "platform/hitoolbox/HeadlessHost.h"
#include "platform/hitoolbox/ToolboxModel.h"

#include <algorithm>
#include <vector>

namespace {

// One Frame exists for each running RunAppModalLoopForWindow call and lives on that call's stack.
// QuitAppModalLoopForWindow finds it through frames() and sets quit.
struct Frame {
    WindowRef window;
    bool quit;
};

// The stack of running modal loops, innermost last. The vector is allocated once and never freed,
// so it stays usable during static destruction.
std::vector<Frame*>& frames() {
    static auto* list = new std::vector<Frame*>;
    return *list;
}

_ModalResponderProcPtr gResponder = nullptr;
void* gResponderRefcon = nullptr;
double gIdleLimit = 30.0;

// A responder that keeps acting without ever ending the loop would hold it for ever.
constexpr int kMaxResponses = 100000;

} // namespace

OSStatus RunAppModalLoopForWindow(WindowRef inWindow) {
    if (!IsValidWindowPtr(inWindow)) {
        return errInvalidWindowRef;
    }
    Frame frame{inWindow, false};
    frames().push_back(&frame);
    OSStatus result = noErr;
    int responses = 0;
    for (;;) {
        _PumpEvents();
        if (frame.quit || !IsValidWindowPtr(inWindow)) {
            break;
        }
        // The responder gets at most kMaxResponses calls per loop. A true result means it acted,
        // so the loop pumps again without waiting. With no responder, responses stays 0 and the
        // loop goes straight to waiting.
        if (gResponder != nullptr && responses < kMaxResponses) {
            ++responses;
            if (gResponder(inWindow, gResponderRefcon)) {
                continue;
            }
            if (frame.quit || !IsValidWindowPtr(inWindow)) {
                break;
            }
        } else if (responses >= kMaxResponses) {
            result = eventLoopTimedOutErr;
            break;
        }
        // Nothing to do here: wait for another thread.
        CFRunLoopRunResult r = CFRunLoopRunInMode(kCFRunLoopDefaultMode, gIdleLimit, true);
        // A timed-out wait with an empty queue means nothing more is coming. One last pump lets a
        // pending quit land, and the timeout is reported only if the loop's window still stands. A
        // disposed window ends the loop with noErr.
        if (r == kCFRunLoopRunTimedOut && GetNumEventsInQueue(GetMainEventQueue()) == 0) {
            _PumpEvents();
            if (!frame.quit && IsValidWindowPtr(inWindow)) {
                result = eventLoopTimedOutErr;
            }
            break;
        }
    }
    frames().erase(std::find(frames().begin(), frames().end(), &frame));
    return result;
}

OSStatus QuitAppModalLoopForWindow(WindowRef inWindow) {
    auto& list = frames();
    // The search runs from the innermost loop and skips frames already told to quit. With two
    // nested loops on window W, the first call ends the inner loop, the second the outer one, and
    // a third gives errInvalidWindowRef.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if ((*it)->window == inWindow && !(*it)->quit) {
            (*it)->quit = true;
            // Wakes the main run loop so that a loop blocked in CFRunLoopRunInMode sees quit at
            // once instead of after gIdleLimit.
            CFRunLoopWakeUp(CFRunLoopGetMain());
            return noErr;
        }
    }
    return errInvalidWindowRef;
}

void _SetModalResponder(_ModalResponderProcPtr responder, void* refcon) {
    gResponder = responder;
    gResponderRefcon = refcon;
}

void _SetModalIdleLimit(double seconds) {
    // Negative limits and NaN (for which the comparison is false) both become 0.
    gIdleLimit = seconds > 0 ? seconds : 0;
}
