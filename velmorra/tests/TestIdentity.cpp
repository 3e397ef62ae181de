// The identity functions every plug-in defines; the tests choose the bundle.
#include "pdeutils/PDEIdentity.h"
#include "velmorra/tests/VelmorraTestSupport.h"

namespace {
CFBundleRef gBundle = nullptr;
}

void SetTestBundle(CFBundleRef bundle) {
    gBundle = bundle;
}

void GetCreatorID(UInt32& creator) {
    creator = 0x56595254; // 'VYRT'
}

CFStringRef GetBundleID() {
    return CFSTR("com.vanta.test.velmorra");
}

CFBundleRef GetBundleRef() {
    return gBundle;
}

CFStringRef CreateNIBFileName() {
    return CFStringCreateCopy(nullptr, CFSTR("TestPane"));
}

CFStringRef CreatePostscriptDataFileKey() {
    return CFStringCreateWithFormat(nullptr, nullptr, CFSTR("VYR.PSData.%@"), GetBundleID());
}

CFMutableStringRef CreateClientIdentifier(CFStringRef suffix) {
    CFMutableStringRef id = CFStringCreateMutableCopy(nullptr, 0, GetBundleID());
    if (id != nullptr && suffix != nullptr) {
        CFStringAppend(id, suffix);
    }
    return id;
}
