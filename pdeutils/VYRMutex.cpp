// A POSIX mutex that remembers whether it is locked.
#include "pdeutils/VYRMutex.h"

#include <cerrno>

// mInitialized comes from pthread_mutex_init's result; when that fails, every operation returns
// EINVAL and the destructor skips pthread_mutex_destroy.
VYRMutex::VYRMutex() : mInitialized(pthread_mutex_init(&mMutex, nullptr) == 0) {}

VYRMutex::~VYRMutex() {
    if (mInitialized) {
        pthread_mutex_destroy(&mMutex);
    }
}

int VYRMutex::lock() {
    int result = mInitialized ? pthread_mutex_lock(&mMutex) : EINVAL;
    if (result == 0) {
        // Set only after pthread_mutex_lock succeeds, so a failed lock leaves islocked() as it
        // was.
        mLocked.store(true);
    }
    return result;
}

int VYRMutex::unlock() {
    int result = mInitialized ? pthread_mutex_unlock(&mMutex) : EINVAL;
    if (result == 0) {
        mLocked.store(false);
    }
    return result;
}

int VYRMutex::trylock() {
    return mInitialized ? pthread_mutex_trylock(&mMutex) : EINVAL;
}
