// The local time zone through the C library's zone database. Offsets are always those of the
// zone the process has now; CFTimeZoneResetSystem makes a changed TZ take effect.
#include "platform/cf/CFTimeZone.h"

#include "platform/cf/CFRef.h"
#include "platform/cf/CFRuntime.h"
#include "platform/cf/CFString.h"

#include <cmath>
#include <cstdlib>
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

struct __CFTimeZone : CFRuntimeBase {
    __CFTimeZone() : CFRuntimeBase(timeZoneTypeID()) {}
    CFRef<CFStringRef> name;
};

CFTypeID CFTimeZoneGetTypeID(void) {
    return timeZoneTypeID();
}

CFTimeZoneRef CFTimeZoneCopyDefault(void) {
    initZone();
    auto* tz = new __CFTimeZone;
    const char* env = std::getenv("TZ");
    const char* name = env != nullptr && env[0] != '\0' ? env : "localtime";
    if (name[0] == ':') {
        ++name;
    }
    tz->name.reset(CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8));
    return tz;
}

void CFTimeZoneResetSystem(void) {
    initZone();
    tzset();
}

CFStringRef CFTimeZoneGetName(CFTimeZoneRef tz) {
    return tz != nullptr ? tz->name.get() : nullptr;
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
