/*
 * Routes every log call through Deliver, which formats into a 256-byte stack buffer with DoPrint
 * and passes the line either to the installed sink or to syslog at priority 1. The sink and its
 * context sit in globals guarded by one mutex, so SetSysLogSink may run on another thread while
 * lines are being delivered.
 */
#include "voskan/TraceLog.h"

#include <cstdarg>
#include <mutex>
#include <syslog.h>

#include "voskan/CUtil.h"
#include "voskan/DoPrint.h"

namespace {

constexpr int kAlertPriority = 1; // LOG_ALERT
constexpr UInt32 kLogLineSize = 256;

std::mutex gSinkLock;
SysLogSink gSink = nullptr;
void* gSinkContext = nullptr;

void Deliver(const char* format, va_list args) {
    char line[kLogLineSize];
    DoPrint(line, sizeof line, format, args);

    // The pair is copied under the lock and the sink is called outside it, so a slow sink never
    // holds up SetSysLogSink.
    SysLogSink sink;
    void* context;
    {
        std::lock_guard<std::mutex> hold(gSinkLock);
        sink = gSink;
        context = gSinkContext;
    }
    // The text goes to syslog as the argument of "%s", so a '%' left in it is not read as a
    // conversion a second time.
    if (sink)
        sink(context, kAlertPriority, line);
    else
        syslog(kAlertPriority, "%s", line);
}

} // namespace

void SetSysLogSink(SysLogSink sink, void* context) {
    std::lock_guard<std::mutex> hold(gSinkLock);
    gSink = sink;
    gSinkContext = sink ? context : nullptr;
}

void trace_log(const char*, const char* format, ...) {
    va_list args;
    va_start(args, format);
    Deliver(format, args);
    va_end(args);
}

void trace_log(int, const char* format, ...) {
    va_list args;
    va_start(args, format);
    Deliver(format, args);
    va_end(args);
}

void sys_log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Deliver(format, args);
    va_end(args);
}

void HexDump(const char*, const void* data, SInt32 length) {
    CUtil::HexDump(data, length);
}
