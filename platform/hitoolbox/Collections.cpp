// Collection Manager: items in a vector (their order is the collection's order) with an index
// from (tag, id) to position.
#include "platform/hitoolbox/Collections.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

namespace {

struct Item {
    CollectionTag tag;
    SInt32 id;
    UInt32 attributes;
    std::vector<unsigned char> data;
};

UInt64 KeyOf(CollectionTag tag, SInt32 id) {
    return (static_cast<UInt64>(tag) << 32) | static_cast<UInt32>(id);
}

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
    std::unordered_map<UInt64, size_t> positions;

    // Position of an item, or -1.
    long Find(CollectionTag tag, SInt32 id) const {
        auto found = positions.find(KeyOf(tag, id));
        return found == positions.end() ? -1 : static_cast<long>(found->second);
    }

    void Reindex() {
        positions.clear();
        for (size_t i = 0; i < items.size(); ++i) {
            positions[KeyOf(items[i].tag, items[i].id)] = i;
        }
    }

    bool ValidIndex(SInt32 index) const {
        return index >= 1 && static_cast<size_t>(index) <= items.size();
    }
};

namespace {

// Adds or replaces (keeping position); the caller has checked the lock.
void Put(OpaqueCollection& c, Item&& item, bool keepAttributes) {
    long at = c.Find(item.tag, item.id);
    if (at >= 0) {
        Item& existing = c.items[static_cast<size_t>(at)];
        existing.data = std::move(item.data);
        if (!keepAttributes) {
            existing.attributes = item.attributes;
        }
        return;
    }
    c.items.push_back(std::move(item));
    c.positions[KeyOf(c.items.back().tag, c.items.back().id)] = c.items.size() - 1;
}

OSErr CopyOut(const Item& item, SInt32* itemSize, void* itemData) {
    if (itemSize == nullptr) {
        return itemData == nullptr ? noErr : paramErr;
    }
    SInt32 full = static_cast<SInt32>(item.data.size());
    if (itemData != nullptr) {
        if (*itemSize < 0) {
            return paramErr;
        }
        size_t n = std::min(item.data.size(), static_cast<size_t>(*itemSize));
        if (n > 0) {
            std::memcpy(itemData, item.data.data(), n);
        }
    }
    *itemSize = full;
    return noErr;
}

bool ValidData(SInt32 itemSize, const void* itemData) {
    return itemSize >= 0 && (itemData != nullptr || itemSize == 0);
}

// Parses flattened bytes into items; every field is checked against the bytes present.
OSErr Parse(const unsigned char* bytes, size_t size, std::vector<Item>& items) {
    if (size < kHeaderBytes) {
        return paramErr;
    }
    UInt32 magic = Load32(bytes, false);
    bool swap;
    if (magic == kCollectionFlattenMagic) {
        swap = false;
    } else if (Swap32(magic) == kCollectionFlattenMagic) {
        swap = true;
    } else {
        return collectionVersionErr;
    }
    if (Load32(bytes + 4, swap) != kCollectionFlattenVersion) {
        return collectionVersionErr;
    }
    UInt32 count = Load32(bytes + 8, swap);
    size_t offset = kHeaderBytes;
    // Every item needs at least its header: a larger count cannot be genuine.
    if (count > (size - offset) / kItemHeaderBytes) {
        return paramErr;
    }
    items.reserve(count);
    for (UInt32 i = 0; i < count; ++i) {
        if (size - offset < kItemHeaderBytes) {
            return paramErr;
        }
        Item item;
        item.tag = Load32(bytes + offset, swap);
        item.id = static_cast<SInt32>(Load32(bytes + offset + 4, swap));
        item.attributes = Load32(bytes + offset + 8, swap);
        UInt32 length = Load32(bytes + offset + 12, swap);
        offset += kItemHeaderBytes;
        if (length > static_cast<UInt32>(INT32_MAX) || length > size - offset) {
            return paramErr;
        }
        item.data.assign(bytes + offset, bytes + offset + length);
        offset += length;
        items.push_back(std::move(item));
    }
    return offset == size ? noErr : paramErr;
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
        OpaqueCollection copy = *srcCollection;
        std::swap(dstCollection->items, copy.items);
        std::swap(dstCollection->positions, copy.positions);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return dstCollection;
}

void EmptyCollection(Collection c) {
    if (c != nullptr) {
        c->items.clear();
        c->positions.clear();
    }
}

SInt32 CountCollectionItems(Collection c) {
    return c == nullptr ? 0 : static_cast<SInt32>(c->items.size());
}

OSErr AddCollectionItem(Collection c, CollectionTag tag, SInt32 id, SInt32 itemSize,
                        const void* itemData) {
    if (c == nullptr || !ValidData(itemSize, itemData)) {
        return paramErr;
    }
    long at = c->Find(tag, id);
    if (at >= 0 && (c->items[static_cast<size_t>(at)].attributes & kCollectionLockMask)) {
        return collectionItemLockedErr;
    }
    try {
        const auto* bytes = static_cast<const unsigned char*>(itemData);
        Item item{tag, id, kCollectionDefaultAttributes,
                  std::vector<unsigned char>(bytes, bytes + itemSize)};
        Put(*c, std::move(item), true);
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
    long at = c->Find(tag, id);
    if (at < 0) {
        return collectionItemNotFoundErr;
    }
    return CopyOut(c->items[static_cast<size_t>(at)], itemSize, itemData);
}

OSErr RemoveCollectionItem(Collection c, CollectionTag tag, SInt32 id) {
    if (c == nullptr) {
        return paramErr;
    }
    long at = c->Find(tag, id);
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
    long at = c->Find(tag, id);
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
    long at = c->Find(tag, id);
    if (at < 0) {
        return collectionItemNotFoundErr;
    }
    const Item& item = c->items[static_cast<size_t>(at)];
    if (index != nullptr) {
        *index = static_cast<SInt32>(at + 1);
    }
    if (itemSize != nullptr) {
        *itemSize = static_cast<SInt32>(item.data.size());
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
    Item& item = c->items[static_cast<size_t>(index - 1)];
    if (item.attributes & kCollectionLockMask) {
        return collectionItemLockedErr;
    }
    try {
        const auto* bytes = static_cast<const unsigned char*>(itemData);
        item.data.assign(bytes, bytes + itemSize);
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
    return CopyOut(c->items[static_cast<size_t>(index - 1)], itemSize, itemData);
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
    c->items.erase(c->items.begin() + (index - 1));
    c->Reindex();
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
        *itemSize = static_cast<SInt32>(item.data.size());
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
            total += kItemHeaderBytes + item.data.size();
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
        Store32(out + offset + 12, static_cast<UInt32>(item.data.size()));
        offset += kItemHeaderBytes;
        if (!item.data.empty()) {
            std::memcpy(out + offset, item.data.data(), item.data.size());
        }
        offset += item.data.size();
    }
    return noErr;
}

OSErr UnflattenCollectionFromHdl(Collection c, Handle flattened) {
    if (c == nullptr || flattened == nullptr) {
        return paramErr;
    }
    Size size = GetHandleSize(flattened);
    if (MemError() != noErr || *flattened == nullptr) {
        return paramErr;
    }
    try {
        std::vector<Item> parsed;
        OSErr err = Parse(reinterpret_cast<const unsigned char*>(*flattened),
                          static_cast<size_t>(size), parsed);
        if (err != noErr) {
            return err;
        }
        for (const Item& item : parsed) {
            long at = c->Find(item.tag, item.id);
            if (at >= 0 && (c->items[static_cast<size_t>(at)].attributes & kCollectionLockMask)) {
                return collectionItemLockedErr;
            }
        }
        // Build the result aside so that running out of memory half-way changes nothing.
        OpaqueCollection result = *c;
        for (Item& item : parsed) {
            Put(result, std::move(item), false);
        }
        std::swap(c->items, result.items);
        std::swap(c->positions, result.positions);
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    return noErr;
}
