// Tintpane's identity and its exported factory.
#include "plugins/common/PDEInterface.h"
#include "plugins/common/PDEPluginIdentity.h"
#include "plugins/tintpane/TintsmithPDE.h"

#include <new>

const PDEPluginIdentity gPDEPluginIdentity = {
    0x56595231 /* 'VYR1' */,
    kVYRVendorPrefix ".print.pde.Tintpane",
    "Tintsmith",
    525,
    200,
    true,
    true,
    true,
};

PDEPanel* CreatePDEPanel() {
    // With nothrow new, an allocation failure hands null back to the caller instead of throwing.
    return new (std::nothrow) TintsmithPDE();
}

// The exported factory only passes the allocator and type ID on to the shared PDEPluginFactory.
PDE_EXPORT void* TintsmithPluginFactory(CFAllocatorRef allocator, CFUUIDRef typeID) {
    return PDEPluginFactory(allocator, typeID);
}
