// The main event queue and the run loop: priorities, posting from worker threads while the main
// thread pumps, and run-loop sources signalled from another thread.
#include "ToolkitTestSupport.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace toolkit_test;

namespace {

constexpr EventClass kProgressClass = fourCC("KWCl");
constexpr EventKind kProgressKind = fourCC("KWTy");
constexpr EventParamName kIndex = fourCC("kcod");
constexpr EventParamName kWorker = fourCC("kwrk");

struct Received {
    std::vector<std::pair<UInt32, UInt32>> events; // (worker, index)
    std::thread::id thread;

    std::vector<UInt32> indexes() const {
        std::vector<UInt32> out;
        for (auto& [worker, index] : events) {
            out.push_back(index);
        }
        return out;
    }
};

OSStatus receive(EventHandlerCallRef, EventRef e, void* data) {
    auto* r = static_cast<Received*>(data);
    UInt32 worker = 0, index = 0;
    GetEventParameter(e, kWorker, typeUInt32, nullptr, sizeof worker, nullptr, &worker);
    GetEventParameter(e, kIndex, typeUInt32, nullptr, sizeof index, nullptr, &index);
    r->events.emplace_back(worker, index);
    r->thread = std::this_thread::get_id();
    return noErr;
}

// A progress-style event for the window, as a worker makes it (a new reference).
EventRef progressEvent(EventTargetRef target, UInt32 worker, UInt32 index) {
    EventRef e = nullptr;
    CreateEvent(nullptr, kProgressClass, kProgressKind, 0, kEventAttributeUserEvent, &e);
    SetEventParameter(e, kWorker, typeUInt32, sizeof worker, &worker);
    SetEventParameter(e, kIndex, typeUInt32, sizeof index, &index);
    SetEventParameter(e, kEventParamPostTarget, typeEventTargetRef, sizeof target, &target);
    return e;
}

// Posts a progress-style event to the window, as a worker does.
void post(EventTargetRef target, UInt32 worker, UInt32 index, EventPriority priority) {
    EventRef e = progressEvent(target, worker, index);
    PostEventToQueue(GetMainEventQueue(), e, priority);
    ReleaseEvent(e);
}

class ThreadedQueue : public ToolkitTest {};

// Records the progress-style events that reach the window; its event target.
EventTargetRef receiveOn(WindowRef w, Received& received) {
    const EventTypeSpec spec{kProgressClass, kProgressKind};
    InstallWindowEventHandler(w, receive, 1, &spec, &received, nullptr);
    return GetWindowEventTarget(w);
}

} // namespace

TEST_F(ThreadedQueue, HigherPrioritiesFirstThenPostingOrder) {
    TestWindow w;
    Received received;
    EventTargetRef target = receiveOn(w, received);
    post(target, 0, 1, kEventPriorityLow);
    post(target, 0, 2, kEventPriorityStandard);
    post(target, 0, 3, kEventPriorityHigh);
    post(target, 0, 4, kEventPriorityHigh);
    post(target, 0, 5, kEventPriorityStandard);
    EXPECT_EQ(GetNumEventsInQueue(GetMainEventQueue()), 5u);
    EXPECT_EQ(_PumpEvents(), 5u);
    EXPECT_EQ(received.indexes(), (std::vector<UInt32>{3, 4, 2, 5, 1}));
}

// A posted event taken out of the queue is neither dispatched nor counted; taking it out twice
// is refused.
TEST_F(ThreadedQueue, RemovedEventIsNotDispatched) {
    TestWindow w;
    Received received;
    EventTargetRef target = receiveOn(w, received);
    EventRef kept = progressEvent(target, 0, 2);
    post(target, 0, 1, kEventPriorityStandard);
    ASSERT_EQ(PostEventToQueue(GetMainEventQueue(), kept, kEventPriorityStandard), noErr);
    post(target, 0, 3, kEventPriorityStandard);
    EXPECT_EQ(RemoveEventFromQueue(GetMainEventQueue(), kept), noErr);
    EXPECT_EQ(RemoveEventFromQueue(GetMainEventQueue(), kept), eventNotInQueueErr);
    EXPECT_EQ(_PumpEvents(), 2u);
    EXPECT_EQ(received.indexes(), (std::vector<UInt32>{1, 3}));
    ReleaseEvent(kept);
}

// Two workers post while the main thread pumps: every event arrives once, on the main thread,
// in each worker's own order.
TEST_F(ThreadedQueue, WorkersPostWhileTheMainThreadPumps) {
    TestWindow w;
    Received received;
    const EventTypeSpec spec{kProgressClass, kProgressKind};
    InstallWindowEventHandler(w, receive, 1, &spec, &received, nullptr);
    EventTargetRef target = GetWindowEventTarget(w);
    constexpr UInt32 kPerWorker = 2000;
    std::atomic<bool> go{false};
    std::vector<std::thread> workers;
    for (UInt32 worker = 1; worker <= 2; ++worker) {
        workers.emplace_back([&, worker] {
            while (!go.load()) {
                std::this_thread::yield();
            }
            for (UInt32 i = 0; i < kPerWorker; ++i) {
                post(target, worker, i, kEventPriorityHigh);
            }
        });
    }
    go.store(true);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (received.events.size() < 2 * kPerWorker && std::chrono::steady_clock::now() < deadline) {
        _WaitForEvents(0.1);
    }
    for (auto& t : workers) {
        t.join();
    }
    _PumpEvents();
    ASSERT_EQ(received.events.size(), 2 * kPerWorker);
    EXPECT_EQ(received.thread, std::this_thread::get_id());
    UInt32 next[3] = {0, 0, 0};
    for (auto& [worker, index] : received.events) {
        ASSERT_TRUE(worker == 1 || worker == 2);
        EXPECT_EQ(index, next[worker]) << "worker " << worker;
        next[worker] = index + 1;
    }
}

// The wake-up of a modal main loop: a source signalled from a worker, then CFRunLoopWakeUp.
TEST_F(ThreadedQueue, SourceSignalledFromAWorkerWakesTheMainLoop) {
    struct State {
        std::atomic<int> performed{0};
        std::thread::id performer;
    } state;
    CFRunLoopSourceContext context{};
    context.info = &state;
    context.perform = [](void* info) {
        auto* s = static_cast<State*>(info);
        s->performer = std::this_thread::get_id();
        s->performed.fetch_add(1);
    };
    CFRunLoopSourceRef source = CFRunLoopSourceCreate(nullptr, 0, &context);
    CFRunLoopRef main = CFRunLoopGetCurrent();
    ASSERT_EQ(main, CFRunLoopGetMain());
    CFRunLoopAddSource(main, source, kCFRunLoopCommonModes);

    std::thread worker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        CFRunLoopSourceSignal(source);
        CFRunLoopWakeUp(main);
    });
    const auto start = std::chrono::steady_clock::now();
    CFRunLoopRunResult result = CFRunLoopRunInMode(kCFRunLoopDefaultMode, 10.0, true);
    const auto waited = std::chrono::steady_clock::now() - start;
    worker.join();
    EXPECT_EQ(result, kCFRunLoopRunHandledSource);
    EXPECT_EQ(state.performed.load(), 1);
    EXPECT_EQ(state.performer, std::this_thread::get_id());
    EXPECT_LT(waited, std::chrono::seconds(5));

    // Invalidated, the source is out of the loop and never performed again.
    CFRunLoopSourceInvalidate(source);
    EXPECT_FALSE(CFRunLoopContainsSource(main, source, kCFRunLoopDefaultMode));
    CFRunLoopSourceSignal(source);
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
    EXPECT_EQ(state.performed.load(), 1);
    CFRelease(source);
}

TEST_F(ThreadedQueue, RunInModeEnds) {
    // A thread's own loop without sources has nothing to wait for.
    std::thread([] {
        EXPECT_NE(CFRunLoopGetCurrent(), CFRunLoopGetMain());
        EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 10.0, false), kCFRunLoopRunFinished);
    }).join();
    GetMainEventQueue(); // its source keeps the common modes busy
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.01, false), kCFRunLoopRunTimedOut);
    CFRunLoopRef main = CFRunLoopGetCurrent();
    std::thread stopper([main] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        CFRunLoopStop(main);
    });
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 10.0, false), kCFRunLoopRunStopped);
    stopper.join();
}

// A handler that posts to its own window on every event cannot hold the pump.
TEST_F(ThreadedQueue, SelfPostingHandlerDoesNotHoldThePump) {
    TestWindow w;
    const EventTypeSpec spec{kProgressClass, kProgressKind};
    InstallWindowEventHandler(
        w,
        [](EventHandlerCallRef, EventRef, void* data) -> OSStatus {
            post(GetWindowEventTarget(static_cast<WindowRef>(data)), 0, 0, kEventPriorityHigh);
            return noErr;
        },
        1, &spec, w.window, nullptr);
    post(GetWindowEventTarget(w), 0, 0, kEventPriorityHigh);
    EXPECT_GT(_PumpEvents(), 0u);
    EXPECT_EQ(GetNumEventsInQueue(GetMainEventQueue()), 1u);
    FlushEventQueue(GetMainEventQueue());
}

// A host waits for workers by the commands dispatched from the queue; commands sent directly do
// not count.
TEST_F(ThreadedQueue, DispatchedCommandsAreCounted) {
    const UInt32 done = fourCC("Kdon");
    auto commandEvent = [](UInt32 id) {
        EventRef e = nullptr;
        CreateEvent(nullptr, kEventClassCommand, kEventCommandProcess, 0, 0, &e);
        HICommand command{0, id, {nullptr, 0}};
        SetEventParameter(e, kEventParamDirectObject, typeHICommand, sizeof command, &command);
        return e;
    };
    const ItemCount before = _CountDispatchedCommands(done);
    EventRef sent = commandEvent(done);
    SendEventToEventTarget(sent, GetApplicationEventTarget());
    ReleaseEvent(sent);
    std::thread worker([&] {
        for (UInt32 id : {done, fourCC("othr"), done}) {
            EventRef e = commandEvent(id);
            PostEventToQueue(GetMainEventQueue(), e, kEventPriorityHigh);
            ReleaseEvent(e);
        }
    });
    worker.join();
    EXPECT_EQ(_CountDispatchedCommands(done), before);
    _PumpEvents();
    EXPECT_EQ(_CountDispatchedCommands(done), before + 2);
}
