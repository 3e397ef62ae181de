// The counted system beep.
#include "platform/hitoolbox/Sound.h"

#include <atomic>

namespace {
// Atomic, so calls from any thread are each counted.
std::atomic<UInt32> gBeeps{0};
}

void SysBeep(SInt16) {
    gBeeps.fetch_add(1);
}

UInt32 _SysBeepCount(void) {
    return gBeeps.load();
}
