// A stdio file with line-oriented reading and writing, and a few Unix file queries.
#pragma once

#include <cstdio>
#include <string>

#include "platform/cf/MacTypes.h"
#include "voskan/VoskanErrors.h"

// Open-mode bits: one of read, write (truncating) or read-write (truncating), optionally with
// append, which makes the writing modes append instead of truncate.
enum : SInt16 {
    kStdFileRead = 1,
    kStdFileWrite = 2,
    kStdFileReadWrite = 4,
    kStdFileAppend = 16,
};

// File kinds reported by GetUnixFileType.
enum : SInt16 {
    kUnixDirectory = 1,
    kUnixCharDevice = 2,
    kUnixBlockDevice = 3,
    kUnixRegularFile = 4,
    kUnixFIFO = 5,
    kUnixSymbolicLink = 6,
    kUnixSocket = 7,
    kUnixOther = 8,
};

class CStdFile {
public:
    static constexpr SInt32 kMaxFileName = 255;

    CStdFile();
    CStdFile(const CStdFile&) = delete;
    CStdFile& operator=(const CStdFile&) = delete;
    // Closes the file (stdio flushes what was written).
    virtual ~CStdFile();

    // Length of the open file in bytes; 0 without one.
    virtual SInt64 GetLength();
    // The stream position; 0 without a stream.
    virtual SInt64 Offset();
    // Sets the position from the start: -19 without a stream or when the seek fails.
    virtual OSErr Offset(SInt64 position);
    OSErr Reset() { return Offset(0); }
    virtual void Flush();

    // Opens path (at most 255 characters) in the given mode: -50 for no path, a longer path,
    // a file already open or a mode without one of the bits 1, 2, 4; -23 when the open fails.
    virtual OSErr Open(const char* path, SInt16 mode);
    void Close();
    // Adopts an open stream opened in mode; the file is then open under no name.
    void SetStdIOFile(FILE* stream, SInt16 mode);

    // Reads up to *count bytes; *count = bytes read. -19 without a stream, -39 when none read.
    virtual OSErr Read(char* buf, SInt32* count);
    // Reads up to the delimiter, which is consumed but not stored: buf (size bytes) holds the
    // text before it, zero-terminated, *count its length. -19 (buf holding what was read) when
    // the buffer fills first, at end of file or on a read error.
    virtual OSErr ReadTo(char* buf, SInt32 size, SInt32* count, char delimiter);
    // Reads a line ending in a line feed (not stored); a carriage return is stored as a zero
    // byte and counted; the text is zero-terminated. -39 at end of file before any character,
    // -19 on a read error or when the line does not fit the buffer (what fits is kept).
    virtual OSErr ReadLineStream(char* buf, SInt32 size, SInt32* count);
    // Reads the line at the current position up to CR, LF or CR LF, and moves past the line
    // end. -39 at end of file; -19 when the line does not fit (position unchanged).
    virtual OSErr ReadLine(char* buf, SInt32 size);
    // Reads a line holding a decimal number; -50 when it holds none or one out of range.
    virtual OSErr ReadLine(SInt16* value);
    virtual OSErr ReadLine(SInt32* value);

    // Writes *count bytes: 0 when all were written, else *count = bytes written and -20.
    // Without a stream, *count = 0 and 0.
    virtual OSErr Write(const char* buf, SInt32* count);
    // Writes text, then a carriage return unless text ends with one, then a line feed when
    // lineFeed is set; the first failure is returned.
    virtual OSErr WriteLine(const char* text, bool lineFeed);
    virtual OSErr WriteLine(SInt16 value, bool lineFeed);
    virtual OSErr WriteLine(SInt32 value, bool lineFeed);

    // Removes the file named path: 0, or -1 when it cannot be removed.
    virtual OSErr Delete(const char* path);
    OSErr Delete() { return Delete(mszFileName); }

    // Copies the file name into name (size bytes).
    void FileName(char* name, SInt32 size) const;
    bool IsOpen() const { return mStatus == kOpen; }
    SInt32 Platform() const { return mPlatform; }
    SInt16 OpenMode() const { return mOpenMode; }

    // Queries that do not use an object. Directory operations return 0 or the system error
    // number.
    static std::string GetCurDir();
    static int GetCurDir(char* buf, SInt32 size);
    static int ChangeDir(const char* path);
    static int MakeDir(const char* path); // mode 0777 (less the umask)
    static int Rename(const char* from, const char* to);
    // The file's size; 0 when it cannot be examined.
    static SInt64 GetUnixLength(const char* path);
    // True when the file's size is not 0 (an empty file counts as absent).
    static bool PathExists(const char* path);
    // Modification time in seconds since 1970; 0 on failure.
    static SInt64 GetModificationTime(const char* path);
    // One of the kUnix... kinds; kUnixOther when path cannot be examined.
    static SInt16 GetUnixFileType(const char* path);
    // A directory-listing line for path into dest (size bytes): mode string, link count, owner,
    // group, size, modification time ("%b %e %H:%M", local time, English month names) and the
    // last path component. -1 for null arguments; the system error number when path cannot be
    // examined, ERANGE when the line does not fit (dest empty in both cases).
    static int GetUnixListLine(const char* path, char* dest, SInt32 size);
    // Reads characters up to and including a line feed (or a carriage return, unless ignoreCR),
    // storing at most size - 1 and a zero. Null when size is below 1 or end of file comes
    // before any character; size 1 yields an empty text.
    static char* GetString(char* buf, int size, FILE* stream, bool ignoreCR);

protected:
    FILE* Stream() const { return mFile; }

private:
    enum : SInt16 { kOpen = 1, kClosed = 2 };

    FILE* mFile = nullptr;
    SInt16 mOpenMode = -1;
    char mszFileName[kMaxFileName + 1] = {};
    SInt16 mStatus = kClosed;
    SInt32 mPlatform = 0;
};
