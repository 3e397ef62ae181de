// CFTimeZone: the process's local time zone (the TZ environment variable, else the system's).
#pragma once

#include "platform/cf/CFBase.h"
#include "platform/cf/CFDate.h"

CF_EXTERN_C_BEGIN

typedef const struct __CFTimeZone* CFTimeZoneRef;

CF_EXPORT CFTypeID CFTimeZoneGetTypeID(void);
// A new reference to the default zone; the caller releases it.
CF_EXPORT CFTimeZoneRef CFTimeZoneCopyDefault(void);
// Re-reads the local zone (after TZ changed).
CF_EXPORT void CFTimeZoneResetSystem(void);
// The zone's offset from GMT at the moment `at`, in seconds (east positive).
CF_EXPORT CFTimeInterval CFTimeZoneGetSecondsFromGMT(CFTimeZoneRef tz, CFAbsoluteTime at);

CF_EXTERN_C_END
