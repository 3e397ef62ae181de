// CFPlugIn: bundles that hold COM-style factories, and the process-wide count of live instances
// per factory.
//
// A plug-in is a bundle whose Info.plist lists
//   CFPlugInFactories: { "<factory UUID>": "<exported factory function name>", ... }
//   CFPlugInTypes:     { "<type UUID>": [ "<factory UUID>", ... ], ... }
// CFPlugInCreate registers those factories; the bundle's executable is loaded (dlopen with
// RTLD_LOCAL, so that bundles carrying the same libraries do not mix their symbols) when the
// first instance is created. A factory function is called with the requested type and returns an
// object whose first field points at an IUnknownVTbl; it counts itself in with
// CFPlugInAddInstanceForFactory and out, at its last release, with
// CFPlugInRemoveInstanceForFactory. All calls are thread safe.
#pragma once

#include "platform/cf/CFArray.h"
#include "platform/cf/CFBase.h"
#include "platform/cf/CFBundle.h"
#include "platform/cf/CFURL.h"
#include "platform/cf/CFUUID.h"

CF_EXTERN_C_BEGIN

// A plug-in is its bundle.
typedef struct __CFBundle* CFPlugInRef;

typedef void* (*CFPlugInFactoryFunction)(CFAllocatorRef allocator, CFUUIDRef typeUUID);

// ---- COM types of the plug-in interfaces ----

typedef SInt32 HRESULT;
typedef UInt32 ULONG;
typedef void* LPVOID;
typedef CFUUIDBytes REFIID; // interface ids are passed by value

#define SUCCEEDED(Status) ((HRESULT)(Status) >= 0)
#define FAILED(Status) ((HRESULT)(Status) < 0)

enum : HRESULT {
    S_OK = 0,
    S_FALSE = 1,
    E_UNEXPECTED = (HRESULT)0x8000FFFF,
    E_NOTIMPL = (HRESULT)0x80000001,
    E_OUTOFMEMORY = (HRESULT)0x80000002,
    E_INVALIDARG = (HRESULT)0x80000003,
    E_NOINTERFACE = (HRESULT)0x80000004,
    E_POINTER = (HRESULT)0x80000005,
    E_HANDLE = (HRESULT)0x80000006,
    E_ABORT = (HRESULT)0x80000007,
    E_FAIL = (HRESULT)0x80000008,
    E_ACCESSDENIED = (HRESULT)0x80000009,
};

// The first three entries of every interface table, after a reserved NULL.
#define IUNKNOWN_C_GUTS                                                                            \
    void* _reserved;                                                                               \
    HRESULT (*QueryInterface)(void* thisPointer, REFIID iid, LPVOID* ppv);                         \
    ULONG (*AddRef)(void* thisPointer);                                                            \
    ULONG (*Release)(void* thisPointer)

typedef struct IUnknownVTbl {
    IUNKNOWN_C_GUTS;
} IUnknownVTbl;

// 00000000-0000-0000-C000-000000000046
#define kIUnknownUUID                                                                              \
    CFUUIDGetConstantUUIDWithBytes(NULL, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0,     \
                                   0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46)
#define IUnknownUUID kIUnknownUUID

// ---- Instance registry ----

// Counts one more live instance of the factory. NULL is ignored.
CF_EXPORT void CFPlugInAddInstanceForFactory(CFUUIDRef factoryID);
// Counts one instance less; a factory without live instances is left alone.
CF_EXPORT void CFPlugInRemoveInstanceForFactory(CFUUIDRef factoryID);
// The number of live instances of the factory (for hosts and tests).
CF_EXPORT CFIndex _CFPlugInGetInstanceCountForFactory(CFUUIDRef factoryID);

// ---- Loading plug-ins ----

// The bundle of the directory at `plugInURL` with its factories registered (retained for the
// caller). NULL when it is not a bundle, or when its CFPlugInFactories or CFPlugInTypes entry is
// malformed (not a dictionary of UUID strings to names / arrays of UUID strings).
CF_EXPORT CFPlugInRef CFPlugInCreate(CFAllocatorRef allocator, CFURLRef plugInURL);
CF_EXPORT CFBundleRef CFPlugInGetBundle(CFPlugInRef plugIn);

// New arrays of factory UUIDs (the caller releases them) that make `typeUUID`, in the order the
// Info.plists list them: of every registered plug-in, or of one. Empty when none does.
CF_EXPORT CFArrayRef CFPlugInFindFactoriesForPlugInTypeInPlugIn(CFUUIDRef typeUUID,
                                                                CFPlugInRef plugIn);

// Loads the factory's plug-in when needed and calls its factory function with `typeUUID`;
// returns what the function returns. NULL when the factory is not registered, the executable
// cannot be loaded or does not export the function (see _CFPlugInCopyLastLoadError).
CF_EXPORT void* CFPlugInInstanceCreate(CFAllocatorRef allocator, CFUUIDRef factoryUUID,
                                       CFUUIDRef typeUUID);
// A new string telling why the calling thread's last CFPlugInCreate or CFPlugInInstanceCreate
// failed (the loader's message, or which Info.plist entry is wrong); NULL after a success.
CF_EXPORT CFStringRef _CFPlugInCopyLastLoadError(void);

CF_EXTERN_C_END
