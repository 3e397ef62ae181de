// The exclusive job-data file writer.
#include "pdeutils/JobDataFile.h"

#include "pdeutils/PosixFile.h"
#include "pdeutils/RandomFileName.h"
#include "pdeutils/SpoolerAccess.h"
#include "platform/hitoolbox/Gestalt.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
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

// Why the spooler's user cannot be given read access alone, for the outcomes that make a file
// without a password readable by everyone rather than stop the print.
struct OpenAccessReason {
    SpoolerAccess access;
    const char* why;
};
constexpr OpenAccessReason kOpenAccessReasons[] = {
    {SpoolerAccess::kNoAccessLists, "the file system takes no access lists"},
    {SpoolerAccess::kNoSuchUser, "the print spooler's user does not exist"},
    {SpoolerAccess::kLookupFailed, "the print spooler's user could not be looked up"},
};

const char* openAccessReason(SpoolerAccess access) {
    for (const OpenAccessReason& reason : kOpenAccessReasons) {
        if (reason.access == access) {
            return reason.why;
        }
    }
    return nullptr;
}

// Once in the process, whichever bundle's copy of this library comes first (Gestalt registers a
// selector only once, atomically).
void warnOnce(const char* why) {
    if (NewGestaltValue(kJobDataReadableWarnedSelector, 1) == noErr) {
        std::fprintf(stderr, "Vanta: job-data files are readable by every local user: %s\n", why);
    }
}

// limitAccess refused a file that carries a password (no errno value is negative).
constexpr int kJobDataRefused = -1;

// Owner and spooler's user only. Where that cannot be, a file that carries a password is refused
// and any other gets mode 0644 so that the job still reaches the filter; *why says why. 0,
// kJobDataRefused or an errno value.
int limitAccess(int fd, JobDataContent content, const char** why) {
    const SpoolerGrant grant = GrantSpoolerRead(fd);
    *why = openAccessReason(grant.access);
    if (grant.access == SpoolerAccess::kGranted) {
        return 0;
    }
    if (*why == nullptr) {
        return grant.error != 0 ? grant.error : EACCES;
    }
    if (content == JobDataContent::kCarriesPassword) {
        return kJobDataRefused;
    }
    warnOnce(*why);
    return ::fchmod(fd, 0644) == 0 ? 0 : errno;
}

OSStatus statusOf(int error) {
    return error == kJobDataRefused ? kJobDataNotPrivateErr : OSStatusFromWriteErrno(error);
}

} // namespace

void SetJobDataWriteHook(JobDataWriteHook hook) {
    gWriteHook.store(hook);
}

OSStatus WriteJobDataFile(const char* prefix, CFDataRef data, JobDataContent content,
                          CFStringRef* path, const char** openReason) {
    const char* why = nullptr;
    if (openReason != nullptr) {
        *openReason = nullptr;
    }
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
        int error = limitAccess(fd, content, &why);
        if (openReason != nullptr) {
            *openReason = why;
        }
        if (error == 0) {
            error =
                WriteAllBytes(fd, CFDataGetBytePtr(data),
                              static_cast<size_t>(CFDataGetLength(data)), 1u << 20, checkWriteHook);
        }
        if (::close(fd) != 0 && error == 0) {
            error = errno;
        }
        if (error != 0) {
            ::unlink(name);
            CFRelease(candidate);
            return statusOf(error);
        }
        *path = candidate;
        return noErr;
    }
    return dupFNErr;
}
