// The clock control.
#include "platform/hitoolbox/ClockControl.h"

#include "platform/hitoolbox/DateTimeUtils.h"
#include "platform/hitoolbox/ToolboxModel.h"

namespace {

// Holds the clock's date; the fields attachClock never sets (era, dayOfYear, weekOfYear, pm, res1
// to res3) stay zero from the value initializer.
struct ClockExtension : toolbox::ControlExtension {
    LongDateRec date{};
};

} // namespace

namespace toolbox {

LongDateRec* clockDate(ControlRef control) {
    if (control == nullptr || control->kind.kind != kControlKindClock) {
        return nullptr;
    }
    // Checking the kind first limits the cast to clock controls; a clock with no extension, or one
    // of another type, still yields null.
    auto* clock = dynamic_cast<ClockExtension*>(control->extension.get());
    return clock != nullptr ? &clock->date : nullptr;
}

void attachClock(ControlRef control) {
    auto clock = std::make_unique<ClockExtension>();
    DateTimeRec now{};
    GetTime(&now);
    clock->date.year = now.year;
    clock->date.month = now.month;
    clock->date.day = now.day;
    clock->date.hour = now.hour;
    clock->date.minute = now.minute;
    clock->date.second = now.second;
    clock->date.dayOfWeek = now.dayOfWeek;
    // Replaces any extension the control already had.
    control->extension = std::move(clock);
}

} // namespace toolbox

OSStatus CreateClockControl(WindowRef window, const Rect* boundsRect, ControlRef* outControl) {
    if (outControl == nullptr || boundsRect == nullptr) {
        return paramErr;
    }
    *outControl = toolbox::newControl(window, boundsRect, kControlKindClock);
    // Gives the new control its date slot, set to now, so clockDate finds it.
    toolbox::attachClock(*outControl);
    return noErr;
}
