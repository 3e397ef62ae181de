// The shared plug-in entry. Each plug-in exports its own factory, which calls PDEPluginFactory:
//
//     PDE_EXPORT void* ImageShiftPluginFactory(CFAllocatorRef allocator, CFUUIDRef typeID) {
//         return PDEPluginFactory(allocator, typeID);
//     }
#pragma once

#include "plugins/common/PDEPluginInterface.h"

// The factory: looks the requested type up in the bundle's CFPlugInTypes, takes the first
// factory identifier listed for it and returns a new IUnknown instance (count 1) registered
// with CFPlugInAddInstanceForFactory; null when the bundle, the type or the factory identifier
// is missing. The instance's last Release removes the registration.
void* PDEPluginFactory(CFAllocatorRef allocator, CFUUIDRef typeID);

// Open's move of a free dialog window (not a sheet): keeping its left edge, from the top t of its
// content region to t-1, t-5, t-9, ... for as long as the new top exceeds 60.
void MoveDialogWindowUp(ControlRef parentUserPane);
