// Advisory file locks.
#include "pdeutils/FileLock.h"

#include "pdeutils/PosixFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

FileLock::FileLock(const std::string& lockPath) {
    size_t slash = lockPath.rfind('/');
    // Folders are made only for a path with a folder part; "/x" and "x" skip this step.
    if (slash != std::string::npos && slash > 0) {
        mError = MakeFolders(lockPath.substr(0, slash));
    }
    if (mError != 0) {
        return;
    }
    // O_NOFOLLOW refuses a symbolic link as the lock file.
    mFD = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (mFD < 0) {
        mError = errno;
        return;
    }
    // A signal that interrupts the wait restarts it. Any other failure closes the file and leaves
    // mFD at -1 for the destructor.
    while (::flock(mFD, LOCK_EX) != 0) {
        if (errno != EINTR) {
            mError = errno;
            ::close(mFD);
            mFD = -1;
            return;
        }
    }
}

FileLock::~FileLock() {
    if (mFD >= 0) {
        ::flock(mFD, LOCK_UN);
        ::close(mFD);
    }
}
