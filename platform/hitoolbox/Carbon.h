// The Carbon stand-in: the managers of the Mac's Carbon framework that the system calls, written
// over Linux. Includes the CoreFoundation stand-in as the Mac's Carbon.h does.
#pragma once

#include "platform/cf/CoreFoundation.h"

#include "platform/hitoolbox/Appearance.h"
#include "platform/hitoolbox/CarbonBase.h"
#include "platform/hitoolbox/CarbonEvents.h"
#include "platform/hitoolbox/Collections.h"
#include "platform/hitoolbox/Controls.h"
#include "platform/hitoolbox/DataBrowser.h"
#include "platform/hitoolbox/DateTimeUtils.h"
#include "platform/hitoolbox/Dialogs.h"
#include "platform/hitoolbox/Files.h"
#include "platform/hitoolbox/Gestalt.h"
#include "platform/hitoolbox/IBCarbonRuntime.h"
#include "platform/hitoolbox/MacMemory.h"
#include "platform/hitoolbox/MacWindows.h"
#include "platform/hitoolbox/Menus.h"
#include "platform/hitoolbox/Resources.h"
#include "platform/hitoolbox/Scrap.h"
#include "platform/hitoolbox/Sound.h"
#include "platform/hitoolbox/StringLists.h"
#include "platform/hitoolbox/TextEncodingConverter.h"
#include "platform/hitoolbox/TextUtils.h"
#include "platform/hitoolbox/ClockControl.h"
#include "platform/quickdraw/QuickDraw.h"
