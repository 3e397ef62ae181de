// Shiftpane's identity and its exported factory.
#include "plugins/common/PDEInterface.h"
#include "plugins/common/PDEPluginIdentity.h"
#include "plugins/shiftpane/ImageShiftPDE.h"

#include <new>

const PDEPluginIdentity gPDEPluginIdentity = {
    0x56595231 /* 'VYR1' */,
    kVYRVendorPrefix ".print.pde.Shiftpane",
    "ImageShift",
    525,
    200,
    false,
    false,
    false, // no resource map, no recorded pane bounds
};

PDEPanel* CreatePDEPanel() {
    return new (std::nothrow) ImageShiftPDE();
}

PDE_EXPORT void* ImageShiftPluginFactory(CFAllocatorRef allocator, CFUUIDRef typeID) {
    return PDEPluginFactory(allocator, typeID);
}
