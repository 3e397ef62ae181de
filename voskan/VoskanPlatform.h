// The few platform services the comm library calls: the debugger-message call of its endpoint
// stubs, the Resource Manager (CUtilsMac, CMP), the main thread on which Resource Manager calls
// run (CMP), the modifier keys, rotated text (CUtilsMac), and interface-builder windows and
// controls (CUtilsPB). The plug-in
// installs an implementation over the platform layer with SetVoskanPlatform; until one is installed
// every call answers as on a system without them (messages dropped, no resource files, no windows
// or controls). Tests install a fake.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "platform/cf/MacTypes.h"
#include "platform/hitoolbox/Files.h"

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
    // The same, searched along the resource chain from the current file on.
    virtual OSErr GetResource(ResType type, SInt16 id, std::vector<UInt8>* data);
    // The index-th resource (from 1) of a type: of the current file (with its id) / along the
    // chain.
    virtual OSErr Get1IndResource(ResType type, SInt16 index, std::vector<UInt8>* data,
                                  SInt16* id = nullptr);
    virtual OSErr GetIndResource(ResType type, SInt16 index, std::vector<UInt8>* data);
    // The resource of a type with a name (length-prefixed), along the chain.
    virtual OSErr GetNamedResource(ResType type, ConstStr255Param name, std::vector<UInt8>* data);
    // The number of resources of a type in the current file.
    virtual SInt16 Count1Resources(ResType type);
    // Adds a copy of `data` as resource (type, id) of the current file / removes the resource
    // (type, id) of the current file (resNotFound when it has none).
    virtual OSErr AddResource(ResType type, SInt16 id, const std::vector<UInt8>& data);
    virtual OSErr RemoveResource(ResType type, SInt16 id);
    // Writes the file's changed resources out.
    virtual OSErr UpdateResFile(SInt16 refNum);
    // Opens the resource map of a file and puts it at the head of the chain; -1 when it cannot.
    virtual SInt16 FSpOpenResFile(const FSSpec& spec, SInt8 permission);
    virtual void CloseResFile(SInt16 refNum);

    // --- threads and keys
    // Whether the calling thread is the main thread; the default treats every thread as it.
    virtual bool IsMainThread();
    // Runs `call` on the main thread and returns once it has run (the calling thread waits);
    // the default runs it on the calling thread.
    virtual void RunOnMainThread(const std::function<void()>& call);
    // The modifier keys held down now (cmdKey, optionKey, ... bits); the default none.
    virtual UInt32 KeyModifiers();

    // --- drawing
    // Draws the length-prefixed text (Mac Roman) into the current port in its size and style,
    // rotated by `degrees` clockwise about the pen position; the default draws nothing.
    virtual void DrawRotatedText(ConstStr255Param text, double degrees);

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
