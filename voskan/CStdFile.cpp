/*
 * Wraps one stdio stream together with its name, open mode and open/closed status. Open or
 * SetStdIOFile installs the stream, and Close or the destructor fcloses it, so an adopted stream
 * is owned too. Reading comes in four line styles that differ in which terminator ends a line and
 * whether it is kept. WriteLine ends lines with CR, adding LF on request. The static helpers stand
 * alone and wrap stat, lstat, getcwd, chdir, mkdir, rename and the passwd/group lookups.
 */
#include "voskan/CStdFile.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The read bit is tested first, so it wins over the others, and append only affects the two
// writing modes. For example, mode 18 (write | append) gives "ab", mode 3 gives "rb", and mode 16
// alone gives null.
const char* ModeString(SInt16 mode) {
    bool append = (mode & kStdFileAppend) != 0;
    if (mode & kStdFileRead)
        return "rb";
    if (mode & kStdFileWrite)
        return append ? "ab" : "wb";
    if (mode & kStdFileReadWrite)
        return append ? "a+b" : "w+b";
    return nullptr;
}

// Parses the decimal number a line starts with (after blanks and an optional sign).
template <typename T> OSErr ParseNumber(const char* text, T* value) {
    // std::from_chars accepts neither leading blanks nor a '+', so both are skipped by hand. A '-'
    // is left for from_chars to take for signed types.
    while (*text == ' ' || *text == '\t')
        ++text;
    if (*text == '+')
        ++text;
    T v{};
    auto [end, ec] = std::from_chars(text, text + strlen(text), v);
    // Text after the digits is ignored, so " +42x" parses as 42. A value out of range for T also
    // fails here and gives paramErr.
    if (ec != std::errc() || end == text)
        return paramErr;
    *value = v;
    return noErr;
}

template <typename T> OSErr WriteNumber(CStdFile& file, T value, bool lineFeed) {
    char text[16];
    // One byte is held back for the terminator. The longest SInt32, "-2147483648", is 11
    // characters, so it fits.
    auto [end, ec] = std::to_chars(text, text + sizeof text - 1, value);
    *end = '\0';
    (void)ec;
    return file.WriteLine(text, lineFeed);
}

// Builds an ls-style mode string. For example, a regular file with mode 04755 gives "-rwsr-xr-x".
void ModeText(mode_t mode, char out[11]) {
    char kind = '-';
    if (S_ISDIR(mode))
        kind = 'd';
    else if (S_ISLNK(mode))
        kind = 'l';
    else if (S_ISCHR(mode))
        kind = 'c';
    else if (S_ISBLK(mode))
        kind = 'b';
    else if (S_ISFIFO(mode))
        kind = 'p';
    else if (S_ISSOCK(mode))
        kind = 's';
    out[0] = kind;
    const char* rwx = "rwxrwxrwx";
    for (int i = 0; i < 9; ++i)
        out[1 + i] = (mode & (0400 >> i)) ? rwx[i] : '-';
    // The special bits overwrite the execute letter: lower case when execute is also set, upper
    // case when it is not.
    if (mode & S_ISUID)
        out[3] = (mode & S_IXUSR) ? 's' : 'S';
    if (mode & S_ISGID)
        out[6] = (mode & S_IXGRP) ? 's' : 'S';
    if (mode & S_ISVTX)
        out[9] = (mode & S_IXOTH) ? 't' : 'T';
    out[10] = '\0';
}

} // namespace

CStdFile::CStdFile() = default;

CStdFile::~CStdFile() {
    Close();
}

SInt64 CStdFile::GetLength() {
    if (!mFile)
        return 0;
    // Buffered writes must reach the descriptor before fstat, or st_size would leave them out.
    fflush(mFile);
    struct stat st;
    if (fstat(fileno(mFile), &st) != 0)
        return 0;
    return static_cast<SInt64>(st.st_size);
}

SInt64 CStdFile::Offset() {
    if (!mFile)
        return 0;
    off_t at = ftello(mFile);
    // A failing ftello reports position 0, not an error.
    return at < 0 ? 0 : static_cast<SInt64>(at);
}

OSErr CStdFile::Offset(SInt64 position) {
    if (!mFile || position < 0 || fseeko(mFile, static_cast<off_t>(position), SEEK_SET) != 0)
        return kVoskanReadErr;
    return noErr;
}

void CStdFile::Flush() {
    if (mFile)
        fflush(mFile);
}

OSErr CStdFile::Open(const char* path, SInt16 mode) {
    const char* how = ModeString(mode);
    // mFile being non-null means this object already holds a stream, so it must be closed before
    // it is opened again. The length limit keeps strcpy within mszFileName.
    if (!path || !how || mFile || strlen(path) > static_cast<size_t>(kMaxFileName))
        return paramErr;
    strcpy(mszFileName, path);
    mOpenMode = mode;
    mFile = fopen(path, how);
    if (!mFile) {
        // The name copied above stays even though the open failed.
        mOpenMode = -1;
        return kVoskanOpenErr;
    }
    mStatus = kOpen;
    return noErr;
}

void CStdFile::Close() {
    // The mode is cleared even when no stream is open; the status changes only when a stream is
    // actually closed.
    mOpenMode = -1;
    if (mFile) {
        fclose(mFile);
        mFile = nullptr;
        mStatus = kClosed;
    }
}

void CStdFile::SetStdIOFile(FILE* stream, SInt16 mode) {
    // Any stream held before is fclosed first. The new stream is then closed by Close or the
    // destructor just like one from Open.
    Close();
    mFile = stream;
    // A null stream leaves the object closed, with mode -1 from Close.
    mszFileName[0] = '\0';
    if (stream) {
        mOpenMode = mode;
        mStatus = kOpen;
    }
}

OSErr CStdFile::Read(char* buf, SInt32* count) {
    if (!count)
        return paramErr;
    if (!mFile || (!buf && *count > 0)) {
        *count = 0;
        return mFile ? OSErr{paramErr} : OSErr{kVoskanReadErr};
    }
    // A count of 0 or below reads nothing, so *count becomes 0 and the result is eofErr.
    size_t want = *count > 0 ? static_cast<size_t>(*count) : 0;
    size_t got = want ? fread(buf, 1, want, mFile) : 0;
    *count = static_cast<SInt32>(got);
    return got == 0 ? eofErr : noErr;
}

OSErr CStdFile::ReadTo(char* buf, SInt32 size, SInt32* count, char delimiter) {
    SInt32 n = 0;
    OSErr status = kVoskanReadErr;
    if (buf && size >= 1 && mFile) {
        // At most size - 1 characters are stored. When the buffer fills first the status stays -19
        // and the next character is left unread. For example, with size 4 and input "abcd;", buf
        // gets "abc", *count is 3, and 'd' is next.
        while (n < size - 1) {
            int c = getc(mFile);
            if (c == EOF)
                break;
            if (static_cast<char>(c) == delimiter) {
                status = noErr;
                break;
            }
            buf[n++] = static_cast<char>(c);
        }
        buf[n] = '\0';
    }
    if (count)
        *count = n;
    return status;
}

OSErr CStdFile::ReadLineStream(char* buf, SInt32 size, SInt32* count) {
    SInt32 n = 0;
    OSErr status = kVoskanReadErr;
    if (buf && size >= 1 && mFile) {
        for (;;) {
            // The buffer-full test comes before the read. So a line of exactly size - 1 characters
            // also returns -19, and its line feed stays unread.
            if (n == size - 1) {
                status = kVoskanReadErr; // the line does not fit
                break;
            }
            int c = getc(mFile);
            if (c == EOF) {
                // A last line with no line feed still succeeds when it has characters; only an
                // empty read at end of file gives eofErr.
                status = ferror(mFile) ? OSErr{kVoskanReadErr}
                         : n > 0       ? OSErr{noErr}
                                       : OSErr{eofErr};
                break;
            }
            if (c == '\n') {
                status = noErr;
                break;
            }
            buf[n++] = c == '\r' ? '\0' : static_cast<char>(c);
        }
        buf[n] = '\0';
    }
    if (count)
        *count = n;
    return status;
}

OSErr CStdFile::ReadLine(char* buf, SInt32 size) {
    if (!buf || size < 1)
        return paramErr;
    buf[0] = '\0';
    if (!mFile)
        return kVoskanReadErr;
    // fread reads ahead past the line end, so the start is kept to seek back to just after the
    // terminator, or back to the start itself on overflow.
    SInt64 start = Offset();
    // One byte more than the line may hold, to see its end (and a LF after a CR).
    std::vector<char> chunk(static_cast<size_t>(size) + 1);
    size_t got = fread(chunk.data(), 1, chunk.size(), mFile);
    if (got == 0)
        return ferror(mFile) ? OSErr{kVoskanReadErr} : OSErr{eofErr};
    size_t len = 0;
    while (len < got && chunk[len] != '\r' && chunk[len] != '\n')
        ++len;
    // For example, with size 8 and data "abc\r\nxyz", 9 bytes are asked for and 8 arrive, so len
    // is 3. The CR is followed by LF, so next is 5, buf holds "abc", and the stream is set to
    // start + 5.
    if (len > static_cast<size_t>(size - 1)) {
        Offset(start);
        return kVoskanReadErr;
    }
    size_t next = len;
    // When no terminator was found within the chunk, the line is the rest of the file, so next
    // stays at len.
    if (next < got) {
        if (chunk[next] == '\r' && next + 1 < got && chunk[next + 1] == '\n')
            ++next;
        ++next;
    }
    memcpy(buf, chunk.data(), len);
    buf[len] = '\0';
    // The result of the seek is the result of the whole call.
    return Offset(start + static_cast<SInt64>(next));
}

OSErr CStdFile::ReadLine(SInt16* value) {
    // A number line longer than 63 characters fails in ReadLine with -19 before any parsing.
    char line[64];
    OSErr status = ReadLine(line, sizeof line);
    if (status == noErr && value)
        status = ParseNumber(line, value);
    return status;
}

OSErr CStdFile::ReadLine(SInt32* value) {
    char line[64];
    OSErr status = ReadLine(line, sizeof line);
    if (status == noErr && value)
        status = ParseNumber(line, value);
    return status;
}

OSErr CStdFile::Write(const char* buf, SInt32* count) {
    if (!count)
        return paramErr;
    if (!mFile) {
        *count = 0;
        return noErr;
    }
    if (*count <= 0)
        return noErr;
    if (!buf) {
        *count = 0;
        return paramErr;
    }
    // A partial write reports how many bytes went out and returns -20.
    size_t put = fwrite(buf, 1, static_cast<size_t>(*count), mFile);
    if (put == static_cast<size_t>(*count))
        return noErr;
    *count = static_cast<SInt32>(put);
    return kVoskanWriteErr;
}

OSErr CStdFile::WriteLine(const char* text, bool lineFeed) {
    if (!text)
        return paramErr;
    size_t len = strlen(text);
    if (len > INT32_MAX)
        return paramErr;
    SInt32 n = static_cast<SInt32>(len);
    OSErr status = Write(text, &n);
    // Empty text still gets a CR. For example, "hi" with lineFeed gives "hi\r\n", while "hi\r"
    // without lineFeed is written unchanged.
    if (status == noErr && (len == 0 || text[len - 1] != '\r')) {
        n = 1;
        status = Write("\r", &n);
    }
    if (status == noErr && lineFeed) {
        n = 1;
        status = Write("\n", &n);
    }
    return status;
}

OSErr CStdFile::WriteLine(SInt16 value, bool lineFeed) {
    return WriteNumber(*this, value, lineFeed);
}

OSErr CStdFile::WriteLine(SInt32 value, bool lineFeed) {
    return WriteNumber(*this, value, lineFeed);
}

OSErr CStdFile::Delete(const char* path) {
    // The status comes from remove alone: -1 covers both a null or empty path and any failure.
    if (!path || !*path)
        return -1;
    return static_cast<OSErr>(remove(path) == 0 ? 0 : -1);
}

void CStdFile::FileName(char* name, SInt32 size) const {
    if (!name || size < 1)
        return;
    // The name is cut short to fit size - 1 bytes and is always zero-terminated.
    size_t n = strnlen(mszFileName, static_cast<size_t>(size - 1));
    memcpy(name, mszFileName, n);
    name[n] = '\0';
}

std::string CStdFile::GetCurDir() {
    char buf[1024];
    // A directory path that does not fit 1024 bytes also yields the empty string.
    return getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

int CStdFile::GetCurDir(char* buf, SInt32 size) {
    if (!buf || size < 1)
        return EINVAL;
    return getcwd(buf, static_cast<size_t>(size)) ? 0 : errno;
}

int CStdFile::ChangeDir(const char* path) {
    if (!path)
        return EINVAL;
    return chdir(path) == 0 ? 0 : errno;
}

int CStdFile::MakeDir(const char* path) {
    if (!path)
        return EINVAL;
    return mkdir(path, 0777) == 0 ? 0 : errno;
}

int CStdFile::Rename(const char* from, const char* to) {
    if (!from || !to)
        return EINVAL;
    return rename(from, to) == 0 ? 0 : errno;
}

SInt64 CStdFile::GetUnixLength(const char* path) {
    struct stat st;
    // stat follows symbolic links, so this gives the size of the target.
    if (!path || stat(path, &st) != 0)
        return 0;
    return static_cast<SInt64>(st.st_size);
}

bool CStdFile::PathExists(const char* path) {
    return GetUnixLength(path) != 0;
}

SInt64 CStdFile::GetModificationTime(const char* path) {
    struct stat st;
    if (!path || stat(path, &st) != 0)
        return 0;
    return static_cast<SInt64>(st.st_mtime);
}

SInt16 CStdFile::GetUnixFileType(const char* path) {
    struct stat st;
    // lstat does not follow links, so a symbolic link reports kUnixSymbolicLink rather than its
    // target's kind.
    if (!path || lstat(path, &st) != 0)
        return kUnixOther;
    if (S_ISREG(st.st_mode))
        return kUnixRegularFile;
    if (S_ISDIR(st.st_mode))
        return kUnixDirectory;
    if (S_ISCHR(st.st_mode))
        return kUnixCharDevice;
    if (S_ISBLK(st.st_mode))
        return kUnixBlockDevice;
    if (S_ISFIFO(st.st_mode))
        return kUnixFIFO;
    if (S_ISLNK(st.st_mode))
        return kUnixSymbolicLink;
    if (S_ISSOCK(st.st_mode))
        return kUnixSocket;
    return kUnixOther;
}

int CStdFile::GetUnixListLine(const char* path, char* dest, SInt32 size) {
    if (!path || !dest || size < 1)
        return -1;
    dest[0] = '\0';
    struct stat st;
    if (lstat(path, &st) != 0)
        return errno;

    char mode[11];
    ModeText(st.st_mode, mode);

    char owner[64];
    char group[64];
    {
        struct passwd pw;
        struct passwd* found = nullptr;
        // One scratch buffer serves both lookups. That works because the owner name is copied into
        // owner before the group lookup reuses the buffer.
        std::vector<char> scratch(16384);
        // The name is padded or cut to 8 characters after a leading space; with no passwd entry
        // the numeric id is shown instead.
        if (getpwuid_r(st.st_uid, &pw, scratch.data(), scratch.size(), &found) == 0 && found)
            snprintf(owner, sizeof owner, " %-8.8s", found->pw_name);
        else
            snprintf(owner, sizeof owner, " %-8u", static_cast<unsigned>(st.st_uid));
        struct group gr;
        struct group* gfound = nullptr;
        if (getgrgid_r(st.st_gid, &gr, scratch.data(), scratch.size(), &gfound) == 0 && gfound)
            snprintf(group, sizeof group, " %-8.8s", gfound->gr_name);
        else
            snprintf(group, sizeof group, " %-8u", static_cast<unsigned>(st.st_gid));
    }

    // "%b %e %H:%M" with English month names whatever the process locale.
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    struct tm t {};
    time_t mtime = st.st_mtime;
    localtime_r(&mtime, &t);
    char when[32];
    // tm_mon % 12 keeps the table index in range.
    snprintf(when, sizeof when, "%s %2d %02d:%02d", kMonths[t.tm_mon % 12], t.tm_mday, t.tm_hour,
             t.tm_min);

    const char* name = strrchr(path, '/');
    // Only the part after the last '/' is shown. A path ending in '/' is shown whole: "/tmp/x"
    // gives "x", while "/tmp/" stays "/tmp/".
    name = name && name[1] ? name + 1 : path;

    int len = snprintf(dest, static_cast<size_t>(size), "%10.10s %4lu%s%s %9lld %s %s", mode,
                       static_cast<unsigned long>(st.st_nlink), owner, group,
                       static_cast<long long>(st.st_size), when, name);
    // snprintf returns the length the full line needs, so a value of size or more means it was cut
    // short.
    if (len < 0 || len >= size) {
        dest[0] = '\0';
        return ERANGE;
    }
    return 0;
}

char* CStdFile::GetString(char* buf, int size, FILE* stream, bool ignoreCR) {
    if (!buf || !stream || size < 1)
        return nullptr;
    // Unlike ReadLine, the line terminator is kept in buf. Size 1 skips the loop and returns an
    // empty text.
    int n = 0;
    while (n < size - 1) {
        int c = getc(stream);
        if (c == EOF) {
            if (n == 0) {
                buf[0] = '\0';
                return nullptr;
            }
            break;
        }
        buf[n++] = static_cast<char>(c);
        if (c == '\n' || (!ignoreCR && c == '\r'))
            break;
    }
    buf[n] = '\0';
    return buf;
}
