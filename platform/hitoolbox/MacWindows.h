// Windows on a headless model: a window has a class, content bounds (global coordinates), a
// title and a root control in which its controls are embedded. Nothing is drawn. Main thread
// only, as on the Mac.
#pragma once

#include "platform/cf/CFString.h"
#include "platform/hitoolbox/CarbonBase.h"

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
CARBON_EXPORT OSStatus SetWindowBounds(WindowRef window, WindowRegionCode regionCode,
                                       const Rect* globalBounds);
CARBON_EXPORT OSStatus SetWindowTitleWithCFString(WindowRef inWindow, CFStringRef inString);
CARBON_EXPORT OSStatus CopyWindowTitleAsCFString(WindowRef inWindow, CFStringRef* outString);
// The control every other control of the window is embedded in, made with the window.
CARBON_EXPORT OSErr GetRootControl(WindowRef inWindow, ControlRef* outControl);

CARBON_EXTERN_C_END
