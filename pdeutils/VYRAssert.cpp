// Diagnostic hooks: silent by design.
#include "pdeutils/VYRAssert.h"

#include <cstdio>
#include <cstdlib>

// The constructors only record their arguments: nothing is checked or printed, and fatal does not
// stop the process.
VYRAssert::VYRAssert(bool condition, const char* message, const char* file, int line, bool fatal)
    : mCondition(condition), mMessage(message), mFile(file), mLine(line), mFatal(fatal) {}

VYRAssert::VYRAssert(bool condition, const char* message, SInt32 number, const char* file, int line,
                     bool fatal)
    : mCondition(condition), mMessage(message), mNumber(number), mFile(file), mLine(line),
      mFatal(fatal) {}

VYRAssert::VYRAssert(bool condition, const char* message, CFTypeRef object, const char* file,
                     int line, bool fatal)
    : mCondition(condition), mMessage(message), mObject(object), mFile(file), mLine(line),
      mFatal(fatal) {}

// Empty, so calls cost only the argument evaluation.
void DebugPrintf(const char*, ...) {}

void DebugDataAsString(const char*, const void*, UInt32) {}

void MyDebugMessage(const char* text, SInt32 number) {
    if (std::getenv("PDEDebug") == nullptr) {
        return;
    }
    // A null text prints as empty; the number is cast to int to match %d.
    std::printf("%s (%d)\n", text ? text : "", static_cast<int>(number));
    std::fflush(stdout);
}
