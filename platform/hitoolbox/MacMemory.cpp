// Memory Manager over the C heap. Each handle is one small record whose first field is the
// master pointer, so the Handle itself is the record's address; the data block is allocated on
// its own and may move when the handle is resized (unless locked).
#include "platform/hitoolbox/MacMemory.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unistd.h>

namespace {

thread_local OSErr tMemError = noErr;

constexpr UInt32 kHandleMagic = 0x484E444CU; // marks a live handle record
constexpr UInt32 kPtrMagic = 0x50545231U;    // marks a live pointer block

struct HandleRecord {
    Ptr master; // must stay the first field: a Handle is the address of this field
    Size size;
    Size capacity;
    UInt32 magic;
    UInt8 state;
};

// A pointer block: the header sits right before the caller's bytes (16-byte aligned).
struct alignas(16) PtrHeader {
    Size size;
    UInt32 magic;
};

OSErr SetError(OSErr err) {
    tMemError = err;
    return err;
}

HandleRecord* RecordOf(Handle h) {
    if (h == nullptr) {
        SetError(nilHandleErr);
        return nullptr;
    }
    auto* record = reinterpret_cast<HandleRecord*>(h);
    if (record->magic != kHandleMagic) {
        SetError(memWZErr);
        return nullptr;
    }
    return record;
}

// The data block of a handle; never NULL for a live handle (a zero-sized one gets one byte).
Ptr AllocateBlock(Size size, bool clear) {
    size_t bytes = size > 0 ? static_cast<size_t>(size) : 1;
    void* p = clear ? std::calloc(1, bytes) : std::malloc(bytes);
    return static_cast<Ptr>(p);
}

Handle MakeHandle(Size byteCount, bool clear) {
    if (byteCount < 0) {
        SetError(memSCErr);
        return nullptr;
    }
    auto* record = new (std::nothrow) HandleRecord{};
    if (record == nullptr) {
        SetError(memFullErr);
        return nullptr;
    }
    record->master = AllocateBlock(byteCount, clear);
    if (record->master == nullptr) {
        delete record;
        SetError(memFullErr);
        return nullptr;
    }
    record->size = byteCount;
    record->capacity = byteCount;
    record->magic = kHandleMagic;
    record->state = 0;
    SetError(noErr);
    return &record->master;
}

PtrHeader* HeaderOf(Ptr p) {
    if (p == nullptr) {
        SetError(nilHandleErr);
        return nullptr;
    }
    auto* header = reinterpret_cast<PtrHeader*>(p) - 1;
    if (header->magic != kPtrMagic) {
        SetError(memWZErr);
        return nullptr;
    }
    return header;
}

Ptr MakePtr(Size byteCount, bool clear) {
    if (byteCount < 0) {
        SetError(memSCErr);
        return nullptr;
    }
    if (static_cast<size_t>(byteCount) > SIZE_MAX - sizeof(PtrHeader)) {
        SetError(memFullErr);
        return nullptr;
    }
    size_t bytes = sizeof(PtrHeader) + static_cast<size_t>(byteCount);
    void* block = clear ? std::calloc(1, bytes) : std::malloc(bytes);
    if (block == nullptr) {
        SetError(memFullErr);
        return nullptr;
    }
    auto* header = static_cast<PtrHeader*>(block);
    header->size = byteCount;
    header->magic = kPtrMagic;
    SetError(noErr);
    return reinterpret_cast<Ptr>(header + 1);
}

long AvailableMemory() {
    long pages = sysconf(_SC_AVPHYS_PAGES);
    long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) {
        return 0;
    }
    if (pages > LONG_MAX / pageSize) {
        return LONG_MAX;
    }
    return pages * pageSize;
}

} // namespace

OSErr MemError(void) {
    return tMemError;
}

Handle NewHandle(Size byteCount) {
    return MakeHandle(byteCount, false);
}

Handle NewHandleClear(Size byteCount) {
    return MakeHandle(byteCount, true);
}

Handle TempNewHandle(Size byteCount, OSErr* resultCode) {
    Handle h = MakeHandle(byteCount, false);
    if (resultCode != nullptr) {
        *resultCode = tMemError;
    }
    return h;
}

void DisposeHandle(Handle h) {
    HandleRecord* record = RecordOf(h);
    if (record == nullptr) {
        return;
    }
    std::free(record->master);
    record->master = nullptr;
    record->magic = 0;
    delete record;
    SetError(noErr);
}

Size GetHandleSize(Handle h) {
    HandleRecord* record = RecordOf(h);
    if (record == nullptr) {
        return 0;
    }
    SetError(noErr);
    return record->size;
}

void SetHandleSize(Handle h, Size newSize) {
    HandleRecord* record = RecordOf(h);
    if (record == nullptr) {
        return;
    }
    if (newSize < 0) {
        SetError(memSCErr);
        return;
    }
    if (newSize <= record->capacity) {
        record->size = newSize;
        SetError(noErr);
        return;
    }
    if (record->state & kHandleLockedMask) {
        SetError(memFullErr);
        return;
    }
    void* grown = std::realloc(record->master, static_cast<size_t>(newSize));
    if (grown == nullptr) {
        SetError(memFullErr);
        return;
    }
    record->master = static_cast<Ptr>(grown);
    record->size = newSize;
    record->capacity = newSize;
    SetError(noErr);
}

static void ChangeState(Handle h, UInt8 set, UInt8 clear) {
    HandleRecord* record = RecordOf(h);
    if (record == nullptr) {
        return;
    }
    record->state = static_cast<UInt8>((record->state | set) & ~clear);
    SetError(noErr);
}

void HLock(Handle h) {
    ChangeState(h, kHandleLockedMask, 0);
}
void HLockHi(Handle h) {
    ChangeState(h, kHandleLockedMask, 0);
}
void HUnlock(Handle h) {
    ChangeState(h, 0, kHandleLockedMask);
}
void HPurge(Handle h) {
    ChangeState(h, kHandlePurgeableMask, 0);
}
void HNoPurge(Handle h) {
    ChangeState(h, 0, kHandlePurgeableMask);
}

SInt8 HGetState(Handle h) {
    HandleRecord* record = RecordOf(h);
    if (record == nullptr) {
        return 0;
    }
    SetError(noErr);
    return static_cast<SInt8>(record->state);
}

void HSetState(Handle h, SInt8 flags) {
    HandleRecord* record = RecordOf(h);
    if (record == nullptr) {
        return;
    }
    record->state = static_cast<UInt8>(flags);
    SetError(noErr);
}

void MoveHHi(Handle h) {
    if (RecordOf(h) != nullptr) {
        SetError(noErr);
    }
}

OSErr PtrToHand(const void* srcPtr, Handle* dstHndl, Size size) {
    if (dstHndl == nullptr || size < 0 || (srcPtr == nullptr && size > 0)) {
        return SetError(paramErr);
    }
    *dstHndl = nullptr;
    Handle h = NewHandle(size);
    if (h == nullptr) {
        return tMemError;
    }
    if (size > 0) {
        std::memcpy(*h, srcPtr, static_cast<size_t>(size));
    }
    *dstHndl = h;
    return SetError(noErr);
}

OSErr HandToHand(Handle* theHndl) {
    if (theHndl == nullptr) {
        return SetError(paramErr);
    }
    HandleRecord* record = RecordOf(*theHndl);
    if (record == nullptr) {
        return tMemError;
    }
    Handle copy = nullptr;
    OSErr err = PtrToHand(record->master, &copy, record->size);
    if (err == noErr) {
        *theHndl = copy;
    }
    return err;
}

OSErr PtrAndHand(const void* ptr1, Handle hand2, Size size) {
    HandleRecord* record = RecordOf(hand2);
    if (record == nullptr) {
        return tMemError;
    }
    if (size < 0 || (ptr1 == nullptr && size > 0) || record->size > LONG_MAX - size) {
        return SetError(paramErr);
    }
    Size oldSize = record->size;
    // Copy first: ptr1 may point into the handle's own block, which may move.
    void* bytes = std::malloc(size > 0 ? static_cast<size_t>(size) : 1);
    if (bytes == nullptr) {
        return SetError(memFullErr);
    }
    if (size > 0) {
        std::memcpy(bytes, ptr1, static_cast<size_t>(size));
    }
    SetHandleSize(hand2, oldSize + size);
    if (tMemError == noErr && size > 0) {
        std::memcpy(*hand2 + oldSize, bytes, static_cast<size_t>(size));
    }
    std::free(bytes);
    return tMemError;
}

OSErr HandAndHand(Handle hand1, Handle hand2) {
    HandleRecord* record = RecordOf(hand1);
    if (record == nullptr) {
        return tMemError;
    }
    return PtrAndHand(record->master, hand2, record->size);
}

Ptr NewPtr(Size byteCount) {
    return MakePtr(byteCount, false);
}

Ptr NewPtrClear(Size byteCount) {
    return MakePtr(byteCount, true);
}

void DisposePtr(Ptr p) {
    PtrHeader* header = HeaderOf(p);
    if (header == nullptr) {
        return;
    }
    header->magic = 0;
    std::free(header);
    SetError(noErr);
}

Size GetPtrSize(Ptr p) {
    PtrHeader* header = HeaderOf(p);
    if (header == nullptr) {
        return 0;
    }
    SetError(noErr);
    return header->size;
}

void BlockMove(const void* srcPtr, void* destPtr, Size byteCount) {
    BlockMoveData(srcPtr, destPtr, byteCount);
}

void BlockMoveData(const void* srcPtr, void* destPtr, Size byteCount) {
    if (byteCount > 0 && srcPtr != nullptr && destPtr != nullptr) {
        std::memmove(destPtr, srcPtr, static_cast<size_t>(byteCount));
    }
}

void BlockZero(void* destPtr, Size byteCount) {
    if (byteCount > 0 && destPtr != nullptr) {
        std::memset(destPtr, 0, static_cast<size_t>(byteCount));
    }
}

long FreeMem(void) {
    return AvailableMemory();
}

long TempFreeMem(void) {
    return AvailableMemory();
}

Size MaxBlock(void) {
    return AvailableMemory();
}
