// The exclusive job-data file writer.
#include "pdeutils/JobDataFile.h"

#include "pdeutils/PosixFile.h"
#include "pdeutils/RandomFileName.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<JobDataWriteHook> gWriteHook{nullptr};

// Asks the test hook, when one is set, whether the next write may go ahead.
int checkWriteHook(size_t piece) {
    if (JobDataWriteHook hook = gWriteHook.load()) {
        int error = 0;
        if (!hook(piece, &error)) {
            return error != 0 ? error : EIO;
        }
    }
    return 0;
}

} // namespace

void SetJobDataWriteHook(JobDataWriteHook hook) {
    gWriteHook.store(hook);
}

OSStatus WriteJobDataFile(const char* prefix, CFDataRef data, CFStringRef* path) {
    if (path == nullptr) {
        return paramErr;
    }
    *path = nullptr;
    if (prefix == nullptr || data == nullptr) {
        return paramErr;
    }
    char name[1024];
    for (int attempt = 0; attempt < kJobDataFileAttempts; ++attempt) {
        CFStringRef candidate = CreateRandomFileName(prefix, name, sizeof name);
        if (candidate == nullptr) {
            return memFullErr;
        }
        int fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            int error = errno;
            CFRelease(candidate);
            if (error == EEXIST || error == ELOOP || error == EINTR) {
                continue; // taken (a file or a link): draw another number
            }
            return OSStatusFromWriteErrno(error);
        }
        int error =
            WriteAllBytes(fd, CFDataGetBytePtr(data), static_cast<size_t>(CFDataGetLength(data)),
                          1u << 20, checkWriteHook);
        if (error == 0 && ::fchmod(fd, 0644) != 0) {
            error = errno;
        }
        if (::close(fd) != 0 && error == 0) {
            error = errno;
        }
        if (error != 0) {
            ::unlink(name);
            CFRelease(candidate);
            return OSStatusFromWriteErrno(error);
        }
        *path = candidate;
        return noErr;
    }
    return dupFNErr;
}
