// The few platform services the comm library calls: the debugger-message call of its endpoint
// stubs, the Resource Manager for string lists (CUtilsMac), and interface-builder windows and
// controls (CUtilsPB). The plug-in installs an implementation over the platform layer with
// SetVoskanPlatform; until one is installed every call answers as on a system without them
// (messages dropped, no resource files, no windows or controls). Tests install a fake.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/cf/MacTypes.h"

// Opaque references of the platform's windows, controls and strings, spelled as the platform
// spells them so that its own headers can be included beside this one.
typedef struct OpaqueWindowPtr* WindowRef;
typedef struct OpaqueControlRef* ControlRef;
typedef const struct __CFString* CFStringRef;

enum : OSStatus {
    kVoskanNoControl = -30584, // no control with that identifier in the window
};

class VoskanPlatform {
public:
    virtual ~VoskanPlatform();

    // Hands a length-prefixed message to the debugger; the default drops it.
    virtual void DebugStr(ConstStr255Param message);

    // --- Resource Manager
    virtual SInt16 CurResFile();
    virtual void UseResFile(SInt16 refNum);
    // Copies the data of the resource (type, id) of the current resource file only; resNotFound
    // when there is none.
    virtual OSErr Get1Resource(ResType type, SInt16 id, std::vector<UInt8>* data);

    // --- interface-builder files, windows and controls
    // Opens the interface-builder file nibName of the bundle bundleID and creates the window
    // windowName from it.
    virtual OSStatus CreateWindowFromNib(CFStringRef bundleID, CFStringRef nibName,
                                         CFStringRef windowName, WindowRef* window);
    virtual OSStatus GetControlByID(WindowRef window, OSType signature, SInt32 id,
                                    ControlRef* control);
    virtual OSStatus GetControlID(ControlRef control, OSType* signature, SInt32* id);
    virtual WindowRef GetControlOwner(ControlRef control);
    virtual SInt32 GetControl32BitValue(ControlRef control);
    virtual void SetControl32BitValue(ControlRef control, SInt32 value);
    // The UTF-8 text of an edit-text field (its password text when password is set): at most
    // size - 1 bytes into buf, zero-terminated; *length gets the whole text's length.
    virtual OSStatus GetEditText(ControlRef control, bool password, char* buf, size_t size,
                                 size_t* length);
    virtual OSStatus SetEditText(ControlRef control, bool password, CFStringRef text);
};

// Installs the platform services (null restores the defaults); the caller keeps ownership and
// keeps the object alive while it is installed.
void SetVoskanPlatform(VoskanPlatform* platform);
VoskanPlatform& GetVoskanPlatform();

// Hands a zero-terminated message to the platform's debugger-message call as a length-prefixed
// string (cut to 255 characters).
void VoskanDebugStr(const char* message);
