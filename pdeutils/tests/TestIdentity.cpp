// The identity functions every plug-in defines, here for the fixture bundle TestPDE.plugin.
#include "pdeutils/PDEIdentity.h"

void GetCreatorID(UInt32& creator) {
    creator = 0x56595254; // 'VYRT'
}

CFStringRef GetBundleID() {
    return CFSTR("com.vanta.test.print.pde.TestPane");
}

CFBundleRef GetBundleRef() {
    // The lookup finds the bundle only once it has been registered, and the caller does not
    // release the result.
    return CFBundleGetBundleWithIdentifier(GetBundleID());
}

CFStringRef CreateNIBFileName() {
    return CFStringCreateCopy(nullptr, CFSTR("TestPane"));
}

CFStringRef CreatePostscriptDataFileKey() {
    // The caller owns the key, for example "VYR.PSData.com.vanta.test.print.pde.TestPane".
    return CFStringCreateWithFormat(nullptr, nullptr, CFSTR("VYR.PSData.%@"), GetBundleID());
}

CFMutableStringRef CreateClientIdentifier(CFStringRef suffix) {
    CFMutableStringRef id = CFStringCreateMutableCopy(nullptr, 0, GetBundleID());
    // A null suffix leaves the bare bundle ID. A failed copy returns null, so the caller checks
    // before releasing.
    if (id != nullptr && suffix != nullptr) {
        CFStringAppend(id, suffix);
    }
    return id;
}
