#include "plugins/tintpane/FetchWatchdog.h"

FetchWatchdog::FetchWatchdog(std::chrono::milliseconds bound, std::function<void()> expire)
    : mExpire(std::move(expire)) {
    mThread = std::thread(&FetchWatchdog::watch, this, std::chrono::steady_clock::now() + bound);
}

FetchWatchdog::~FetchWatchdog() {
    {
        std::lock_guard<std::mutex> guard(mLock);
        mStop = true;
    }
    mStopped.notify_all();
    mThread.join();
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
    wait.unlock();
    mExpire();
}
