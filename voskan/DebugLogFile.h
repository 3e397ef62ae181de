// The plug-in's process-wide debug log. Its print operation is deliberately silent: diagnostics
// routed here produce no output in the shipped plug-in.
#pragma once

class DebugLogFile {
public:
    virtual ~DebugLogFile();

    void dprintf(const char* format, ...);
};

extern DebugLogFile gDebugLog;
