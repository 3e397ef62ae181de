// Calendar arithmetic on day numbers, the local clock and the international names.
#include "platform/hitoolbox/DateTimeUtils.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>

namespace {

// Set together by SetDateTimeNowForTesting; while gNowFixed is true, unixNow returns gNow instead
// of reading the system clock.
std::atomic<bool> gNowFixed{false};
std::atomic<SInt64> gNow{0};

// Seconds since 1970 UTC. duration_cast truncates toward zero, so any fraction of a second is
// dropped.
SInt64 unixNow() {
    if (gNowFixed.load()) {
        return gNow.load();
    }
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Rounds toward negative infinity where plain division truncates toward zero. For example,
// floorDiv(-1, 400) gives 0 - 1 = -1, where -1 / 400 gives 0.
SInt64 floorDiv(SInt64 a, SInt64 b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Days since 1 January 1970 of a Gregorian date (month 1-12).
SInt64 daysFromCivil(SInt64 y, SInt64 m, SInt64 d) {
    // Counts the year from 1 March, so January and February belong to the previous year and any
    // leap day falls last. Tracing 1970-01-01: y=1969, era=4, yoe=369, doy=306, doe=135080, and
    // 4*146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    const SInt64 era = floorDiv(y, 400);
    const SInt64 yoe = y - era * 400;
    // Day of the year counted from 1 March. The 153/5 step yields the repeating month lengths
    // 31,30,31,30,31, so March gives 0 and January (index 10) gives 306.
    const SInt64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const SInt64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Each 400-year era has 146097 days. Subtracting 719468 makes 1 January 1970 day 0.
    return era * 146097 + doe - 719468;
}

void civilFromDays(SInt64 z, SInt64& y, SInt64& m, SInt64& d) {
    z += 719468;
    const SInt64 era = floorDiv(z, 146097);
    const SInt64 doe = z - era * 146097;
    // Year within the era, 0 to 399. The three divisions remove the leap days, so that day 365 of
    // a leap year still maps to that same year.
    const SInt64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const SInt64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const SInt64 mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = yoe + era * 400 + (m <= 2);
}

void fillRecord(SInt64 secondsSince1904, DateTimeRec* d) {
    // floorDiv keeps the second of the day, rest, within 0 to 86399. kSecondsFrom1904To1970 /
    // 86400 is exactly 24107 days, which rebases the day number onto 1970.
    const SInt64 days = floorDiv(secondsSince1904, 86400);
    const SInt64 rest = secondsSince1904 - days * 86400;
    SInt64 y, m, day;
    civilFromDays(days - kSecondsFrom1904To1970 / 86400, y, m, day);
    d->year = static_cast<SInt16>(y);
    d->month = static_cast<SInt16>(m);
    d->day = static_cast<SInt16>(day);
    d->hour = static_cast<SInt16>(rest / 3600);
    d->minute = static_cast<SInt16>(rest % 3600 / 60);
    d->second = static_cast<SInt16>(rest % 60);
    // Day 0 gives (0+5)%7+1 = 6, which is Friday on the 1 (Sunday) to 7 (Saturday) scale.
    d->dayOfWeek = static_cast<SInt16>((days + 5) % 7 + 1); // 1 January 1904 was a Friday
}

// Local seconds since 1904 of the wall clock.
SInt64 localNow() {
    // tm_gmtoff is the local offset east of UTC, so adding it turns UTC seconds into wall-clock
    // seconds. If localtime_r fails, the result stays in UTC.
    const time_t t = static_cast<time_t>(unixNow());
    struct tm parts;
    if (localtime_r(&t, &parts) == nullptr) {
        return static_cast<SInt64>(t) + kSecondsFrom1904To1970;
    }
    return static_cast<SInt64>(t) + parts.tm_gmtoff + kSecondsFrom1904To1970;
}

// For example, -5 gives 0 and 4294967296 gives 4294967295.
UInt32 clampToUInt32(SInt64 value) {
    if (value < 0) {
        return 0;
    }
    const SInt64 top = std::numeric_limits<UInt32>::max();
    return static_cast<UInt32>(value > top ? top : value);
}

// Length-prefixed name tables.
constexpr const char* kDayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                      "Thursday", "Friday", "Saturday"};
constexpr const char* kMonthNames[12] = {"January",   "February", "March",    "April",
                                         "May",       "June",     "July",     "August",
                                         "September", "October",  "November", "December"};

// Writes a length byte and then the characters, with no terminator. The longest name has 9
// characters, which fits in 15.
void setName(Str15 dst, const char* name) {
    const size_t n = std::strlen(name);
    dst[0] = static_cast<unsigned char>(n);
    std::memcpy(dst + 1, name, n);
}

Intl1Rec makeIntl1() {
    // Zero-initialised, so the bytes after each name are 0.
    Intl1Rec r{};
    for (int i = 0; i < 7; ++i) {
        setName(r.days[i], kDayNames[i]);
    }
    for (int i = 0; i < 12; ++i) {
        setName(r.months[i], kMonthNames[i]);
    }
    return r;
}

} // namespace

void GetTime(DateTimeRec* d) {
    if (d != nullptr) {
        fillRecord(localNow(), d);
    }
}

// Only the month is normalised before the day lookup. Month 14 of 2023 gives month0=13, year 2024
// and month 2; month 0 gives December of the previous year. The day, hour, minute and second are
// then added linearly, so an overflow carries on: day 31 of April is 1 April + 30 days, which is 1
// May.
void DateToLongDateTime(const DateTimeRec* d, LongDateTime* secs) {
    if (d == nullptr || secs == nullptr) {
        return;
    }
    const SInt64 month0 = static_cast<SInt64>(d->month) - 1;
    const SInt64 year = d->year + floorDiv(month0, 12);
    const SInt64 month = month0 - floorDiv(month0, 12) * 12 + 1;
    const SInt64 days = daysFromCivil(year, month, 1) + d->day - 1;
    *secs = days * 86400 + static_cast<SInt64>(d->hour) * 3600 + d->minute * 60 + d->second +
            kSecondsFrom1904To1970;
}

// With a null d, value stays 0, so *secs receives 0.
void DateToSeconds(const DateTimeRec* d, UInt32* secs) {
    LongDateTime value = 0;
    DateToLongDateTime(d, &value);
    if (secs != nullptr) {
        *secs = clampToUInt32(value);
    }
}

// The unsigned input widens to a non-negative SInt64; 0 gives Friday, 1 January 1904, 00:00:00.
void SecondsToDate(UInt32 secs, DateTimeRec* d) {
    if (d != nullptr) {
        fillRecord(secs, d);
    }
}

Handle GetIntlResource(SInt16 theID) {
    // Both statics are built once, on the first call. Every call with ID 1 returns the same
    // handle, the address of master.
    static Intl1Rec intl1 = makeIntl1();
    static Ptr master = reinterpret_cast<Ptr>(&intl1);
    return theID == 1 ? &master : nullptr;
}

// kCFAbsoluteTimeIntervalSince1904 is the number of seconds from 1904 to 2001, so moments before
// 2001 come out negative.
OSStatus UCConvertSecondsToCFAbsoluteTime(UInt32 seconds, CFAbsoluteTime* absoluteTime) {
    if (absoluteTime == nullptr) {
        return paramErr;
    }
    *absoluteTime = static_cast<CFAbsoluteTime>(seconds) - kCFAbsoluteTimeIntervalSince1904;
    return noErr;
}

void SetDateTimeNowForTesting(const SInt64* unixSeconds) {
    if (unixSeconds != nullptr) {
        // The value is stored before the flag, so a reader that sees the flag set reads the new
        // value. A null argument clears only the flag.
        gNow.store(*unixSeconds);
    }
    gNowFixed.store(unixSeconds != nullptr);
}
