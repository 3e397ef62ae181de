/*
 * Wraps a Collection Manager collection as a store of items keyed by tag and id, and records each
 * item operation's result in mLastError. Reads go through Locate, which caches the position found
 * last so sequential readers skip searches. Writers, removers and Read clear the cached byte-order
 * answer, because the probe items may have changed. Save, Read and GetSettingsHandle move the
 * whole collection as one flattened handle. ItemBytes reads an item through Get, on the stack when
 * it fits, and the two string helpers convert those bytes.
 */
#include "ppd/Settings.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "ppd/TextConverter.h"

namespace {

// The marker item that decides the byte order when the probe item gives no answer.
constexpr UInt32 kMarkerTag = 1000;
constexpr SInt32 kMarkerId = 1001;
constexpr UInt32 kMarkerValue = 1024;

// A new empty handle, from temporary memory when the application heap has none.
Handle NewEmptyHandle() {
    Handle h = NewHandle(0);
    if (h == nullptr) {
        OSErr ignored;
        // The error code is dropped; the null handle alone tells the caller that memory ran out.
        h = TempNewHandle(0, &ignored);
    }
    return h;
}

void Swap16(unsigned char* p) {
    std::swap(p[0], p[1]);
}

void Swap32(unsigned char* p) {
    // Reverses four bytes: 01 02 03 04 becomes 04 03 02 01.
    std::swap(p[0], p[3]);
    std::swap(p[1], p[2]);
}

} // namespace

Settings::Settings() : mCollection(NewCollection()) {
    if (mCollection == nullptr) {
        mLastError = memFullErr;
    }
}

// The store only copies the pointer; the caller's variable is left as it is, and the destructor
// disposes of the collection.
Settings::Settings(OpaqueCollection*& collection) : mCollection(collection) {}

Settings::Settings(char** flattened) {
    if (flattened == nullptr) {
        mLastError = paramErr;
        return;
    }
    mCollection = NewCollection();
    if (mCollection == nullptr) {
        mLastError = memFullErr;
        return;
    }
    // A failed unflatten disposes of the new collection, so the store is invalid but keeps the
    // error.
    mLastError = UnflattenCollectionFromHdl(mCollection, flattened);
    if (mLastError != noErr) {
        DisposeCollection(mCollection);
        mCollection = nullptr;
    }
}

// The source's error is kept unless the copy itself fails, which gives memFullErr and an invalid
// store.
Settings::Settings(const Settings& other) : mLastError(other.mLastError) {
    if (other.mCollection == nullptr) {
        return;
    }
    mCollection = NewCollection();
    if (mCollection != nullptr && CopyCollection(other.mCollection, mCollection) == nullptr) {
        DisposeCollection(mCollection);
        mCollection = nullptr;
    }
    if (mCollection == nullptr) {
        mLastError = memFullErr;
    }
}

Settings& Settings::operator=(const Settings& other) {
    if (this == &other) {
        return *this;
    }
    // The iteration cursor and the byte-order answer belong to the old contents.
    mCursor = 0;
    mByteOrder = ByteOrder::Unknown;
    if (other.mCollection == nullptr) {
        DisposeCollection(mCollection);
        mCollection = nullptr;
        mLastError = other.mLastError;
        return *this;
    }
    // An invalid store gets a fresh collection; a valid one copies into its own.
    Collection target = mCollection != nullptr ? mCollection : NewCollection();
    if (target == nullptr || CopyCollection(other.mCollection, target) == nullptr) {
        if (target != mCollection) {
            DisposeCollection(target);
        }
        mLastError = memFullErr; // this store keeps what it held
        return *this;
    }
    mCollection = target;
    mLastError = other.mLastError;
    return *this;
}

Settings::~Settings() {
    DisposeCollection(mCollection);
}

OSErr Settings::Add(const UInt32& tag, const SInt32& id, const void* data, SInt32 size) {
    if (mCollection == nullptr) {
        return Result(kSettingsNoCollection);
    }
    // An added item may be the probe or marker item, so the byte order is probed again on the next
    // swap.
    mByteOrder = ByteOrder::Unknown;
    return Result(AddCollectionItem(mCollection, tag, id, size, data));
}

OSErr Settings::Set(const UInt32& tag, const SInt32& id, const void* data, SInt32 size) {
    if (mCollection == nullptr) {
        return Result(kSettingsNoCollection);
    }
    SInt32 index = 0;
    // The index lookup makes Set fail on a missing item instead of adding it.
    OSErr err = GetCollectionItemInfo(mCollection, tag, id, &index, nullptr, nullptr);
    if (err != noErr) {
        return Result(err);
    }
    mByteOrder = ByteOrder::Unknown;
    return Result(ReplaceIndexedCollectionItem(mCollection, index, size, data));
}

OSErr Settings::Get(const UInt32& tag, const SInt32& id, void* buffer, SInt32& size, bool swap) {
    mLastError = noErr;
    if (mCollection == nullptr) {
        return Result(kSettingsNoCollection);
    }
    SInt32 index = 0;
    SInt32 itemSize = 0;
    OSErr err = Locate(tag, id, index, itemSize);
    if (err != noErr) {
        size = 0;
        return Result(err);
    }
    // A null buffer only asks for the size; nothing is copied.
    if (buffer == nullptr) {
        size = itemSize;
        return Result(noErr);
    }
    if (size < itemSize) {
        // Never write past the caller's buffer: report the size needed instead.
        size = itemSize;
        return Result(paramErr);
    }
    SInt32 copied = itemSize;
    err = GetIndexedCollectionItem(mCollection, index, &copied, buffer);
    // The item's size is reported even when the copy fails.
    size = itemSize;
    if (err != noErr) {
        return Result(err);
    }
    if (swap) {
        // The swap's result replaces noErr as the return value.
        return FixEndianness(buffer, size, true);
    }
    return Result(noErr);
}

OSErr Settings::Locate(UInt32 tag, SInt32 id, SInt32& index, SInt32& size) {
    // Readers ask for an item's size before its bytes, and mostly for the items in the order
    // they were saved: look at the position found last (same item) or the one after it (next
    // item) before searching.
    if (mLastIndex > 0) {
        const bool same = mLastTag == tag && mLastId == id;
        const SInt32 guess = same ? mLastIndex : mLastIndex + 1;
        CollectionTag foundTag = 0;
        SInt32 foundId = 0;
        if (guess > 0 &&
            GetIndexedCollectionItemInfo(mCollection, guess, &foundTag, &foundId, &size, nullptr) ==
                noErr &&
            foundTag == tag && foundId == id) {
            index = guess;
            mLastTag = tag;
            mLastId = id;
            mLastIndex = guess;
            return noErr;
        }
    }
    // Only a successful search updates the cached position, so a miss leaves the last hit to guess
    // from.
    const OSErr err = GetCollectionItemInfo(mCollection, tag, id, &index, &size, nullptr);
    if (err == noErr) {
        mLastTag = tag;
        mLastId = id;
        mLastIndex = index;
    }
    return err;
}

OSErr Settings::Remove(const UInt32& tag, const SInt32& id) {
    if (mCollection == nullptr) {
        return Result(kSettingsNoCollection);
    }
    mByteOrder = ByteOrder::Unknown;
    return Result(RemoveCollectionItem(mCollection, tag, id));
}

OSErr Settings::Lock(const UInt32& tag, const SInt32& id) {
    return SetAttribute(tag, id, static_cast<SInt32>(kCollectionLockMask), true);
}

OSErr Settings::Unlock(const UInt32& tag, const SInt32& id) {
    return SetAttribute(tag, id, static_cast<SInt32>(kCollectionLockMask), false);
}

OSErr Settings::SetAttribute(const UInt32& tag, const SInt32& id, const SInt32& mask,
                             const bool& on) {
    if (mCollection == nullptr) {
        return Result(kSettingsNoCollection);
    }
    auto bits = static_cast<UInt32>(mask);
    // The mask picks the bits to change; on sets them to the mask, off sets them to 0.
    return Result(SetCollectionItemInfo(mCollection, tag, id, bits, on ? bits : 0));
}

OSErr Settings::Report(SInt32 index, UInt32& tag, SInt32& id, SInt32& size, SInt32& attributes) {
    CollectionTag itemTag = 0;
    // Collection Manager item indices start at 1, matching mCursor.
    OSErr err = GetIndexedCollectionItemInfo(mCollection, index, &itemTag, &id, &size, &attributes);
    tag = itemTag;
    return Result(err);
}

OSErr Settings::First(UInt32& tag, SInt32& id, SInt32& size, SInt32& attributes) {
    tag = 0;
    id = 0;
    size = 0;
    attributes = 0;
    if (mCollection == nullptr) {
        return Result(kSettingsNoCollection);
    }
    if (CountCollectionItems(mCollection) == 0) {
        return Result(kSettingsEmpty);
    }
    // First restarts at index 1 whatever Next had reached.
    mCursor = 1;
    return Report(mCursor, tag, id, size, attributes);
}

OSErr Settings::Next(UInt32& tag, SInt32& id, SInt32& size, SInt32& attributes) {
    tag = 0;
    id = 0;
    size = 0;
    attributes = 0;
    if (mCollection == nullptr) {
        return Result(kSettingsNoCollection);
    }
    SInt32 count = CountCollectionItems(mCollection);
    if (count == 0) {
        return Result(kSettingsEmpty);
    }
    // Example: with 3 items the cursor reaches 3 after the third report, and every later Next
    // gives kSettingsNoMoreItems. Next before any First starts at item 1, since mCursor begins at
    // 0.
    if (mCursor >= count) {
        mCursor = count; // stay past the end: every further Next reports the same
        return Result(kSettingsNoMoreItems);
    }
    ++mCursor;
    return Report(mCursor, tag, id, size, attributes);
}

SInt32 Settings::Count() const {
    return mCollection == nullptr ? 0 : CountCollectionItems(mCollection);
}

OSErr Settings::Save(DataStream* stream) {
    mLastError = noErr;
    if (stream == nullptr || !stream->valid()) {
        return Result(kSettingsNoStream);
    }
    if (mCollection == nullptr) {
        return Result(kSettingsNoCollection);
    }
    // FlattenCollectionToHdl resizes the empty handle to the flattened size.
    Handle flattened = NewEmptyHandle();
    if (flattened == nullptr) {
        return Result(memFullErr);
    }
    OSErr err = FlattenCollectionToHdl(mCollection, flattened);
    if (err == noErr) {
        Size length = GetHandleSize(flattened);
        if (!stream->out(*flattened, static_cast<UInt32>(length))) {
            // A stream that fails without naming an error still gives a failure.
            err = stream->lastError() != noErr ? stream->lastError() : static_cast<OSErr>(ioErr);
        }
    }
    DisposeHandle(flattened);
    return Result(err);
}

OSErr Settings::Read(DataStream* stream, UInt32 size) {
    mLastError = noErr;
    if (stream == nullptr || !stream->valid()) {
        return Result(kSettingsNoStream);
    }
    if (mCollection == nullptr) {
        return Result(kSettingsNoCollection);
    }
    // A size of 0 means all the stream holds; if the stream holds nothing, there is nothing to
    // add.
    if (size == 0) {
        size = stream->dataSize();
    }
    if (size == 0) {
        return Result(noErr);
    }
    // Checking the size against the stream first keeps an oversized request from allocating.
    if (size > stream->dataSize()) {
        return Result(eofErr);
    }
    Handle flattened = NewHandle(static_cast<Size>(size));
    if (flattened == nullptr) {
        OSErr ignored;
        flattened = TempNewHandle(static_cast<Size>(size), &ignored);
    }
    if (flattened == nullptr) {
        return Result(memFullErr);
    }
    UInt32 got = 0;
    SInt16 streamError = noErr;
    OSErr err;
    // A short read counts as a failure even when the stream reports success.
    if (!stream->in(*flattened, size, &got, &streamError) || got != size) {
        err = streamError != noErr ? streamError : static_cast<OSErr>(eofErr);
    } else {
        // Unflattening adds items to the existing collection, so the probe may answer differently.
        mByteOrder = ByteOrder::Unknown;
        err = UnflattenCollectionFromHdl(mCollection, flattened);
    }
    DisposeHandle(flattened);
    return Result(err);
}

OSErr Settings::GetSettingsHandle(char*** out) {
    if (out == nullptr) {
        return Result(paramErr);
    }
    *out = nullptr;
    if (mCollection == nullptr) {
        return Result(kSettingsNoCollection);
    }
    Handle flattened = NewEmptyHandle();
    if (flattened == nullptr) {
        return Result(memFullErr);
    }
    OSErr err = FlattenCollectionToHdl(mCollection, flattened);
    if (err != noErr) {
        DisposeHandle(flattened);
        return Result(err);
    }
    *out = flattened;
    return Result(noErr);
}

bool Settings::WrittenInOtherByteOrder() {
    if (mByteOrder == ByteOrder::Unknown) {
        // The probe runs once and its answer is kept until a write, remove, read or assignment
        // resets it.
        mByteOrder = ProbeByteOrder() ? ByteOrder::Other : ByteOrder::Native;
    }
    return mByteOrder == ByteOrder::Other;
}

bool Settings::ProbeByteOrder() const {
    if (mCollection == nullptr) {
        return false;
    }
    UInt32 value = 0;
    SInt32 size = sizeof(value);
    if (GetCollectionItem(mCollection, kSettingsProbeTag, kSettingsProbeId, &size, &value) ==
            noErr &&
        size == sizeof(value)) {
        // Example: a page count of 1 written in the other byte order reads 0x01000000, which is
        // 16777216 and above the limit; a native count of 1 reads 1, not 0, and counts as native.
        if (value > kSettingsProbeLimit) {
            return true;
        }
        if (value != 0) {
            return false;
        }
    }
    // No pages to tell by: the marker 1024 tells as well.
    value = 0;
    size = sizeof(value);
    // 1024 byte-swapped reads 0x00040000, which is 262144.
    return GetCollectionItem(mCollection, kMarkerTag, kMarkerId, &size, &value) == noErr &&
           size == sizeof(value) && value == __builtin_bswap32(kMarkerValue);
}

OSErr Settings::FixEndianness(void* value, SInt32 size, bool swap) {
    if (!swap || value == nullptr) {
        // Without a swap request the last result stands, so Get's flow is not disturbed.
        return mLastError;
    }
    // sizeof(FSSpec) is the third size that can be swapped; any other size fails before the probe
    // runs.
    if (size != 2 && size != 4 && size != static_cast<SInt32>(sizeof(FSSpec))) {
        return Result(kSettingsCannotSwap);
    }
    // A store in native order leaves the bytes alone and still gives noErr.
    if (WrittenInOtherByteOrder()) {
        auto* bytes = static_cast<unsigned char*>(value);
        if (size == 2) {
            Swap16(bytes);
        } else if (size == 4) {
            Swap32(bytes);
        } else {
            // FSSpec: 16-bit volume, 32-bit directory id; the name is bytes.
            Swap16(bytes + offsetof(FSSpec, vRefNum));
            // Only the numeric fields are swapped in place, at their offsets within the FSSpec.
            Swap32(bytes + offsetof(FSSpec, parID));
        }
    }
    return Result(noErr);
}

namespace {

// An item's bytes in a buffer of the caller's stack when they fit, else on the heap. Empty (no
// data) when the item is missing or empty, or memory runs out.
class ItemBytes {
public:
    ItemBytes(Settings& settings, UInt32 tag, SInt32 id, size_t extra) {
        // Most items fit the local buffer and are read in one call; a larger one reports its
        // size instead, and is read again into a buffer of that size.
        SInt32 size = static_cast<SInt32>(sizeof mLocal - extra);
        OSErr err = settings.Get(tag, id, mLocal, size, false);
        unsigned char* buffer = mLocal;
        // Only paramErr with a positive size means the item is too large; a missing item gives
        // another error and size 0.
        if (err == paramErr && size > 0) {
            mHeap.reset(new (std::nothrow) unsigned char[static_cast<size_t>(size) + extra]);
            buffer = mHeap.get();
            if (buffer == nullptr) {
                return;
            }
            const SInt32 need = size;
            err = settings.Get(tag, id, buffer, size, false);
            // A size that changed between the two reads leaves the object empty.
            if (size != need) {
                return;
            }
        }
        // An empty item gives no data, just like a missing one.
        if (err != noErr || size <= 0) {
            return;
        }
        mData = buffer;
        mSize = static_cast<size_t>(size);
    }
    ItemBytes(const ItemBytes&) = delete;
    ItemBytes& operator=(const ItemBytes&) = delete;

    unsigned char* Data() { return mData; }
    size_t Size() const { return mSize; }

private:
    unsigned char mLocal[256];
    std::unique_ptr<unsigned char[]> mHeap;
    unsigned char* mData = nullptr;
    size_t mSize = 0;
};

// The text of UTF-16 external bytes (a byte-order mark, then units) when every unit is ASCII;
// false for anything else, which the general conversion handles.
bool AsciiFromExternal(const unsigned char* bytes, size_t size, char* text, size_t capacity) {
    // The byte-order mark takes 2 bytes, and each further 2 bytes give one character. Example: 258
    // bytes give 128 characters, which just fit text[128].
    if (size < 2 || size % 2 != 0 || (size - 2) / 2 > capacity) {
        return false;
    }
    size_t high; // offset of each unit's high byte
    // FE FF puts each unit's high byte first; FF FE puts it second.
    if (bytes[0] == 0xFE && bytes[1] == 0xFF) {
        high = 0;
    } else if (bytes[0] == 0xFF && bytes[1] == 0xFE) {
        high = 1;
    } else {
        return false;
    }
    size_t n = 0;
    for (size_t at = 2; at < size; at += 2, ++n) {
        const unsigned char hi = bytes[at + high];
        const unsigned char lo = bytes[at + 1 - high];
        // Any unit outside 0 to 127 rejects the whole string, and the caller falls back to the
        // general conversion.
        if (hi != 0 || lo >= 0x80) {
            return false;
        }
        text[n] = static_cast<char>(lo);
    }
    return true;
}

} // namespace

CString* GetSettingsString(Settings& settings, const UInt32& tag, const SInt32& id) {
    // extra 1 guarantees the byte at Data()[Size()] exists for the terminator.
    ItemBytes bytes(settings, tag, id, 1);
    if (bytes.Data() == nullptr) {
        return nullptr;
    }
    bytes.Data()[bytes.Size()] = '\0';
    const char* text = reinterpret_cast<const char*>(bytes.Data());
    auto* result = new (std::nothrow) CString(text);
    if (result != nullptr && static_cast<const char*>(*result) == nullptr && text[0] != '\0') {
        delete result; // the copy could not get memory
        return nullptr;
    }
    return result;
}

CFStringRef GetSettingsCFString(Settings& settings, const UInt32& tag, const SInt32& id) {
    ItemBytes bytes(settings, tag, id, 0);
    if (bytes.Data() == nullptr) {
        return nullptr;
    }
    // Most names are ASCII: make those directly, without the general UTF-16 conversion.
    char text[128];
    if (AsciiFromExternal(bytes.Data(), bytes.Size(), text, sizeof text)) {
        // The text is not terminated; the length is taken from the unit count instead.
        return CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(text),
                                       static_cast<CFIndex>((bytes.Size() - 2) / 2),
                                       kCFStringEncodingASCII, false);
    }
    // Strings that are not plain ASCII UTF-16, and items without a byte-order mark, go through the
    // general conversion.
    return ExtenalToCFString(bytes.Data(), static_cast<SInt32>(bytes.Size()));
}
