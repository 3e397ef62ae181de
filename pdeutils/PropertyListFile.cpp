// Property-list files, read whole and replaced atomically.
#include "pdeutils/PropertyListFile.h"

#include "pdeutils/PosixFile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Process-wide test hook, loaded on every block that Save writes; null means no observer is
// called.
std::atomic<PropertyListFile::WriteObserver> gObserver{nullptr};
// Makes each temporary name unique within the process; joined with the process id, the name also
// differs between processes saving the same file.
std::atomic<unsigned> gTempCounter{0};

// Lists larger than this are not ours: refuse rather than read them into memory.
constexpr size_t kMaxFileSize = 64u << 20;

// Maps an errno value to the status kept in mError: a missing file and a missing folder get their
// own codes, and every other value goes through OSStatusFromWriteErrno.
SInt32 fromErrno(int error) {
    switch (error) {
    case ENOENT:
        return fnfErr;
    case ENOTDIR:
        return dirNFErr;
    default:
        return OSStatusFromWriteErrno(error);
    }
}

// Converts the URL to a POSIX path in a PATH_MAX buffer; false for a null URL, a path that does
// not fit, or an empty result.
bool pathOf(CFURLRef url, std::string& path) {
    char buffer[PATH_MAX];
    if (url == nullptr || !CFURLGetFileSystemRepresentation(
                              url, true, reinterpret_cast<UInt8*>(buffer), sizeof buffer)) {
        return false;
    }
    path = buffer;
    return !path.empty();
}

// Loads the observer once, so a concurrent SetWriteObserver cannot change it between the null test
// and the call.
void notifyObserver(size_t writtenSoFar, size_t total) {
    if (PropertyListFile::WriteObserver observer = gObserver.load()) {
        observer(writtenSoFar, total);
    }
}

} // namespace

void PropertyListFile::SetWriteObserver(WriteObserver observer) {
    gObserver.store(observer);
}

PropertyListFile::PropertyListFile(CFURLRef url, CFOptionFlags mutability, bool flag)
    : mFlag(flag) {
    Init(url, mutability);
}

PropertyListFile::PropertyListFile(CFURLRef folder, CFStringRef name, CFOptionFlags mutability,
                                   bool flag)
    : mFlag(flag) {
    // Null arguments leave mURL null and mValid false; Init is not reached.
    if (folder == nullptr || name == nullptr) {
        mError = paramErr;
        return;
    }
    CFURLRef url = CFURLCreateCopyAppendingPathComponent(nullptr, folder, name, false);
    Init(url, mutability);
    // The appended URL is owned here under the Create rule; Init took its own reference, so this
    // one is released.
    if (url != nullptr) {
        CFRelease(url);
    }
}

PropertyListFile::PropertyListFile(const char* homePath, CFOptionFlags mutability, bool flag)
    : mFlag(flag) {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0' || homePath == nullptr) {
        mError = fnfErr;
        return;
    }
    // HOME and homePath are joined with no separator, so homePath must begin with "/": HOME
    // "/home/u" and "/Library/a.plist" give "/home/u/Library/a.plist".
    std::string path = std::string(home) + homePath;
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>(path.data()), static_cast<CFIndex>(path.size()),
        false);
    Init(url, mutability);
    if (url != nullptr) {
        CFRelease(url);
    }
}

void PropertyListFile::Init(CFURLRef url, CFOptionFlags mutability) {
    // A null URL here means it could not be created, reported as memFullErr.
    if (url == nullptr) {
        mError = memFullErr;
        return;
    }
    mURL = static_cast<CFURLRef>(CFRetain(url));
    CreatePropertyListFromFile(mURL, mutability);
    // Set even when the read failed, so callers check Error() or Get() for the contents.
    mValid = true;
}

PropertyListFile::~PropertyListFile() {
    if (mURL != nullptr) {
        CFRelease(mURL);
    }
    if (mBytes != nullptr) {
        CFRelease(mBytes);
    }
    if (mPlist != nullptr) {
        CFRelease(mPlist);
    }
}

bool PropertyListFile::CreatePropertyListFromFile(CFURLRef url, CFOptionFlags mutability) {
    // Drops the earlier list and bytes first, so a failed reread leaves both null rather than
    // stale.
    if (mPlist != nullptr) {
        CFRelease(mPlist);
        mPlist = nullptr;
    }
    if (mBytes != nullptr) {
        CFRelease(mBytes);
        mBytes = nullptr;
    }
    std::string path;
    if (!pathOf(url, path)) {
        mError = paramErr;
        return false;
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        mError = fromErrno(errno);
        return false;
    }
    std::vector<UInt8> bytes;
    UInt8 buffer[16384];
    int error = 0;
    // Reads 16 KiB blocks until end of file, retrying any read a signal interrupted.
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = errno;
            break;
        }
        if (n == 0) {
            break;
        }
        // Checked before appending, so the data never passes kMaxFileSize; a file of exactly that
        // size is still read.
        if (bytes.size() + static_cast<size_t>(n) > kMaxFileSize) {
            error = EFBIG;
            break;
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(fd);
    if (error != 0) {
        mError = fromErrno(error);
        return false;
    }
    // An empty file gives empty data, which then fails to parse.
    mBytes = CFDataCreate(nullptr, bytes.data(), static_cast<CFIndex>(bytes.size()));
    if (mBytes == nullptr) {
        mError = memFullErr;
        return false;
    }
    mPlist = CFPropertyListCreateWithData(nullptr, mBytes, mutability, nullptr, nullptr);
    // A parse failure reports memFullErr, the same code as an allocation failure.
    mError = mPlist ? noErr : memFullErr;
    return mPlist != nullptr;
}

std::string PropertyListFile::Path() const {
    std::string path;
    return pathOf(mURL, path) ? path : std::string();
}

CFArrayRef PropertyListFile::GetAsArray() const {
    return mPlist && CFGetTypeID(mPlist) == CFArrayGetTypeID() ? static_cast<CFArrayRef>(mPlist)
                                                               : nullptr;
}

bool PropertyListFile::Save(CFPropertyListRef list) {
    std::string path;
    if (list == nullptr || !pathOf(mURL, path)) {
        mError = paramErr;
        return false;
    }
    CFDataRef data =
        CFPropertyListCreateData(nullptr, list, kCFPropertyListXMLFormat_v1_0, 0, nullptr);
    if (data == nullptr) {
        mError = memFullErr;
        return false;
    }
    // The folder is everything before the last slash; a path with no slash uses the current
    // folder.
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    // MakeFolders gives an errno value, 0 on success.
    if (int err = MakeFolders(dir)) {
        CFRelease(data);
        mError = fromErrno(err);
        return false;
    }
    // The lists are the user's own (the address list can lead to a password): mode 0600,
    // whatever the file-creation mask and the mode of the file replaced.
    std::string temp;
    int fd = -1;
    // O_EXCL and O_NOFOLLOW mean an existing file or link at the name is never opened; EEXIST
    // moves on to the next counter value, any other error stops the loop, and at most 100 names
    // are tried.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = path + ".tmp." + std::to_string(::getpid()) + "." +
               std::to_string(gTempCounter.fetch_add(1));
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) {
            break;
        }
    }
    // After the loop, errno still holds the last open's failure.
    if (fd < 0) {
        CFRelease(data);
        mError = fromErrno(errno);
        return false;
    }
    size_t length = static_cast<size_t>(CFDataGetLength(data));
    // Writes in 4096-byte blocks and reports the running total to the observer after each block.
    int error = WriteAllBytes(fd, CFDataGetBytePtr(data), length, 4096, nullptr,
                              [length](size_t done) { notifyObserver(done, length); });
    // The create mode was reduced by the umask; fchmod sets exactly 0600.
    if (error == 0 && ::fchmod(fd, 0600) != 0) {
        error = errno;
    }
    // Flushes the contents before the rename, so a crash after the rename cannot leave the new
    // name on unwritten data.
    if (error == 0 && ::fsync(fd) != 0) {
        error = errno;
    }
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    // The temporary file sits in the same folder, so rename replaces the old file in one step.
    if (error == 0 && ::rename(temp.c_str(), path.c_str()) != 0) {
        error = errno;
    }
    // On any failure the temporary file is removed and the old file stays as it was.
    if (error != 0) {
        ::unlink(temp.c_str());
        CFRelease(data);
        mError = fromErrno(error);
        return false;
    }
    // The written bytes become mBytes; mPlist is not reparsed and still holds the list that was
    // read.
    if (mBytes != nullptr) {
        CFRelease(mBytes);
    }
    mBytes = data;
    mError = noErr;
    return true;
}
