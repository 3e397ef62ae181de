// The local time zone through the C library's zone database. Offsets are always those of the
// zone the process has now; CFTimeZoneResetSystem makes a changed TZ take effect.
#include "platform/cf/CFTimeZone.h"

#include "platform/cf/CFRuntime.h"

#include <cmath>
#include <ctime>
#include <mutex>

namespace {

CFTypeID timeZoneTypeID() {
    static const CFTypeID id = _CFRuntimeRegisterClass("CFTimeZone");
    return id;
}

std::once_flag gTZInit;

void initZone() {
    std::call_once(gTZInit, tzset);
}

} // namespace

// The local zone has no state of its own: the C library keeps it.
struct __CFTimeZone : CFRuntimeBase {
    __CFTimeZone() : CFRuntimeBase(timeZoneTypeID()) {}
};

CFTypeID CFTimeZoneGetTypeID(void) {
    return timeZoneTypeID();
}

CFTimeZoneRef CFTimeZoneCopyDefault(void) {
    initZone();
    return new __CFTimeZone;
}

void CFTimeZoneResetSystem(void) {
    initZone();
    tzset();
}

CFTimeInterval CFTimeZoneGetSecondsFromGMT(CFTimeZoneRef tz, CFAbsoluteTime at) {
    if (tz == nullptr || !std::isfinite(at)) {
        return 0;
    }
    initZone();
    const time_t t = static_cast<time_t>(std::floor(at + kCFAbsoluteTimeIntervalSince1970));
    struct tm parts;
    if (localtime_r(&t, &parts) == nullptr) {
        return 0;
    }
    return static_cast<CFTimeInterval>(parts.tm_gmtoff);
}
