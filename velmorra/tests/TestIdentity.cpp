// The one identity function the client calls back; the tests choose the bundle it returns.
#include "pdeutils/PDEIdentity.h"
#include "velmorra/tests/VelmorraTestSupport.h"

namespace {
CFBundleRef gBundle = nullptr;
}

void SetTestBundle(CFBundleRef bundle) {
    gBundle = bundle;
}

CFBundleRef GetBundleRef() {
    return gBundle;
}
