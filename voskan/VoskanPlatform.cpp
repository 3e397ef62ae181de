/*
 * Supplies the default answers of every VoskanPlatform service and keeps the process-wide pointer
 * to the installed implementation. GetVoskanPlatform reads the atomic pointer and falls back to a
 * function-local static base object, so callers get a usable reference even before
 * SetVoskanPlatform runs. The defaults report no resources (resNotFound or -1) and no windows or
 * controls, and they run main-thread calls inline. The indexed and named lookups pass type 0 and
 * id 0 to the virtual Get1Resource, so their answer is whatever Get1Resource gives for that pair.
 */
#include "voskan/VoskanPlatform.h"

#include <atomic>
#include <cstring>

namespace {

// Atomic so that setting and reading may happen on different threads; it never owns the object it
// points to.
std::atomic<VoskanPlatform*> gPlatform{nullptr};

VoskanPlatform& DefaultPlatform() {
    // A plain VoskanPlatform whose virtuals give the defaults defined below; it is built on first
    // use.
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

OSErr VoskanPlatform::GetResource(ResType type, SInt16 id, std::vector<UInt8>* data) {
    return Get1Resource(type, id, data);
}

// The type and index are dropped, and *id is never written.
OSErr VoskanPlatform::Get1IndResource(ResType, SInt16, std::vector<UInt8>* data, SInt16*) {
    return Get1Resource(0, 0, data);
}

OSErr VoskanPlatform::GetIndResource(ResType type, SInt16 index, std::vector<UInt8>* data) {
    return Get1IndResource(type, index, data);
}

OSErr VoskanPlatform::GetNamedResource(ResType, ConstStr255Param, std::vector<UInt8>* data) {
    return Get1Resource(0, 0, data);
}

SInt16 VoskanPlatform::Count1Resources(ResType) {
    return 0;
}

OSErr VoskanPlatform::AddResource(ResType, SInt16, const std::vector<UInt8>&) {
    return resNotFound;
}

OSErr VoskanPlatform::RemoveResource(ResType, SInt16) {
    return resNotFound;
}

OSErr VoskanPlatform::UpdateResFile(SInt16) {
    return resNotFound;
}

SInt16 VoskanPlatform::FSpOpenResFile(const FSSpec&, SInt8) {
    return -1;
}

void VoskanPlatform::CloseResFile(SInt16) {}

bool VoskanPlatform::IsMainThread() {
    return true;
}

void VoskanPlatform::RunOnMainThread(const std::function<void()>& call) {
    call();
}

UInt32 VoskanPlatform::KeyModifiers() {
    return 0;
}

void VoskanPlatform::DrawRotatedText(ConstStr255Param, double) {}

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

// buf gets an empty text only when it has room for the terminator; with size 0 it is left
// untouched.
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
    // strnlen caps the count at 255, the most a length byte holds: a 300-character message becomes
    // text[0] = 255 followed by its first 255 characters, and a null message becomes an empty
    // string.
    size_t n = message ? strnlen(message, 255) : 0;
    text[0] = static_cast<unsigned char>(n);
    if (n)
        memcpy(text + 1, message, n);
    GetVoskanPlatform().DebugStr(text);
}
