// Worker threads and progress events across threads. The suites' names begin with "Threaded":
// `make test-tsan` runs them under ThreadSanitizer.
#include "TestSupport.h"
#include "ThreadCreationFails.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "pdeutils/CustomCarbonEvent.h"
#include "pdeutils/EventHack.h"
#include "pdeutils/ProgressHandler.h"
#include "pdeutils/VYRMutex.h"
#include "pdeutils/VYRThread.h"
#include "platform/hitoolbox/HeadlessHost.h"

namespace {

using namespace std::chrono_literals;
using testsupport::ThreadCreationFails;

constexpr UInt32 kTintEventClass = 0x4B57436C; // 'KWCl'
constexpr auto kBound = 20s;                   // far beyond what any step here takes

// Runs `step` on another thread and fails (ending the test program) when it does not return
// within kBound: a hang must not pass as a slow test.
template <typename Step> void WithinBound(const char* what, Step&& step) {
    auto done = std::async(std::launch::async, std::forward<Step>(step));
    if (done.wait_for(kBound) != std::future_status::ready) {
        ADD_FAILURE() << what << " did not return";
        std::fflush(nullptr);
        std::_Exit(1);
    }
    done.get();
}

// Waits (bounded) until `flag` is set.
void AwaitFlag(std::mutex& mutex, std::condition_variable& cv, const bool& flag) {
    std::unique_lock<std::mutex> lock(mutex);
    ASSERT_TRUE(cv.wait_for(lock, kBound, [&] { return flag; }));
}

// A worker whose body blocks until cancelProc tells it to stop.
class BlockingThread : public VYRThread {
public:
    BlockingThread() : VYRThread(nullptr, false) {}
    ~BlockingThread() override { cancel(); }

    void threadProc(void*) override {
        std::unique_lock<std::mutex> lock(mMutex);
        mEntered = true;
        mChanged.notify_all();
        mChanged.wait(lock, [this] { return mStop; });
    }
    void cancelProc() override {
        std::lock_guard<std::mutex> lock(mMutex);
        mStop = true;
        ++mCancels;
        mChanged.notify_all();
    }
    void threadDone(void*) override {
        std::lock_guard<std::mutex> lock(mMutex);
        ++mDones;
        mFinished = true;
        mChanged.notify_all();
    }

    std::mutex mMutex;
    std::condition_variable mChanged;
    bool mEntered = false;
    bool mStop = false;
    bool mFinished = false;
    int mCancels = 0;
    int mDones = 0;
};

// A worker that records what its creator set up before run(). The fields are plain: only the
// start gate orders the creator's writes before the worker's reads.
class GateThread : public VYRThread {
public:
    explicit GateThread(int* argument) : VYRThread(argument, false) {}
    ~GateThread() override { cancel(); }

    void threadProc(void* arg) override {
        mEntered.store(true);
        mSawSetup = mSetupDone;
        mSawArgument = *static_cast<int*>(arg);
    }
    void cancelProc() override { ++mCancels; }
    void threadDone(void*) override { ++mDones; }

    bool mSetupDone = false;
    bool mSawSetup = false;
    int mSawArgument = 0;
    std::atomic<bool> mEntered{false};
    std::atomic<int> mCancels{0};
    std::atomic<int> mDones{0};
};

TEST(ThreadedWorker, DoesNotEnterItsBodyUntilRun) {
    int argument = 7;
    GateThread thread(&argument);
    ASSERT_TRUE(thread.isStarted());
    EXPECT_EQ(thread.creationError(), 0);
    std::this_thread::sleep_for(20ms); // room for a worker that would not wait
    EXPECT_FALSE(thread.mEntered.load());
    EXPECT_FALSE(thread.isRunning());
    thread.mSetupDone = true;
    argument = 8;
    EXPECT_EQ(thread.run(), 0);
    thread.join();
    EXPECT_TRUE(thread.mEntered.load());
    EXPECT_TRUE(thread.mSawSetup);
    EXPECT_EQ(thread.mSawArgument, 8);
    EXPECT_EQ(thread.mDones.load(), 1);
    EXPECT_FALSE(thread.isStarted());
}

TEST(ThreadedWorker, CancellingAThreadThatNeverRanReturnsWithoutItsBody) {
    int argument = 0;
    auto thread = std::make_unique<GateThread>(&argument);
    WithinBound("cancel of a thread never run", [&] { thread->cancel(); });
    EXPECT_EQ(thread->mCancels.load(), 1);
    EXPECT_FALSE(thread->mEntered.load());
    EXPECT_EQ(thread->mDones.load(), 0);
    EXPECT_FALSE(thread->isStarted());
    EXPECT_NE(thread->run(), 0); // joined: nothing left to start
    // Deleting a thread never run nor cancelled does not hang either.
    auto idle = std::make_unique<GateThread>(&argument);
    WithinBound("deleting a thread never run", [&] { idle.reset(); });
}

// A thread that cannot be created is not started: run reports the error, its body never runs,
// and cancel, join and deletion neither call cancelProc nor wait for a thread that is not there.
TEST(ThreadedWorker, AThreadThatCannotBeCreatedIsNeverStarted) {
    std::unique_ptr<BlockingThread> thread;
    {
        ThreadCreationFails failing;
        ASSERT_TRUE(failing.Set());
        thread = std::make_unique<BlockingThread>();
    }
    EXPECT_FALSE(thread->isStarted());
    ASSERT_NE(thread->creationError(), 0);
    EXPECT_EQ(thread->run(), thread->creationError());
    WithinBound("cancel and join of a thread never created", [&] {
        thread->cancel();
        thread->join();
    });
    EXPECT_EQ(thread->mCancels, 0);
    EXPECT_FALSE(thread->mEntered);
    EXPECT_EQ(thread->mDones, 0);
    WithinBound("deleting a thread never created", [&] { thread.reset(); });
}

TEST(ThreadedWorker, TeardownStopsABlockedWorker) {
    auto thread = std::make_unique<BlockingThread>();
    ASSERT_EQ(thread->run(), 0);
    AwaitFlag(thread->mMutex, thread->mChanged, thread->mEntered);
    EXPECT_TRUE(thread->isRunning());
    BlockingThread* raw = thread.get();
    WithinBound("teardown of a blocked worker", [&] { raw->teardown(true); });
    EXPECT_EQ(raw->mCancels, 1);
    EXPECT_EQ(raw->mDones, 1);
    EXPECT_FALSE(raw->isRunning());
    WithinBound("deleting a joined thread", [&] { thread.reset(); });
}

TEST(ThreadedWorker, DeletingARunningThreadCancelsAndJoinsIt) {
    auto thread = std::make_unique<BlockingThread>();
    ASSERT_EQ(thread->run(), 0);
    AwaitFlag(thread->mMutex, thread->mChanged, thread->mEntered);
    WithinBound("deleting a blocked worker", [&] { thread.reset(); });
}

TEST(ThreadedWorker, CancelAfterTheBodyFinishedStillCallsCancelProc) {
    BlockingThread thread;
    {
        std::lock_guard<std::mutex> lock(thread.mMutex);
        thread.mStop = true; // the body returns at once
    }
    ASSERT_EQ(thread.run(), 0);
    AwaitFlag(thread.mMutex, thread.mChanged, thread.mFinished);
    thread.cancel();
    EXPECT_EQ(thread.mCancels, 1);
    EXPECT_EQ(thread.mDones, 1);
    thread.cancel(); // joined: nothing more
    EXPECT_EQ(thread.mCancels, 1);
}

TEST(ThreadedWorker, MutexReportsItsState) {
    VYRMutex mutex;
    ASSERT_TRUE(mutex.isInitialized());
    EXPECT_EQ(mutex.lock(), 0);
    EXPECT_TRUE(mutex.islocked());
    int fromOther = -1;
    std::thread([&] { fromOther = mutex.trylock(); }).join();
    EXPECT_NE(fromOther, 0); // held by this thread
    EXPECT_TRUE(mutex.islocked());
    EXPECT_EQ(mutex.unlock(), 0);
    EXPECT_FALSE(mutex.islocked());
}

// ---- Progress events ----

// A panel's handler: posts every report as the panels do.
class TestHandler : public ProgressHandler {
public:
    using ProgressHandler::ProgressHandler;
    OSStatus done() { return postCommand(kCompletionCommand); }
    std::atomic<int> mImps{0};

protected:
    OSStatus startImp(ProgressArg a, ProgressArg, ProgressArg) override {
        return post(kProgressStart, a);
    }
    OSStatus endImp(ProgressArg a, ProgressArg, ProgressArg) override {
        return post(kProgressEnd, a);
    }
    OSStatus updateImp(ProgressArg a, ProgressArg, ProgressArg) override {
        return post(kProgressUpdate, a);
    }
    // a: the error code, b: the step.
    OSStatus errorImp(ProgressArg a, ProgressArg b, ProgressArg, ProgressArg) override {
        ++mImps;
        UInt32 error = UInt32(a);
        return postProgress(kTintEventClass, kProgressError, UInt32(b), &error);
    }
    OSStatus initImp() override { return noErr; }

private:
    OSStatus post(UInt32 attribute, ProgressArg step) {
        ++mImps;
        return postProgress(kTintEventClass, attribute, UInt32(step));
    }
};

struct Received {
    EventClass eventClass;
    EventKind kind;
    HICommand command;
    UInt32 step;
    UInt32 error;
    bool current;
};

// The window and a handler on it that records what reaches it.
class ThreadedProgress : public ::testing::Test {
protected:
    void SetUp() override {
        Rect bounds{100, 100, 400, 600};
        ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &bounds, &mWindow), noErr);
        mHandler = std::make_unique<TestHandler>(mWindow, this);
        static const EventTypeSpec kEvents[] = {{kTintEventClass, kProgressEventKind},
                                                {kEventClassCommand, kEventCommandProcess}};
        ASSERT_EQ(InstallWindowEventHandler(mWindow, Record, 2, kEvents, this, nullptr), noErr);
        _PumpEvents();
    }
    void TearDown() override {
        FlushEventQueue(GetMainEventQueue());
        mHandler.reset();
        DisposeWindow(mWindow);
    }
    static OSStatus Record(EventHandlerCallRef, EventRef event, void* data) {
        auto* self = static_cast<ThreadedProgress*>(data);
        Received r{GetEventClass(event), GetEventKind(event), {}, 0, 0, false};
        GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof r.command,
                          nullptr, &r.command);
        GetEventParameter(event, kProgressParamStep, typeUInt32, nullptr, sizeof r.step, nullptr,
                          &r.step);
        GetEventParameter(event, kProgressParamError, typeUInt32, nullptr, sizeof r.error, nullptr,
                          &r.error);
        r.current = self->mHandler->isCurrent(event);
        self->mReceived.push_back(r);
        return noErr;
    }
    // Runs `work` on a worker thread and waits for it.
    template <typename Work> void OnWorker(Work&& work) {
        std::thread(std::forward<Work>(work)).join();
    }

    WindowRef mWindow = nullptr;
    std::unique_ptr<TestHandler> mHandler;
    std::vector<Received> mReceived;
};

// The main loop sleeps; a worker's report reaches the window and wakes it.
TEST_F(ThreadedProgress, ReportFromWorkerReachesWindowAndWakesMainLoop) {
    std::thread worker([this] {
        auto until = std::chrono::steady_clock::now() + kBound;
        while (!CFRunLoopIsWaiting(CFRunLoopGetMain()) &&
               std::chrono::steady_clock::now() < until) {
            std::this_thread::yield();
        }
        EXPECT_EQ(mHandler->startProgress(kProgressGettingFeatures), noErr);
    });
    CFRunLoopRunResult result = CFRunLoopRunInMode(kCFRunLoopDefaultMode, 60, true);
    worker.join();
    EXPECT_EQ(result, kCFRunLoopRunHandledSource);
    _PumpEvents();
    ASSERT_EQ(mReceived.size(), 1u);
    const Received& r = mReceived[0];
    EXPECT_EQ(r.eventClass, kTintEventClass);
    EXPECT_EQ(r.kind, kProgressEventKind);
    EXPECT_EQ(r.command.commandID, kProgressCommand);
    EXPECT_EQ(r.command.attributes, UInt32(kProgressStart));
    EXPECT_EQ(r.command.menu.menuRef, nullptr);
    EXPECT_EQ(r.command.menu.menuItemIndex, 0);
    EXPECT_EQ(r.step, UInt32(kProgressGettingFeatures));
    EXPECT_TRUE(r.current);
    EXPECT_EQ(GetNumEventsInQueue(GetMainEventQueue()), 0u);
}

// Reports go ahead of events of standard priority already waiting.
TEST_F(ThreadedProgress, ReportsArePostedWithHighPriority) {
    HICommand waiting{0, 0x77616974 /* 'wait' */, {nullptr, 0}};
    CustomCarbonEvent standard(waiting, mWindow, kEventClassCommand, kEventCommandProcess);
    ASSERT_EQ(standard.send(nullptr, kEventPriorityStandard), noErr);
    OnWorker([this] {
        mHandler->updateProgress(kProgressProcessingData);
        mHandler->reportError(24, kProgressConnecting);
        mHandler->endProgress(5);
        mHandler->done();
    });
    _PumpEvents();
    ASSERT_EQ(mReceived.size(), 5u);
    const UInt32 attributes[] = {kProgressUpdate, kProgressError, kProgressEnd};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(mReceived[i].command.attributes, attributes[i]) << i;
    }
    EXPECT_EQ(mReceived[1].error, 24u);
    EXPECT_EQ(mReceived[1].step, UInt32(kProgressConnecting));
    EXPECT_EQ(mReceived[2].step, 5u);
    EXPECT_EQ(mReceived[3].eventClass, kEventClassCommand);
    EXPECT_EQ(mReceived[3].command.commandID, kCompletionCommand);
    EXPECT_EQ(mReceived[4].command.commandID, 0x77616974u);
}

TEST_F(ThreadedProgress, CancelledHandlerAnswers1001AndPostsNothing) {
    mHandler->user_cancel();
    EXPECT_TRUE(mHandler->isCancelled());
    OSStatus start = 0, update = 0, end = 0, init = 0, error = 1;
    OnWorker([&] {
        start = mHandler->startProgress(kProgressConnecting);
        update = mHandler->updateProgress(kProgressConnecting);
        end = mHandler->endProgress(kProgressConnecting);
        init = mHandler->initProgress();
        EXPECT_EQ(GetNumEventsInQueue(GetMainEventQueue()), 0u);
        error = mHandler->reportError(4, kProgressConnecting);
    });
    for (OSStatus status : {start, update, end, init}) {
        EXPECT_EQ(status, 1001);
    }
    EXPECT_EQ(error, noErr);
    EXPECT_EQ(mHandler->mImps.load(), 1); // the error report only
    _PumpEvents();
    ASSERT_EQ(mReceived.size(), 1u);
    EXPECT_EQ(mReceived[0].command.attributes, UInt32(kProgressError));
    EXPECT_FALSE(mReceived[0].current); // posted by a cancelled worker
    mHandler->reset();
    EXPECT_FALSE(mHandler->isCancelled());
    EXPECT_EQ(mHandler->startProgress(kProgressConnecting), noErr);
}

// A cancelled worker's reports that are still queued when the next worker starts are not taken
// for the new worker's; its completion does not arrive at all, whether it finished after its
// cancel or before it, so that a completion that arrives is the current worker's.
TEST_F(ThreadedProgress, ReportsOfACancelledWorkerAreNotCurrent) {
    OnWorker([this] { mHandler->startProgress(kProgressConnecting); });
    mHandler->user_cancel();
    OSStatus late = noErr;
    OnWorker([&] { late = mHandler->done(); }); // it finishes after its cancel
    EXPECT_EQ(late, kProgressCancelled);
    mHandler->reset();
    OnWorker([this] { mHandler->done(); }); // the next worker finishes at once
    mHandler->user_cancel();                // and is cancelled before its completion arrives
    mHandler->reset();
    OnWorker([this] {
        mHandler->startProgress(kProgressInitializing);
        mHandler->done();
    });
    const ItemCount completions = _CountDispatchedCommands(kCompletionCommand);
    _PumpEvents();
    EXPECT_EQ(_CountDispatchedCommands(kCompletionCommand), completions + 1);
    ASSERT_EQ(mReceived.size(), 3u);
    const bool current[] = {false, true, true};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(mReceived[i].current, current[i]) << i;
    }
    EXPECT_EQ(mReceived[2].command.commandID, kCompletionCommand);
}

// A worker's initProgress checks the cancel and then clears the handler's state: a cancel from
// the main thread between the two stays, so that the worker stops.
class CancelledWhileClearing : public TestHandler {
public:
    using TestHandler::TestHandler;
    std::promise<void> mClearing;
    std::promise<void> mCancelled;

protected:
    void clearProgress() override {
        mClearing.set_value();
        EXPECT_EQ(mCancelled.get_future().wait_for(kBound), std::future_status::ready);
        TestHandler::clearProgress();
    }
};

TEST_F(ThreadedProgress, ACancelWhileInitProgressClearsIsKept) {
    CancelledWhileClearing handler(mWindow, nullptr);
    std::future<void> clearing = handler.mClearing.get_future();
    std::thread worker([&] { handler.initProgress(); });
    ASSERT_EQ(clearing.wait_for(kBound), std::future_status::ready);
    handler.user_cancel();
    handler.mCancelled.set_value();
    worker.join();
    EXPECT_TRUE(handler.isCancelled());
    OSStatus start = noErr;
    OnWorker([&] { start = handler.startProgress(kProgressConnecting); });
    EXPECT_EQ(start, kProgressCancelled);
}

TEST_F(ThreadedProgress, EventsWithoutWindowAreNeitherMadeNorPosted) {
    TestHandler orphan(nullptr, nullptr);
    OSStatus status = noErr;
    OnWorker([&] { status = orphan.startProgress(kProgressConnecting); });
    EXPECT_EQ(status, paramErr);
    HICommand command{0, kCompletionCommand, {nullptr, 0}};
    CustomCarbonEvent event(command, nullptr, kEventClassCommand, kEventCommandProcess);
    EXPECT_FALSE(event.isValid());
    UInt32 value = 1;
    EXPECT_EQ(event.addParameter(kProgressParamStep, &value, sizeof value, typeUInt32), paramErr);
    EXPECT_EQ(event.setEventTarget(GetWindowEventTarget(mWindow)), paramErr);
    EXPECT_EQ(event.send(nullptr, kEventPriorityHigh), paramErr);
    EXPECT_EQ(GetNumEventsInQueue(GetMainEventQueue()), 0u);
}

// The wake-up source is made once, when the library is loaded; a worker's wake-up then ends the
// main loop's wait even when nothing was posted.
TEST_F(ThreadedProgress, WakeUpSourceIsMadeOnceAndWakesTheMainLoop) {
    EXPECT_EQ(EventHack::testHack(), -1);
    std::thread worker([] {
        auto until = std::chrono::steady_clock::now() + kBound;
        while (!CFRunLoopIsWaiting(CFRunLoopGetMain()) &&
               std::chrono::steady_clock::now() < until) {
            std::this_thread::yield();
        }
        EventHack::wakeHack();
    });
    CFRunLoopRunResult result = CFRunLoopRunInMode(kCFRunLoopDefaultMode, 60, true);
    worker.join();
    EXPECT_EQ(result, kCFRunLoopRunHandledSource);
}

} // namespace
