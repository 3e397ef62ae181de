// Collection Manager: an ordered set of items, each keyed by (tag, id), with 32-bit attributes
// and bytes. New items get kCollectionDefaultAttributes. A locked item (kCollectionLockMask) can
// be read but not replaced or removed until it is unlocked; only persistent items
// (kCollectionPersistenceMask) are flattened.
//
// Flattened form, written in the writer's byte order:
//   header  magic 'VyCo' (4 bytes), version 1 (4), item count (4)
//   item    tag (4), id (4), attributes (4), length (4), then `length` bytes
// Unflattening checks every length against the bytes present, so damaged or hostile data gives
// an error and leaves the collection unchanged. Data written in the other byte order is
// recognised by its magic: the header and item fields are swapped, the item bytes are left as
// they are (their readers decide how to read them).
//
// Results: collectionItemLockedErr -5750, collectionVersionErr -5751 (not a flattened
// collection, or a version this code does not read), collectionItemNotFoundErr -5752,
// collectionIndexRangeErr -5753, paramErr (bad arguments; flattened data truncated or
// inconsistent), memFullErr.
#pragma once

#include "platform/hitoolbox/MacMemory.h"

CARBON_EXTERN_C_BEGIN

typedef struct OpaqueCollection* Collection;
typedef FourCharCode CollectionTag;

enum : OSErr {
    collectionItemLockedErr = -5750,
    collectionVersionErr = -5751,
    collectionItemNotFoundErr = -5752,
    collectionIndexRangeErr = -5753,
};

enum : UInt32 {
    kCollectionNoAttributes = 0x00000000,
    kCollectionAllAttributes = 0xFFFFFFFF,
    kCollectionUserAttributes = 0x0000FFFF,
    kCollectionDefaultAttributes = 0x40000000,
    kCollectionLockMask = 0x80000000,
    kCollectionPersistenceMask = 0x40000000,
};

enum : UInt32 {
    kCollectionFlattenMagic = 0x5679436F, // 'VyCo' in the writer's byte order
    kCollectionFlattenVersion = 1,
};

// NULL when memory runs out.
CARBON_EXPORT Collection NewCollection(void);
CARBON_EXPORT void DisposeCollection(Collection c);
// Makes dstCollection hold copies of srcCollection's items (its own items are dropped first) and
// returns it; NULL when memory runs out (dstCollection is then unchanged).
CARBON_EXPORT Collection CopyCollection(Collection srcCollection, Collection dstCollection);
CARBON_EXPORT SInt32 CountCollectionItems(Collection c);

// Adds an item at the end, or replaces the bytes of the item with the same tag and id where it
// stands (its attributes are kept).
CARBON_EXPORT OSErr AddCollectionItem(Collection c, CollectionTag tag, SInt32 id, SInt32 itemSize,
                                      const void* itemData);
// *itemSize holds the buffer's size on entry. With itemData NULL only the item's size is
// reported. Otherwise at most *itemSize bytes are copied and *itemSize is set to the item's full
// size, so a result larger than the buffer shows the copy was cut short.
CARBON_EXPORT OSErr GetCollectionItem(Collection c, CollectionTag tag, SInt32 id, SInt32* itemSize,
                                      void* itemData);
CARBON_EXPORT OSErr RemoveCollectionItem(Collection c, CollectionTag tag, SInt32 id);
// Sets the attribute bits of whichAttributes to their values in newAttributes.
CARBON_EXPORT OSErr SetCollectionItemInfo(Collection c, CollectionTag tag, SInt32 id,
                                          UInt32 whichAttributes, UInt32 newAttributes);
// Any output may be NULL; index is 1-based.
CARBON_EXPORT OSErr GetCollectionItemInfo(Collection c, CollectionTag tag, SInt32 id, SInt32* index,
                                          SInt32* itemSize, SInt32* attributes);

// Access by 1-based position.
CARBON_EXPORT OSErr ReplaceIndexedCollectionItem(Collection c, SInt32 index, SInt32 itemSize,
                                                 const void* itemData);
CARBON_EXPORT OSErr GetIndexedCollectionItem(Collection c, SInt32 index, SInt32* itemSize,
                                             void* itemData);
CARBON_EXPORT OSErr RemoveIndexedCollectionItem(Collection c, SInt32 index);
CARBON_EXPORT OSErr GetIndexedCollectionItemInfo(Collection c, SInt32 index, CollectionTag* tag,
                                                 SInt32* id, SInt32* itemSize, SInt32* attributes);

// Resizes the handle to hold the flattened persistent items.
CARBON_EXPORT OSErr FlattenCollectionToHdl(Collection c, Handle flattened);
// Adds the flattened items to c, replacing items of the same tag and id; all or nothing.
CARBON_EXPORT OSErr UnflattenCollectionFromHdl(Collection c, Handle flattened);

CARBON_EXTERN_C_END
