// The clock control: a date and time the user sets, kept as a long date record. Its date is read
// and set through the control data tag kControlClockLongDateTag.
#pragma once

#include "platform/hitoolbox/CarbonBase.h"
#include "platform/hitoolbox/Controls.h"

CARBON_EXTERN_C_BEGIN

enum : OSType {
    kControlKindClock = 0x636C636B,        // 'clck'
    kControlClockLongDateTag = 0x64617465, // 'date': LongDateRec
};

// The fields of a long date the clock shows (the others are kept as given).
struct LongDateRec {
    SInt16 era, year, month, day, hour, minute, second, dayOfWeek, dayOfYear, weekOfYear, pm, res1,
        res2, res3;
};

// A clock showing the current date and time.
CARBON_EXPORT OSStatus CreateClockControl(WindowRef window, const Rect* boundsRect,
                                          ControlRef* outControl);

CARBON_EXTERN_C_END

namespace toolbox {
// The clock's date slot (null for any other control), for the control data calls.
LongDateRec* clockDate(ControlRef control);
// Gives a new clock control its date slot, set to now.
void attachClock(ControlRef control);
} // namespace toolbox
