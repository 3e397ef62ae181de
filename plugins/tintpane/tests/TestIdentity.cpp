// The identity the shared entry asks of a plug-in, for the tests that compile Tintpane's model
// without its bundle.
#include "plugins/common/PDEPluginIdentity.h"

const PDEPluginIdentity gPDEPluginIdentity = {
    0x56595232 /* 'VYR2' */,
    kVYRVendorPrefix ".print.pde.Tintpane",
    "Tintsmith",
    525,
    300,
    false,
    true,
    true,
};

PDEPanel* CreatePDEPanel() {
    return nullptr;
}
