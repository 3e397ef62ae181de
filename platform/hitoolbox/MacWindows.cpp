// The headless window model.
#include "platform/hitoolbox/ToolboxModel.h"

#include <algorithm>

namespace {

std::vector<WindowRef>& liveWindows() {
    static auto* windows = new std::vector<WindowRef>;
    return *windows;
}

constexpr SInt16 kTitleBarHeight = 22;

} // namespace

namespace toolbox {

bool liveWindow(WindowRef window) {
    auto& windows = liveWindows();
    return window != nullptr && std::find(windows.begin(), windows.end(), window) != windows.end();
}

} // namespace toolbox

OSStatus CreateNewWindow(WindowClass windowClass, WindowAttributes, const Rect* contentBounds,
                         WindowRef* outWindow) {
    if (outWindow == nullptr) {
        return paramErr;
    }
    *outWindow = nullptr;
    if (contentBounds == nullptr) {
        return paramErr;
    }
    auto* w = new OpaqueWindowPtr;
    w->windowClass = windowClass;
    w->content = *contentBounds;
    w->title = CFStringCreateWithCString(nullptr, "", kCFStringEncodingUTF8);
    Rect local{0, 0, static_cast<SInt16>(contentBounds->bottom - contentBounds->top),
               static_cast<SInt16>(contentBounds->right - contentBounds->left)};
    w->root = toolbox::newControl(nullptr, &local, kControlKindRootControl);
    w->root->owner = w;
    liveWindows().push_back(w);
    *outWindow = w;
    return noErr;
}

void DisposeWindow(WindowRef window) {
    if (!toolbox::liveWindow(window)) {
        return;
    }
    auto& windows = liveWindows();
    windows.erase(std::find(windows.begin(), windows.end(), window));
    toolbox::destroyControlTree(window->root);
    CFRelease(window->title);
    delete window;
}

Boolean IsValidWindowPtr(WindowRef possibleWindow) {
    return toolbox::liveWindow(possibleWindow);
}

OSStatus GetWindowClass(WindowRef inWindow, WindowClass* outClass) {
    if (outClass == nullptr) {
        return paramErr;
    }
    if (!toolbox::liveWindow(inWindow)) {
        return errInvalidWindowRef;
    }
    *outClass = inWindow->windowClass;
    return noErr;
}

OSStatus GetWindowBounds(WindowRef window, WindowRegionCode regionCode, Rect* globalBounds) {
    if (globalBounds == nullptr) {
        return paramErr;
    }
    if (!toolbox::liveWindow(window)) {
        return errInvalidWindowRef;
    }
    *globalBounds = window->content;
    if (regionCode == kWindowStructureRgn) {
        globalBounds->top = static_cast<SInt16>(globalBounds->top - kTitleBarHeight);
    } else if (regionCode != kWindowContentRgn) {
        return paramErr;
    }
    return noErr;
}

OSStatus SetWindowBounds(WindowRef window, WindowRegionCode regionCode, const Rect* globalBounds) {
    if (globalBounds == nullptr) {
        return paramErr;
    }
    if (!toolbox::liveWindow(window)) {
        return errInvalidWindowRef;
    }
    Rect content = *globalBounds;
    if (regionCode == kWindowStructureRgn) {
        content.top = static_cast<SInt16>(content.top + kTitleBarHeight);
    } else if (regionCode != kWindowContentRgn) {
        return paramErr;
    }
    window->content = content;
    window->root->bounds = Rect{0, 0, static_cast<SInt16>(content.bottom - content.top),
                                static_cast<SInt16>(content.right - content.left)};
    return noErr;
}

OSStatus SetWindowTitleWithCFString(WindowRef inWindow, CFStringRef inString) {
    if (!toolbox::liveWindow(inWindow)) {
        return errInvalidWindowRef;
    }
    if (inString == nullptr) {
        return paramErr;
    }
    CFStringRef copy = CFStringCreateCopy(nullptr, inString);
    CFRelease(inWindow->title);
    inWindow->title = copy;
    return noErr;
}

OSStatus CopyWindowTitleAsCFString(WindowRef inWindow, CFStringRef* outString) {
    if (outString == nullptr) {
        return paramErr;
    }
    *outString = nullptr;
    if (!toolbox::liveWindow(inWindow)) {
        return errInvalidWindowRef;
    }
    *outString = static_cast<CFStringRef>(CFRetain(inWindow->title));
    return noErr;
}

OSErr GetRootControl(WindowRef inWindow, ControlRef* outControl) {
    if (outControl == nullptr) {
        return paramErr;
    }
    *outControl = nullptr;
    if (!toolbox::liveWindow(inWindow)) {
        return errInvalidWindowRef;
    }
    *outControl = inWindow->root;
    return noErr;
}
