// The lpadmin of the tests' build of the bundle (Guardpane.plugin under the build's
// plugins/guardpane/recording): VYR_GUARDPANE_LPADMIN, when it is an absolute path, names a
// script that records its arguments and runs the real lpadmin. The shipped bundle has no such
// hook (CQueueOptionSetterLPAdmin.cpp).
#include "CQueueOptionSetter.h"

#include <cstdlib>

std::string CQueueOptionSetter::DefaultLPAdmin() {
    const char* chosen = std::getenv("VYR_GUARDPANE_LPADMIN");
    return chosen != nullptr && chosen[0] == '/' ? chosen : VYR_CUPS_LPADMIN;
}
