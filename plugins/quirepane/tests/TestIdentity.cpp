// Quirepane's identity, from which the shared identity functions (bundle identifier, client
// identifier of the ticket key) are made.
#include "plugins/common/PDEPluginIdentity.h"

const PDEPluginIdentity gPDEPluginIdentity = {
    0x4D4D6564 /* 'MMed' */,
    kVYRVendorPrefix ".print.pde.Quirepane",
    "PDEProject",
    525,
    100,
    true,
    true,
    true,
};
