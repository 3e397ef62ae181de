/*
 * Bounds a fetch with a helper thread that waits on a condition variable until the deadline or
 * until the destructor sets mStop. Only on a timeout does it record mExpired and call the expire
 * callback.
 */
#include "plugins/tintpane/FetchWatchdog.h"

#include <system_error>

FetchWatchdog::FetchWatchdog(std::chrono::milliseconds bound, std::function<void()> expire)
    : mExpire(std::move(expire)) {
    try {
        mThread =
            std::thread(&FetchWatchdog::watch, this, std::chrono::steady_clock::now() + bound);
    } catch (const std::system_error&) {
        // No thread to be had (EAGAIN): started() tells the caller, who does not go unbounded.
    }
}

FetchWatchdog::~FetchWatchdog() {
    {
        std::lock_guard<std::mutex> guard(mLock);
        mStop = true;
    }
    mStopped.notify_all();
    if (mThread.joinable()) {
        mThread.join();
    }
}

bool FetchWatchdog::expired() const {
    std::lock_guard<std::mutex> guard(mLock);
    return mExpired;
}

void FetchWatchdog::watch(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock<std::mutex> wait(mLock);
    if (mStopped.wait_until(wait, deadline, [this] { return mStop; })) {
        return;
    }
    mExpired = true;
    // The lock is released before the callback runs, so expired() and the destructor's lock are
    // not held up while `expire` works.
    wait.unlock();
    mExpire();
}
