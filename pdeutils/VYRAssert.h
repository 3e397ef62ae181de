// Diagnostic hooks. They carry their messages and arguments so that a debugging build can show
// them, and produce no output.
#pragma once

#include "platform/cf/CoreFoundation.h"

class VYRAssert {
public:
    VYRAssert(bool condition, const char* message, const char* file, int line, bool fatal = false);
    VYRAssert(bool condition, const char* message, SInt32 number, const char* file, int line,
              bool fatal = false);
    VYRAssert(bool condition, const char* message, CFTypeRef object, const char* file, int line,
              bool fatal = false);

    bool Condition() const { return mCondition; }
    const char* Message() const { return mMessage; }
    SInt32 Number() const { return mNumber; }
    CFTypeRef Object() const { return mObject; }
    const char* File() const { return mFile; }
    int Line() const { return mLine; }
    bool Fatal() const { return mFatal; }

private:
    bool mCondition;
    const char* mMessage;
    SInt32 mNumber = 0;
    CFTypeRef mObject = nullptr; // borrowed for the assertion's lifetime
    const char* mFile;
    int mLine;
    bool mFatal;
};

// printf-style; produces no output.
void DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Produces no output.
void DebugDataAsString(const char* label, const void* bytes, UInt32 length);
// Writes "<text> (<number>)\n" to standard output and flushes it, only when the environment
// variable PDEDebug is set.
void MyDebugMessage(const char* text, SInt32 number);
