// Date and time utilities: calendar records, the local clock as seconds since 00:00 on
// 1 January 1904 (local time, unsigned 32-bit), the international resource's month and weekday
// names, and the conversion of those seconds to absolute time. Calendar arithmetic is the
// proleptic Gregorian calendar; a clock that tests can set stands in for the wall clock.
#pragma once

#include "platform/cf/CFDate.h"
#include "platform/hitoolbox/CarbonBase.h"

CARBON_EXTERN_C_BEGIN

struct DateTimeRec {
    SInt16 year;
    SInt16 month;     // 1-12
    SInt16 day;       // 1-31
    SInt16 hour;      // 0-23
    SInt16 minute;    // 0-59
    SInt16 second;    // 0-59
    SInt16 dayOfWeek; // 1 Sunday to 7 Saturday
};

typedef SInt64 LongDateTime;

// Seconds between 00:00 on 1 January 1904 and 00:00 on 1 January 1970.
enum : UInt32 { kSecondsFrom1904To1970 = 2082844800u };

// The current local date and time.
CARBON_EXPORT void GetTime(DateTimeRec* d);
// The record's moment (fields out of range carry over: day 31 of April is 1 May) as seconds
// since 1904. Moments outside the 32-bit range give its nearest end (0 or 4294967295), never a
// wrapped value; DateToLongDateTime tells whether a record lies inside.
CARBON_EXPORT void DateToSeconds(const DateTimeRec* d, UInt32* secs);
// The same as signed 64-bit seconds since 1904, without limit.
CARBON_EXPORT void DateToLongDateTime(const DateTimeRec* d, LongDateTime* secs);
// The record of a moment, with its day of the week.
CARBON_EXPORT void SecondsToDate(UInt32 secs, DateTimeRec* d);

// The international resource: ID 1 holds the weekday and month names, each a length-prefixed
// string of at most 15 characters. A handle to a constant record (never disposed); null for any
// other ID.
struct Intl1Rec {
    Str15 days[7];    // Sunday first
    Str15 months[12]; // January first
};
CARBON_EXPORT Handle GetIntlResource(SInt16 theID);

// Seconds since 1904 to absolute time (seconds since 2001).
CARBON_EXPORT OSStatus UCConvertSecondsToCFAbsoluteTime(UInt32 seconds,
                                                        CFAbsoluteTime* absoluteTime);

// Tests: fixes "now" at the given seconds since 1970 (UTC); null gives the wall clock back.
CARBON_EXPORT void SetDateTimeNowForTesting(const SInt64* unixSeconds);

CARBON_EXTERN_C_END
