// The comm library's log calls. Each formats with DoPrint into a 256-byte buffer (longer output
// is cut to 255 characters) and hands the text to the system log with priority 1 (alert), as a
// plain message. The destination can be replaced, so that tests can read what was logged.
#pragma once

#include "platform/cf/MacTypes.h"

// Receives each logged line: the syslog priority and the zero-terminated text.
typedef void (*SysLogSink)(void* context, int priority, const char* message);

// Sends every later log line to sink (with context) instead of the system log; a null sink
// restores the system log.
void SetSysLogSink(SysLogSink sink, void* context);

// The first argument is a tag or level that the log does not use.
void trace_log(const char* tag, const char* format, ...);
void trace_log(int level, const char* format, ...);
void sys_log(const char* format, ...);

// CUtil::HexDump of the data to standard output; the first argument is not used.
void HexDump(const char* tag, const void* data, SInt32 length);
