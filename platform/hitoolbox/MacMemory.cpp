// Memory Manager over the C heap. Each handle is one small record whose first field is the
// master pointer, so the Handle itself is the record's address; the data block is allocated on
// its own and may move when the handle is resized (unless locked).
#include "platform/hitoolbox/MacMemory.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Result of the calling thread's last handle call; the handle functions store into it through
// SetError, so MemError on one thread never reports another thread's failure.
thread_local OSErr tMemError = noErr;

constexpr UInt32 kHandleMagic = 0x484E444CU; // marks a live handle record

// Bookkeeping for one handle; the record's address doubles as the Handle because master is its
// first field, so MakeHandle hands out &master and RecordOf casts the Handle straight back to the
// record.
struct HandleRecord {
    Ptr master; // must stay the first field: a Handle is the address of this field
    // size is the logical length that GetHandleSize reports; capacity is how many bytes the data
    // block really holds, which only SetHandleSize growing past it raises, since shrinking lowers
    // size alone.
    Size size;
    Size capacity;
    UInt32 magic;
    // Handle state bits as in the header masks; only the locked bit changes behaviour here, in
    // SetHandleSize.
    UInt8 state;
};

// Returns err so that callers can store and return a result in one statement.
OSErr SetError(OSErr err) {
    tMemError = err;
    return err;
}

// A NULL handle gives nilHandleErr and a record without the magic gives memWZErr; either way
// MemError is already set, so callers just return on nullptr.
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
    // A zero size still gets one byte, so a live handle's master is never NULL and a NULL from
    // malloc can only mean the heap failed.
    size_t bytes = size > 0 ? static_cast<size_t>(size) : 1;
    void* p = clear ? std::calloc(1, bytes) : std::malloc(bytes);
    return static_cast<Ptr>(p);
}

Handle MakeHandle(Size byteCount, bool clear) {
    if (byteCount < 0) {
        SetError(memSCErr);
        return nullptr;
    }
    // nothrow new turns an allocation failure into memFullErr rather than an exception escaping
    // through the C interface.
    auto* record = new (std::nothrow) HandleRecord{};
    if (record == nullptr) {
        SetError(memFullErr);
        return nullptr;
    }
    record->master = AllocateBlock(byteCount, clear);
    if (record->master == nullptr) {
        // The record is freed again when its block cannot be had, so a failed NewHandle leaks
        // nothing.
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

} // namespace

OSErr MemError(void) {
    return tMemError;
}

Handle NewHandle(Size byteCount) {
    return MakeHandle(byteCount, false);
}

Handle TempNewHandle(Size byteCount, OSErr* resultCode) {
    Handle h = MakeHandle(byteCount, false);
    // MakeHandle sets tMemError on every path, so resultCode always gets this call's result.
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
    // Zeroing the magic before the record is deleted makes the record fail RecordOf's check.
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
    // Within capacity only size changes and the block stays put, so this works even on a locked
    // handle; a 100-byte handle set to 40 and then to 80 bytes keeps its 100-byte block
    // throughout.
    if (newSize <= record->capacity) {
        record->size = newSize;
        SetError(noErr);
        return;
    }
    // Only reached when growing past capacity, where realloc might move the block.
    if (record->state & kHandleLockedMask) {
        SetError(memFullErr);
        return;
    }
    void* grown = std::realloc(record->master, static_cast<size_t>(newSize));
    // A failed realloc leaves the old block in place, so the handle keeps its size and data.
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
    // set is applied before clear, so a bit named in both ends up cleared.
    record->state = static_cast<UInt8>((record->state | set) & ~clear);
    SetError(noErr);
}

void HLock(Handle h) {
    ChangeState(h, kHandleLockedMask, 0);
}
void HUnlock(Handle h) {
    ChangeState(h, 0, kHandleLockedMask);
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
    // Replaces all bits at once, so a value saved by HGetState before HLock restores the earlier
    // lock state.
    record->state = static_cast<UInt8>(flags);
    SetError(noErr);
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
    // On success *theHndl is replaced by the copy and the original handle is left alive for the
    // caller; on failure *theHndl is untouched.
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
    // The last test keeps oldSize + size from passing LONG_MAX when the handle is resized.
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
    // The resize may move the block, so *hand2 is read again only after it; if it fails the handle
    // is unchanged and its error is returned.
    SetHandleSize(hand2, oldSize + size);
    if (tMemError == noErr && size > 0) {
        std::memcpy(*hand2 + oldSize, bytes, static_cast<size_t>(size));
    }
    std::free(bytes);
    return tMemError;
}

void BlockMoveData(const void* srcPtr, void* destPtr, Size byteCount) {
    // memmove lets the ranges overlap; a zero or negative count, or a NULL pointer, copies
    // nothing.
    if (byteCount > 0 && srcPtr != nullptr && destPtr != nullptr) {
        std::memmove(destPtr, srcPtr, static_cast<size_t>(byteCount));
    }
}
