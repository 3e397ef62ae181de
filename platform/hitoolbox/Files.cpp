// File Manager over POSIX: directory-id registry, FSSpec/FSRef resolution and the table of open
// forks.
#include "platform/hitoolbox/Files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace {

// ---- errno to File Manager results -------------------------------------------------------------

OSErr ErrnoResult(int err) {
    // Translates errno into a File Manager result; any errno not listed becomes ioErr.
    switch (err) {
    case 0:
        return noErr;
    case ENOENT:
        return fnfErr;
    case ENOTDIR:
        return dirNFErr;
    case EACCES:
    case EPERM:
        return permErr;
    case EROFS:
        return wPrErr;
    case ENOSPC:
    case EDQUOT:
        return dskFulErr;
    case EMFILE:
    case ENFILE:
        return tmfoErr;
    case ENAMETOOLONG:
        return bdNamErr;
    case EISDIR:
        return notAFileErr;
    case EEXIST:
        return dupFNErr;
    case ENOTEMPTY:
    case EBUSY:
    case ETXTBSY:
        return fBsyErr;
    case EINVAL:
        return paramErr;
    default:
        return ioErr;
    }
}

// ---- directory ids ------------------------------------------------------------------------------

class DirectoryRegistry {
public:
    // The id of a canonical absolute directory path, registering it.
    SInt32 IdFor(const std::string& dir) {
        // The root has its fixed id and is never registered.
        if (dir == "/") {
            return fsRtDirID;
        }
        // IdFor and PathFor share mMutex, so mIds and mPaths stay in step across threads.
        std::lock_guard<std::mutex> lock(mMutex);
        auto known = mIds.find(dir);
        if (known != mIds.end()) {
            return known->second;
        }
        // FNV-1a; on the (rare) collision with another directory of this process, rehash with a
        // salt so that both stay reachable here.
        for (UInt32 salt = 0;; ++salt) {
            // Tries salt 0, 1, 2 and so on until an id is free, so each registered path keeps its
            // own id for the life of the process.
            SInt32 id = Hash(dir, salt);
            auto taken = mPaths.find(id);
            if (taken == mPaths.end()) {
                mPaths.emplace(id, dir);
                mIds.emplace(dir, id);
                return id;
            }
            if (taken->second == dir) {
                return id;
            }
        }
    }

    // Only resolves fsRtDirID or ids that IdFor has already handed out in this process.
    bool PathFor(SInt32 id, std::string& dir) {
        if (id == fsRtDirID) {
            dir = "/";
            return true;
        }
        std::lock_guard<std::mutex> lock(mMutex);
        auto found = mPaths.find(id);
        if (found == mPaths.end()) {
            return false;
        }
        dir = found->second;
        return true;
    }

private:
    static SInt32 Hash(const std::string& dir, UInt32 salt) {
        // FNV-1a offset basis and prime. The salt's bytes are mixed low byte first after the path,
        // and salt 0 adds nothing, so the first try is the plain hash.
        UInt32 h = 2166136261U;
        auto mix = [&h](unsigned char byte) {
            h ^= byte;
            h *= 16777619U;
        };
        for (unsigned char c : dir) {
            mix(c);
        }
        for (UInt32 s = salt; s != 0; s >>= 8) {
            mix(static_cast<unsigned char>(s & 0xFF));
        }
        // Keep clear of the ids with a fixed meaning (0 = current directory, 1, 2).
        if (h <= static_cast<UInt32>(fsRtDirID)) {
            // Moves a hash of 0 to 2 up to 256 to 258, keeping it off the reserved ids.
            h += 0x100;
        }
        return static_cast<SInt32>(h);
    }

    std::mutex mMutex;
    // Id to canonical directory path.
    std::unordered_map<SInt32, std::string> mPaths;
    // Canonical directory path to id.
    std::unordered_map<std::string, SInt32> mIds;
};

DirectoryRegistry& Registry() {
    static DirectoryRegistry* registry = new DirectoryRegistry; // lives for the whole process
    return *registry;
}

// ---- paths -------------------------------------------------------------------------------------

bool ValidVolume(SInt16 vRefNum) {
    // All three numbers name the single volume that stands for the POSIX file system.
    return vRefNum == 0 || vRefNum == kFSVolumeRefNum || vRefNum == kOnSystemDisk;
}

OSErr Canonical(const std::string& path, std::string& out) {
    // realpath resolves symlinks, "." and "..", and fails if the path does not exist, e.g. with
    // ENOENT, which becomes fnfErr.
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
        return ErrnoResult(errno);
    }
    out = resolved;
    std::free(resolved);
    return noErr;
}

void SplitPath(const std::string& path, std::string& dir, std::string& leaf) {
    // Examples: "a" gives "." and "a"; "/a" gives "/" and "a"; "/a/b" gives "/a" and "b"; "/"
    // gives "/" and "".
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        dir = ".";
        leaf = path;
    } else if (slash == 0) {
        dir = "/";
        leaf = path.substr(1);
    } else {
        dir = path.substr(0, slash);
        leaf = path.substr(slash + 1);
    }
}

std::string JoinPath(const std::string& dir, const std::string& leaf) {
    if (leaf.empty()) {
        return dir;
    }
    // Avoids a doubled slash when the directory is the root.
    return dir == "/" ? "/" + leaf : dir + "/" + leaf;
}

// Fills spec for the object `leaf` inside the canonical directory `dir`.
OSErr MakeSpec(const std::string& dir, const std::string& leaf, FSSpec* spec) {
    // The FSSpec name is a length-prefixed string of at most 63 bytes.
    if (leaf.size() > 63) {
        return bdNamErr;
    }
    FSSpec made{};
    made.vRefNum = kFSVolumeRefNum;
    if (leaf.empty()) { // the root itself
        // The root is the only object given fsRtParID and an empty name.
        made.parID = fsRtParID;
    } else {
        // Registers the parent directory, so the spec can later be turned back into a path through
        // PathFor.
        made.parID = Registry().IdFor(dir);
        made.name[0] = static_cast<unsigned char>(leaf.size());
        std::memcpy(made.name + 1, leaf.data(), leaf.size());
    }
    *spec = made;
    return noErr;
}

// The path an FSSpec names (the object need not exist).
OSErr SpecPath(const FSSpec* spec, std::string& path) {
    if (spec == nullptr) {
        return paramErr;
    }
    if (!ValidVolume(spec->vRefNum)) {
        return nsvErr;
    }
    unsigned length = spec->name[0];
    if (length > 63) {
        return bdNamErr;
    }
    std::string leaf(reinterpret_cast<const char*>(spec->name + 1), length);
    // Rejects names that are not a single path component, so the joined path is always a direct
    // child of the parent.
    if (leaf.find('/') != std::string::npos || leaf.find('\0') != std::string::npos ||
        leaf == "." || leaf == "..") {
        return bdNamErr;
    }
    if (spec->parID == fsRtParID) {
        // Under fsRtParID only the root itself, with an empty name, exists.
        if (!leaf.empty()) {
            return fnfErr;
        }
        path = "/";
        return noErr;
    }
    std::string dir;
    // A parID this process never registered cannot be resolved.
    if (!Registry().PathFor(spec->parID, dir)) {
        return fnfErr;
    }
    path = JoinPath(dir, leaf);
    return noErr;
}

// The directory a (vRefNum, dirID) pair names.
OSErr DirectoryPath(SInt16 vRefNum, SInt32 dirID, std::string& dir) {
    if (!ValidVolume(vRefNum)) {
        return nsvErr;
    }
    // Directory id 0 means the process's current working directory.
    if (dirID == 0) {
        char* cwd = getcwd(nullptr, 0);
        if (cwd == nullptr) {
            return ErrnoResult(errno);
        }
        dir = cwd;
        std::free(cwd);
        return noErr;
    }
    // fsRtParID names the root's parent, which is not a directory here.
    if (dirID == fsRtParID || !Registry().PathFor(dirID, dir)) {
        return dirNFErr;
    }
    return noErr;
}

bool RefPath(const FSRef* ref, std::string& path) {
    if (ref == nullptr) {
        return false;
    }
    // The FSRef holds an absolute, NUL-terminated path; a buffer with no NUL or a relative path is
    // rejected.
    const void* end = std::memchr(ref->path, '\0', sizeof(ref->path));
    if (end == nullptr || ref->path[0] != '/') {
        return false;
    }
    path.assign(ref->path, static_cast<const char*>(end));
    return true;
}

OSErr FillRef(const std::string& path, FSRef* ref) {
    // A path equal to the buffer size is rejected to leave room for the terminating NUL.
    if (path.size() >= sizeof(ref->path)) {
        return errFSPathTooLong;
    }
    std::memcpy(ref->path, path.c_str(), path.size() + 1);
    return noErr;
}

// ---- open forks --------------------------------------------------------------------------------

struct OpenFork {
    // Owned by the fork table until Remove hands it back to FSClose.
    int fd;
    bool canRead;
    bool canWrite;
};

class ForkTable {
public:
    // Reference numbers cycle through 1 to 32767, skipping those in use; 0 is never issued. When
    // all are taken, the result is tmfoErr.
    OSErr Add(int fd, bool canRead, bool canWrite, SInt16* refNum) {
        std::lock_guard<std::mutex> lock(mMutex);
        for (int tries = 0; tries < 32767; ++tries) {
            SInt16 candidate = mNext;
            // After 32767 the counter wraps to 1, so numbers freed earlier get reused.
            mNext = mNext == 32767 ? 1 : static_cast<SInt16>(mNext + 1);
            if (mForks.find(candidate) == mForks.end()) {
                mForks.emplace(candidate, OpenFork{fd, canRead, canWrite});
                *refNum = candidate;
                return noErr;
            }
        }
        return tmfoErr;
    }

    bool Find(SInt16 refNum, OpenFork& fork) {
        std::lock_guard<std::mutex> lock(mMutex);
        auto found = mForks.find(refNum);
        if (found == mForks.end()) {
            return false;
        }
        // Returns a copy, so the caller uses the fd without holding the table's lock.
        fork = found->second;
        return true;
    }

    bool Remove(SInt16 refNum, int& fd) {
        std::lock_guard<std::mutex> lock(mMutex);
        auto found = mForks.find(refNum);
        if (found == mForks.end()) {
            return false;
        }
        // The fd goes back to the caller to close, outside the lock.
        fd = found->second.fd;
        mForks.erase(found);
        return true;
    }

private:
    std::mutex mMutex;
    std::map<SInt16, OpenFork> mForks;
    SInt16 mNext = 1;
};

ForkTable& Forks() {
    static ForkTable* table = new ForkTable; // lives for the whole process
    return *table;
}

OSErr OpenPath(const std::string& path, SInt8 permission, SInt16* refNum) {
    if (refNum == nullptr) {
        return paramErr;
    }
    *refNum = 0;
    int flags;
    bool canRead = true;
    bool canWrite = true;
    switch (permission) {
    // Current, read/write and shared read/write permissions all open read/write.
    case fsCurPerm:
    case fsRdWrPerm:
    case fsRdWrShPerm:
        flags = O_RDWR;
        break;
    case fsRdPerm:
        flags = O_RDONLY;
        canWrite = false;
        break;
    case fsWrPerm:
        flags = O_WRONLY;
        canRead = false;
        break;
    default:
        return paramErr;
    }
    int fd = open(path.c_str(), flags | O_CLOEXEC);
    // fsCurPerm settles for read-only when write access is refused, and the fork is then marked
    // not writable.
    if (fd < 0 && permission == fsCurPerm && (errno == EACCES || errno == EROFS)) {
        fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        canWrite = false;
    }
    if (fd < 0) {
        return ErrnoResult(errno);
    }
    struct stat info;
    // Only regular files can be opened as forks; a directory, or a failed fstat, gives
    // notAFileErr.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return notAFileErr;
    }
    OSErr err = Forks().Add(fd, canRead, canWrite, refNum);
    // When the table is full the fd is closed, so it does not leak.
    if (err != noErr) {
        close(fd);
    }
    return err;
}

// Moves the mark; a position past the end moves it to the end and gives eofErr.
OSErr Position(const OpenFork& fork, UInt16 mode, SInt64 offset) {
    off_t target;
    // Only the low two bits of the mode choose the base of the offset.
    switch (mode & 3) {
    case fsAtMark:
        return noErr;
    case fsFromStart:
        target = offset;
        break;
    case fsFromLEOF: {
        struct stat info;
        if (fstat(fork.fd, &info) != 0) {
            return ErrnoResult(errno);
        }
        // Relative to the end: with a size of 100 and an offset of -10, the target is 90.
        target = info.st_size + offset;
        break;
    }
    default: { // fsFromMark
        off_t mark = lseek(fork.fd, 0, SEEK_CUR);
        if (mark < 0) {
            return ErrnoResult(errno);
        }
        target = mark + offset;
        break;
    }
    }
    if (target < 0) {
        // A target before the start leaves the mark where it was.
        return posErr;
    }
    struct stat info;
    if (fstat(fork.fd, &info) != 0) {
        return ErrnoResult(errno);
    }
    OSErr result = noErr;
    // Clamps to the end: with a size of 100 and a target of 150, the mark goes to 100 and the
    // result is eofErr.
    if (target > info.st_size) {
        target = info.st_size;
        result = eofErr;
    }
    if (lseek(fork.fd, target, SEEK_SET) < 0) {
        return ErrnoResult(errno);
    }
    return result;
}

OSErr ReadBytes(const OpenFork& fork, size_t request, void* buffer, size_t& done) {
    done = 0;
    if (!fork.canRead) {
        return permErr;
    }
    auto* out = static_cast<unsigned char*>(buffer);
    // Loops until the request is filled, retrying reads interrupted by signals.
    while (done < request) {
        ssize_t got = read(fork.fd, out + done, request - done);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return ErrnoResult(errno);
        }
        if (got == 0) {
            // End of file before the request is filled: with 10 bytes left and 16 asked for, done
            // is 10 and the result is eofErr.
            return eofErr;
        }
        done += static_cast<size_t>(got);
    }
    return noErr;
}

OSErr WriteBytes(const OpenFork& fork, size_t request, const void* buffer, size_t& done) {
    done = 0;
    // A fork opened read-only refuses writes before anything is written.
    if (!fork.canWrite) {
        return wrPermErr;
    }
    const auto* in = static_cast<const unsigned char*>(buffer);
    while (done < request) {
        ssize_t put = write(fork.fd, in + done, request - done);
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            return ErrnoResult(errno);
        }
        done += static_cast<size_t>(put);
    }
    return noErr;
}

// The body of FSRead and FSWrite: *count is how much to move on entry and how much moved on
// return.
template <typename Buffer>
OSErr TransferCount(SInt16 refNum, SInt32* count, Buffer buffer,
                    OSErr (*transfer)(const OpenFork&, size_t, Buffer, size_t&)) {
    if (count == nullptr) {
        return paramErr;
    }
    // A null buffer is accepted only for a count of 0.
    if (*count < 0 || (buffer == nullptr && *count > 0)) {
        *count = 0;
        return paramErr;
    }
    OpenFork fork;
    if (!Forks().Find(refNum, fork)) {
        *count = 0;
        return fnOpnErr;
    }
    size_t done = 0;
    OSErr err = transfer(fork, static_cast<size_t>(*count), buffer, done);
    *count = static_cast<SInt32>(done);
    return err;
}

// The body of FSReadFork and FSWriteFork: positions the fork, then moves the bytes.
template <typename Buffer>
OSErr TransferFork(SInt16 forkRefNum, UInt16 positionMode, SInt64 positionOffset,
                   ByteCount requestCount, Buffer buffer, ByteCount* actualCount,
                   OSErr (*transfer)(const OpenFork&, size_t, Buffer, size_t&)) {
    if (actualCount != nullptr) {
        *actualCount = 0;
    }
    // A null buffer is accepted only when nothing is requested.
    if (buffer == nullptr && requestCount > 0) {
        return paramErr;
    }
    OpenFork fork;
    if (!Forks().Find(forkRefNum, fork)) {
        return fnOpnErr;
    }
    OSErr err = Position(fork, positionMode, positionOffset);
    // Any positioning error, including eofErr past the end, returns before any bytes move.
    if (err != noErr) {
        return err;
    }
    size_t done = 0;
    err = transfer(fork, requestCount, buffer, done);
    if (actualCount != nullptr) {
        *actualCount = static_cast<ByteCount>(done);
    }
    return err;
}

void DecodeName(const std::string& leaf, HFSUniStr255* out) {
    // UTF-8 to UTF-16; a byte that does not start a valid sequence becomes U+FFFD.
    UInt16 n = 0;
    size_t i = 0;
    auto put = [&](UInt32 c) {
        // Code points above the BMP become a surrogate pair. U+1F600 becomes D83D DE00, and a pair
        // that no longer fits in 255 units is dropped.
        if (c >= 0x10000) {
            if (n + 2 > 255) {
                return;
            }
            c -= 0x10000;
            out->unicode[n++] = static_cast<UniChar>(0xD800 + (c >> 10));
            out->unicode[n++] = static_cast<UniChar>(0xDC00 + (c & 0x3FF));
        } else if (n < 255) {
            out->unicode[n++] = static_cast<UniChar>(c);
        }
    };
    while (i < leaf.size()) {
        auto b = static_cast<unsigned char>(leaf[i]);
        int extra = b < 0x80             ? 0
                    : (b & 0xE0) == 0xC0 ? 1
                    : (b & 0xF0) == 0xE0 ? 2
                    : (b & 0xF8) == 0xF0 ? 3
                                         : -1;
        // Keeps the payload bits of the lead byte. For C3 A9 this gives 0x03, and the continuation
        // then makes (0x03 << 6) | 0x29 = 0xE9.
        UInt32 c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        // A sequence cut off by the end of the string counts as invalid.
        bool ok = extra >= 0 && i + static_cast<size_t>(extra) < leaf.size();
        if (ok) {
            for (int k = 1; k <= extra; ++k) {
                auto cont = static_cast<unsigned char>(leaf[i + static_cast<size_t>(k)]);
                if ((cont & 0xC0) != 0x80) {
                    ok = false;
                    break;
                }
                c = (c << 6) | (cont & 0x3F);
            }
        }
        if (!ok) {
            put(0xFFFD);
            ++i;
            continue;
        }
        put(c);
        i += static_cast<size_t>(extra) + 1;
    }
    // The length is capped at 255 units by put.
    out->length = n;
}

} // namespace

// ---- locations ---------------------------------------------------------------------------------

OSErr FSMakeFSSpec(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, FSSpec* spec) {
    if (spec == nullptr) {
        return paramErr;
    }
    std::string name;
    if (fileName != nullptr) {
        // A null fileName is treated as an empty name.
        name.assign(reinterpret_cast<const char*>(fileName + 1), fileName[0]);
    }
    if (name.find('\0') != std::string::npos) {
        return bdNamErr;
    }
    std::string path;
    // An absolute name ignores vRefNum and dirID apart from the volume check.
    if (!name.empty() && name[0] == '/') {
        if (!ValidVolume(vRefNum)) {
            return nsvErr;
        }
        path = name;
    } else {
        std::string dir;
        OSErr err = DirectoryPath(vRefNum, dirID, dir);
        if (err != noErr) {
            return err;
        }
        path = JoinPath(dir, name);
    }
    // Trailing slashes are stripped, so "/a/b/" names "b" inside "/a"; the root "/" is kept.
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    std::string dir, leaf;
    SplitPath(path, dir, leaf);
    // An empty, "." or ".." leaf names a directory; it is canonicalised and split again into
    // parent and name.
    if (leaf.empty() || leaf == "." || leaf == "..") {
        // The path ends in a directory of its own: name that directory by its canonical path.
        std::string real;
        OSErr err = Canonical(path, real);
        if (err != noErr) {
            return err == fnfErr ? static_cast<OSErr>(dirNFErr) : err;
        }
        SplitPath(real, dir, leaf);
    }
    if (leaf.size() > 63) {
        return bdNamErr;
    }
    std::string realDir;
    // Only the parent must exist: it is resolved to its canonical path, so the spec's parID
    // matches the id that IdFor gives that directory.
    OSErr err = Canonical(dir, realDir);
    if (err != noErr) {
        return err == fnfErr ? static_cast<OSErr>(dirNFErr) : err;
    }
    struct stat info;
    if (stat(realDir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return dirNFErr;
    }
    // The spec is filled before the existence check, so a missing leaf returns fnfErr with a
    // usable spec, for instance for FSpCreate.
    err = MakeSpec(realDir, leaf, spec);
    if (err != noErr) {
        return err;
    }
    if (stat(JoinPath(realDir, leaf).c_str(), &info) != 0) {
        return ErrnoResult(errno);
    }
    return noErr;
}

OSErr FSpMakeFSRef(const FSSpec* source, FSRef* newRef) {
    if (newRef == nullptr) {
        return paramErr;
    }
    std::string path;
    OSErr err = SpecPath(source, path);
    if (err != noErr) {
        return err;
    }
    struct stat info;
    // An FSRef can only be made for an object that exists.
    if (stat(path.c_str(), &info) != 0) {
        return ErrnoResult(errno);
    }
    return FillRef(path, newRef);
}

OSStatus FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory) {
    if (path == nullptr || ref == nullptr || path[0] == '\0') {
        return paramErr;
    }
    std::string real;
    OSErr err = Canonical(reinterpret_cast<const char*>(path), real);
    if (err != noErr) {
        // A path component that is not a directory is reported as file not found.
        return err == dirNFErr ? static_cast<OSErr>(fnfErr) : err;
    }
    err = FillRef(real, ref);
    if (err != noErr) {
        return err;
    }
    if (isDirectory != nullptr) {
        struct stat info;
        *isDirectory = stat(real.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    }
    return noErr;
}

OSStatus FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 maxPathSize) {
    std::string source;
    if (path == nullptr || !RefPath(ref, source)) {
        return paramErr;
    }
    // maxPathSize counts the terminating NUL, so "/a" needs 3. When it is too small, the output is
    // left as an empty string if there is room.
    if (source.size() + 1 > maxPathSize) {
        if (maxPathSize > 0) {
            path[0] = '\0';
        }
        return errFSPathTooLong;
    }
    std::memcpy(path, source.c_str(), source.size() + 1);
    return noErr;
}

OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* catalogInfo,
                       HFSUniStr255* outName, FSSpec* fsSpec, FSRef* parentRef) {
    std::string path;
    if (!RefPath(ref, path)) {
        return paramErr;
    }
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        return ErrnoResult(errno);
    }
    std::string dir, leaf;
    SplitPath(path, dir, leaf);
    // Only the requested fields are filled; all others come back zero.
    if (catalogInfo != nullptr && whichInfo != kFSCatInfoNone) {
        FSCatalogInfo filled{};
        if (whichInfo & kFSCatInfoNodeFlags) {
            filled.nodeFlags = S_ISDIR(info.st_mode) ? kFSNodeIsDirectoryMask : 0;
        }
        if (whichInfo & kFSCatInfoVolume) {
            filled.volume = kFSVolumeRefNum;
        }
        if (whichInfo & kFSCatInfoParentDirID) {
            filled.parentDirID =
                static_cast<UInt32>(leaf.empty() ? fsRtParID : Registry().IdFor(dir));
        }
        if (whichInfo & kFSCatInfoNodeID) {
            // The inode number is narrowed to 32 bits.
            filled.nodeID = static_cast<UInt32>(info.st_ino);
        }
        if ((whichInfo & kFSCatInfoDataSizes) && S_ISREG(info.st_mode)) {
            filled.dataLogicalSize = static_cast<UInt64>(info.st_size);
            // Physical size counts 512-byte blocks.
            filled.dataPhysicalSize = static_cast<UInt64>(info.st_blocks) * 512;
        }
        *catalogInfo = filled;
    }
    if (outName != nullptr) {
        DecodeName(leaf, outName);
    }
    if (parentRef != nullptr) {
        // For the root, dir is "/", so the parent ref names the root itself.
        OSErr err = FillRef(dir, parentRef);
        if (err != noErr) {
            return err;
        }
    }
    if (fsSpec != nullptr) {
        return MakeSpec(dir, leaf, fsSpec);
    }
    return noErr;
}

Boolean CFURLGetFSRef(CFURLRef url, FSRef* fsRef) {
    if (url == nullptr || fsRef == nullptr) {
        return false;
    }
    UInt8 path[PATH_MAX];
    // Passing true asks for an absolute path, resolved against the URL's base.
    if (!CFURLGetFileSystemRepresentation(url, true, path, sizeof(path))) {
        return false;
    }
    return FSPathMakeRef(path, fsRef, nullptr) == noErr;
}

CFURLRef CFURLCreateFromFSRef(CFAllocatorRef allocator, const FSRef* fsRef) {
    std::string path;
    if (!RefPath(fsRef, path)) {
        return nullptr;
    }
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        return nullptr;
    }
    // The trailing boolean is the URL's directory flag, taken from stat.
    return CFURLCreateFromFileSystemRepresentation(
        allocator, reinterpret_cast<const UInt8*>(path.c_str()), static_cast<CFIndex>(path.size()),
        S_ISDIR(info.st_mode));
}

// ---- files -------------------------------------------------------------------------------------

OSErr FSpCreate(const FSSpec* spec, OSType, OSType, ScriptCode) {
    std::string path;
    OSErr err = SpecPath(spec, path);
    if (err != noErr) {
        return err;
    }
    // A spec for the root, whose name is empty, cannot be created.
    if (spec->name[0] == 0) {
        return bdNamErr;
    }
    // O_EXCL makes an existing file fail with dupFNErr. The type, creator and script arguments are
    // ignored, and 0666 is reduced by the umask.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        return ErrnoResult(errno);
    }
    close(fd);
    return noErr;
}

OSErr FSpDelete(const FSSpec* spec) {
    std::string path;
    OSErr err = SpecPath(spec, path);
    if (err != noErr) {
        return err;
    }
    if (unlink(path.c_str()) == 0) {
        return noErr;
    }
    // unlink on a directory fails with EISDIR or EPERM depending on the system, so rmdir is tried;
    // if that fails, its errno is the one reported.
    if (errno == EISDIR || errno == EPERM) {
        if (rmdir(path.c_str()) == 0) {
            return noErr;
        }
    }
    return ErrnoResult(errno);
}

OSErr FSpGetFInfo(const FSSpec* spec, FInfo* fndrInfo) {
    if (fndrInfo == nullptr) {
        return paramErr;
    }
    std::string path;
    OSErr err = SpecPath(spec, path);
    if (err != noErr) {
        return err;
    }
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        return ErrnoResult(errno);
    }
    if (S_ISDIR(info.st_mode)) {
        return notAFileErr;
    }
    *fndrInfo = FInfo{};
    return noErr;
}

// ---- forks -------------------------------------------------------------------------------------

OSErr FSpOpenDF(const FSSpec* spec, SInt8 permission, SInt16* refNum) {
    if (refNum != nullptr) {
        *refNum = 0;
    }
    std::string path;
    OSErr err = SpecPath(spec, path);
    if (err != noErr) {
        return err;
    }
    return OpenPath(path, permission, refNum);
}

OSErr FSRead(SInt16 refNum, SInt32* count, void* buffPtr) {
    // *count gives the bytes wanted on entry and the bytes read on return.
    return TransferCount(refNum, count, buffPtr, ReadBytes);
}

OSErr FSWrite(SInt16 refNum, SInt32* count, const void* buffPtr) {
    return TransferCount(refNum, count, buffPtr, WriteBytes);
}

OSErr FSReadFork(SInt16 forkRefNum, UInt16 positionMode, SInt64 positionOffset,
                 ByteCount requestCount, void* buffer, ByteCount* actualCount) {
    return TransferFork(forkRefNum, positionMode, positionOffset, requestCount, buffer, actualCount,
                        ReadBytes);
}

OSErr FSWriteFork(SInt16 forkRefNum, UInt16 positionMode, SInt64 positionOffset,
                  ByteCount requestCount, const void* buffer, ByteCount* actualCount) {
    return TransferFork(forkRefNum, positionMode, positionOffset, requestCount, buffer, actualCount,
                        WriteBytes);
}

OSErr FSGetForkSize(SInt16 forkRefNum, SInt64* forkSize) {
    if (forkSize == nullptr) {
        return paramErr;
    }
    OpenFork fork;
    if (!Forks().Find(forkRefNum, fork)) {
        return fnOpnErr;
    }
    struct stat info;
    if (fstat(fork.fd, &info) != 0) {
        return ErrnoResult(errno);
    }
    *forkSize = info.st_size;
    return noErr;
}

OSErr FSClose(SInt16 refNum) {
    int fd;
    // The entry is removed before close, so the reference number is gone even if close fails.
    if (!Forks().Remove(refNum, fd)) {
        return fnOpnErr;
    }
    return close(fd) == 0 ? static_cast<OSErr>(noErr) : ErrnoResult(errno);
}

OSErr GetEOF(SInt16 refNum, SInt32* logEOF) {
    if (logEOF == nullptr) {
        return paramErr;
    }
    *logEOF = 0;
    SInt64 size = 0;
    OSErr err = FSGetForkSize(refNum, &size);
    if (err != noErr) {
        return err;
    }
    // Sizes beyond 32 bits give ioErr and leave *logEOF at 0.
    if (size > INT32_MAX) {
        return ioErr; // beyond what a 32-bit length can report; FSGetForkSize gives it
    }
    *logEOF = static_cast<SInt32>(size);
    return noErr;
}

OSErr SetEOF(SInt16 refNum, SInt32 logEOF) {
    if (logEOF < 0) {
        return paramErr;
    }
    OpenFork fork;
    if (!Forks().Find(refNum, fork)) {
        return fnOpnErr;
    }
    if (!fork.canWrite) {
        return wrPermErr;
    }
    // ftruncate grows the file with zero bytes or cuts it short; the mark is left as it was.
    return ftruncate(fork.fd, logEOF) == 0 ? static_cast<OSErr>(noErr) : ErrnoResult(errno);
}

OSErr GetFPos(SInt16 refNum, SInt32* filePos) {
    if (filePos == nullptr) {
        return paramErr;
    }
    *filePos = 0;
    OpenFork fork;
    if (!Forks().Find(refNum, fork)) {
        return fnOpnErr;
    }
    off_t mark = lseek(fork.fd, 0, SEEK_CUR);
    if (mark < 0) {
        return ErrnoResult(errno);
    }
    // A mark beyond 32 bits gives ioErr, with *filePos left at 0.
    if (mark > INT32_MAX) {
        return ioErr;
    }
    *filePos = static_cast<SInt32>(mark);
    return noErr;
}

OSErr SetFPos(SInt16 refNum, SInt16 posMode, SInt32 posOff) {
    OpenFork fork;
    if (!Forks().Find(refNum, fork)) {
        return fnOpnErr;
    }
    // Same rules as FSReadFork positioning: the low two bits pick the base, and a target past the
    // end gives eofErr at the end.
    return Position(fork, static_cast<UInt16>(posMode), posOff);
}
