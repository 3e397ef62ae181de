/*
 * Defines the shared gDebugLog object, whose dprintf ignores all its arguments.
 */
#include "voskan/DebugLogFile.h"

DebugLogFile gDebugLog;

DebugLogFile::~DebugLogFile() = default;

void DebugLogFile::dprintf(const char*, ...) {}
