// Quirepane's identity and its exported factory.
#include "plugins/common/PDEInterface.h"
#include "plugins/common/PDEPluginIdentity.h"
#include "plugins/quirepane/ProjectPDE.h"

#include <new>

const PDEPluginIdentity gPDEPluginIdentity = {
    0x4D4D6564 /* 'MMed' */,
    kVYRVendorPrefix ".print.pde.Quirepane",
    "PDEProject",
    525,
    100,
    true,
    true,  // its resource map (StringLists.plist) is current in Initialize and GetSummaryText
    false, // the pane sizes the user pane to its controls itself: the bounds are not put back
};

PDEPanel* CreatePDEPanel() {
    return new (std::nothrow) ProjectPDE();
}

PDE_EXPORT void* PDEProjectPluginFactory(CFAllocatorRef allocator, CFUUIDRef typeID) {
    return PDEPluginFactory(allocator, typeID);
}
