#include "voskan/VoskanPlatform.h"

#include <atomic>
#include <cstring>

namespace {

std::atomic<VoskanPlatform*> gPlatform{nullptr};

VoskanPlatform& DefaultPlatform() {
    static VoskanPlatform none;
    return none;
}

} // namespace

VoskanPlatform::~VoskanPlatform() = default;

void VoskanPlatform::DebugStr(ConstStr255Param) {}

SInt16 VoskanPlatform::CurResFile() {
    return -1;
}

void VoskanPlatform::UseResFile(SInt16) {}

OSErr VoskanPlatform::Get1Resource(ResType, SInt16, std::vector<UInt8>* data) {
    if (data)
        data->clear();
    return resNotFound;
}

OSStatus VoskanPlatform::CreateWindowFromNib(CFStringRef, CFStringRef, CFStringRef,
                                             WindowRef* window) {
    if (window)
        *window = nullptr;
    return fnfErr;
}

OSStatus VoskanPlatform::GetControlByID(WindowRef, OSType, SInt32, ControlRef* control) {
    if (control)
        *control = nullptr;
    return kVoskanNoControl;
}

OSStatus VoskanPlatform::GetControlID(ControlRef, OSType*, SInt32*) {
    return kVoskanNoControl;
}

WindowRef VoskanPlatform::GetControlOwner(ControlRef) {
    return nullptr;
}

SInt32 VoskanPlatform::GetControl32BitValue(ControlRef) {
    return 0;
}

void VoskanPlatform::SetControl32BitValue(ControlRef, SInt32) {}

OSStatus VoskanPlatform::GetEditText(ControlRef, bool, char* buf, size_t size, size_t* length) {
    if (buf && size > 0)
        buf[0] = '\0';
    if (length)
        *length = 0;
    return kVoskanNoControl;
}

OSStatus VoskanPlatform::SetEditText(ControlRef, bool, CFStringRef) {
    return kVoskanNoControl;
}

void SetVoskanPlatform(VoskanPlatform* platform) {
    gPlatform.store(platform);
}

VoskanPlatform& GetVoskanPlatform() {
    VoskanPlatform* p = gPlatform.load();
    return p ? *p : DefaultPlatform();
}

void VoskanDebugStr(const char* message) {
    Str255 text;
    size_t n = message ? strnlen(message, 255) : 0;
    text[0] = static_cast<unsigned char>(n);
    if (n)
        memcpy(text + 1, message, n);
    GetVoskanPlatform().DebugStr(text);
}
