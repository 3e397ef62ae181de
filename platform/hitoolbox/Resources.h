// Resource Manager, the part that the file layer needs. Linux files have no resource forks:
// opening one always fails with resFNotFound. The current resource file is the application's
// own (reference number kApplicationResFile) unless UseResFile chose another open one.
// ResError() reports the result of the calling thread's last Resource Manager call.
#pragma once

#include "platform/hitoolbox/Files.h"

CARBON_EXTERN_C_BEGIN

enum : SInt16 {
    kResFileNotOpened = -1,
    kSystemResFile = 0,
    kApplicationResFile = 1,
};

CARBON_EXPORT OSErr ResError(void);
// Always kResFileNotOpened, with ResError resFNotFound (fnfErr when the spec names nothing).
CARBON_EXPORT SInt16 FSpOpenResFile(const FSSpec* spec, SInt8 permission);
CARBON_EXPORT void CloseResFile(SInt16 refNum);
CARBON_EXPORT SInt16 CurResFile(void);
// Accepts kSystemResFile, kApplicationResFile and the reference number of an open bundle
// resource map (CFBundleOpenBundleResourceMap); anything else leaves the current file and gives
// resFNotFound. Closing the current map makes the application's file current.
CARBON_EXPORT void UseResFile(SInt16 refNum);

// An id for a new resource of the type: from 128 on, one not given before (wrapping after 32767);
// for 'MENU' also one that no live menu has (GetMenuHandle), so that a menu made with it is the
// one a popup button finds by its id.
CARBON_EXPORT SInt16 UniqueID(ResType theType);

// The resource (type, id) of the current resource file only / along the resource chain from the
// current file on, as a new handle the caller gives back with ReleaseResource; NULL, with ResError
// resNotFound, when there is none. The resources are the bundles' string lists ('STR#',
// StringLists.h): a 16-bit big-endian count, then each item length-prefixed. The application's
// file holds the main bundle's; the system file holds none.
CARBON_EXPORT Handle Get1Resource(ResType theType, SInt16 theID);
CARBON_EXPORT Handle GetResource(ResType theType, SInt16 theID);
CARBON_EXPORT void ReleaseResource(Handle theResource);

// The resource files are read-only (bundles' resources): AddResource leaves the handle to the
// caller with ResError addResFailed, RemoveResource gives rmvResFailed, and UpdateResFile has
// nothing to write (noErr for an open file, resFNotFound for any other reference number).
CARBON_EXPORT void AddResource(Handle theData, ResType theType, SInt16 theID,
                               ConstStr255Param name);
CARBON_EXPORT void RemoveResource(Handle theResource);
CARBON_EXPORT void UpdateResFile(SInt16 refNum);

CARBON_EXTERN_C_END
