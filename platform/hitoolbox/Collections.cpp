// Collection Manager: item records in one vector (their order is the collection's order), the
// items' bytes packed into blocks of moderate size, and an open-addressing index from (tag, id)
// to position. A collection of n items costs a handful of allocations, not n, to build, copy
// and free, and none of them is as large as the whole collection.
#include "platform/hitoolbox/Collections.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace {

struct Item {
    CollectionTag tag;
    SInt32 id;
    UInt32 attributes;
    UInt32 length; // at most INT32_MAX
    UInt64 where;  // of the item's bytes in the collection's ByteStore
};

UInt64 KeyOf(CollectionTag tag, SInt32 id) {
    return (static_cast<UInt64>(tag) << 32) | static_cast<UInt32>(id);
}

// More items than a 1-based SInt32 index can name cannot be added.
constexpr size_t kMaxItems = static_cast<size_t>(INT32_MAX) - 1;

// Position of every item by key: a power-of-two table of (position + 1), 0 for an empty slot,
// probed linearly and kept at most half full.
class ItemIndex {
public:
    long Find(const std::vector<Item>& items, CollectionTag tag, SInt32 id) const {
        if (mSlots.empty()) {
            return -1;
        }
        for (size_t at = Home(KeyOf(tag, id));; at = (at + 1) & Mask()) {
            const UInt32 slot = mSlots[at];
            if (slot == 0) {
                return -1;
            }
            const Item& item = items[slot - 1];
            if (item.tag == tag && item.id == id) {
                return static_cast<long>(slot - 1);
            }
        }
    }

    // Makes room for `count` items; may throw std::bad_alloc, leaving the index as it was.
    void Reserve(const std::vector<Item>& items, size_t count) {
        if (count <= mSlots.size() / 2) {
            return;
        }
        size_t size = 16;
        while (size / 2 < count) {
            size *= 2;
        }
        std::vector<UInt32> slots(size, 0);
        mSlots.swap(slots);
        mShift = 64 - static_cast<unsigned>(__builtin_ctzll(size));
        Fill(items);
    }

    // Records the last item of `items`, whose key is not in the index; room was reserved.
    void AddLast(const std::vector<Item>& items) {
        const Item& item = items.back();
        size_t at = Home(KeyOf(item.tag, item.id));
        while (mSlots[at] != 0) {
            at = (at + 1) & Mask();
        }
        mSlots[at] = static_cast<UInt32>(items.size());
    }

    // Indexes `items` anew in the present table (after positions moved); never allocates.
    void Refill(const std::vector<Item>& items) {
        std::fill(mSlots.begin(), mSlots.end(), 0);
        Fill(items);
    }

    void Clear() { std::fill(mSlots.begin(), mSlots.end(), 0); }

    // Enters every item into an empty table made big enough by Reserve; false when two items
    // have the same key (the table is then of no use).
    bool FillUnique(const std::vector<Item>& items) {
        for (size_t i = 0; i < items.size(); ++i) {
            const Item& item = items[i];
            size_t at = Home(KeyOf(item.tag, item.id));
            for (; mSlots[at] != 0; at = (at + 1) & Mask()) {
                const Item& other = items[mSlots[at] - 1];
                if (other.tag == item.tag && other.id == item.id) {
                    return false;
                }
            }
            mSlots[at] = static_cast<UInt32>(i + 1);
        }
        return true;
    }

private:
    // Enters every item into an empty table.
    void Fill(const std::vector<Item>& items) {
        for (size_t i = 0; i < items.size(); ++i) {
            size_t at = Home(KeyOf(items[i].tag, items[i].id));
            while (mSlots[at] != 0) {
                at = (at + 1) & Mask();
            }
            mSlots[at] = static_cast<UInt32>(i + 1);
        }
    }

    size_t Mask() const { return mSlots.size() - 1; }
    size_t Home(UInt64 key) const {
        return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> mShift);
    }

    std::vector<UInt32> mSlots;
    unsigned mShift = 64;
};

// The items' bytes, packed one after the other into blocks of kBlockBytes; an item longer than
// that has a block of its own. Bytes are found by their address: the block's number in the
// high half, the offset in the low half. Bytes no item uses any more stay where they are until
// the collection packs its items anew (OpaqueCollection::Repack).
class ByteStore {
public:
    static constexpr size_t kBlockBytes = 16 * 1024;

    const unsigned char* At(UInt64 where) const {
        return mBlocks[where >> 32].bytes.get() + (where & 0xFFFFFFFFu);
    }
    unsigned char* At(UInt64 where) {
        return mBlocks[where >> 32].bytes.get() + (where & 0xFFFFFFFFu);
    }

    // Copies bytes in and returns their address (0 for no bytes). May throw std::bad_alloc,
    // changing nothing.
    UInt64 Add(const unsigned char* data, UInt32 length) {
        if (length == 0) {
            return 0;
        }
        if (mBlocks.empty() || mBlocks.back().size - mBlocks.back().used < length) {
            NewBlock(std::max<size_t>(kBlockBytes, length));
        }
        Block& block = mBlocks.back();
        const UInt64 where = (static_cast<UInt64>(mBlocks.size() - 1) << 32) | block.used;
        std::memcpy(block.bytes.get() + block.used, data, length);
        block.used += length;
        return where;
    }

    // Copies `size` bytes (at least 1) into a block of their own and returns its number. May
    // throw std::bad_alloc, changing nothing.
    UInt64 AddBlock(const unsigned char* data, size_t size) {
        NewBlock(size);
        Block& block = mBlocks.back();
        std::memcpy(block.bytes.get(), data, size);
        block.used = static_cast<UInt32>(size);
        return mBlocks.size() - 1;
    }

    // Bytes held in blocks, used or not.
    size_t Allocated() const { return mAllocated; }
    // Whether `length` more bytes fit without a new block.
    bool Fits(UInt32 length) const {
        return length == 0 ||
               (!mBlocks.empty() && mBlocks.back().size - mBlocks.back().used >= length);
    }

    void Clear() {
        mBlocks.clear();
        mAllocated = 0;
    }

private:
    struct Block {
        std::unique_ptr<unsigned char[]> bytes;
        UInt32 size;
        UInt32 used;
    };

    void NewBlock(size_t size) {
        if (mBlocks.size() == mBlocks.capacity()) {
            mBlocks.reserve(std::max<size_t>(8, 2 * mBlocks.size()));
        }
        std::unique_ptr<unsigned char[]> bytes(new unsigned char[size]);
        mBlocks.push_back(Block{std::move(bytes), static_cast<UInt32>(size), 0});
        mAllocated += size;
    }

    std::vector<Block> mBlocks;
    size_t mAllocated = 0;
};

constexpr size_t kHeaderBytes = 12;
constexpr size_t kItemHeaderBytes = 16;

UInt32 Swap32(UInt32 v) {
    return __builtin_bswap32(v);
}

UInt32 Load32(const unsigned char* p, bool swap) {
    UInt32 v;
    std::memcpy(&v, p, sizeof(v));
    return swap ? Swap32(v) : v;
}

void Store32(unsigned char* p, UInt32 v) {
    std::memcpy(p, &v, sizeof(v));
}

} // namespace

struct OpaqueCollection {
    std::vector<Item> items;
    ByteStore store;
    size_t liveBytes = 0; // bytes some item uses
    ItemIndex index;

    OpaqueCollection() = default;
    // A copy holds only the bytes its items use.
    OpaqueCollection(const OpaqueCollection& other)
        : items(other.items), liveBytes(other.liveBytes), index(other.index) {
        for (Item& item : items) {
            item.where =
                store.Add(item.length > 0 ? other.store.At(item.where) : nullptr, item.length);
        }
    }
    OpaqueCollection(OpaqueCollection&&) = default;
    OpaqueCollection& operator=(OpaqueCollection&&) = default;
    OpaqueCollection& operator=(const OpaqueCollection&) = delete;

    // Position of an item, or -1.
    long Find(CollectionTag tag, SInt32 id) const { return index.Find(items, tag, id); }

    bool ValidIndex(SInt32 index) const {
        return index >= 1 && static_cast<size_t>(index) <= items.size();
    }

    const unsigned char* DataOf(const Item& item) const { return store.At(item.where); }

    // Room for `moreItems` new items, so that adding them allocates nothing but their bytes.
    // May throw std::bad_alloc.
    void Reserve(size_t moreItems) {
        if (items.size() + moreItems > kMaxItems) {
            throw std::bad_alloc();
        }
        index.Reserve(items, items.size() + moreItems);
        items.reserve(items.size() + moreItems);
    }

    // Sets the bytes of the item at `at`, or adds a new item at the end when `at` is -1. A
    // replaced item keeps its position, and its attributes when keepAttributes. May throw
    // std::bad_alloc, leaving the collection as it was.
    void Put(long at, CollectionTag tag, SInt32 id, UInt32 attributes, bool keepAttributes,
             const unsigned char* data, UInt32 length) {
        UInt64 where;
        if (at >= 0 && length > 0 && length <= items[static_cast<size_t>(at)].length) {
            where = items[static_cast<size_t>(at)].where;
            std::memcpy(store.At(where), data, length);
        } else {
            if (at < 0) {
                MakeRoomForOneMore();
            }
            if (!store.Fits(length) && store.Allocated() - liveBytes >= liveBytes) {
                Repack(); // at least half of the bytes held are unused: drop them first
            }
            where = store.Add(data, length);
        }
        if (at >= 0) {
            Item& item = items[static_cast<size_t>(at)];
            liveBytes -= item.length;
            item.where = where;
            item.length = length;
            if (!keepAttributes) {
                item.attributes = attributes;
            }
        } else {
            items.push_back(Item{tag, id, attributes, length, where});
            index.AddLast(items);
        }
        liveBytes += length;
    }

    void MakeRoomForOneMore() {
        if (items.size() >= kMaxItems) {
            throw std::bad_alloc();
        }
        index.Reserve(items, items.size() + 1);
        if (items.size() == items.capacity()) {
            items.reserve(std::max<size_t>(16, 2 * items.size()));
        }
    }

    void RemoveAt(size_t position) {
        liveBytes -= items[position].length;
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(position));
        index.Refill(items);
    }

    void Clear() {
        items.clear();
        store.Clear();
        liveBytes = 0;
        index.Clear();
    }

private:
    // Copies the bytes items use into a new store. May throw std::bad_alloc before anything
    // changes.
    void Repack() {
        ByteStore packed;
        std::vector<UInt64> moved(items.size());
        for (size_t i = 0; i < items.size(); ++i) {
            const Item& item = items[i];
            moved[i] = packed.Add(item.length > 0 ? store.At(item.where) : nullptr, item.length);
        }
        for (size_t i = 0; i < items.size(); ++i) {
            items[i].where = moved[i];
        }
        store = std::move(packed);
    }
};

namespace {

OSErr CopyOut(const OpaqueCollection& c, const Item& item, SInt32* itemSize, void* itemData) {
    if (itemSize == nullptr) {
        return itemData == nullptr ? noErr : paramErr;
    }
    const auto full = static_cast<SInt32>(item.length);
    if (itemData != nullptr) {
        if (*itemSize < 0) {
            return paramErr;
        }
        const size_t n = std::min(static_cast<size_t>(item.length), static_cast<size_t>(*itemSize));
        if (n > 0) {
            std::memcpy(itemData, c.DataOf(item), n);
        }
    }
    *itemSize = full;
    return noErr;
}

bool ValidData(SInt32 itemSize, const void* itemData) {
    return itemSize >= 0 && (itemData != nullptr || itemSize == 0);
}

// Walks flattened bytes; every field is checked against the bytes present.
class FlatReader {
public:
    struct Entry {
        CollectionTag tag;
        SInt32 id;
        UInt32 attributes;
        UInt32 length;
        const unsigned char* data;
    };

    FlatReader(const unsigned char* bytes, size_t size) : mBytes(bytes), mSize(size) {}

    // Reads the header: noErr, collectionVersionErr or paramErr.
    OSErr Begin() {
        if (mSize < kHeaderBytes) {
            return paramErr;
        }
        const UInt32 magic = Load32(mBytes, false);
        if (magic == kCollectionFlattenMagic) {
            mSwap = false;
        } else if (Swap32(magic) == kCollectionFlattenMagic) {
            mSwap = true;
        } else {
            return collectionVersionErr;
        }
        if (Load32(mBytes + 4, mSwap) != kCollectionFlattenVersion) {
            return collectionVersionErr;
        }
        mCount = Load32(mBytes + 8, mSwap);
        mOffset = kHeaderBytes;
        // Every item needs at least its header: a larger count cannot be genuine.
        return mCount <= (mSize - mOffset) / kItemHeaderBytes ? noErr : paramErr;
    }

    UInt32 Count() const { return mCount; }

    // The next item; false when it runs past the end of the bytes.
    bool Next(Entry& entry) {
        if (mSize - mOffset < kItemHeaderBytes) {
            return false;
        }
        const unsigned char* p = mBytes + mOffset;
        entry.tag = Load32(p, mSwap);
        entry.id = static_cast<SInt32>(Load32(p + 4, mSwap));
        entry.attributes = Load32(p + 8, mSwap);
        entry.length = Load32(p + 12, mSwap);
        mOffset += kItemHeaderBytes;
        if (entry.length > static_cast<UInt32>(INT32_MAX) || entry.length > mSize - mOffset) {
            return false;
        }
        entry.data = mBytes + mOffset;
        mOffset += entry.length;
        return true;
    }

    bool AtEnd() const { return mOffset == mSize; }

private:
    const unsigned char* mBytes;
    size_t mSize;
    bool mSwap = false;
    UInt32 mCount = 0;
    size_t mOffset = 0;
};

// Result of LoadUnique when two items have the same key.
constexpr OSErr kRepeatedKey = 1;

// Fills an empty collection from flattened bytes in which no key repeats (as Flatten writes
// them): the items' bytes are copied a run of items at a time, headers and all, and the index
// is built once at the end. Returns paramErr for damaged data and kRepeatedKey when a key
// repeats. May throw std::bad_alloc.
OSErr LoadUnique(OpaqueCollection& result, const unsigned char* bytes, size_t size) {
    FlatReader reader(bytes, size);
    OSErr err = reader.Begin();
    if (err != noErr) {
        return err;
    }
    const UInt32 count = reader.Count();
    result.Reserve(count);
    const unsigned char* runStart = nullptr;
    const unsigned char* runEnd = nullptr;
    size_t runFirst = 0; // the first item of the run
    auto flush = [&] {
        if (runStart == nullptr || runEnd == runStart) {
            return;
        }
        const UInt64 block =
            result.store.AddBlock(runStart, static_cast<size_t>(runEnd - runStart));
        for (size_t i = runFirst; i < result.items.size(); ++i) {
            result.items[i].where |= block << 32;
        }
    };
    FlatReader::Entry entry{};
    for (UInt32 i = 0; i < count; ++i) {
        if (!reader.Next(entry)) {
            return paramErr;
        }
        if (runStart == nullptr) {
            runStart = entry.data;
            runFirst = result.items.size();
        } else if (static_cast<size_t>(entry.data + entry.length - runStart) >
                   ByteStore::kBlockBytes) {
            flush();
            runStart = entry.data;
            runFirst = result.items.size();
        }
        runEnd = entry.data + entry.length;
        result.items.push_back(Item{entry.tag, entry.id, entry.attributes, entry.length,
                                    static_cast<UInt64>(entry.data - runStart)});
        result.liveBytes += entry.length;
    }
    if (!reader.AtEnd()) {
        return paramErr;
    }
    flush();
    return result.index.FillUnique(result.items) ? static_cast<OSErr>(noErr) : kRepeatedKey;
}

} // namespace

Collection NewCollection(void) {
    return new (std::nothrow) OpaqueCollection;
}

void DisposeCollection(Collection c) {
    delete c;
}

Collection CopyCollection(Collection srcCollection, Collection dstCollection) {
    if (srcCollection == nullptr || dstCollection == nullptr) {
        return nullptr;
    }
    if (srcCollection == dstCollection) {
        return dstCollection;
    }
    try {
        OpaqueCollection copy(*srcCollection);
        *dstCollection = std::move(copy);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return dstCollection;
}

SInt32 CountCollectionItems(Collection c) {
    return c == nullptr ? 0 : static_cast<SInt32>(c->items.size());
}

OSErr AddCollectionItem(Collection c, CollectionTag tag, SInt32 id, SInt32 itemSize,
                        const void* itemData) {
    if (c == nullptr || !ValidData(itemSize, itemData)) {
        return paramErr;
    }
    const long at = c->Find(tag, id);
    if (at >= 0 && (c->items[static_cast<size_t>(at)].attributes & kCollectionLockMask)) {
        return collectionItemLockedErr;
    }
    try {
        c->Put(at, tag, id, kCollectionDefaultAttributes, true,
               static_cast<const unsigned char*>(itemData), static_cast<UInt32>(itemSize));
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    return noErr;
}

OSErr GetCollectionItem(Collection c, CollectionTag tag, SInt32 id, SInt32* itemSize,
                        void* itemData) {
    if (c == nullptr) {
        return paramErr;
    }
    const long at = c->Find(tag, id);
    if (at < 0) {
        return collectionItemNotFoundErr;
    }
    return CopyOut(*c, c->items[static_cast<size_t>(at)], itemSize, itemData);
}

OSErr RemoveCollectionItem(Collection c, CollectionTag tag, SInt32 id) {
    if (c == nullptr) {
        return paramErr;
    }
    const long at = c->Find(tag, id);
    if (at < 0) {
        return collectionItemNotFoundErr;
    }
    return RemoveIndexedCollectionItem(c, static_cast<SInt32>(at + 1));
}

OSErr SetCollectionItemInfo(Collection c, CollectionTag tag, SInt32 id, UInt32 whichAttributes,
                            UInt32 newAttributes) {
    if (c == nullptr) {
        return paramErr;
    }
    const long at = c->Find(tag, id);
    if (at < 0) {
        return collectionItemNotFoundErr;
    }
    Item& item = c->items[static_cast<size_t>(at)];
    item.attributes = (item.attributes & ~whichAttributes) | (newAttributes & whichAttributes);
    return noErr;
}

OSErr GetCollectionItemInfo(Collection c, CollectionTag tag, SInt32 id, SInt32* index,
                            SInt32* itemSize, SInt32* attributes) {
    if (c == nullptr) {
        return paramErr;
    }
    const long at = c->Find(tag, id);
    if (at < 0) {
        return collectionItemNotFoundErr;
    }
    const Item& item = c->items[static_cast<size_t>(at)];
    if (index != nullptr) {
        *index = static_cast<SInt32>(at + 1);
    }
    if (itemSize != nullptr) {
        *itemSize = static_cast<SInt32>(item.length);
    }
    if (attributes != nullptr) {
        *attributes = static_cast<SInt32>(item.attributes);
    }
    return noErr;
}

OSErr ReplaceIndexedCollectionItem(Collection c, SInt32 index, SInt32 itemSize,
                                   const void* itemData) {
    if (c == nullptr || !ValidData(itemSize, itemData)) {
        return paramErr;
    }
    if (!c->ValidIndex(index)) {
        return collectionIndexRangeErr;
    }
    const Item& item = c->items[static_cast<size_t>(index - 1)];
    if (item.attributes & kCollectionLockMask) {
        return collectionItemLockedErr;
    }
    try {
        c->Put(index - 1, item.tag, item.id, item.attributes, true,
               static_cast<const unsigned char*>(itemData), static_cast<UInt32>(itemSize));
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    return noErr;
}

OSErr GetIndexedCollectionItem(Collection c, SInt32 index, SInt32* itemSize, void* itemData) {
    if (c == nullptr) {
        return paramErr;
    }
    if (!c->ValidIndex(index)) {
        return collectionIndexRangeErr;
    }
    return CopyOut(*c, c->items[static_cast<size_t>(index - 1)], itemSize, itemData);
}

OSErr RemoveIndexedCollectionItem(Collection c, SInt32 index) {
    if (c == nullptr) {
        return paramErr;
    }
    if (!c->ValidIndex(index)) {
        return collectionIndexRangeErr;
    }
    if (c->items[static_cast<size_t>(index - 1)].attributes & kCollectionLockMask) {
        return collectionItemLockedErr;
    }
    c->RemoveAt(static_cast<size_t>(index - 1));
    return noErr;
}

OSErr GetIndexedCollectionItemInfo(Collection c, SInt32 index, CollectionTag* tag, SInt32* id,
                                   SInt32* itemSize, SInt32* attributes) {
    if (c == nullptr) {
        return paramErr;
    }
    if (!c->ValidIndex(index)) {
        return collectionIndexRangeErr;
    }
    const Item& item = c->items[static_cast<size_t>(index - 1)];
    if (tag != nullptr) {
        *tag = item.tag;
    }
    if (id != nullptr) {
        *id = item.id;
    }
    if (itemSize != nullptr) {
        *itemSize = static_cast<SInt32>(item.length);
    }
    if (attributes != nullptr) {
        *attributes = static_cast<SInt32>(item.attributes);
    }
    return noErr;
}

OSErr FlattenCollectionToHdl(Collection c, Handle flattened) {
    if (c == nullptr || flattened == nullptr) {
        return paramErr;
    }
    UInt64 total = kHeaderBytes;
    UInt32 count = 0;
    for (const Item& item : c->items) {
        if (item.attributes & kCollectionPersistenceMask) {
            total += kItemHeaderBytes + item.length;
            ++count;
        }
    }
    if (total > static_cast<UInt64>(INT32_MAX)) {
        return memFullErr;
    }
    SetHandleSize(flattened, static_cast<Size>(total));
    OSErr err = MemError();
    if (err != noErr) {
        return err;
    }
    auto* out = reinterpret_cast<unsigned char*>(*flattened);
    Store32(out, kCollectionFlattenMagic);
    Store32(out + 4, kCollectionFlattenVersion);
    Store32(out + 8, count);
    size_t offset = kHeaderBytes;
    for (const Item& item : c->items) {
        if (!(item.attributes & kCollectionPersistenceMask)) {
            continue;
        }
        Store32(out + offset, item.tag);
        Store32(out + offset + 4, static_cast<UInt32>(item.id));
        Store32(out + offset + 8, item.attributes);
        Store32(out + offset + 12, item.length);
        offset += kItemHeaderBytes;
        if (item.length > 0) {
            std::memcpy(out + offset, c->DataOf(item), item.length);
        }
        offset += item.length;
    }
    return noErr;
}

OSErr UnflattenCollectionFromHdl(Collection c, Handle flattened) {
    if (c == nullptr || flattened == nullptr) {
        return paramErr;
    }
    const Size size = GetHandleSize(flattened);
    if (MemError() != noErr || *flattened == nullptr) {
        return paramErr;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(*flattened);
    if (c->items.empty()) {
        try {
            OpaqueCollection result;
            const OSErr err = LoadUnique(result, bytes, static_cast<size_t>(size));
            if (err != kRepeatedKey) {
                if (err == noErr) {
                    *c = std::move(result);
                }
                return err;
            }
        } catch (const std::bad_alloc&) {
            return memFullErr;
        }
    }
    // Items to merge with those present, or keys that repeat: item by item.
    FlatReader reader(bytes, static_cast<size_t>(size));
    OSErr err = reader.Begin();
    if (err != noErr) {
        return err;
    }
    const UInt32 count = reader.Count();
    // The result is built aside, so that damaged data or running out of memory changes
    // nothing.
    bool overLocked = false;
    try {
        OpaqueCollection result;
        if (!c->items.empty()) {
            result = OpaqueCollection(*c);
        }
        result.Reserve(count);
        FlatReader::Entry entry{};
        for (UInt32 i = 0; i < count; ++i) {
            if (!reader.Next(entry)) {
                return paramErr;
            }
            const long at = result.Find(entry.tag, entry.id);
            if (at >= 0 && static_cast<size_t>(at) < c->items.size() &&
                (c->items[static_cast<size_t>(at)].attributes & kCollectionLockMask)) {
                overLocked = true;
            }
            result.Put(at, entry.tag, entry.id, entry.attributes, false, entry.data, entry.length);
        }
        if (!reader.AtEnd()) {
            return paramErr;
        }
        if (overLocked) {
            return collectionItemLockedErr;
        }
        *c = std::move(result);
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    return noErr;
}
