// The identity functions the support library and the ticket storage call back, with
// Quirepane's bundle identifier.
#include "pdeutils/PDEIdentity.h"

void GetCreatorID(UInt32& creator) {
    creator = 0x4D4D6564; // 'MMed'
}

CFStringRef GetBundleID() {
    return CFSTR("com.vanta.print.pde.Quirepane");
}

CFBundleRef GetBundleRef() {
    return CFBundleGetBundleWithIdentifier(GetBundleID());
}

CFStringRef CreateNIBFileName() {
    return CFStringCreateCopy(nullptr, CFSTR("PDEProject"));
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
