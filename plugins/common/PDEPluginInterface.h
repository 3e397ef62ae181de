// The print-dialog extension (PDE) interface between the print dialog and a panel plug-in.
//
// The dialog loads a bundle, calls the factory that the bundle's Info.plist lists for the PDE
// plug-in type, asks the returned IUnknown for the PDE interface and calls the ten operations of
// its table in this order of slots: Retain, Release, GetAPIVersion, Prologue, Initialize, Sync,
// GetSummaryText, Open, Close, Terminate. Both sides include this header: the plug-ins'
// shared entry (plugins/common) and the host (tools/pdehost).
#pragma once

#include "platform/cf/CoreFoundation.h"
#include "platform/hitoolbox/Carbon.h"
#include "platform/printcore/PrintCore.h"

// The plug-in type every panel bundle lists under CFPlugInTypes, and the PDE interface.
#define kPDEPlugInTypeIDString "BDB091F4-E57F-11D3-B5CC-0050E4603277"
#define kPDEInterfaceIDString "A996FD7E-B738-11D3-8519-0050E4603277"

// Status of every context operation called without a context (or with a panel that could not
// be made).
enum : OSStatus { kPMInvalidPDEContext = -9530 };

// Exported from a bundle built with hidden visibility: the factory and nothing else.
#define PDE_EXPORT extern "C" __attribute__((visibility("default")))

extern "C" {

typedef struct OpaquePMPDEContext* PMPDEContext;
typedef struct OpaquePMPDERef* PMPDERef;
typedef UInt32 PMPDEFlags;

struct PMPlugInAPIVersion {
    UInt32 buildVersionMajor;
    UInt32 buildVersionMinor;
    UInt32 baseVersionMajor;
    UInt32 baseVersionMinor;
};

struct PlugInIntf;

// The ten operations, in the order of their slots.
struct PlugInIntfVTable {
    OSStatus (*Retain)(PlugInIntf* intf);
    // Clears the caller's pointer.
    OSStatus (*Release)(PlugInIntf** intf);
    OSStatus (*GetAPIVersion)(PlugInIntf* intf, PMPlugInAPIVersion* version);
    // The title stays owned by the panel; the kind is a new string the caller releases.
    OSStatus (*Prologue)(PMPDEContext* context, OSType* creator, CFStringRef* kind,
                         CFStringRef* title, UInt32* maxWidth, UInt32* maxHeight);
    OSStatus (*Initialize)(PMPDEContext context, PMPDEFlags* flags, PMPDERef ref,
                           ControlRef parentUserPane, PMPrintSession session);
    OSStatus (*Sync)(PMPDEContext context, PMPrintSession session, Boolean reinitialize);
    // Two new parallel arrays (titles, values) the caller releases; both null for no lines.
    OSStatus (*GetSummaryText)(PMPDEContext context, CFArrayRef* titles, CFArrayRef* values);
    OSStatus (*Open)(PMPDEContext context);
    OSStatus (*Close)(PMPDEContext context);
    OSStatus (*Terminate)(PMPDEContext context, OSStatus status);
};

// What QueryInterface hands out for the PDE interface: the table and a count of its own
// (starting at 1). The host may read the count; the table is owned by the object.
struct PlugInIntf {
    PlugInIntfVTable* vtable;
    UInt32 refCount;
};

// The factory every bundle exports under the name its Info.plist gives: a new IUnknown
// instance (count 1, registered for the factory) or null.
typedef void* (*PDEPlugInFactoryFunction)(CFAllocatorRef allocator, CFUUIDRef typeID);

} // extern "C"

// Whether an interface identifier asked of a plug-in names the UUID b.
inline bool SameUUID(CFUUIDBytes a, CFUUIDRef b) {
    CFUUIDBytes bytes = CFUUIDGetUUIDBytes(b);
    const UInt8* x = &a.byte0;
    const UInt8* y = &bytes.byte0;
    for (int i = 0; i < 16; ++i) {
        if (x[i] != y[i]) {
            return false;
        }
    }
    return true;
}
