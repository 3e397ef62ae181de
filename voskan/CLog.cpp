/*
 * Formats one text at a time into a zeroed 1024-byte line buffer, using DoPrint for format calls
 * and CUtil::CpyNTerm for plain text. Print writes the optional time column and then the buffer's
 * text through CStdFile's Write. The LogLn variants follow with a single line feed, and HexDump
 * logs one row per 16 bytes.
 */
#include "voskan/CLog.h"

#include <cstdarg>
#include <cstring>
#include <sys/time.h>

#include "voskan/CUtil.h"
#include "voskan/DoPrint.h"

CLog::CLog() : mLogBfrPtr(new char[kLineSize]()) {}

CLog::~CLog() = default;

void CLog::Store(const char* format, ...) {
    va_list args;
    va_start(args, format);
    DoPrint(mLogBfrPtr.get(), kLineSize, format, args);
    va_end(args);
}

void CLog::EndLine() {
    // The length is 1: the single line-feed character.
    SInt32 n = 1;
    Write("\n", &n);
}

void CLog::Log(const char* text) {
    CUtil::CpyNTerm(mLogBfrPtr.get(), kLineSize, text ? text : "", kLineSize);
    Print();
}

void CLog::Log(const char* format, const void* pointer) {
    Store(format, pointer);
    Print();
}

void CLog::Log(const char* format, SInt32 value) {
    Store(format, value);
    Print();
}

void CLog::Log(const char* format, const char* text) {
    Store(format, text);
    Print();
}

void CLog::LogLn(const char* text) {
    Log(text);
    EndLine();
}

void CLog::LogLn(const char* format, const void* pointer) {
    Log(format, pointer);
    EndLine();
}

void CLog::LogLn(const char* format, SInt32 value) {
    Log(format, value);
    EndLine();
}

void CLog::LogLn(const char* format, const char* text) {
    Log(format, text);
    EndLine();
}

void CLog::LogTime() {
    struct timeval now {};
    gettimeofday(&now, nullptr);
    struct tm t = CUtil::LocalTime(now.tv_sec);
    char column[32];
    // Microseconds become milliseconds, for example 123456 → 123. The 13-character column fits the
    // 32-byte array.
    SInt32 n = DoPrintf(column, sizeof column, "%02d:%02d:%02d:%03d ", t.tm_hour, t.tm_min,
                        t.tm_sec, static_cast<int>(now.tv_usec / 1000));
    Write(column, &n);
}

void CLog::Print() {
    if (mLogTime)
        LogTime();
    // The length is bounded by the buffer size, so a text without a terminator cannot run past it.
    SInt32 n = static_cast<SInt32>(strnlen(mLogBfrPtr.get(), kLineSize));
    Write(mLogBfrPtr.get(), &n);
}

void CLog::HexDump(const void* data, SInt32 length) {
    const UInt8* bytes = static_cast<const UInt8*>(data);
    char row[64];
    for (SInt32 at = 0; bytes && at < length; at += 16) {
        // The last row takes what is left; 40 bytes give rows of 16, 16 and 8.
        CUtil::HexDumpRow(bytes + at, length - at < 16 ? length - at : 16, row, sizeof row);
        LogLn(row);
    }
}
