// FetchWatchdog: bounds a blocking fetch. Made on the worker before the fetch, it runs `expire`
// on a thread of its own when the bound passes first; going (after the fetch) it stops waiting
// and joins that thread, so `expire` never runs once the watchdog is gone. When no thread can be
// created, nothing watches: started() is false and the caller is to give up the fetch.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class FetchWatchdog {
public:
    FetchWatchdog(std::chrono::milliseconds bound, std::function<void()> expire);
    ~FetchWatchdog();
    FetchWatchdog(const FetchWatchdog&) = delete;
    FetchWatchdog& operator=(const FetchWatchdog&) = delete;

    // Whether the bound passed (and `expire` ran).
    bool expired() const;
    // Whether the watching thread runs.
    bool started() const { return mThread.joinable(); }

private:
    void watch(std::chrono::steady_clock::time_point deadline);

    mutable std::mutex mLock;
    std::condition_variable mStopped;
    bool mStop = false;
    bool mExpired = false;
    std::function<void()> mExpire;
    std::thread mThread;
};
