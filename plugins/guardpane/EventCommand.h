// The command of a command event (0 when it has none).
#pragma once

#include "platform/hitoolbox/Carbon.h"

inline UInt32 CommandOf(EventRef event) {
    HICommand command{};
    GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command,
                      nullptr, &command);
    return command.commandID;
}
