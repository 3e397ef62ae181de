// CFDate and the absolute-time clock.
#include "platform/cf/CFInternal.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>

const CFTimeInterval kCFAbsoluteTimeIntervalSince1970 = 978307200.0;
const CFTimeInterval kCFAbsoluteTimeIntervalSince1904 = 3061152000.0;

// system_clock counts from the Unix epoch, so subtracting the offset rebases it: a Unix time of
// 978307200.0 seconds gives absolute time 0.
CFAbsoluteTime CFAbsoluteTimeGetCurrent(void) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(now).count() - kCFAbsoluteTimeIntervalSince1970;
}

bool __CFDate::cfEqual(const CFRuntimeBase& other) const {
    return time == static_cast<const __CFDate&>(other).time;
}

CFHashCode __CFDate::cfHash() const {
    CFHashCode h;
    // The hash is the raw bit pattern of the double.
    memcpy(&h, &time, sizeof h);
    return h;
}

std::string __CFDate::cfDescription() const {
    // Flooring before the cast makes negative fractions round down, so -0.5 seconds prints as the
    // second before; NaN and infinities stay non-finite and take the early return.
    const double unix = std::floor(time + kCFAbsoluteTimeIntervalSince1970);
    if (!std::isfinite(unix)) {
        return "<invalid date>";
    }
    const time_t t = static_cast<time_t>(unix);
    struct tm parts;
    gmtime_r(&t, &parts);
    char buf[64];
    strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S +0000", &parts);
    return buf;
}

CFTypeID CFDateGetTypeID(void) {
    return kCFRuntimeTypeIDDate;
}

// Any double is stored as given, including NaN.
CFDateRef CFDateCreate(CFAllocatorRef, CFAbsoluteTime at) {
    auto* d = new __CFDate;
    d->time = at;
    return d;
}

CFAbsoluteTime CFDateGetAbsoluteTime(CFDateRef theDate) {
    const __CFDate* d = asDate(theDate);
    // A NULL or non-date reference reads as time 0, which also feeds the interval and comparison
    // functions below.
    return d != nullptr ? d->time : 0;
}

CFTimeInterval CFDateGetTimeIntervalSinceDate(CFDateRef theDate, CFDateRef otherDate) {
    return CFDateGetAbsoluteTime(theDate) - CFDateGetAbsoluteTime(otherDate);
}

CFComparisonResult CFDateCompare(CFDateRef theDate, CFDateRef otherDate, void*) {
    const double a = CFDateGetAbsoluteTime(theDate);
    const double b = CFDateGetAbsoluteTime(otherDate);
    // A NaN on either side is neither less nor greater, so it compares equal.
    return a < b ? kCFCompareLessThan : a > b ? kCFCompareGreaterThan : kCFCompareEqualTo;
}
