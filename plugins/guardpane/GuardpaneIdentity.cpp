// Guardpane's identity functions, which the support library and the server client call back.
#include "CModelInfo.h"
#include "pdeutils/PDEBundle.h"
#include "pdeutils/PDEIdentity.h"

namespace {

constexpr UInt32 kTavrelCreator = 0x74767258; // 'tvrX'

} // namespace

void GetCreatorID(UInt32& creator) {
    creator = kTavrelCreator;
}

// Null when no loaded bundle has the identifier that GetBundleID returns.
CFBundleRef GetBundleRef() {
    return CFBundleGetBundleWithIdentifier(GetBundleID());
}

CFStringRef GetBundleID() {
    return CModelInfo::GetTavrelBundleID();
}

// A new string on each call, which the caller must release.
CFStringRef CreateNIBFileName() {
    return CFStringCreateCopy(kCFAllocatorDefault, CFSTR("Tavrel"));
}

// kJobDataKeyPrefix followed by the bundle identifier, as a new string the caller releases; null
// when it cannot be created.
CFStringRef CreatePostscriptDataFileKey() {
    CFMutableStringRef key = CFStringCreateMutable(kCFAllocatorDefault, 0);
    if (key != nullptr) {
        CFStringAppendCString(key, kJobDataKeyPrefix, kCFStringEncodingUTF8);
        CFStringAppend(key, GetBundleID());
    }
    return key;
}

// The bundle identifier with suffix appended; a null suffix gives the bare identifier, and a
// failed copy gives null.
CFMutableStringRef CreateClientIdentifier(CFStringRef suffix) {
    CFMutableStringRef id = CFStringCreateMutableCopy(kCFAllocatorDefault, 0, GetBundleID());
    if (id != nullptr && suffix != nullptr) {
        CFStringAppend(id, suffix);
    }
    return id;
}
