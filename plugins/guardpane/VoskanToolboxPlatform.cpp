#include "VoskanToolboxPlatform.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/cf/CFRef.h"
#include "platform/cf/CFStringUTF8.h"

namespace {

ControlDataTag TextTag(bool password) {
    return password ? kControlEditTextPasswordCFStringTag : kControlEditTextCFStringTag;
}

// Copies a resource handed out as a handle and gives the handle back.
OSErr CopyResource(Handle resource, std::vector<UInt8>* data) {
    data->clear();
    if (!resource)
        return resNotFound;
    const UInt8* bytes = reinterpret_cast<const UInt8*>(*resource);
    data->assign(bytes, bytes + GetHandleSize(resource));
    ReleaseResource(resource);
    return noErr;
}

} // namespace

SInt16 VoskanToolboxPlatform::CurResFile() {
    return ::CurResFile();
}

void VoskanToolboxPlatform::UseResFile(SInt16 refNum) {
    ::UseResFile(refNum);
    mNoCurrentFile = ResError() != noErr;
}

OSErr VoskanToolboxPlatform::Get1Resource(ResType type, SInt16 id, std::vector<UInt8>* data) {
    if (mNoCurrentFile) {
        data->clear();
        return resNotFound;
    }
    return CopyResource(::Get1Resource(type, id), data);
}

OSErr VoskanToolboxPlatform::GetResource(ResType type, SInt16 id, std::vector<UInt8>* data) {
    return CopyResource(::GetResource(type, id), data);
}

OSStatus VoskanToolboxPlatform::CreateWindowFromNib(CFStringRef bundleID, CFStringRef nibName,
                                                    CFStringRef windowName, WindowRef* window) {
    *window = nullptr;
    CFBundleRef bundle = CFBundleGetBundleWithIdentifier(bundleID);
    if (!bundle)
        return kIBCarbonRuntimeCantFindNibFile;
    IBNibRef nib = nullptr;
    OSStatus status = CreateNibReferenceWithCFBundle(bundle, nibName, &nib);
    if (status != noErr)
        return status;
    status = ::CreateWindowFromNib(nib, windowName, window);
    DisposeNibReference(nib);
    return status;
}

OSStatus VoskanToolboxPlatform::GetControlByID(WindowRef window, OSType signature, SInt32 id,
                                               ControlRef* control) {
    const ControlID controlID{signature, id};
    return ::GetControlByID(window, &controlID, control);
}

OSStatus VoskanToolboxPlatform::GetControlID(ControlRef control, OSType* signature, SInt32* id) {
    ControlID controlID{0, 0};
    OSStatus status = ::GetControlID(control, &controlID);
    *signature = controlID.signature;
    *id = controlID.id;
    return status;
}

WindowRef VoskanToolboxPlatform::GetControlOwner(ControlRef control) {
    return ::GetControlOwner(control);
}

SInt32 VoskanToolboxPlatform::GetControl32BitValue(ControlRef control) {
    return ::GetControl32BitValue(control);
}

void VoskanToolboxPlatform::SetControl32BitValue(ControlRef control, SInt32 value) {
    ::SetControl32BitValue(control, value);
}

OSStatus VoskanToolboxPlatform::GetEditText(ControlRef control, bool password, char* buf,
                                            size_t size, size_t* length) {
    if (size > 0)
        buf[0] = '\0';
    *length = 0;
    CFStringRef text = nullptr;
    OSStatus status = GetControlData(control, kControlEntireControl, TextTag(password), sizeof text,
                                     &text, nullptr);
    if (status != noErr)
        return status;
    CFRef<CFStringRef> held(text);
    std::string utf8 = CFStringToUTF8(held.get());
    *length = utf8.size();
    if (size > 0) {
        size_t n = std::min(utf8.size(), size - 1);
        memcpy(buf, utf8.data(), n);
        buf[n] = '\0';
    }
    return noErr;
}

OSStatus VoskanToolboxPlatform::SetEditText(ControlRef control, bool password, CFStringRef text) {
    return SetControlData(control, kControlEntireControl, TextTag(password), sizeof text, &text);
}
