/*
 * Carries out the comm library's toolkit seam with Carbon: resources copied out as byte vectors,
 * ATSUI text drawn at an angle, nib windows, control IDs and values, and edit text moved as UTF-8.
 * RunOnMainThread lets other threads run a call on the main thread. It queues a record held on the
 * caller's stack, signals a run-loop source on the main run loop and waits on a condition
 * variable. PerformMainCalls runs the queued calls on the main thread and marks each one done.
 * UseResFile records whether the switch failed, and Get1Resource then answers resNotFound.
 */
#include "VoskanToolboxPlatform.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/cf/CFRef.h"
#include "platform/cf/CFStringUTF8.h"

namespace {

// Password fields use their own data tag for both reading and writing.
ControlDataTag TextTag(bool password) {
    return password ? kControlEditTextPasswordCFStringTag : kControlEditTextCFStringTag;
}

// Copies a resource handed out as a handle and gives the handle back.
OSErr CopyResource(Handle resource, std::vector<UInt8>* data) {
    // The vector is cleared first so that it is empty on failure. The bytes are copied before the
    // handle is given back.
    data->clear();
    if (!resource)
        return resNotFound;
    const UInt8* bytes = reinterpret_cast<const UInt8*>(*resource);
    data->assign(bytes, bytes + GetHandleSize(resource));
    ReleaseResource(resource);
    return noErr;
}

} // namespace

// The source is added in the common modes, so queued calls also run during modal and tracking
// loops. The destructor invalidates it.
VoskanToolboxPlatform::VoskanToolboxPlatform() {
    CFRunLoopSourceContext context{};
    context.info = this;
    context.perform = PerformMainCalls;
    mMainCalls = CFRunLoopSourceCreate(nullptr, 0, &context);
    CFRunLoopAddSource(CFRunLoopGetMain(), mMainCalls, kCFRunLoopCommonModes);
}

VoskanToolboxPlatform::~VoskanToolboxPlatform() {
    CFRunLoopSourceInvalidate(mMainCalls);
    CFRelease(mMainCalls);
}

bool VoskanToolboxPlatform::IsMainThread() {
    return CFRunLoopGetCurrent() == CFRunLoopGetMain();
}

// On the main thread the call runs directly: queuing it would block the thread that has to run the
// source. The pending record stays valid while the caller waits for done.
void VoskanToolboxPlatform::RunOnMainThread(const std::function<void()>& call) {
    if (IsMainThread()) {
        call();
        return;
    }
    MainCall pending{&call};
    std::unique_lock<std::mutex> lock(mMutex);
    mQueue.push_back(&pending);
    CFRunLoopSourceSignal(mMainCalls);
    CFRunLoopWakeUp(CFRunLoopGetMain());
    // The predicate ignores wakeups meant for other queued calls.
    mDone.wait(lock, [&] { return pending.done; });
}

// Drains the whole queue, including calls added while a call runs. done is set under the lock
// before notifying, so the waiter cannot miss it.
void VoskanToolboxPlatform::PerformMainCalls(void* info) {
    auto* self = static_cast<VoskanToolboxPlatform*>(info);
    std::unique_lock<std::mutex> lock(self->mMutex);
    while (!self->mQueue.empty()) {
        MainCall* next = self->mQueue.front();
        self->mQueue.pop_front();
        lock.unlock(); // the call may take long, and other threads may queue meanwhile
        (*next->call)();
        lock.lock();
        next->done = true;
        self->mDone.notify_all();
    }
}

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

SInt16 VoskanToolboxPlatform::FSpOpenResFile(const FSSpec& spec, SInt8 permission) {
    return ::FSpOpenResFile(&spec, permission);
}

void VoskanToolboxPlatform::CloseResFile(SInt16 refNum) {
    ::CloseResFile(refNum);
}

OSErr VoskanToolboxPlatform::AddResource(ResType type, SInt16 id, const std::vector<UInt8>& data) {
    Handle copy = nullptr;
    // The bytes are copied into a new handle, which is added to the current resource file without
    // a name.
    OSErr status = PtrToHand(data.data(), &copy, Size(data.size()));
    if (status != noErr)
        return status;
    ::AddResource(copy, type, id, nullptr);
    status = ResError();
    if (status != noErr)
        DisposeHandle(copy); // not taken by the file
    return status;
}

// Only the current file is searched.
OSErr VoskanToolboxPlatform::RemoveResource(ResType type, SInt16 id) {
    Handle resource = ::Get1Resource(type, id);
    if (!resource)
        return ResError();
    ::RemoveResource(resource);
    OSErr status = ResError();
    ReleaseResource(resource);
    return status;
}

OSErr VoskanToolboxPlatform::UpdateResFile(SInt16 refNum) {
    ::UpdateResFile(refNum);
    return ResError();
}

// The Pascal text is turned into UTF-16. Size and bold, italic and underline come from the current
// port, with 12 points when the port's size is 0. For 90 degrees the rotation is -90*65536 =
// -5898240. Drawing starts at the pen. Statuses from ATSUI are not checked.
void VoskanToolboxPlatform::DrawRotatedText(ConstStr255Param text, double degrees) {
    CFRef<CFStringRef> string(
        CFStringCreateWithPascalString(nullptr, text, kCFStringEncodingMacRoman));
    const CFIndex length = string ? CFStringGetLength(string.get()) : 0;
    if (length == 0)
        return;
    std::vector<UniChar> units(static_cast<size_t>(length));
    CFStringGetCharacters(string.get(), CFRangeMake(0, length), units.data());
    GrafPtr port = nullptr;
    GetPort(&port);
    ATSUStyle style = nullptr;
    ATSUCreateStyle(&style);
    const SInt16 points = GetPortTextSize(port);
    const Style face = GetPortTextFace(port);
    Fixed size = Long2Fix(points > 0 ? points : 12);
    Boolean bold = (face & ::bold) != 0, italic = (face & ::italic) != 0,
            underline = (face & ::underline) != 0;
    const ATSUAttributeTag tags[] = {kATSUSizeTag, kATSUQDBoldfaceTag, kATSUQDItalicTag,
                                     kATSUQDUnderlineTag};
    const ByteCount sizes[] = {sizeof size, sizeof bold, sizeof italic, sizeof underline};
    const ATSUAttributeValuePtr values[] = {&size, &bold, &italic, &underline};
    ATSUSetAttributes(style, 4, tags, sizes, values);
    ATSUTextLayout layout = nullptr;
    const UniCharCount run = kATSUToTextEnd;
    ATSUCreateTextLayoutWithTextPtr(units.data(), 0, units.size(), units.size(), 1, &run, &style,
                                    &layout);
    // The toolkit's lines turn counterclockwise.
    Fixed rotation = Fixed(std::lround(-degrees * 65536.0));
    const ATSUAttributeTag rotationTag = kATSULineRotationTag;
    const ByteCount rotationSize = sizeof rotation;
    ATSUAttributeValuePtr rotationValue = &rotation;
    ATSUSetLayoutControls(layout, 1, &rotationTag, &rotationSize, &rotationValue);
    Point pen{};
    GetPen(&pen);
    ATSUDrawText(layout, kATSUFromTextBeginning, kATSUToTextEnd, Long2Fix(pen.h), Long2Fix(pen.v));
    ATSUDisposeTextLayout(layout);
    ATSUDisposeStyle(style);
}

// *window stays null on every failure. The nib reference is disposed once the window is made.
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

// Both outputs are written even when the lookup fails, as zeros in that case.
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

// *length is the full UTF-8 byte count even when buf is cut short. For "password12" with a size of
// 8, seven bytes are copied and *length is 10, so a length of size or more means truncation.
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

// The control takes the address of the CFStringRef, not the string itself.
OSStatus VoskanToolboxPlatform::SetEditText(ControlRef control, bool password, CFStringRef text) {
    return SetControlData(control, kControlEntireControl, TextTag(password), sizeof text, &text);
}
