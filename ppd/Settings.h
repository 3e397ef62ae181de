// Settings: the tagged item store in which the PPD model saves its state. Items are keyed by a
// tag (a 32-bit number, often a four-character code) and an id, hold raw bytes and keep the order
// in which they were added. The store serialises to bytes through a DataStream.
//
// Numbers are stored as their native bytes. A store may have been written on a machine of the
// other byte order: Get(..., swap = true) on a 2-byte, 4-byte or FSSpec (70-byte) value swaps it
// when the store's byte-order probe says so (see FixEndianness).
#pragma once

#include "platform/hitoolbox/Carbon.h"
#include "ppd/CString.h"
#include "ppd/DataStream.h"

// Results of the store besides noErr and the Collection Manager's own (collectionItemNotFoundErr
// for a missing item, collectionItemLockedErr, ...).
enum : OSErr {
    kSettingsNoStream = 201,      // Save or Read without a usable stream
    kSettingsNoCollection = 1000, // the store has no collection
    kSettingsCannotSwap = 1000,   // FixEndianness of a value that is not 2, 4 or 70 bytes
    kSettingsEmpty = 1001,        // First or Next on an empty store
    kSettingsNoMoreItems = 1002,  // Next past the last item
};

// The item that tells the store's byte order: the model's page count (3000, 3002), saved first.
// A 4-byte value above kSettingsProbeLimit there was written in the other byte order.
constexpr UInt32 kSettingsProbeTag = 3000;
constexpr SInt32 kSettingsProbeId = 3002;
constexpr UInt32 kSettingsProbeLimit = 10000;

class Settings {
public:
    // A new empty store; not valid when the collection cannot be made.
    Settings();
    // Takes over `collection` (disposed of with the store); valid when it is not null.
    explicit Settings(OpaqueCollection*& collection);
    // A store built from a handle holding a flattened collection; a null handle gives paramErr,
    // and the store is valid only when the data unflattens.
    explicit Settings(char** flattened);
    Settings(const Settings& other);
    Settings& operator=(const Settings& other);
    virtual ~Settings();

    // Every item operation returns its result and keeps it as LastError().

    // Adds the item, replacing the bytes of an existing item with the same tag and id.
    OSErr Add(const UInt32& tag, const SInt32& id, const void* data, SInt32 size);
    // Replaces the bytes of an existing item; collectionItemNotFoundErr (nothing added) when
    // there is none.
    OSErr Set(const UInt32& tag, const SInt32& id, const void* data, SInt32 size);
    // With a null buffer reports the item's size in `size`. Otherwise copies the item into
    // buffer, which holds `size` bytes, and sets `size` to the item's size; an item larger than
    // the buffer gives paramErr, copies nothing and reports the item's size. A missing item sets
    // `size` to 0. With `swap` the copied value goes through FixEndianness, whose result is
    // returned.
    OSErr Get(const UInt32& tag, const SInt32& id, void* buffer, SInt32& size, bool swap);
    OSErr Remove(const UInt32& tag, const SInt32& id);
    OSErr Lock(const UInt32& tag, const SInt32& id);
    OSErr Unlock(const UInt32& tag, const SInt32& id);
    // Sets (on) or clears the item's attribute bits in mask.
    OSErr SetAttribute(const UInt32& tag, const SInt32& id, const SInt32& mask, const bool& on);

    // Iteration in store order. Both clear their outputs first; kSettingsEmpty on an empty store,
    // Next gives kSettingsNoMoreItems past the last item.
    OSErr First(UInt32& tag, SInt32& id, SInt32& size, SInt32& attributes);
    OSErr Next(UInt32& tag, SInt32& id, SInt32& size, SInt32& attributes);

    SInt32 Count() const;
    bool Empty() const { return Count() == 0; }
    bool Valid() const { return mCollection != nullptr; }
    OSErr LastError() const { return mLastError; }

    // Flattens the store and hands the whole block to stream->out in one call. A stream that
    // refuses the bytes gives its error (ioErr when it names none).
    OSErr Save(DataStream* stream);
    // Reads `size` bytes (0: the stream's whole size; nothing to read gives noErr) and adds the
    // items they hold, replacing same-keyed ones. A size beyond what the stream holds gives
    // eofErr before anything is allocated; a failed read gives the stream's error; damaged data
    // gives the Collection Manager's error and leaves the store unchanged.
    OSErr Read(DataStream* stream, UInt32 size);
    // A new handle (the caller's) holding the flattened store; null on failure.
    OSErr GetSettingsHandle(char*** out);

    // Byte-order probe. Without swap or for a null value nothing changes and LastError() is
    // returned. Otherwise a value of 2, 4 or 70 (FSSpec) bytes is swapped when the store was
    // written in the other byte order, and the result is noErr; any other size gives
    // kSettingsCannotSwap and is left as it is. The store counts as foreign when its probe item
    // (3000, 3002) holds 4 bytes reading above 10000, or, when that item is missing or 0, when
    // its marker item (1000, 1001: 1024) reads as 1024 byte-swapped.
    OSErr FixEndianness(void* value, SInt32 size, bool swap);

private:
    OSErr Result(OSErr err) {
        mLastError = err;
        return err;
    }
    // The probe's answer, kept until the store changes.
    bool WrittenInOtherByteOrder();
    bool ProbeByteOrder() const;
    // Position and size of an item (collectionItemNotFoundErr when there is none).
    OSErr Locate(UInt32 tag, SInt32 id, SInt32& index, SInt32& size);
    OSErr Report(SInt32 index, UInt32& tag, SInt32& id, SInt32& size, SInt32& attributes);

    OSErr mLastError = noErr;
    Collection mCollection = nullptr;
    SInt32 mCursor = 0;
    // The item Locate found last, and its position (0: none).
    UInt32 mLastTag = 0;
    SInt32 mLastId = 0;
    SInt32 mLastIndex = 0;
    enum class ByteOrder : UInt8 { Unknown, Native, Other };
    ByteOrder mByteOrder = ByteOrder::Unknown;
};

// The item's bytes as a new CString (the caller's), terminated; null when the item is missing,
// empty or memory runs out.
CString* GetSettingsString(Settings& settings, const UInt32& tag, const SInt32& id);
// A new platform string (the caller's) from the item's external representation; null when the
// item is missing, empty or not readable as one.
CFStringRef GetSettingsCFString(Settings& settings, const UInt32& tag, const SInt32& id);
