// A command handler for a panel's help: it reads each command sent to the window and passes it
// on, so the window's other handlers still see every command.
#pragma once

#include "platform/hitoolbox/Carbon.h"

// Installs the handler on the window's command events; *handler and *routine receive what
// MyRemoveHelpEventHandler needs. paramErr for a null argument; on failure both are null.
OSStatus MyInstallHelpEventHandler(WindowRef window, EventHandlerRef* handler,
                                   EventHandlerUPP* routine);
// Removes the handler and disposes of its routine; both are cleared. Null or already cleared
// references are skipped.
OSStatus MyRemoveHelpEventHandler(EventHandlerRef* handler, EventHandlerUPP* routine);
