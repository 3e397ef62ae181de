// A worker thread with a start gate that teardown can open.
#include "pdeutils/VYRThread.h"

VYRThread::VYRThread(void* arg, bool startNow) : mArg(arg), mStartNow(startNow) {
    // The new thread gets this object and at once blocks in passGate, so it reaches no virtual
    // operation before run().
    mCreationError = pthread_create(&mThread, nullptr, startRoutine, this);
    mStarted.store(mCreationError == 0);
}

VYRThread::~VYRThread() {
    // Opening the gate as torn first means a worker that was never run leaves passGate with false
    // and skips its body, so the join below cannot wait forever.
    openGate(Gate::torn);
    join();
}

void* VYRThread::startRoutine(void* self) {
    auto* thread = static_cast<VYRThread*>(self);
    if (thread->passGate()) {
        thread->mRunning.store(true);
        thread->threadProc(thread->mArg);
        thread->threadDone(thread->mArg);
        thread->mRunning.store(false);
    }
    return nullptr;
}

bool VYRThread::passGate() {
    std::unique_lock<std::mutex> lock(mGateMutex);
    // The predicate also covers an openGate that ran before this wait began.
    mGateOpened.wait(lock, [this] { return mGate != Gate::closed; });
    return mGate == Gate::open;
}

void VYRThread::openGate(Gate how) {
    {
        std::lock_guard<std::mutex> lock(mGateMutex);
        // Only the first opening counts: a run() after teardown cannot start the body, and a
        // teardown after run() does not stop it.
        if (mGate == Gate::closed) {
            mGate = how;
        }
    }
    mGateOpened.notify_all();
}

int VYRThread::run() {
    if (!mStarted.load()) {
        // -1 when the thread was created but has already been joined.
        return mCreationError != 0 ? mCreationError : -1;
    }
    openGate(Gate::open);
    return 0;
}

void VYRThread::cancel() {
    teardown(true);
}

void VYRThread::join() {
    // exchange lets only the first caller join; later calls, and calls for a thread never created,
    // return at once.
    if (mStarted.exchange(false)) {
        pthread_join(mThread, nullptr);
        mRunning.store(false);
    }
}

void VYRThread::teardown(bool cancelling) {
    if (!mStarted.load()) {
        return;
    }
    if (cancelling) {
        cancelProc();
    }
    openGate(Gate::torn);
    join();
}
