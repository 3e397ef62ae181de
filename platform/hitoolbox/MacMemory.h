// Memory Manager: relocatable blocks (handles) over the C heap. A Handle points at a master pointer
// that holds the block's address; the block's size and state are kept beside the master pointer.
// Locked handles never move: growing one beyond its allocation fails with memFullErr instead of
// invalidating pointers taken while it was locked. MemError() reports the result of the calling
// thread's last Memory Manager call.
#pragma once

#include "platform/hitoolbox/CarbonBase.h"

CARBON_EXTERN_C_BEGIN

// Handle state bits (HGetState / HSetState).
enum : SInt8 {
    kHandleIsResourceBit = 5,
    kHandlePurgeableBit = 6,
    kHandleLockedBit = 7,
};
enum : UInt8 {
    kHandleIsResourceMask = 0x20,
    kHandlePurgeableMask = 0x40,
    kHandleLockedMask = 0x80,
};

CARBON_EXPORT OSErr MemError(void);

// Handles. A size below 0 gives memSCErr; a size the heap cannot supply gives memFullErr. Both
// return NULL. The master pointer of a zero-sized handle is not NULL.
CARBON_EXPORT Handle NewHandle(Size byteCount);
// Temporary memory is the same heap here; resultCode may be NULL.
CARBON_EXPORT Handle TempNewHandle(Size byteCount, OSErr* resultCode);
CARBON_EXPORT void DisposeHandle(Handle h);
// 0 (and MemError nilHandleErr) for NULL.
CARBON_EXPORT Size GetHandleSize(Handle h);
// New bytes are not initialised. memFullErr when the heap cannot supply the size or a locked
// handle would have to move; the handle is then unchanged.
CARBON_EXPORT void SetHandleSize(Handle h, Size newSize);
CARBON_EXPORT void HLock(Handle h);
CARBON_EXPORT void HUnlock(Handle h);
CARBON_EXPORT SInt8 HGetState(Handle h);
CARBON_EXPORT void HSetState(Handle h, SInt8 flags);

// Copies: a new handle with the bytes of a pointer (PtrToHand) or of another handle
// (HandToHand, which replaces *theHndl with the copy); PtrAndHand appends bytes to a handle.
CARBON_EXPORT OSErr PtrToHand(const void* srcPtr, Handle* dstHndl, Size size);
CARBON_EXPORT OSErr HandToHand(Handle* theHndl);
CARBON_EXPORT OSErr PtrAndHand(const void* ptr1, Handle hand2, Size size);

// Overlapping moves are allowed.
CARBON_EXPORT void BlockMoveData(const void* srcPtr, void* destPtr, Size byteCount);

CARBON_EXTERN_C_END
