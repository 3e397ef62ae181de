// Preference domains: a cache of each domain's file and the changes not yet written.
#include "platform/cf/CFPreferences.h"

#include "platform/cf/CFData.h"
#include "platform/cf/CFDictionary.h"
#include "platform/cf/CFPropertyList.h"
#include "platform/cf/CFRef.h"
#include "platform/cf/CFStringUTF8.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <pwd.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// values answers reads at once, including changes not yet written; pending keeps the same changes
// so that synchronising can replay them over a fresh read of the file.
struct Domain {
    CFRef<CFMutableDictionaryRef> values;  // as last read from the file, with changes applied
    CFRef<CFMutableDictionaryRef> pending; // key -> new value, or kCFNull for a removal
};

// Guards gDomains and every cached dictionary. It is held across file reads and writes, so
// synchronisations within one process run one at a time.
std::mutex gLock;
std::map<std::string, Domain> gDomains; // by file path, so a new HOME is a new set of domains

// HOME wins when it is set and non-empty; otherwise the password database is used, and "/tmp" is
// the last resort.
std::string homeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') {
        return home;
    }
    const passwd* pw = getpwuid(getuid());
    return pw != nullptr && pw->pw_dir != nullptr ? pw->pw_dir : "/tmp";
}

std::string preferencesFolder() {
    return homeFolder() + "/Library/Preferences";
}

// "" for a domain name that is not a plain file name.
std::string domainPath(CFStringRef applicationID) {
    const std::string name = CFStringToUTF8(applicationID);
    // A name starting with '.' or containing '/' could leave the Preferences folder or hide the
    // file, so it gets no path. Every caller then returns early.
    if (name.empty() || name[0] == '.' || name.find('/') != std::string::npos) {
        return "";
    }
    return preferencesFolder() + "/" + name + ".plist";
}

// Keys and values are retained by the dictionary, using the standard CF type callbacks.
CFMutableDictionaryRef newDictionary() {
    return CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                     &kCFTypeDictionaryValueCallBacks);
}

// Reads until end of file and retries reads interrupted by a signal. Any other error gives false,
// so a partial read is never taken as the whole file.
bool readAll(int fd, std::vector<UInt8>& bytes) {
    UInt8 chunk[8192];
    for (;;) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n == 0) {
            return true;
        }
        if (n < 0 && errno != EINTR) {
            return false;
        }
        if (n > 0) {
            bytes.insert(bytes.end(), chunk, chunk + n);
        }
    }
}

// The file's dictionary: empty when the file does not exist, null when it cannot be read. A file
// that is not a dictionary property list counts as empty (it is replaced on the next write).
CFMutableDictionaryRef readDomainFile(const std::string& path) {
    // O_NOFOLLOW refuses a symbolic link at the final path component. Only a missing file counts
    // as empty; any other open error gives null, so the caller does not treat unreadable
    // preferences as empty ones.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return errno == ENOENT ? newDictionary() : nullptr;
    }
    std::vector<UInt8> bytes;
    const bool ok = readAll(fd, bytes);
    close(fd);
    if (!ok) {
        return nullptr;
    }
    CFRef<CFDataRef> data(CFDataCreate(nullptr, bytes.data(), static_cast<CFIndex>(bytes.size())));
    CFRef<CFPropertyListRef> plist(
        data ? CFPropertyListCreateWithData(nullptr, data.get(), 0, nullptr, nullptr) : nullptr);
    // An unparsable or non-dictionary file reads as empty, and the next synchronisation overwrites
    // it.
    if (!plist || CFGetTypeID(plist.get()) != CFDictionaryGetTypeID()) {
        return newDictionary();
    }
    // The parsed dictionary is copied into a mutable one, because applyChange edits it in place.
    return CFDictionaryCreateMutableCopy(nullptr, 0, static_cast<CFDictionaryRef>(plist.get()));
}

// Creates each ancestor in turn with mode 0700. For "/h/u/Library/Preferences" it makes "/h",
// "/h/u", "/h/u/Library" and then the full path. Starting the search at 1 skips the root slash,
// and folders that already exist are accepted.
bool makeFolders(const std::string& path) {
    for (size_t at = 1; (at = path.find('/', at)) != std::string::npos; ++at) {
        const std::string part = path.substr(0, at);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
    }
    return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

// Loops over partial writes and retries on EINTR. A write that returns 0 counts as a failure, so
// the loop cannot spin forever.
bool writeAll(int fd, const UInt8* bytes, size_t length) {
    while (length > 0) {
        const ssize_t n = write(fd, bytes, length);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        bytes += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

// The new content goes to a temporary file beside the target and is then renamed over it. A reader
// therefore sees either the old file or the whole new one, and any failure leaves the old file
// untouched.
bool writeDomainFile(const std::string& path, CFDictionaryRef values) {
    CFRef<CFDataRef> data(
        CFPropertyListCreateData(nullptr, values, kCFPropertyListXMLFormat_v1_0, 0, nullptr));
    if (!data) {
        return false;
    }
    std::string temp = path + ".XXXXXX";
    const int fd = mkostemp(temp.data(), O_CLOEXEC); // created 0600
    if (fd < 0) {
        return false;
    }
    // fsync before the rename makes sure the data is on disk before the new name points at it.
    bool ok = fchmod(fd, 0600) == 0 &&
              writeAll(fd, CFDataGetBytePtr(data.get()), CFDataGetLength(data.get())) &&
              fsync(fd) == 0;
    // close is always called; its result counts too, because a failed close can report a lost
    // write.
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        unlink(temp.c_str());
    }
    return ok;
}

// kCFNull marks a removal. The same function updates the cache directly and serves as the
// CFDictionaryApplyFunction callback that replays pending changes.
void applyChange(const void* key, const void* value, void* context) {
    auto* values = static_cast<CFMutableDictionaryRef>(context);
    if (value == kCFNull) {
        CFDictionaryRemoveValue(values, key);
    } else {
        CFDictionarySetValue(values, key, value);
    }
}

// The domain's cache, read from its file the first time; null when the file cannot be read.
Domain* domainFor(const std::string& path) {
    // operator[] creates an empty Domain on first use. If the read fails, values stays null, so
    // the next call tries the file again instead of caching a failure.
    Domain& d = gDomains[path];
    if (!d.values) {
        d.values.reset(readDomainFile(path));
        if (!d.values) {
            return nullptr;
        }
        d.pending.reset(newDictionary());
    }
    return &d;
}

// An advisory lock on "<path>.lock" for the read-merge-write of a synchronisation.
class FileLock {
public:
    // The lock sits on a separate ".lock" file because the preferences file itself is replaced by
    // rename, and a lock on it would stay with the old inode. If open or flock fails, held()
    // reports false.
    explicit FileLock(const std::string& path)
        : mFd(open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)) {
        if (mFd >= 0 && flock(mFd, LOCK_EX) != 0) {
            close(mFd);
            mFd = -1;
        }
    }
    // Closing the descriptor releases the flock lock.
    ~FileLock() {
        if (mFd >= 0) {
            close(mFd);
        }
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool held() const { return mFd >= 0; }

private:
    int mFd;
};

} // namespace

CFPropertyListRef CFPreferencesCopyAppValue(CFStringRef key, CFStringRef applicationID) {
    const std::string path = domainPath(applicationID);
    if (key == nullptr || path.empty()) {
        return nullptr;
    }
    std::lock_guard<std::mutex> hold(gLock);
    Domain* d = domainFor(path);
    // Answers from the cache, so values set in this process show even before they are
    // synchronised; an unreadable domain reads as empty.
    const void* value = d != nullptr ? CFDictionaryGetValue(d->values.get(), key) : nullptr;
    return value != nullptr ? CFRetain(value) : nullptr;
}

void CFPreferencesSetAppValue(CFStringRef key, CFPropertyListRef value, CFStringRef applicationID) {
    const std::string path = domainPath(applicationID);
    if (key == nullptr || path.empty()) {
        return;
    }
    std::lock_guard<std::mutex> hold(gLock);
    Domain* d = domainFor(path);
    if (d == nullptr) {
        return;
    }
    // A deep copy keeps later changes to the caller's mutable containers out of the cache. A value
    // that is not a property list cannot be copied and is ignored.
    CFRef<CFPropertyListRef> copy(value != nullptr ? CFPropertyListCreateDeepCopy(nullptr, value, 0)
                                                   : nullptr);
    if (value != nullptr && !copy) {
        return;
    }
    const void* stored = copy ? copy.get() : kCFNull;
    applyChange(key, stored, d->values.get());
    // A later set of the same key replaces its earlier pending change, so only the last value or
    // removal is written.
    CFDictionarySetValue(d->pending.get(), key, stored);
}

Boolean CFPreferencesAppSynchronize(CFStringRef applicationID) {
    const std::string path = domainPath(applicationID);
    // The folders are created before the lock is taken; a failure there fails the synchronisation
    // before anything is read.
    if (path.empty() || !makeFolders(preferencesFolder())) {
        return false;
    }
    std::lock_guard<std::mutex> hold(gLock);
    Domain* d = domainFor(path);
    // Taken after domainFor, so a domain whose file cannot be read still creates the lock file
    // before returning false.
    FileLock lock(path);
    if (d == nullptr || !lock.held()) {
        return false;
    }
    // The file is re-read under the file lock, so keys written by another process since the cache
    // was filled are kept. The pending changes are laid over them.
    CFRef<CFMutableDictionaryRef> merged(readDomainFile(path));
    if (!merged) {
        return false;
    }
    CFDictionaryApplyFunction(d->pending.get(), applyChange, merged.get());
    // Nothing is written when there are no pending changes; the call then only refreshes the cache
    // from disk.
    if (CFDictionaryGetCount(d->pending.get()) > 0 && !writeDomainFile(path, merged.get())) {
        return false;
    }
    // The cache becomes the merged dictionary, so other processes' keys become visible here too.
    // On any failure above, pending is kept for the next attempt.
    d->values = merged;
    d->pending.reset(newDictionary());
    return true;
}
