// The system beep. Headless: nothing sounds; each call is counted so that tests can see that a
// beep was asked for.
#pragma once

#include "platform/hitoolbox/CarbonBase.h"

CARBON_EXTERN_C_BEGIN

CARBON_EXPORT void SysBeep(SInt16 duration);
// The number of SysBeep calls in this process so far (thread safe).
CARBON_EXPORT UInt32 _SysBeepCount(void);

CARBON_EXTERN_C_END
