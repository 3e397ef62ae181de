// A command handler for a panel's help that reads each command and passes it on.
#include "pdeutils/HelpEventHandler.h"

namespace {

// Reads the command without checking the result and always answers eventNotHandledErr, so the
// window's other command handlers still run.
OSStatus helpEventHandler(EventHandlerCallRef, EventRef event, void*) {
    HICommand command{};
    GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command,
                      nullptr, &command);
    return eventNotHandledErr;
}

} // namespace

OSStatus MyInstallHelpEventHandler(WindowRef window, EventHandlerRef* handler,
                                   EventHandlerUPP* routine) {
    // Both outputs are cleared before the arguments are checked, so callers see null on every
    // failure path.
    if (handler != nullptr) {
        *handler = nullptr;
    }
    if (routine != nullptr) {
        *routine = nullptr;
    }
    if (window == nullptr || handler == nullptr || routine == nullptr) {
        return paramErr;
    }
    static const EventTypeSpec kEvents[] = {{kEventClassCommand, kEventCommandProcess}};
    EventHandlerUPP upp = NewEventHandlerUPP(helpEventHandler);
    OSStatus err = InstallWindowEventHandler(window, upp, 1, kEvents, nullptr, handler);
    if (err != noErr) {
        // On failure the routine is disposed here, so the caller has nothing to clean up.
        DisposeEventHandlerUPP(upp);
        *handler = nullptr;
        return err;
    }
    *routine = upp;
    return noErr;
}

OSStatus MyRemoveHelpEventHandler(EventHandlerRef* handler, EventHandlerUPP* routine) {
    OSStatus err = noErr;
    if (handler != nullptr && *handler != nullptr) {
        // RemoveEventHandler's status is what gets returned. The routine is still disposed and
        // both references cleared whatever that status is.
        err = RemoveEventHandler(*handler);
        *handler = nullptr;
    }
    if (routine != nullptr && *routine != nullptr) {
        DisposeEventHandlerUPP(*routine);
        *routine = nullptr;
    }
    return err;
}
