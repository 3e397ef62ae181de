// The exclusive job-data file writer.
#include "pdeutils/JobDataFile.h"

#include "pdeutils/RandomFileName.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<JobDataWriteHook> gWriteHook{nullptr};

OSStatus fromErrno(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return dskFulErr;
    case EACCES:
    case EPERM:
    case EROFS:
        return permErr;
    case ENOMEM:
        return memFullErr;
    default:
        return ioErr;
    }
}

// Writes every byte through the descriptor; 0 or an errno value.
int writeAll(int fd, const UInt8* bytes, size_t length) {
    while (length > 0) {
        size_t chunk = length > (1u << 20) ? (1u << 20) : length;
        if (JobDataWriteHook hook = gWriteHook.load()) {
            int error = 0;
            if (!hook(chunk, &error)) {
                return error != 0 ? error : EIO;
            }
        }
        ssize_t n = ::write(fd, bytes, chunk);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (n == 0) {
            return EIO;
        }
        bytes += n;
        length -= static_cast<size_t>(n);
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
            return fromErrno(error);
        }
        int error =
            writeAll(fd, CFDataGetBytePtr(data), static_cast<size_t>(CFDataGetLength(data)));
        if (error == 0 && ::fchmod(fd, 0644) != 0) {
            error = errno;
        }
        if (::close(fd) != 0 && error == 0) {
            error = errno;
        }
        if (error != 0) {
            ::unlink(name);
            CFRelease(candidate);
            return fromErrno(error);
        }
        *path = candidate;
        return noErr;
    }
    return dupFNErr;
}
