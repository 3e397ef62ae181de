// Descriptor-level write helpers.
#include "pdeutils/PosixFile.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

OSStatus OSStatusFromWriteErrno(int error) {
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

int WriteAllBytes(int fd, const UInt8* bytes, size_t length, size_t chunk,
                  const std::function<int(size_t piece)>& beforeWrite,
                  const std::function<void(size_t writtenSoFar)>& afterWrite) {
    if (chunk == 0) {
        return EINVAL;
    }
    size_t done = 0;
    while (done < length) {
        // Each piece is at most chunk bytes: length 10 with chunk 4 writes 4, 4, then 2. After a
        // short write, the next piece starts at the first unwritten byte.
        size_t piece = length - done > chunk ? chunk : length - done;
        if (beforeWrite) {
            if (int error = beforeWrite(piece)) {
                return error;
            }
        }
        ssize_t n = ::write(fd, bytes + done, piece);
        if (n < 0) {
            // An interrupted write is retried with the same piece, and beforeWrite is called again
            // for it.
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (n == 0) {
            return EIO; // no progress: stop rather than spin
        }
        done += static_cast<size_t>(n);
        if (afterWrite) {
            afterWrite(done);
        }
    }
    return 0;
}

int MakeFolders(const std::string& dir) {
    if (dir.empty()) {
        return 0;
    }
    struct stat st;
    if (::stat(dir.c_str(), &st) == 0) {
        return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    }
    size_t slash = dir.rfind('/');
    // Parents are made first, by recursion; slash > 0 stops it before an empty parent, as in "/a".
    if (slash != std::string::npos && slash > 0) {
        if (int err = MakeFolders(dir.substr(0, slash))) {
            return err;
        }
    }
    // EEXIST is accepted for a folder made between the stat and this call.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        return errno;
    }
    return 0;
}
