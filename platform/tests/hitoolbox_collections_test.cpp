// Collection Manager: item order and replacement, locked items, reads that never exceed the
// caller's buffer, and flattened data from outside (damaged, hostile, other byte order).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/hitoolbox/Carbon.h"

namespace {

constexpr CollectionTag kTagA = 0x4B795764; // 'KyWd'
// A plain small number works as a tag just as well as a four-character code.
constexpr CollectionTag kTagB = 1000;

// Reads an item in two calls: a null buffer asks only for the size, then a buffer of that size is
// filled. Any error on the first call yields the marker "<missing>".
std::string BytesOf(Collection c, CollectionTag tag, SInt32 id) {
    SInt32 size = 0;
    if (GetCollectionItem(c, tag, id, &size, nullptr) != noErr) {
        return "<missing>";
    }
    std::string bytes(static_cast<size_t>(size), '\0');
    EXPECT_EQ(GetCollectionItem(c, tag, id, &size, bytes.data()), noErr);
    return bytes;
}

class CollectionsTest : public ::testing::Test {
protected:
    // Each test starts with a fresh collection, and TearDown disposes whatever mC holds at the
    // end. Tests that swap in a new collection must dispose the old one themselves.
    void SetUp() override { mC = NewCollection(); }
    void TearDown() override { DisposeCollection(mC); }

    // ASSERT_ inside a void helper only returns from the helper, so the calling test carries on
    // after a failed add.
    void Add(CollectionTag tag, SInt32 id, const std::string& bytes) {
        ASSERT_EQ(AddCollectionItem(mC, tag, id, static_cast<SInt32>(bytes.size()), bytes.data()),
                  noErr);
    }

    std::string Item(CollectionTag tag, SInt32 id) { return BytesOf(mC, tag, id); }

    // Copies the flattened handle's bytes into a vector and disposes the handle, so tests can cut
    // or patch the data freely.
    std::vector<unsigned char> Flatten() {
        Handle h = NewHandle(0);
        EXPECT_EQ(FlattenCollectionToHdl(mC, h), noErr);
        std::vector<unsigned char> bytes(*h, *h + GetHandleSize(h));
        DisposeHandle(h);
        return bytes;
    }

    // The bytes are copied into a new handle first, because unflattening reads from a handle.
    OSErr Unflatten(const std::vector<unsigned char>& bytes) {
        Handle h = nullptr;
        EXPECT_EQ(PtrToHand(bytes.data(), &h, static_cast<Size>(bytes.size())), noErr);
        OSErr err = UnflattenCollectionFromHdl(mC, h);
        DisposeHandle(h);
        return err;
    }

    Collection mC = nullptr;
};

TEST_F(CollectionsTest, ReplacingKeepsPositionAndLockedItemsStay) {
    Add(kTagA, 1, "one");
    Add(kTagB, 2, "two");
    // Adding an existing tag and id replaces its bytes in place: the count stays 2 and index 1
    // still names that item.
    Add(kTagA, 1, "uno");
    ASSERT_EQ(CountCollectionItems(mC), 2);
    CollectionTag tag = 0;
    SInt32 id = 0, size = 0, attributes = 0;
    ASSERT_EQ(GetIndexedCollectionItemInfo(mC, 1, &tag, &id, &size, &attributes), noErr);
    EXPECT_EQ(tag, kTagA);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(size, 3);
    EXPECT_EQ(static_cast<UInt32>(attributes), kCollectionDefaultAttributes);
    EXPECT_EQ(Item(kTagA, 1), "uno");
    // Indexes run from 1 to the count, so both 0 and 3 are out of range here.
    EXPECT_EQ(GetIndexedCollectionItemInfo(mC, 3, &tag, &id, &size, &attributes),
              collectionIndexRangeErr);
    EXPECT_EQ(GetIndexedCollectionItemInfo(mC, 0, &tag, &id, &size, &attributes),
              collectionIndexRangeErr);

    // The mask picks the bits to change and the next argument gives their values: here the lock
    // bit is set, and below it is cleared with 0.
    ASSERT_EQ(SetCollectionItemInfo(mC, kTagA, 1, kCollectionLockMask, kCollectionLockMask), noErr);
    // While the item is locked, adding, replacing and removing are all refused and its bytes stay
    // as they were.
    EXPECT_EQ(AddCollectionItem(mC, kTagA, 1, 1, "x"), collectionItemLockedErr);
    EXPECT_EQ(ReplaceIndexedCollectionItem(mC, 1, 1, "x"), collectionItemLockedErr);
    EXPECT_EQ(RemoveCollectionItem(mC, kTagA, 1), collectionItemLockedErr);
    EXPECT_EQ(Item(kTagA, 1), "uno");
    ASSERT_EQ(SetCollectionItemInfo(mC, kTagA, 1, kCollectionLockMask, 0), noErr);
    EXPECT_EQ(RemoveCollectionItem(mC, kTagA, 1), noErr);
    // A second removal of the same key finds nothing.
    EXPECT_EQ(RemoveCollectionItem(mC, kTagA, 1), collectionItemNotFoundErr);
    EXPECT_EQ(Item(kTagB, 2), "two"); // still found after the positions moved
}

TEST_F(CollectionsTest, ReadNeverWritesPastTheCallersSize) {
    Add(kTagA, 1, "abcdef");
    // Seven X's plus the NUL mark which bytes the copy touched.
    char buffer[8] = "XXXXXXX";
    // On entry, size is the buffer's capacity; on return it holds the item's full size.
    SInt32 size = 3;
    ASSERT_EQ(GetCollectionItem(mC, kTagA, 1, &size, buffer), noErr);
    EXPECT_EQ(size, 6); // the full size tells the caller the copy was cut short
    EXPECT_EQ(std::string(buffer, 7), "abcXXXX");
    // The size pointer is required, so passing null fails with paramErr.
    EXPECT_EQ(GetCollectionItem(mC, kTagA, 1, nullptr, buffer), paramErr);
}

TEST_F(CollectionsTest, FlattenRoundTripKeepsOrderAttributesAndBytes) {
    // Bytes with embedded zeros check that items are copied by length, not as C strings.
    Add(kTagB, 1001, std::string("\x00\x04\x00\x00", 4));
    Add(kTagA, -7, "keyword");
    Add(kTagA, 8, "");
    Add(kTagA, 9, "transient");
    ASSERT_EQ(SetCollectionItemInfo(mC, kTagA, -7, kCollectionLockMask, kCollectionLockMask),
              noErr);
    // Clearing the persistence bit marks the item to be dropped when the collection is flattened.
    ASSERT_EQ(SetCollectionItemInfo(mC, kTagA, 9, kCollectionPersistenceMask, 0), noErr);
    std::vector<unsigned char> flat = Flatten();

    Collection original = mC;
    mC = NewCollection();
    ASSERT_EQ(Unflatten(flat), noErr);
    ASSERT_EQ(CountCollectionItems(mC), 3); // the non-persistent item is not kept
    SInt32 attributes = 0, index = 0;
    ASSERT_EQ(GetCollectionItemInfo(mC, kTagA, -7, &index, nullptr, &attributes), noErr);
    // With item 9 gone, the order is kTagB 1001, kTagA -7, kTagA 8, so -7 sits at index 2. Its
    // lock bit survives the round trip.
    EXPECT_EQ(index, 2);
    EXPECT_EQ(static_cast<UInt32>(attributes), kCollectionDefaultAttributes | kCollectionLockMask);
    EXPECT_EQ(Item(kTagB, 1001), std::string("\x00\x04\x00\x00", 4));
    EXPECT_EQ(Item(kTagA, 8), "");
    // original is disposed here because mC was replaced, and TearDown only disposes the new
    // collection.
    DisposeCollection(original);
}

// Flattened bytes built by hand: header and items in the given byte order.
struct Writer {
    // When swap is set, each field is written in the byte order opposite to the host's.
    bool swap;
    std::vector<unsigned char> bytes;
    Writer& U32(UInt32 v) {
        if (swap) {
            v = __builtin_bswap32(v);
        }
        // The value's own in-memory bytes are appended, so without swap the output is in host
        // order.
        const auto* p = reinterpret_cast<const unsigned char*>(&v);
        bytes.insert(bytes.end(), p, p + 4);
        return *this;
    }
    Writer& Raw(const std::string& s) {
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    // A 12-byte header: magic, version and item count.
    Writer& Header(UInt32 count) {
        return U32(kCollectionFlattenMagic).U32(kCollectionFlattenVersion).U32(count);
    }
    // Each item is a 16-byte header of tag, id, attributes and length, followed directly by the
    // data with no padding.
    Writer& Item(UInt32 tag, SInt32 id, const std::string& data) {
        return U32(tag)
            .U32(static_cast<UInt32>(id))
            .U32(kCollectionDefaultAttributes)
            .U32(static_cast<UInt32>(data.size()))
            .Raw(data);
    }
};

// Numeric fields are read in either byte order, but item data is opaque and must not be swapped:
// 00 00 00 03 stays as written.
TEST_F(CollectionsTest, OtherByteOrderReadsBackWithItemBytesUntouched) {
    Writer w{true, {}};
    w.Header(2).Item(kTagA, 3002, std::string("\x00\x00\x00\x03", 4)).Item(kTagB, -2, "text");
    ASSERT_EQ(Unflatten(w.bytes), noErr);
    ASSERT_EQ(CountCollectionItems(mC), 2);
    EXPECT_EQ(Item(kTagA, 3002), std::string("\x00\x00\x00\x03", 4));
    EXPECT_EQ(Item(kTagB, -2), "text");
    SInt32 attributes = 0;
    ASSERT_EQ(GetCollectionItemInfo(mC, kTagB, -2, nullptr, nullptr, &attributes), noErr);
    EXPECT_EQ(static_cast<UInt32>(attributes), kCollectionDefaultAttributes);
}

TEST_F(CollectionsTest, DamagedFlattenedDataIsRefusedAndChangesNothing) {
    // The valid form is 12 header bytes, then 16 + 3 bytes for "abc" and 16 + 4 bytes for "defg",
    // 51 bytes in all.
    auto good = [](bool swap) {
        Writer w{swap, {}};
        w.Header(2).Item(kTagA, 1, "abc").Item(kTagB, 2, "defg");
        return w.bytes;
    };
    // cut keeps only the first n bytes of the valid form.
    auto cut = [&](size_t n) {
        std::vector<unsigned char> b = good(false);
        b.resize(n);
        return b;
    };
    // patched overwrites the four bytes at offset at. With swap, the value is swapped too, so it
    // reads back in the stream's own order.
    auto patched = [&](size_t at, UInt32 value, bool swap = false) {
        std::vector<unsigned char> b = good(swap);
        if (swap) {
            value = __builtin_bswap32(value);
        }
        std::memcpy(b.data() + at, &value, 4);
        return b;
    };
    // One extra byte after the last item must also be refused: the data has to end exactly where
    // the count says it does.
    std::vector<unsigned char> trailing = good(false);
    trailing.push_back(0);
    // cut(11) is one byte short of the header, and the size minus one loses the last data byte. 12
    // + 16 + 3 + 8 stops halfway into the second item's header. Offset 8 is the count and offset
    // 12 + 12 is the first item's length, so 0xFFFFFFF0 and 0x80000000 claim data far past the 51
    // bytes.
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        OSErr result;
    } cases[] = {
        {"empty", {}, paramErr},
        {"header cut short", cut(11), paramErr},
        {"last item cut short", cut(good(false).size() - 1), paramErr},
        {"item header cut short", cut(12 + 16 + 3 + 8), paramErr},
        {"wrong magic", patched(0, 0x12345678), collectionVersionErr},
        {"unknown version", patched(4, 2), collectionVersionErr},
        {"unknown version, other byte order", patched(4, 2, true), collectionVersionErr},
        {"count beyond the bytes", patched(8, 0xFFFFFFFF), paramErr},
        {"count beyond the bytes, other byte order", patched(8, 0x7FFFFFFF, true), paramErr},
        {"count one too many", patched(8, 3), paramErr},
        {"count too small leaves bytes over", patched(8, 1), paramErr},
        {"length past the end", patched(12 + 12, 0xFFFFFFF0), paramErr},
        {"length of 2 GiB", patched(12 + 12, 0x80000000), paramErr},
        {"trailing byte", trailing, paramErr},
    };
    // Into an empty collection (read in one go) and into one with an item (merged).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every damaged form must fail before any item is stored, so the empty collection stays
        // empty.
        EXPECT_EQ(Unflatten(c.bytes), c.result);
        EXPECT_EQ(CountCollectionItems(mC), 0);
    }
    Add(kTagA, 1, "kept");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // On failure, merging into a collection that already holds an item must leave that item
        // and its bytes untouched, so nothing may be applied until the whole input checks out.
        EXPECT_EQ(Unflatten(c.bytes), c.result);
        EXPECT_EQ(CountCollectionItems(mC), 1);
        EXPECT_EQ(Item(kTagA, 1), "kept");
    }
    // The undamaged forms, in either byte order, replace the item.
    for (bool swap : {false, true}) {
        // The valid form in either byte order replaces "kept" at (kTagA, 1) with "abc" and adds
        // (kTagB, 2), giving two items.
        ASSERT_EQ(Unflatten(good(swap)), noErr);
        EXPECT_EQ(CountCollectionItems(mC), 2);
        EXPECT_EQ(Item(kTagA, 1), "abc");
    }
}

// A locked item in the way fails the whole unflatten, so even (kTagA, 1), which comes before it in
// the stream, is not added.
TEST_F(CollectionsTest, UnflattenOverALockedItemChangesNothing) {
    Add(kTagB, 2, "locked");
    ASSERT_EQ(SetCollectionItemInfo(mC, kTagB, 2, kCollectionLockMask, kCollectionLockMask), noErr);
    Writer w{false, {}};
    w.Header(2).Item(kTagA, 1, "new").Item(kTagB, 2, "over");
    EXPECT_EQ(Unflatten(w.bytes), collectionItemLockedErr);
    EXPECT_EQ(CountCollectionItems(mC), 1);
    EXPECT_EQ(Item(kTagB, 2), "locked");
}

// (kTagA, 1) appears twice in the stream: it keeps index 1 from its first appearance and takes the
// bytes of its second, leaving three items.
TEST_F(CollectionsTest, RepeatedKeysInFlattenedDataKeepTheFirstPlaceAndTheLastBytes) {
    Writer w{false, {}};
    w.Header(4)
        .Item(kTagA, 1, "first")
        .Item(kTagB, 2, std::string(20000, 'b')) // more than one block of bytes
        .Item(kTagA, 1, "second")
        .Item(kTagA, 3, "");
    ASSERT_EQ(Unflatten(w.bytes), noErr);
    ASSERT_EQ(CountCollectionItems(mC), 3);
    CollectionTag tag = 0;
    SInt32 id = 0;
    ASSERT_EQ(GetIndexedCollectionItemInfo(mC, 1, &tag, &id, nullptr, nullptr), noErr);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(Item(kTagA, 1), "second");
    EXPECT_EQ(Item(kTagB, 2), std::string(20000, 'b'));
    EXPECT_EQ(Item(kTagA, 3), "");
}

// Unflattening into a filled collection keeps existing items in their places, replaces matching
// ones in place, and appends new ones in stream order.
TEST_F(CollectionsTest, UnflattenMergesInPlaceAndLaterDuplicatesWin) {
    Add(kTagA, 1, "bytes longer than the new ones");
    Add(kTagB, 2, "kept");
    Writer w{false, {}};
    w.Header(3).Item(kTagA, 1, "first").Item(kTagA, 3, "new").Item(kTagA, 1, "second");
    ASSERT_EQ(Unflatten(w.bytes), noErr);
    ASSERT_EQ(CountCollectionItems(mC), 3);
    const std::pair<CollectionTag, SInt32> order[] = {{kTagA, 1}, {kTagB, 2}, {kTagA, 3}};
    for (SInt32 index = 1; index <= 3; ++index) {
        CollectionTag tag = 0;
        SInt32 id = 0;
        ASSERT_EQ(GetIndexedCollectionItemInfo(mC, index, &tag, &id, nullptr, nullptr), noErr);
        EXPECT_EQ(tag, order[index - 1].first);
        EXPECT_EQ(id, order[index - 1].second);
    }
    EXPECT_EQ(Item(kTagA, 1), "second");
    EXPECT_EQ(Item(kTagB, 2), "kept");
    EXPECT_EQ(Item(kTagA, 3), "new");
    // Growing items after that still keeps every other item's bytes.
    Add(kTagB, 2, std::string(300, 'k'));
    Add(kTagA, 4, std::string(500, 'n'));
    EXPECT_EQ(Item(kTagB, 2), std::string(300, 'k'));
    EXPECT_EQ(Item(kTagA, 3), "new");
    EXPECT_EQ(Item(kTagA, 1), "second");
}

// Many items through every way of changing them, against a plain list of what the collection
// must hold: every item keeps its place and current bytes across index growth, replacement by
// longer and shorter bytes, removal and a flatten round trip.
TEST_F(CollectionsTest, ManyItemsStayFoundThroughGrowthReplacementAndRemoval) {
    // The shadow list is kept in collection order; find returns a key's position in it, or -1 when
    // the key is absent.
    struct Expected {
        CollectionTag tag;
        SInt32 id;
        std::string bytes;
    };
    std::vector<Expected> expected;
    auto find = [&expected](CollectionTag tag, SInt32 id) {
        for (size_t i = 0; i < expected.size(); ++i)
            if (expected[i].tag == tag && expected[i].id == id)
                return static_cast<long>(i);
        return -1L;
    };
    // Compares the count, then the key and bytes at each index, against the shadow list.
    auto check = [&expected](Collection c) {
        ASSERT_EQ(CountCollectionItems(c), static_cast<SInt32>(expected.size()));
        for (size_t i = 0; i < expected.size(); ++i) {
            CollectionTag tag = 0;
            SInt32 id = 0;
            ASSERT_EQ(GetIndexedCollectionItemInfo(c, static_cast<SInt32>(i + 1), &tag, &id,
                                                   nullptr, nullptr),
                      noErr);
            ASSERT_EQ(tag, expected[i].tag);
            ASSERT_EQ(id, expected[i].id);
            ASSERT_EQ(BytesOf(c, tag, id), expected[i].bytes) << "item " << i + 1;
        }
    };
    // A fixed seed makes every run perform the same sequence of steps.
    UInt32 seed = 20240611;
    auto next = [&seed] {
        // This is a linear congruential step modulo 2^32. The shift drops the low bits, which
        // repeat with short periods in such generators.
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int step = 1; step <= 6000; ++step) {
        const CollectionTag tag = next() % 2 == 0 ? kTagA : kTagB;
        // Ids range from -100 to 699 and lengths from 0 to 47, so keys recur often enough to
        // exercise replacement and removal.
        const SInt32 id = static_cast<SInt32>(next() % 800) - 100;
        const std::string bytes(next() % 48, static_cast<char>('a' + step % 26));
        const long at = find(tag, id);
        // Three in five steps add or replace by key, one removes by key, and one replaces by
        // index.
        switch (next() % 5) {
        case 0:
        case 1:
        case 2:
            Add(tag, id, bytes);
            // A known key keeps its place and takes the new bytes, while a new key goes to the
            // end, matching the collection's own order.
            if (at >= 0)
                expected[static_cast<size_t>(at)].bytes = bytes;
            else
                expected.push_back({tag, id, bytes});
            break;
        case 3:
            // Removing a missing key must report not found. Removal closes the gap so that later
            // items shift down one place, as erase does to the list.
            EXPECT_EQ(RemoveCollectionItem(mC, tag, id),
                      at >= 0 ? OSErr{noErr} : OSErr{collectionItemNotFoundErr});
            if (at >= 0)
                expected.erase(expected.begin() + at);
            break;
        default:
            // Replacing by index needs at least one item; n is 0-based in the list and 1-based in
            // the collection.
            if (!expected.empty()) {
                const size_t n = next() % expected.size();
                ASSERT_EQ(ReplaceIndexedCollectionItem(mC, static_cast<SInt32>(n + 1),
                                                       static_cast<SInt32>(bytes.size()),
                                                       bytes.data()),
                          noErr);
                expected[n].bytes = bytes;
            }
        }
        // A full check every 1000 steps keeps the 6000-step run fast.
        if (step % 1000 == 0) {
            SCOPED_TRACE(step);
            check(mC);
        }
    }
    // More than 300 live items means the collection grew well past small sizes.
    ASSERT_GT(expected.size(), 300u);
    Collection copy = NewCollection();
    // CopyCollection returns its destination, and the copy must match the same shadow list as the
    // unflattened collection.
    ASSERT_EQ(CopyCollection(mC, copy), copy);
    const std::vector<unsigned char> flat = Flatten();
    Collection original = mC;
    mC = NewCollection();
    ASSERT_EQ(Unflatten(flat), noErr);
    check(mC);
    check(copy);
    DisposeCollection(copy);
    DisposeCollection(original);
}

TEST(MacMemoryTest, HandlesResizeKeepContentAndLockedOnesDoNotMove) {
    Handle h = NewHandle(4);
    ASSERT_NE(h, nullptr);
    std::memcpy(*h, "abcd", 4);
    // Growing from 4 bytes to 1 MiB must keep the first four bytes.
    SetHandleSize(h, 1 << 20);
    ASSERT_EQ(MemError(), noErr);
    EXPECT_EQ(std::memcmp(*h, "abcd", 4), 0);
    SetHandleSize(h, 2);
    EXPECT_EQ(GetHandleSize(h), 2);

    HLock(h);
    // HGetState reports the lock bit.
    EXPECT_EQ(HGetState(h) & kHandleLockedMask, kHandleLockedMask);
    Ptr pinned = *h;
    SetHandleSize(h, 1 << 20); // fits the block it already has
    EXPECT_EQ(MemError(), noErr);
    // Growing past the block would move it, which a locked handle forbids: the call fails with
    // memFullErr, and the pointer and the 1 MiB size stay unchanged.
    SetHandleSize(h, (1 << 20) + 1); // would have to move
    EXPECT_EQ(MemError(), memFullErr);
    EXPECT_EQ(*h, pinned);
    EXPECT_EQ(GetHandleSize(h), 1 << 20);
    HUnlock(h);
    // Once unlocked, the same growth is allowed to move the block and succeeds.
    SetHandleSize(h, (1 << 20) + 1);
    EXPECT_EQ(MemError(), noErr);

    // Appending a handle's own bytes to itself.
    SetHandleSize(h, 2);
    // The source lies inside the handle being resized, yet the result must be "abab".
    ASSERT_EQ(PtrAndHand(*h, h, 2), noErr);
    EXPECT_EQ(std::string(*h, 4), "abab");
    DisposeHandle(h);

    // A negative size fails with memSCErr, and a null handle reports size 0 with nilHandleErr.
    EXPECT_EQ(NewHandle(-1), nullptr);
    EXPECT_EQ(MemError(), memSCErr);
    EXPECT_EQ(GetHandleSize(nullptr), 0);
    EXPECT_EQ(MemError(), nilHandleErr);
}

} // namespace
