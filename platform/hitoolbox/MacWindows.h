// Windows on a headless model: a window has a class, content bounds (global coordinates), a
// title, a root control in which its controls are embedded, visibility, a keyboard focus, a
// default and a cancel button, and a drawing port (QuickDraw.h) for its content. A window may be
// shown as a sheet on another. Nothing reaches a screen. Main thread only, as on the Mac.
#pragma once

#include "platform/cf/CFString.h"
#include "platform/hitoolbox/CarbonBase.h"
#include "platform/quickdraw/QDTypes.h"

CARBON_EXTERN_C_BEGIN

typedef struct OpaqueWindowPtr* WindowRef;
typedef WindowRef WindowPtr;
typedef struct OpaqueControlRef* ControlRef;

typedef UInt32 WindowClass;
enum : WindowClass {
    kAlertWindowClass = 1,
    kMovableAlertWindowClass = 2,
    kModalWindowClass = 3,
    kMovableModalWindowClass = 4,
    kFloatingWindowClass = 5,
    kDocumentWindowClass = 6,
    kUtilityWindowClass = 8,
    kSheetWindowClass = 11,
    kPlainWindowClass = 13,
    kSheetAlertWindowClass = 15,
};

typedef UInt32 WindowAttributes;
enum : WindowAttributes {
    kWindowNoAttributes = 0,
    kWindowCompositingAttribute = 1U << 19,
    kWindowStandardHandlerAttribute = 1U << 25,
};

typedef UInt16 WindowRegionCode;
enum : WindowRegionCode {
    kWindowStructureRgn = 32,
    kWindowContentRgn = 33,
};

enum : OSStatus {
    errInvalidWindowRef = -5600,
    windowWrongStateErr = -5615, // e.g. GetSheetWindowParent of a window not shown as a sheet
};

CARBON_EXPORT OSStatus CreateNewWindow(WindowClass windowClass, WindowAttributes attributes,
                                       const Rect* contentBounds, WindowRef* outWindow);
// Disposes of the window and every control in it.
CARBON_EXPORT void DisposeWindow(WindowRef window);
// False for a NULL or disposed window.
CARBON_EXPORT Boolean IsValidWindowPtr(WindowRef possibleWindow);
CARBON_EXPORT OSStatus GetWindowClass(WindowRef inWindow, WindowClass* outClass);
// The content region; the structure region is the content with a 22-pixel title bar above it.
CARBON_EXPORT OSStatus GetWindowBounds(WindowRef window, WindowRegionCode regionCode,
                                       Rect* globalBounds);
CARBON_EXPORT OSStatus SetWindowTitleWithCFString(WindowRef inWindow, CFStringRef inString);
CARBON_EXPORT OSStatus CopyWindowTitleAsCFString(WindowRef inWindow, CFStringRef* outString);
// The control every other control of the window is embedded in, made with the window.
CARBON_EXPORT OSErr GetRootControl(WindowRef inWindow, ControlRef* outControl);

// A new window is hidden.
CARBON_EXPORT void ShowWindow(WindowRef window);
CARBON_EXPORT void HideWindow(WindowRef window);
CARBON_EXPORT Boolean IsWindowVisible(WindowRef window);
// Shows the window and makes it the active one.
CARBON_EXPORT void SelectWindow(WindowRef window);
// Activating makes the window the active one; deactivating (as hiding and disposing of it do)
// gives the activation back to the window active before it.
CARBON_EXPORT OSStatus ActivateWindow(WindowRef window, Boolean activate);
// Visible and the last window activated.
CARBON_EXPORT Boolean IsWindowActive(WindowRef window);
// Moves the content region's top-left corner to (hGlobal, vGlobal), keeping its size; every
// move is remembered for the host (HeadlessHost.h).
CARBON_EXPORT void MoveWindow(WindowRef window, SInt16 hGlobal, SInt16 vGlobal, Boolean front);
CARBON_EXPORT void SizeWindow(WindowRef window, SInt16 w, SInt16 h, Boolean fUpdate);

// Shows `sheet` (of class kSheetWindowClass or kSheetAlertWindowClass; errInvalidWindowRef
// otherwise) attached to `parentWindow`, until HideSheetWindow. A sheet already shown on another
// window gives windowWrongStateErr.
CARBON_EXPORT OSStatus ShowSheetWindow(WindowRef inSheet, WindowRef inParentWindow);
CARBON_EXPORT OSStatus HideSheetWindow(WindowRef inSheet);
// The window the sheet is shown on; windowWrongStateErr for a window not shown as a sheet.
CARBON_EXPORT OSStatus GetSheetWindowParent(WindowRef inSheet, WindowRef* outParentWindow);

// The push buttons that Return and Escape stand for (NULL: none).
CARBON_EXPORT OSStatus SetWindowDefaultButton(WindowRef inWindow, ControlRef inControl);
CARBON_EXPORT OSStatus SetWindowCancelButton(WindowRef inWindow, ControlRef inControl);
CARBON_EXPORT OSStatus GetWindowDefaultButton(WindowRef inWindow, ControlRef* outControl);
CARBON_EXPORT OSStatus GetWindowCancelButton(WindowRef inWindow, ControlRef* outControl);

// The window's drawing port; its bounds are the content region in local coordinates (top-left
// 0, 0). NULL for a NULL or disposed window.
CARBON_EXPORT CGrafPtr GetWindowPort(WindowRef window);
CARBON_EXPORT void SetPortWindowPort(WindowRef window);

CARBON_EXTERN_C_END
