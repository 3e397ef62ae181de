// Gaugepane's identity and its exported factory.
#include "plugins/common/PDEInterface.h"
#include "plugins/common/PDEPluginIdentity.h"
#include "plugins/gaugepane/ProjectPDE.h"

#include <new>

const PDEPluginIdentity gPDEPluginIdentity = {
    0x56595232 /* 'VYR2' */,
    kVYRVendorPrefix ".print.pde.Gaugepane",
    "PDEProject",
    525,
    200,
    true,
    true,  // its resource map (StringLists.plist) is current in Initialize and GetSummaryText
    true,  // the pane sizes its container: its recorded bounds are put back before a rebuild
};

PDEPanel* CreatePDEPanel() {
    return new (std::nothrow) ProjectPDE();
}

PDE_EXPORT void* PrinterInfoPluginFactory(CFAllocatorRef allocator, CFUUIDRef typeID) {
    return PDEPluginFactory(allocator, typeID);
}
