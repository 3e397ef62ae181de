// The headless window model.
#include "platform/hitoolbox/HeadlessHost.h"
#include "platform/hitoolbox/ToolboxModel.h"
#include "platform/quickdraw/QDPort.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

// Windows are made and disposed of on the main thread, but a worker may ask for the event
// target of a window it posts to; the list of live windows is therefore locked.
std::mutex& windowsMutex() {
    // Allocated and never deleted, so no destructor runs for the mutex or the list at program
    // exit.
    static auto* m = new std::mutex;
    return *m;
}

std::vector<WindowRef>& liveWindows() {
    static auto* windows = new std::vector<WindowRef>;
    return *windows;
}

// Height that GetWindowBounds adds above the content for the structure region.
constexpr SInt16 kTitleBarHeight = 22;

// QuickDraw Rect order is top, left, bottom, right; content {40, 100, 240, 400} becomes {0, 0,
// 200, 300}.
Rect localBounds(const Rect& content) {
    return Rect{0, 0, static_cast<SInt16>(content.bottom - content.top),
                static_cast<SInt16>(content.right - content.left)};
}

// Keeps the root control's bounds and, once GetWindowPort has made it, the port's bounds in step
// with the content rectangle; both are local, so they change only when the size does.
void setContent(WindowRef window, const Rect& content) {
    window->content = content;
    Rect local = localBounds(content);
    window->root->bounds = local;
    if (window->port != nullptr) {
        SetPortBounds(window->port, &local);
    }
}

bool isSheetClass(WindowClass c) {
    return c == kSheetWindowClass || c == kSheetAlertWindowClass;
}

// Shared by the default and cancel setters through the member pointer slot; NULL clears the slot,
// and any other control must be live and owned by this window.
OSStatus setButton(WindowRef window, ControlRef control, ControlRef OpaqueWindowPtr::*slot) {
    if (!toolbox::liveWindow(window)) {
        return errInvalidWindowRef;
    }
    if (control != nullptr && (!toolbox::liveControl(control) || control->owner != window)) {
        return errInvalidControlRef;
    }
    window->*slot = control;
    return noErr;
}

OSStatus getButton(WindowRef window, ControlRef* out, ControlRef OpaqueWindowPtr::*slot) {
    if (out == nullptr) {
        return paramErr;
    }
    *out = nullptr;
    if (!toolbox::liveWindow(window)) {
        return errInvalidWindowRef;
    }
    *out = window->*slot;
    return noErr;
}

} // namespace

namespace toolbox {

bool liveWindow(WindowRef window) {
    std::lock_guard<std::mutex> lock(windowsMutex());
    auto& windows = liveWindows();
    // Linear search under the lock, since a worker may call this while the main thread changes the
    // list.
    return window != nullptr && std::find(windows.begin(), windows.end(), window) != windows.end();
}

// Must be called without holding windowsMutex, because it takes that non-recursive mutex itself;
// DisposeWindow therefore calls it before locking for the removal.
void windowWillBeDisposed(WindowRef window) {
    std::lock_guard<std::mutex> lock(windowsMutex());
    for (WindowRef other : liveWindows()) {
        // A sheet shown on the window being disposed is detached and hidden, so nothing keeps
        // pointing at the freed parent.
        if (other->sheetParent == window) {
            other->sheetParent = nullptr;
            other->visible = false;
        }
    }
    window->focus = nullptr;
    window->defaultButton = nullptr;
    window->cancelButton = nullptr;
}

} // namespace toolbox

OSStatus CreateNewWindow(WindowClass windowClass, WindowAttributes attributes,
                         const Rect* contentBounds, WindowRef* outWindow) {
    if (outWindow == nullptr) {
        return paramErr;
    }
    *outWindow = nullptr;
    if (contentBounds == nullptr) {
        return paramErr;
    }
    auto* w = new OpaqueWindowPtr;
    w->windowClass = windowClass;
    w->attributes = attributes;
    w->content = *contentBounds;
    w->title = CFStringCreateWithCString(nullptr, "", kCFStringEncodingUTF8);
    Rect local{0, 0, static_cast<SInt16>(contentBounds->bottom - contentBounds->top),
               static_cast<SInt16>(contentBounds->right - contentBounds->left)};
    w->root = toolbox::newControl(nullptr, &local, kControlKindRootControl);
    // The root control is tied to the window before the window is published to liveWindows.
    w->root->owner = w;
    // The target exists from the start, so that a worker never has to make it.
    w->target = toolbox::newTarget(OpaqueEventTargetRef::Kind::window, w);
    {
        // The window joins the live list only after it is fully built, so liveWindow cannot return
        // true for a half-made window.
        std::lock_guard<std::mutex> lock(windowsMutex());
        liveWindows().push_back(w);
    }
    *outWindow = w;
    return noErr;
}

namespace {

// The windows in the order they were activated, the active one last (main thread only).
std::vector<WindowRef>& activationOrder() {
    // Not locked, unlike liveWindows; it is touched only by the main-thread calls below.
    static std::vector<WindowRef> order;
    return order;
}

void deactivate(WindowRef window) {
    auto& order = activationOrder();
    // Removes every occurrence, so after ActivateWindow's push a window is in the list at most
    // once; the window activated before it becomes the last element again.
    order.erase(std::remove(order.begin(), order.end(), window), order.end());
}

} // namespace

OSStatus ActivateWindow(WindowRef window, Boolean activate) {
    if (!toolbox::liveWindow(window)) {
        return errInvalidWindowRef;
    }
    deactivate(window);
    if (activate) {
        activationOrder().push_back(window);
    }
    return noErr;
}

Boolean IsWindowActive(WindowRef window) {
    const auto& order = activationOrder();
    // A window that is last in the order but hidden does not count as active.
    return toolbox::liveWindow(window) && window->visible && !order.empty() &&
           order.back() == window;
}

void DisposeWindow(WindowRef window) {
    if (!toolbox::liveWindow(window)) {
        return;
    }
    // Deactivation and the sheet cleanup run while the window is still in the live list; it is
    // removed under the lock before anything is freed, so liveWindow turns false before the memory
    // goes.
    deactivate(window);
    toolbox::windowWillBeDisposed(window);
    {
        std::lock_guard<std::mutex> lock(windowsMutex());
        auto& windows = liveWindows();
        windows.erase(std::find(windows.begin(), windows.end(), window));
    }
    toolbox::destroyControlTree(window->root);
    toolbox::dropTarget(window->target);
    DisposePort(window->port);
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
        // Structure region: content {100, 50, 300, 450} gives {78, 50, 300, 450}.
        globalBounds->top = static_cast<SInt16>(globalBounds->top - kTitleBarHeight);
    } else if (regionCode != kWindowContentRgn) {
        return paramErr;
    }
    return noErr;
}

OSStatus SetWindowTitleWithCFString(WindowRef inWindow, CFStringRef inString) {
    if (!toolbox::liveWindow(inWindow)) {
        return errInvalidWindowRef;
    }
    if (inString == nullptr) {
        return paramErr;
    }
    // Copied before the old title is released, so passing the window's own title still works.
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

void ShowWindow(WindowRef window) {
    if (toolbox::liveWindow(window)) {
        window->visible = true;
    }
}

void HideWindow(WindowRef window) {
    if (toolbox::liveWindow(window)) {
        window->visible = false;
        // A hidden window also leaves the activation order, handing activation to the window
        // before it.
        deactivate(window);
    }
}

Boolean IsWindowVisible(WindowRef window) {
    return toolbox::liveWindow(window) && window->visible;
}

void SelectWindow(WindowRef window) {
    ShowWindow(window);
    ActivateWindow(window, true);
}

void MoveWindow(WindowRef window, SInt16 hGlobal, SInt16 vGlobal, Boolean) {
    if (!toolbox::liveWindow(window)) {
        return;
    }
    const Rect& c = window->content;
    // Keeps the size: content {40, 100, 240, 400} moved to h 10, v 20 becomes {20, 10, 220, 310};
    // the Point recorded is {v, h}, the new top-left.
    setContent(window, Rect{vGlobal, hGlobal, static_cast<SInt16>(vGlobal + (c.bottom - c.top)),
                            static_cast<SInt16>(hGlobal + (c.right - c.left))});
    window->moves.push_back(Point{vGlobal, hGlobal});
}

void SizeWindow(WindowRef window, SInt16 w, SInt16 h, Boolean) {
    // A negative width or height leaves the window unchanged; the top-left corner stays where it
    // is.
    if (toolbox::liveWindow(window) && w >= 0 && h >= 0) {
        const Rect& c = window->content;
        setContent(window, Rect{c.top, c.left, static_cast<SInt16>(c.top + h),
                                static_cast<SInt16>(c.left + w)});
    }
}

OSStatus ShowSheetWindow(WindowRef inSheet, WindowRef inParentWindow) {
    if (!toolbox::liveWindow(inSheet) || !toolbox::liveWindow(inParentWindow) ||
        inSheet == inParentWindow || !isSheetClass(inSheet->windowClass)) {
        return errInvalidWindowRef;
    }
    // Showing a sheet again on the same parent is allowed; only a different parent is refused.
    if (inSheet->sheetParent != nullptr && inSheet->sheetParent != inParentWindow) {
        return windowWrongStateErr;
    }
    inSheet->sheetParent = inParentWindow;
    inSheet->visible = true;
    return ActivateWindow(inSheet, true);
}

OSStatus HideSheetWindow(WindowRef inSheet) {
    if (!toolbox::liveWindow(inSheet)) {
        return errInvalidWindowRef;
    }
    // A window not currently shown as a sheet cannot be hidden as one; the class is not checked
    // here.
    if (inSheet->sheetParent == nullptr) {
        return windowWrongStateErr;
    }
    inSheet->sheetParent = nullptr;
    inSheet->visible = false;
    deactivate(inSheet);
    return noErr;
}

OSStatus GetSheetWindowParent(WindowRef inSheet, WindowRef* outParentWindow) {
    if (outParentWindow == nullptr) {
        return paramErr;
    }
    *outParentWindow = nullptr;
    if (!toolbox::liveWindow(inSheet)) {
        return errInvalidWindowRef;
    }
    if (inSheet->sheetParent == nullptr) {
        return windowWrongStateErr;
    }
    *outParentWindow = inSheet->sheetParent;
    return noErr;
}

OSStatus SetWindowDefaultButton(WindowRef inWindow, ControlRef inControl) {
    return setButton(inWindow, inControl, &OpaqueWindowPtr::defaultButton);
}

OSStatus SetWindowCancelButton(WindowRef inWindow, ControlRef inControl) {
    return setButton(inWindow, inControl, &OpaqueWindowPtr::cancelButton);
}

OSStatus GetWindowDefaultButton(WindowRef inWindow, ControlRef* outControl) {
    return getButton(inWindow, outControl, &OpaqueWindowPtr::defaultButton);
}

OSStatus GetWindowCancelButton(WindowRef inWindow, ControlRef* outControl) {
    return getButton(inWindow, outControl, &OpaqueWindowPtr::cancelButton);
}

CGrafPtr GetWindowPort(WindowRef window) {
    if (!toolbox::liveWindow(window)) {
        return nullptr;
    }
    // The port is created lazily on first request, with the content size as local bounds;
    // setContent updates it afterwards.
    if (window->port == nullptr) {
        window->port = CreateNewPort();
        Rect local = localBounds(window->content);
        SetPortBounds(window->port, &local);
    }
    return window->port;
}

void SetPortWindowPort(WindowRef window) {
    if (CGrafPtr port = GetWindowPort(window)) {
        SetPort(port);
    }
}

WindowRef _FindVisibleWindow(CFStringRef title) {
    if (title == nullptr) {
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(windowsMutex());
    const std::vector<WindowRef>& windows = liveWindows();
    // Searches from the most recently created window, so among visible windows with equal titles
    // the newest is returned.
    auto found = std::find_if(windows.rbegin(), windows.rend(), [title](WindowRef w) {
        return w->visible && CFStringCompare(w->title, title, 0) == kCFCompareEqualTo;
    });
    return found != windows.rend() ? *found : nullptr;
}

// Returns the total number of visible windows even when it exceeds max, filling at most max
// entries; with five visible windows and max 3 it fills three and returns 5, and a NULL array just
// counts.
ItemCount _GetVisibleWindows(WindowRef* windows, ItemCount max) {
    std::lock_guard<std::mutex> lock(windowsMutex());
    ItemCount count = 0;
    for (WindowRef w : liveWindows()) {
        if (w->visible && windows != nullptr && count < max) {
            windows[count] = w;
        }
        count += w->visible ? 1 : 0;
    }
    return count;
}

ItemCount _CountWindowMoves(WindowRef window) {
    return toolbox::liveWindow(window) ? static_cast<ItemCount>(window->moves.size()) : 0;
}

OSStatus _GetWindowMove(WindowRef window, ItemCount index, Point* topLeft) {
    if (topLeft == nullptr) {
        return paramErr;
    }
    if (!toolbox::liveWindow(window)) {
        return errInvalidWindowRef;
    }
    // index is zero-based into the moves in the order they happened; _CountWindowMoves gives the
    // bound.
    if (index >= window->moves.size()) {
        return paramErr;
    }
    *topLeft = window->moves[index];
    return noErr;
}
