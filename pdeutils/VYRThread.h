// A worker thread with a start gate.
//
// The constructor creates the POSIX thread, which waits at the gate; run() opens the gate and the
// worker calls threadProc(arg), then threadDone(arg). So the worker never enters a virtual
// operation of an object still being built: the creator calls run() once the whole object (and
// whatever the worker uses) is set up. A subclass asked to start at once calls run() at the end
// of its own constructor.
//
// teardown(cancelling), cancel() and join() are for the creating (main) thread. Teardown of a
// thread that was created and not yet joined calls cancelProc() when cancelling (so a blocked
// worker is told to stop before the join waits for it), opens the gate so that a worker that was
// never run leaves without entering its body, and joins. Subclasses call cancel() in their
// destructor, before anything the worker uses goes away; the base destructor only opens the gate
// and joins, as the subclass's operations are gone by then.
#pragma once

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

class VYRThread {
public:
    VYRThread(void* arg, bool startNow = false);
    virtual ~VYRThread();
    VYRThread(const VYRThread&) = delete;
    VYRThread& operator=(const VYRThread&) = delete;

    // Opens the gate: 0, or the creation error when the thread could not be created.
    virtual int run();
    virtual void threadProc(void* arg) = 0;
    // Tells a running worker to stop (any thread may call it; it must not block).
    virtual void cancelProc() = 0;
    virtual void cancel();
    virtual void threadDone(void* arg) = 0;
    // Waits for the worker when it was created and not yet joined.
    virtual void join();
    virtual void teardown(bool cancelling);

    // True from the worker's entry into threadProc until threadDone has returned.
    bool isRunning() const { return mRunning.load(); }
    // Created and not yet joined.
    bool isStarted() const { return mStarted.load(); }
    // 0, or the error pthread_create reported.
    int creationError() const { return mCreationError; }
    bool startsNow() const { return mStartNow; }

private:
    enum class Gate { closed, open, torn };
    static void* startRoutine(void* self);
    // Waits at the gate; true when the worker is to run its body.
    bool passGate();
    void openGate(Gate how);

    pthread_t mThread{};
    void* mArg;
    std::mutex mGateMutex;
    std::condition_variable mGateOpened;
    Gate mGate = Gate::closed;
    std::atomic<bool> mStarted{false};
    std::atomic<bool> mRunning{false};
    int mCreationError = 0;
    bool mStartNow;
};
