// The identity functions the support library calls back, made from the plug-in's identity.
#include "pdeutils/PDEIdentity.h"

#include "plugins/common/PDEPluginIdentity.h"

namespace {

CFStringRef MakeConstant(const char* text) {
    return CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8);
}

} // namespace

void GetCreatorID(UInt32& creator) {
    creator = gPDEPluginIdentity.creator;
}

CFBundleRef GetBundleRef() {
    return CFBundleGetBundleWithIdentifier(GetBundleID());
}

CFStringRef GetBundleID() {
    // Made once and kept for the life of the process, like a constant string.
    static const CFStringRef bundleID = MakeConstant(gPDEPluginIdentity.bundleID);
    return bundleID;
}

CFStringRef CreateNIBFileName() {
    return MakeConstant(gPDEPluginIdentity.nibName);
}

CFStringRef CreatePostscriptDataFileKey() {
    CFMutableStringRef key = CFStringCreateMutable(kCFAllocatorDefault, 0);
    if (key == nullptr) {
        return nullptr;
    }
    CFStringAppendCString(key, kJobDataKeyPrefix, kCFStringEncodingUTF8);
    CFStringAppend(key, GetBundleID());
    return key;
}

CFMutableStringRef CreateClientIdentifier(CFStringRef suffix) {
    CFMutableStringRef id = CFStringCreateMutableCopy(kCFAllocatorDefault, 0, GetBundleID());
    if (id != nullptr && suffix != nullptr) {
        CFStringAppend(id, suffix);
    }
    return id;
}
