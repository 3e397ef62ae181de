// A line logger writing to its file (a CStdFile). Each Log call formats one text into the
// logger's line buffer (at most 1023 characters) and writes it, optionally after a time column.
#pragma once

#include <memory>

#include "voskan/CStdFile.h"

class CLog : public CStdFile {
public:
    static constexpr SInt32 kLineSize = 1024;

    CLog();
    ~CLog() override;

    // Puts the local time ("HH:MM:SS:mmm ") in front of each logged text.
    void SetLogTime(bool on) { mLogTime = on; }
    bool GetLogTime() const { return mLogTime; }

    // The text as it is (no conversions).
    void Log(const char* text);
    // format with DoPrint and one argument, which its one conversion must name: %p for the
    // pointer, %d (or %u, %x, %X, %o, %b, %c) for the number, %s for the text.
    void Log(const char* format, const void* pointer);
    void Log(const char* format, SInt32 value);
    void Log(const char* format, const char* text);
    // The same, followed by a line feed.
    void LogLn(const char* text);
    void LogLn(const char* format, const void* pointer);
    void LogLn(const char* format, SInt32 value);
    void LogLn(const char* format, const char* text);

    // Writes the time column (when on) and the line buffer.
    void Print();
    // The hex dump rows of CUtil::HexDump, each written with LogLn; nothing for length < 1.
    void HexDump(const void* data, SInt32 length);

protected:
    void LogTime();

private:
    void Store(const char* format, ...);
    void EndLine();

    std::unique_ptr<char[]> mLogBfrPtr;
    bool mLogTime = false;
};
