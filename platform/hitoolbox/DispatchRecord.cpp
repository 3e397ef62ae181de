// The record of the commands dispatched from the main queue, for hosts that wait for workers.
#include "platform/hitoolbox/HeadlessHost.h"
#include "platform/hitoolbox/ToolboxModel.h"

#include <map>

namespace {

// Main thread only: the queue is dispatched there.
std::map<UInt32, ItemCount>& counts() {
    static auto* map = new std::map<UInt32, ItemCount>;
    return *map;
}

} // namespace

void toolbox::noteDispatched(EventRef event) {
    HICommand command{};
    if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command,
                          nullptr, &command) == noErr) {
        ++counts()[command.commandID];
    }
}

ItemCount _CountDispatchedCommands(UInt32 commandID) {
    auto it = counts().find(commandID);
    return it != counts().end() ? it->second : 0;
}
