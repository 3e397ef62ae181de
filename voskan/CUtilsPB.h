// Interface-builder window and control helpers used by the plug-in's dialogs. Controls are
// found by control identifier: a four-character signature and a number.
#pragma once

#include "platform/cf/MacTypes.h"
#include "voskan/VoskanPlatform.h"

class CUtilsPB {
public:
    // Creates the window windowName from the interface-builder file nibName of the bundle
    // bundleID. On failure prints "Failure loading the Nib or retrieving the Window. Err: %d"
    // to standard error and returns the status (*window null).
    static OSStatus GetWindowFromNIB(CFStringRef windowName, WindowRef* window,
                                     CFStringRef bundleID, CFStringRef nibName);

    // The control (null when absent); the lookup status goes to *status when given.
    static ControlRef GetControlRef(OSType signature, SInt32 id, WindowRef window,
                                    OSStatus* status);
    // The control's value; -1 when it does not exist.
    static SInt32 GetCtrlValue(OSType signature, SInt32 id, WindowRef window, OSStatus* status);
    // Sets the control's value; returns the lookup status.
    static OSStatus SetCtrlValue(OSType signature, SInt32 id, WindowRef window, SInt32 value);

    // *selected = the highest id in first..last whose control is on; -1 when none is.
    static void GetSelectedGroupRadioButtonID(SInt32* selected, SInt32 first, SInt32 last,
                                              OSType signature, WindowRef window);
    // Turns button on and every other control of its signature with an id in first..last of
    // its window off.
    static void SelectGroupRadioButton(ControlRef button, SInt32 first, SInt32 last);
    // The same for the control (signature, id) of window; returns the lookup status.
    static OSStatus SelectGroupRadioButton(WindowRef window, OSType signature, SInt32 id,
                                           SInt32 first, SInt32 last);

    // Up to 255 bytes of the field's text (its password text when password is set), cut at a
    // character boundary, into out.
    static OSStatus GetTextEditFieldValue(OSType signature, SInt32 id, WindowRef window,
                                          Str255& out, bool password);
    // Sets the field's text (or password text).
    static OSStatus SetTextEditFieldValue(OSType signature, SInt32 id, WindowRef window,
                                          CFStringRef text, bool password);
};
