// A POSIX mutex that remembers whether it is locked.
#pragma once

#include <pthread.h>

#include <atomic>

class VYRMutex {
public:
    VYRMutex();
    virtual ~VYRMutex();
    VYRMutex(const VYRMutex&) = delete;
    VYRMutex& operator=(const VYRMutex&) = delete;

    // The POSIX results (0 success); EINVAL when the mutex could not be initialised.
    int lock();
    int unlock();
    // Does not change the locked flag.
    int trylock();
    bool islocked() const { return mLocked.load(); }
    bool isInitialized() const { return mInitialized; }

private:
    pthread_mutex_t mMutex;
    bool mInitialized = false;
    std::atomic<bool> mLocked{false};
};
