// An advisory lock (flock) on a lock file, held for the object's lifetime: the processes that
// share a per-user file take it around their read-modify-write of that file.
#pragma once

#include <string>

class FileLock {
public:
    // Creates the lock file (and its folder) when missing, then waits for the exclusive lock.
    explicit FileLock(const std::string& lockPath);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // 0 when the lock is held, else the errno value that prevented it.
    int error() const { return mError; }

private:
    int mFD = -1;
    int mError = 0;
};
