// CFDate and absolute time: seconds since 2001-01-01 00:00:00 UTC.
#pragma once

#include "platform/cf/CFBase.h"

CF_EXTERN_C_BEGIN

typedef double CFTimeInterval;
// Absolute time and intervals share one type, so differences of absolute times are plain
// subtraction.
typedef CFTimeInterval CFAbsoluteTime;

// Seconds between 1970-01-01 and 2001-01-01.
CF_EXPORT extern const CFTimeInterval kCFAbsoluteTimeIntervalSince1970;
CF_EXPORT extern const CFTimeInterval kCFAbsoluteTimeIntervalSince1904;

// Built on the system wall clock, so successive readings can go backwards when the clock is set.
CF_EXPORT CFAbsoluteTime CFAbsoluteTimeGetCurrent(void);

CF_EXPORT CFTypeID CFDateGetTypeID(void);
CF_EXPORT CFDateRef CFDateCreate(CFAllocatorRef allocator, CFAbsoluteTime at);
CF_EXPORT CFAbsoluteTime CFDateGetAbsoluteTime(CFDateRef theDate);
// Positive when theDate is later than otherDate.
CF_EXPORT CFTimeInterval CFDateGetTimeIntervalSinceDate(CFDateRef theDate, CFDateRef otherDate);
// context is ignored.
CF_EXPORT CFComparisonResult CFDateCompare(CFDateRef theDate, CFDateRef otherDate, void* context);

CF_EXTERN_C_END
