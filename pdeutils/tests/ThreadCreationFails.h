// A test's way to make thread creation fail: while a ThreadCreationFails lives, the process's
// default thread stack is larger than any address space, so that creating a thread with default
// attributes (pthread_create without attributes, std::thread) fails with EAGAIN.
#pragma once

#include <pthread.h>

#include <cstddef>

namespace testsupport {

class ThreadCreationFails {
public:
    ThreadCreationFails() {
        pthread_getattr_default_np(&mSaved);
        pthread_attr_t huge;
        pthread_attr_init(&huge);
        pthread_attr_setstacksize(&huge, size_t(1) << 50);
        mSet = pthread_setattr_default_np(&huge) == 0;
        pthread_attr_destroy(&huge);
    }
    ~ThreadCreationFails() {
        pthread_setattr_default_np(&mSaved);
        pthread_attr_destroy(&mSaved);
    }
    bool Set() const { return mSet; }

private:
    pthread_attr_t mSaved;
    bool mSet = false;
};

} // namespace testsupport
