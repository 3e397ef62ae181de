// The main event queue, the toolkit's clock, event-loop timers and the pumping of the main loop.
#include "platform/cf/CFRunLoop.h"
#include "platform/hitoolbox/HeadlessHost.h"
#include "platform/hitoolbox/ToolboxModel.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

// Holds the posted events, each retained, behind a mutex, because PostEventToQueue may be called
// off the main thread. Signalling `source` makes the main run loop call performQueue, which
// dispatches them.
struct OpaqueEventQueueRef {
    struct Entry {
        EventRef event; // retained
        EventPriority priority;
    };
    std::mutex mutex;
    // Larger priority values come first, and equal priorities keep posting order (see
    // PostEventToQueue).
    std::vector<Entry> entries; // dispatch order
    // Created once in GetMainEventQueue and added to the main run loop.
    CFRunLoopSourceRef source = nullptr;
};

struct OpaqueEventLoopRef {
    CFRunLoopRef runLoop;
};

struct OpaqueEventLoopTimerRef {
    EventLoopTimerUPP proc = nullptr;
    void* data = nullptr;
    // Compared against gClock, which only fireDue and _AdvanceEventClock move, so timers follow
    // this simulated clock rather than wall time.
    SInt64 fireAt = 0;   // nanoseconds on the clock
    SInt64 interval = 0; // nanoseconds; 0: once
    // False after a one-shot fires, or when the delay or next fire time is kEventDurationForever;
    // fireDue skips unarmed timers.
    bool armed = true;
    bool removed = false;
    // Breaks ties between timers due at the same instant: the earlier-installed one fires first.
    UInt64 order = 0; // installation order
    // The list holds one reference and fireDue adds one while the proc runs. A proc that removes
    // its own timer therefore leaves it alive until the proc returns.
    int refs = 1;     // the timer list, plus a firing in progress
};

namespace {

constexpr SInt64 kNanos = 1000000000;
// Nanoseconds since start, beginning at 0. It only moves forward.
std::atomic<SInt64> gClock{0};
ItemCount gDispatched = 0; // events dispatched so far (main thread)

// Rounds to the nearest nanosecond, e.g. 0.25 s gives 250000000.
SInt64 toNanos(EventTimerInterval seconds) {
    return static_cast<SInt64>(std::llround(seconds * static_cast<double>(kNanos)));
}

// Heap-allocated and never freed, so it stays usable during static destruction.
std::vector<EventLoopTimerRef>& timers() {
    static auto* list = new std::vector<EventLoopTimerRef>;
    return *list;
}
// Pre-incremented on use, so the first timer gets order 1.
UInt64 gTimerOrder = 0;

// Deletes the timer once both the list and any firing in progress have let go.
void releaseTimer(EventLoopTimerRef t) {
    if (--t->refs == 0) {
        delete t;
    }
}

// Returns the target a poster attached in kEventParamPostTarget, or null if there is none.
EventTargetRef postTarget(EventRef event) {
    EventTargetRef target = nullptr;
    if (GetEventParameter(event, kEventParamPostTarget, typeEventTargetRef, nullptr, sizeof target,
                          nullptr, &target) == noErr) {
        return target;
    }
    return nullptr;
}

// Dispatches the events that are in the queue now (not those posted meanwhile: they are left for
// the next round, so that a handler that posts to itself cannot hold the loop).
void dispatchQueued() {
    EventQueueRef q = GetMainEventQueue();
    size_t count;
    {
        std::lock_guard<std::mutex> lock(q->mutex);
        // Snapshot of the count: events posted by handlers during this round wait for the next
        // round.
        count = q->entries.size();
    }
    for (size_t i = 0; i < count; ++i) {
        EventRef event = nullptr;
        {
            // Locked per event and unlocked before sending, so a handler can post, remove or flush
            // without deadlocking on the mutex.
            std::lock_guard<std::mutex> lock(q->mutex);
            // A handler may have removed or flushed events, leaving fewer than `count`.
            if (q->entries.empty()) {
                break;
            }
            event = q->entries.front().event;
            q->entries.erase(q->entries.begin());
        }
        EventTargetRef target = postTarget(event);
        toolbox::noteDispatched(event);
        // Events without their own post target go to the dispatcher target.
        SendEventToEventTarget(event, target != nullptr ? target : GetEventDispatcherTarget());
        ReleaseEvent(event);
        ++gDispatched;
    }
    // Re-signals the source so events posted during this round get another performQueue call.
    std::lock_guard<std::mutex> lock(q->mutex);
    if (!q->entries.empty()) {
        CFRunLoopSourceSignal(q->source);
    }
}

// The run-loop source's perform callback.
void performQueue(void*) {
    dispatchQueued();
}

// Fires, in time order, every armed timer due at or before `until`, moving the clock to each
// timer's time. Returns how many fired.
int fireDue(SInt64 until) {
    int fired = 0;
    // A timer that keeps rescheduling itself at the same instant would hold the loop for ever.
    constexpr int kMaxFirings = 1000000;
    while (fired < kMaxFirings) {
        EventLoopTimerRef next = nullptr;
        // Linear scan for the earliest due time, with ties going to the lower installation order.
        for (EventLoopTimerRef t : timers()) {
            if (t->armed && !t->removed && t->fireAt <= until &&
                (next == nullptr || t->fireAt < next->fireAt ||
                 (t->fireAt == next->fireAt && t->order < next->order))) {
                next = t;
            }
        }
        if (next == nullptr) {
            break;
        }
        // The clock jumps to the timer's time but never moves back, even for a late timer.
        if (next->fireAt > gClock.load()) {
            gClock.store(next->fireAt);
        }
        // A repeating timer advances from its scheduled time, not from the clock. With fireAt 100,
        // interval 30 and until 200, it fires at 100, 130, 160 and 190 within this one call.
        if (next->interval > 0) {
            next->fireAt += next->interval;
        } else {
            next->armed = false;
        }
        ++next->refs;
        next->proc(next, next->data);
        releaseTimer(next);
        ++fired;
        // Events posted by the proc are dispatched before the next timer fires.
        dispatchQueued();
    }
    return fired;
}

} // namespace

// ---- Queue ----

EventQueueRef GetMainEventQueue(void) {
    // Built once, on first call. The source goes into the common modes of the main run loop
    // whichever thread calls first.
    static EventQueueRef queue = [] {
        auto* q = new OpaqueEventQueueRef;
        CFRunLoopSourceContext context{};
        context.perform = performQueue;
        q->source = CFRunLoopSourceCreate(nullptr, 0, &context);
        CFRunLoopAddSource(CFRunLoopGetMain(), q->source, kCFRunLoopCommonModes);
        return q;
    }();
    return queue;
}

EventQueueRef GetCurrentEventQueue(void) {
    // Only the main thread has a queue; other threads get null.
    return CFRunLoopGetCurrent() == CFRunLoopGetMain() ? GetMainEventQueue() : nullptr;
}

OSStatus PostEventToQueue(EventQueueRef inQueue, EventRef inEvent, EventPriority inPriority) {
    if (inQueue == nullptr || inEvent == nullptr) {
        return paramErr;
    }
    {
        std::lock_guard<std::mutex> lock(inQueue->mutex);
        auto& entries = inQueue->entries;
        // Posting an event already in the queue fails rather than queuing it twice.
        if (std::any_of(entries.begin(), entries.end(),
                        [&](auto& e) { return e.event == inEvent; })) {
            return eventAlreadyPostedErr;
        }
        // Inserts before the first strictly lower priority. With queued priorities 2, 1, 1,
        // posting 1 lands at index 3 and posting 2 at index 1.
        auto at = std::find_if(entries.begin(), entries.end(),
                               [&](auto& e) { return e.priority < inPriority; });
        entries.insert(at, {RetainEvent(inEvent), inPriority});
    }
    CFRunLoopSourceSignal(inQueue->source);
    // The wake-up lets a post from another thread interrupt a run loop that is waiting.
    CFRunLoopWakeUp(CFRunLoopGetMain());
    return noErr;
}

ItemCount GetNumEventsInQueue(EventQueueRef inQueue) {
    if (inQueue == nullptr) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(inQueue->mutex);
    return static_cast<ItemCount>(inQueue->entries.size());
}

OSStatus RemoveEventFromQueue(EventQueueRef inQueue, EventRef inEvent) {
    if (inQueue == nullptr || inEvent == nullptr) {
        return paramErr;
    }
    {
        std::lock_guard<std::mutex> lock(inQueue->mutex);
        auto& entries = inQueue->entries;
        auto at = std::find_if(entries.begin(), entries.end(),
                               [&](auto& e) { return e.event == inEvent; });
        if (at == entries.end()) {
            return eventNotInQueueErr;
        }
        // Dropping the queue's reference happens outside the lock.
        entries.erase(at);
    }
    ReleaseEvent(inEvent);
    return noErr;
}

OSStatus FlushEventQueue(EventQueueRef inQueue) {
    if (inQueue == nullptr) {
        return paramErr;
    }
    std::vector<OpaqueEventQueueRef::Entry> gone;
    {
        std::lock_guard<std::mutex> lock(inQueue->mutex);
        // Swapped out under the lock and released afterwards, so ReleaseEvent never runs with the
        // mutex held.
        gone.swap(inQueue->entries);
    }
    for (auto& e : gone) {
        ReleaseEvent(e.event);
    }
    return noErr;
}

EventTime GetCurrentEventTime(void) {
    // Nanoseconds to seconds, e.g. 1500000000 becomes 1.5.
    return static_cast<double>(gClock.load()) / static_cast<double>(kNanos);
}

// ---- Event loops and timers ----

EventLoopRef GetMainEventLoop(void) {
    static auto* loop = new OpaqueEventLoopRef{CFRunLoopGetMain()};
    return loop;
}

EventLoopRef GetCurrentEventLoop(void) {
    return CFRunLoopGetCurrent() == CFRunLoopGetMain() ? GetMainEventLoop() : nullptr;
}

CFTypeRef GetCFRunLoopFromEventLoop(EventLoopRef inEventLoop) {
    return inEventLoop != nullptr ? inEventLoop->runLoop : nullptr;
}

EventLoopTimerUPP NewEventLoopTimerUPP(EventLoopTimerProcPtr userRoutine) {
    // A UPP is the plain function pointer, so disposing of it does nothing.
    return userRoutine;
}

void DisposeEventLoopTimerUPP(EventLoopTimerUPP) {}

OSStatus InstallEventLoopTimer(EventLoopRef inEventLoop, EventTimerInterval inFireDelay,
                               EventTimerInterval inInterval, EventLoopTimerUPP inTimerProc,
                               void* inTimerData, EventLoopTimerRef* outTimer) {
    if (outTimer != nullptr) {
        *outTimer = nullptr;
    }
    // Only the main loop is accepted. A negative delay is allowed only as kEventDurationForever,
    // which installs the timer unarmed.
    if (inEventLoop != GetMainEventLoop() || inTimerProc == nullptr || inInterval < 0 ||
        (inFireDelay < 0 && inFireDelay != kEventDurationForever)) {
        return paramErr;
    }
    auto* t = new OpaqueEventLoopTimerRef;
    t->proc = inTimerProc;
    t->data = inTimerData;
    // An interval of 0 makes a one-shot timer.
    t->interval = toNanos(inInterval);
    if (inFireDelay == kEventDurationForever) {
        t->armed = false;
    } else {
        t->fireAt = gClock.load() + toNanos(inFireDelay);
    }
    t->order = ++gTimerOrder;
    timers().push_back(t);
    if (outTimer != nullptr) {
        *outTimer = t;
    }
    return noErr;
}

OSStatus RemoveEventLoopTimer(EventLoopTimerRef inTimer) {
    auto& list = timers();
    // Only timers still in the list can be removed, so a second removal gives paramErr.
    auto it = std::find(list.begin(), list.end(), inTimer);
    if (inTimer == nullptr || it == list.end()) {
        return paramErr;
    }
    list.erase(it);
    inTimer->removed = true;
    // Drops the list's reference; if the timer is firing, deletion waits for fireDue's release.
    releaseTimer(inTimer);
    return noErr;
}

OSStatus SetEventLoopTimerNextFireTime(EventLoopTimerRef inTimer, EventTimerInterval inNextFire) {
    auto& list = timers();
    if (inTimer == nullptr || std::find(list.begin(), list.end(), inTimer) == list.end() ||
        (inNextFire < 0 && inNextFire != kEventDurationForever)) {
        return paramErr;
    }
    if (inNextFire == kEventDurationForever) {
        inTimer->armed = false;
    } else {
        inTimer->armed = true;
        // Rearms the timer relative to the current clock, also after a one-shot has fired.
        inTimer->fireAt = gClock.load() + toNanos(inNextFire);
    }
    return noErr;
}

// ---- Host ----

ItemCount _PumpEvents(void) {
    // Makes sure the queue's source is on the run loop before running it.
    GetMainEventQueue(); // the queue's source exists before the loop runs
    const ItemCount before = gDispatched;
    // Stops after a round in which no timer fired, nothing was dispatched and the queue is empty,
    // or after 1000 rounds.
    for (int round = 0; round < 1000; ++round) {
        const ItemCount start = gDispatched;
        // Only timers already due at the current clock; the clock is not advanced here.
        int fired = fireDue(gClock.load());
        // A zero timeout runs the sources that are ready, including performQueue, without waiting.
        CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
        if (fired == 0 && gDispatched == start && GetNumEventsInQueue(GetMainEventQueue()) == 0) {
            break;
        }
    }
    return gDispatched - before;
}

ItemCount _WaitForEvents(double seconds) {
    GetMainEventQueue();
    const ItemCount before = gDispatched;
    // Waits in real time for up to `seconds`, with negatives treated as 0, returning after one
    // source is handled; then drains whatever became ready.
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, std::max(0.0, seconds), true);
    _PumpEvents();
    return gDispatched - before;
}

OSStatus _AdvanceEventClock(EventTimerInterval seconds) {
    // Written negated so that NaN is rejected too.
    if (!(seconds >= 0)) {
        return paramErr;
    }
    // The target is fixed from the clock before pumping, so timers that fire while pumping do not
    // shift it.
    const SInt64 until = gClock.load() + toNanos(seconds);
    _PumpEvents();
    fireDue(until);
    // Timers fire at their own times, then the clock lands on `until`. From 0, advancing 2 s with
    // a timer at 0.5 s gives 0.5 during the proc and 2.0 afterwards.
    gClock.store(std::max(gClock.load(), until));
    _PumpEvents();
    return noErr;
}

ItemCount _CountEventLoopTimers(void) {
    // Includes unarmed timers, since only removal takes a timer off the list.
    return static_cast<ItemCount>(timers().size());
}
