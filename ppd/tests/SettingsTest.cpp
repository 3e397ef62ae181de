// Settings store: reads that respect the caller's buffer, the byte-order probe, iteration, and
// serialisation through a DataStream, including stores written on a machine of the other byte
// order and damaged bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ppd/Settings.h"
#include "ppd/TextConverter.h"
#include "ppd/tests/MemoryDataStream.h"

namespace {

constexpr UInt32 kKeyword = 0x4B795764; // 'KyWd'
constexpr UInt32 kValue = 0x52435666;   // 'RCVl'

// Reverses the four bytes with a GCC/Clang builtin, for example 0x01020304 becomes 0x04030201.
UInt32 Swapped(UInt32 v) {
    return __builtin_bswap32(v);
}

// A flattened store as a machine of the other byte order writes it: structure fields and the
// numbers inside the items are all in that order.
std::vector<unsigned char>
ForeignStore(const std::vector<std::pair<std::pair<UInt32, SInt32>, std::string>>& items) {
    // Layout as written: magic, version and item count, then tag, id, attributes, size and data
    // for each item. Only the numbers of this structure are swapped here; data bytes are copied as
    // given, so the caller's choice of Foreign32 or Native32 sets their order.
    std::vector<unsigned char> bytes;
    auto u32 = [&bytes](UInt32 v) {
        v = Swapped(v);
        const auto* p = reinterpret_cast<const unsigned char*>(&v);
        bytes.insert(bytes.end(), p, p + 4);
    };
    u32(kCollectionFlattenMagic);
    u32(kCollectionFlattenVersion);
    // The item count lands at byte offset 8, the offset the "huge item count" case overwrites.
    u32(static_cast<UInt32>(items.size()));
    for (const auto& [key, data] : items) {
        u32(key.first);
        u32(static_cast<UInt32>(key.second));
        u32(kCollectionDefaultAttributes);
        u32(static_cast<UInt32>(data.size()));
        bytes.insert(bytes.end(), data.begin(), data.end());
    }
    return bytes;
}

// The bytes of a 32-bit number as the other machine stores it.
std::string Foreign32(UInt32 v) {
    v = Swapped(v);
    return std::string(reinterpret_cast<const char*>(&v), 4);
}

std::string Native32(UInt32 v) {
    return std::string(reinterpret_cast<const char*>(&v), 4);
}

TEST(SettingsTest, GetReportsSizesAndNeverOverrunsTheBuffer) {
    Settings s;
    ASSERT_TRUE(s.Valid());
    ASSERT_EQ(s.Add(kKeyword, 7, "abcdef", 6), noErr);

    // Size is in and out: the capacity goes in and the item's size comes out. A null buffer only
    // asks for the size.
    SInt32 size = 99;
    EXPECT_EQ(s.Get(kKeyword, 7, nullptr, size, false), noErr);
    EXPECT_EQ(size, 6);

    // Seven 'X' bytes and a NUL make a known pattern, so any copy into the buffer would show in
    // the check below.
    char buffer[8] = "XXXXXXX";
    size = 4;
    // A capacity of 4 is below the item's 6 bytes: the call fails, reports the 6 bytes needed,
    // copies nothing, and records paramErr as the last error.
    EXPECT_EQ(s.Get(kKeyword, 7, buffer, size, false), paramErr);
    EXPECT_EQ(size, 6);
    EXPECT_EQ(std::string(buffer, 7), "XXXXXXX"); // nothing copied
    EXPECT_EQ(s.LastError(), paramErr);

    size = sizeof buffer;
    EXPECT_EQ(s.Get(kKeyword, 7, buffer, size, false), noErr);
    EXPECT_EQ(size, 6);
    EXPECT_EQ(std::string(buffer, 6), "abcdef");

    size = 99;
    // For an id with no item, size is set to 0 rather than left at 99.
    EXPECT_EQ(s.Get(kKeyword, 8, buffer, size, false), collectionItemNotFoundErr);
    EXPECT_EQ(size, 0);
}

TEST(SettingsTest, SetReplacesOnlyExistingItemsAndLockedItemsStay) {
    Settings s;
    // Set never creates an item; only Add does.
    EXPECT_EQ(s.Set(kKeyword, 1, "a", 1), collectionItemNotFoundErr);
    EXPECT_EQ(s.Count(), 0);
    ASSERT_EQ(s.Add(kKeyword, 1, "a", 1), noErr);
    ASSERT_EQ(s.Add(kKeyword, 2, "b", 1), noErr);
    EXPECT_EQ(s.Set(kKeyword, 1, "zz", 2), noErr);
    // GetSettingsString returns a CString that the caller owns, so unique_ptr frees it.
    std::unique_ptr<CString> text(GetSettingsString(s, kKeyword, 1));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(*text, "zz");

    // While item 2 is locked, both replacing it through Add and removing it fail with
    // collectionItemLockedErr.
    ASSERT_EQ(s.Lock(kKeyword, 2), noErr);
    EXPECT_EQ(s.Add(kKeyword, 2, "c", 1), collectionItemLockedErr);
    EXPECT_EQ(s.Remove(kKeyword, 2), collectionItemLockedErr);
    ASSERT_EQ(s.Unlock(kKeyword, 2), noErr);
    EXPECT_EQ(s.Remove(kKeyword, 2), noErr);
    EXPECT_EQ(s.Count(), 1);
}

TEST(SettingsTest, SwapProbeDecidesByTheStoredPageCount) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::pair<UInt32, SInt32>, std::string>> probe;
        bool foreignStore; // read the value as the other machine wrote it
        bool swapped;
    } cases[] = {
        {"native store", {{{3000, 3002}, Native32(3)}}, false, false},
        {"page count in the other byte order", {{{3000, 3002}, Foreign32(3)}}, true, true},
        {"no probe item", {}, false, false},
        {"no pages: the marker tells", {{{1000, 1001}, Foreign32(1024)}}, true, true},
        {"no pages, native marker", {{{1000, 1001}, Native32(1024)}}, false, false},
    };
    // Every store here is written with its structure in the other byte order, so whether values
    // get swapped depends only on the probe item, not on the structure. For example, in "native
    // store" the page count reads back as 3, so no swap is applied even though the structure was
    // foreign.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto items = c.probe;
        // Each case adds the value 1234 under (kValue, 5), in the same byte order as its probe.
        items.push_back({{kValue, 5}, c.foreignStore ? Foreign32(1234) : Native32(1234)});
        std::vector<unsigned char> bytes = ForeignStore(items);
        MemoryDataStream stream(bytes.data(), bytes.size());
        Settings s;
        ASSERT_EQ(s.Read(&stream, 0), noErr);

        UInt32 value = 0;
        SInt32 size = sizeof value;
        EXPECT_EQ(s.Get(kValue, 5, &value, size, true), noErr);
        // In "page count in the other byte order", the stored 3 reads as Swapped(3), so Get with
        // swapping turns the foreign 1234 back into 1234. Without a probe item, nothing is
        // swapped.
        EXPECT_EQ(value, c.swapped ? 1234u : (c.foreignStore ? Swapped(1234) : 1234u));
        size = sizeof value;
        // With swapping off, Get returns the stored bytes unchanged whatever the probe says.
        EXPECT_EQ(s.Get(kValue, 5, &value, size, false), noErr);
        EXPECT_EQ(value, c.foreignStore ? Swapped(1234) : 1234u); // raw bytes without swap
    }
}

TEST(SettingsTest, SwapBySize) {
    Settings s;
    // The probe holds the page count in the other byte order, so every Get with swapping below
    // reverses the bytes.
    UInt32 pages = Swapped(3);
    ASSERT_EQ(s.Add(3000, 3002, &pages, 4), noErr);

    UInt16 word = 0x0102;
    ASSERT_EQ(s.Add(kValue, 2, &word, 2), noErr);
    FSSpec spec{};
    spec.vRefNum = 0x0102;
    spec.parID = 0x01020304;
    spec.name[0] = 2;
    spec.name[1] = 'a';
    spec.name[2] = 'b';
    ASSERT_EQ(s.Add(kValue, 70, &spec, sizeof spec), noErr);
    char twelve[12] = "0123456789a";
    ASSERT_EQ(s.Add(kValue, 12, twelve, 12), noErr);

    SInt32 size = 2;
    word = 0;
    // A 2-byte item is swapped as one 16-bit word: 0x0102 becomes 0x0201.
    EXPECT_EQ(s.Get(kValue, 2, &word, size, true), noErr);
    EXPECT_EQ(word, 0x0201);

    FSSpec read{};
    size = sizeof read;
    // An item of FSSpec size is swapped field by field: the 16-bit vRefNum and the 32-bit parID
    // are reversed, and the name bytes are left in order.
    EXPECT_EQ(s.Get(kValue, 70, &read, size, true), noErr);
    EXPECT_EQ(SInt16{read.vRefNum}, 0x0201); // copies: the fields are packed
    EXPECT_EQ(SInt32{read.parID}, 0x04030201);
    EXPECT_EQ(std::memcmp(read.name, spec.name, sizeof spec.name), 0);

    char out[12] = {};
    size = sizeof out;
    // A 12-byte item has no swap rule, so the call reports kSettingsCannotSwap while still copying
    // the bytes.
    EXPECT_EQ(s.Get(kValue, 12, out, size, true), kSettingsCannotSwap);
    EXPECT_EQ(std::memcmp(out, twelve, 12), 0);                        // copied, not swapped
    EXPECT_EQ(s.FixEndianness(nullptr, 4, true), kSettingsCannotSwap); // the last error
}

TEST(SettingsTest, FirstAndNextWalkTheStoreInOrder) {
    Settings s;
    UInt32 tag = 1;
    SInt32 id = 1, size = 1, attributes = 1;
    // On an empty store First reports kSettingsEmpty and zeroes the tag; Next without a prior
    // First reports the same.
    EXPECT_EQ(s.First(tag, id, size, attributes), kSettingsEmpty);
    EXPECT_EQ(tag, 0u);
    EXPECT_EQ(s.Next(tag, id, size, attributes), kSettingsEmpty);

    ASSERT_EQ(s.Add(kKeyword, 9, "abc", 3), noErr);
    ASSERT_EQ(s.Add(1000, 1001, "wxyz", 4), noErr);
    ASSERT_EQ(s.Lock(1000, 1001), noErr);
    // Iteration follows insertion order, and the attributes show the lock set just above.
    ASSERT_EQ(s.First(tag, id, size, attributes), noErr);
    EXPECT_EQ(tag, kKeyword);
    EXPECT_EQ(id, 9);
    EXPECT_EQ(size, 3);
    ASSERT_EQ(s.Next(tag, id, size, attributes), noErr);
    EXPECT_EQ(tag, 1000u);
    EXPECT_EQ(id, 1001);
    EXPECT_EQ(size, 4);
    EXPECT_TRUE(static_cast<UInt32>(attributes) & kCollectionLockMask);
    // Past the last item Next reports kSettingsNoMoreItems and a size of 0; a second Next reports
    // the same instead of starting over.
    EXPECT_EQ(s.Next(tag, id, size, attributes), kSettingsNoMoreItems);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(s.Next(tag, id, size, attributes), kSettingsNoMoreItems);
}

TEST(SettingsTest, SaveAndReadRoundTrip) {
    Settings saved;
    SInt32 marker = 1024;
    ASSERT_EQ(saved.Add(1000, 1001, &marker, sizeof marker), noErr);
    ASSERT_EQ(saved.Add(kKeyword, 3001, "Resolution", 10), noErr);
    ASSERT_EQ(saved.Add(kKeyword, 3002, "", 0), noErr);
    ASSERT_EQ(saved.Lock(kKeyword, 3001), noErr);
    MemoryDataStream stream;
    ASSERT_EQ(saved.Save(&stream), noErr);
    // The whole flattened store goes to the stream in a single write.
    EXPECT_EQ(stream.OutCalls(), 1);

    MemoryDataStream input(stream.Bytes().data(), stream.Bytes().size());
    Settings restored;
    // Read merges into a store that already has items. Item 3002 is replaced where it stands, item
    // 1 stays, and the two new items follow, so 2 existing plus 3 read minus 1 shared gives a
    // count of 4.
    ASSERT_EQ(restored.Add(kKeyword, 3002, "old", 3), noErr); // replaced by the read
    ASSERT_EQ(restored.Add(kKeyword, 1, "other", 5), noErr);  // kept
    ASSERT_EQ(restored.Read(&input, 0), noErr);
    EXPECT_EQ(restored.Count(), 4);

    UInt32 tag;
    SInt32 id, size, attributes;
    std::vector<std::pair<UInt32, SInt32>> order;
    for (OSErr err = restored.First(tag, id, size, attributes); err == noErr;
         err = restored.Next(tag, id, size, attributes)) {
        order.push_back({tag, id});
    }
    std::vector<std::pair<UInt32, SInt32>> expected = {
        {kKeyword, 3002}, {kKeyword, 1}, {1000, 1001}, {kKeyword, 3001}};
    EXPECT_EQ(order, expected);
    std::unique_ptr<CString> text(GetSettingsString(restored, kKeyword, 3001));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(*text, "Resolution");
    EXPECT_EQ(GetSettingsString(restored, kKeyword, 3002), nullptr); // empty item
    // The lock saved with item 3001 is restored by Read.
    EXPECT_EQ(restored.Add(kKeyword, 3001, "x", 1), collectionItemLockedErr);

    // The flattened handle builds the same store.
    char** handle = nullptr;
    // The flattened handle is disposed right after construction, and the checks after that expect
    // the new store to stand on its own.
    ASSERT_EQ(saved.GetSettingsHandle(&handle), noErr);
    Settings fromHandle(handle);
    DisposeHandle(handle);
    EXPECT_TRUE(fromHandle.Valid());
    EXPECT_EQ(fromHandle.Count(), 3);
}

TEST(SettingsTest, OtherByteOrderStoreReadsBack) {
    // What a model saved on the other machine: the marker, the page count first, then values.
    std::vector<unsigned char> bytes = ForeignStore({
        {{1000, 1001}, Foreign32(1024)},
        {{3000, 3002}, Foreign32(3)},
        {{kValue, 40}, Foreign32(600)},
        {{kKeyword, 40}, "Duplex"},
    });
    MemoryDataStream stream(bytes.data(), bytes.size());
    Settings s;
    ASSERT_EQ(s.Read(&stream, 0), noErr);
    SInt32 value = 0, size = sizeof value;
    ASSERT_EQ(s.Get(kValue, 40, &value, size, true), noErr);
    EXPECT_EQ(value, 600);
    std::unique_ptr<CString> text(GetSettingsString(s, kKeyword, 40));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(*text, "Duplex");
}

TEST(SettingsTest, StreamProblems) {
    Settings s;
    ASSERT_EQ(s.Add(kKeyword, 1, "kept", 4), noErr);

    // A null stream and an invalid stream both give kSettingsNoStream, for saving and for reading.
    EXPECT_EQ(s.Save(nullptr), kSettingsNoStream);
    EXPECT_EQ(s.Read(nullptr, 0), kSettingsNoStream);
    MemoryDataStream invalid;
    invalid.SetValid(false);
    EXPECT_EQ(s.Save(&invalid), kSettingsNoStream);
    EXPECT_EQ(s.Read(&invalid, 0), kSettingsNoStream);

    MemoryDataStream empty;
    // An empty stream reads without error and leaves the existing item alone.
    EXPECT_EQ(s.Read(&empty, 0), noErr);
    EXPECT_EQ(s.Count(), 1);

    MemoryDataStream full;
    full.RefuseWrites();
    EXPECT_EQ(s.Save(&full), dskFulErr); // a refused write is not a success

    MemoryDataStream saved;
    ASSERT_EQ(s.Save(&saved), noErr);
    std::vector<unsigned char> bytes = saved.Bytes();
    MemoryDataStream shortStream(bytes.data(), bytes.size());
    // Asking for one byte more than the stream holds gives eofErr.
    EXPECT_EQ(s.Read(&shortStream, static_cast<UInt32>(bytes.size()) + 1), eofErr);

    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
    } damaged[] = {
        {"cut short", {bytes.begin(), bytes.end() - 1}},
        {"not a store", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}},
        {"huge item count",
         [&] {
             auto b = bytes;
             // 0xFF in all four bytes makes the count huge in either byte order.
             std::memset(b.data() + 8, 0xFF, 4);
             return b;
         }()},
    };
    for (const Case& c : damaged) {
        SCOPED_TRACE(c.name);
        MemoryDataStream stream(c.bytes.data(), c.bytes.size());
        Settings target;
        ASSERT_EQ(target.Add(kKeyword, 2, "mine", 4), noErr);
        // A failed Read leaves the target's own item and validity untouched, so nothing is merged
        // in part.
        EXPECT_NE(target.Read(&stream, 0), noErr);
        EXPECT_EQ(target.Count(), 1);
        EXPECT_TRUE(target.Valid());

        Handle h = nullptr;
        ASSERT_EQ(PtrToHand(c.bytes.data(), &h, static_cast<Size>(c.bytes.size())), noErr);
        Settings fromHandle(h);
        DisposeHandle(h);
        // A store built from damaged bytes is invalid, and any later Add reports
        // kSettingsNoCollection.
        EXPECT_FALSE(fromHandle.Valid());
        EXPECT_EQ(fromHandle.Add(kKeyword, 1, "x", 1), kSettingsNoCollection);
    }
    // A null handle gives an invalid store whose last error is paramErr.
    Settings fromNull(static_cast<char**>(nullptr));
    EXPECT_FALSE(fromNull.Valid());
    EXPECT_EQ(fromNull.LastError(), paramErr);
}

TEST(SettingsTest, CopiesAreIndependent) {
    Settings a;
    ASSERT_EQ(a.Add(kKeyword, 1, "one", 3), noErr);
    // The copy owns its own items: adding to b leaves a at one item.
    Settings b(a);
    ASSERT_EQ(b.Add(kKeyword, 2, "two", 3), noErr);
    EXPECT_EQ(a.Count(), 1);
    EXPECT_EQ(b.Count(), 2);
    a = b;
    // After the assignment, removing from b does not reach a.
    ASSERT_EQ(b.Remove(kKeyword, 1), noErr);
    EXPECT_EQ(a.Count(), 2);
    Settings& same = a;
    // Self-assignment must keep the two items.
    a = same;
    EXPECT_EQ(a.Count(), 2);
}

TEST(SettingsTest, ReadsFollowTheStoreAsItChanges) {
    Settings s;
    ASSERT_EQ(s.Add(kKeyword, 1, "one", 3), noErr);
    ASSERT_EQ(s.Add(kKeyword, 2, "two!", 4), noErr);
    SInt32 size = 0;
    ASSERT_EQ(s.Get(kKeyword, 2, nullptr, size, false), noErr);
    ASSERT_EQ(size, 4);
    // The item moves up when the one before it goes; its size and bytes come from where it is.
    ASSERT_EQ(s.Remove(kKeyword, 1), noErr);
    char buffer[8] = {};
    size = sizeof buffer;
    ASSERT_EQ(s.Get(kKeyword, 2, buffer, size, false), noErr);
    EXPECT_EQ(std::string(buffer, size), "two!");
    ASSERT_EQ(s.Remove(kKeyword, 2), noErr);
    // Item 3 is added after item 2 was removed, so a lookup of id 2 must not land on the new item.
    ASSERT_EQ(s.Add(kKeyword, 3, "x", 1), noErr);
    size = sizeof buffer;
    EXPECT_EQ(s.Get(kKeyword, 2, buffer, size, false), collectionItemNotFoundErr);

    // The byte-order answer follows the probe item as it is added, changed and removed.
    const UInt32 raw = 0x01020304;
    // With no probe item present, reads with swapping return the stored value as is.
    ASSERT_EQ(s.Add(kValue, 1, &raw, 4), noErr);
    auto read = [&s] {
        UInt32 value = 0;
        SInt32 n = sizeof value;
        EXPECT_EQ(s.Get(kValue, 1, &value, n, true), noErr);
        return value;
    };
    EXPECT_EQ(read(), raw);
    UInt32 pages = 3;
    // A probe holding 3 in this machine's order means the store needs no swap.
    ASSERT_EQ(s.Add(kSettingsProbeTag, kSettingsProbeId, &pages, 4), noErr);
    EXPECT_EQ(read(), raw);
    pages = Swapped(3);
    // Changing the probe to the other byte order switches swapping on at once: 0x01020304 reads as
    // 0x04030201.
    ASSERT_EQ(s.Set(kSettingsProbeTag, kSettingsProbeId, &pages, 4), noErr);
    EXPECT_EQ(read(), Swapped(raw));
    // Removing the probe turns swapping off again, and adding it back turns it on, so the answer
    // is not fixed at the first read.
    ASSERT_EQ(s.Remove(kSettingsProbeTag, kSettingsProbeId), noErr);
    EXPECT_EQ(read(), raw);
    ASSERT_EQ(s.Add(kSettingsProbeTag, kSettingsProbeId, &pages, 4), noErr);
    EXPECT_EQ(read(), Swapped(raw));
}

// Names are read back through a shortcut when they are plain ASCII; every form must give what
// the general conversion gives.
TEST(SettingsTest, ExternalFormsReadLikeTheGeneralConversion) {
    // Builds UTF-16 bytes in the chosen byte order, with a byte-order mark in front when mark is
    // set; each unit is split into its high and low byte.
    auto units = [](const char16_t* text, bool big, bool mark) {
        std::string bytes;
        if (mark)
            bytes += big ? "\xFE\xFF" : "\xFF\xFE";
        for (const char16_t* p = text; *p != 0; ++p) {
            const char hi = static_cast<char>(*p >> 8), lo = static_cast<char>(*p & 0xFF);
            bytes += big ? std::string{hi, lo} : std::string{lo, hi};
        }
        return bytes;
    };
    // 200 units, 400 bytes after the mark.
    const std::u16string longText(200, u'x');
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"ASCII, little-endian mark", units(u"Letter", false, true)},
        {"ASCII, big-endian mark", units(u"A4 Small", true, true)},
        {"mark only", units(u"", false, true)},
        {"non-ASCII", units(u"Qualit\u00E9", false, true)},
        {"non-ASCII, big-endian", units(u"\u65E5\u672C", true, true)},
        {"a unit above 0xFF with an ASCII low byte", units(u"A\u0141", false, true)},
        {"no mark", units(u"Plain", true, false)},
        {"NUL unit inside", std::string("\xFF\xFE"
                                        "a\0\0\0b\0",
                                        8)},
        {"odd length", std::string("\xFF\xFE"
                                   "a\0b",
                                   5)},
        {"longer than a line", units(longText.c_str(), false, true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings s;
        // The bytes go in unchanged, so both readings below start from exactly the same data.
        ASSERT_EQ(s.Add(kKeyword, 1, c.bytes.data(), static_cast<SInt32>(c.bytes.size())), noErr);
        // Both calls return a new string or null; they must agree on null, and a non-null pair
        // must be equal in content and in length.
        CFStringRef read = GetSettingsCFString(s, kKeyword, 1);
        CFStringRef general =
            ExtenalToCFString(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                              static_cast<int32_t>(c.bytes.size()));
        ASSERT_EQ(read == nullptr, general == nullptr);
        if (read != nullptr) {
            EXPECT_TRUE(CFEqual(read, general));
            EXPECT_EQ(CFStringGetLength(read), CFStringGetLength(general));
            // Released only when non-null; the ASSERT above guarantees the other string is
            // non-null as well.
            CFRelease(read);
            CFRelease(general);
        }
    }
}

TEST(SettingsTest, PlatformStringsThroughTheirExternalForm) {
    CFStringRef original =
        CFStringCreateWithCString(nullptr, "Qualit\xC3\xA9", kCFStringEncodingUTF8);
    ASSERT_NE(original, nullptr);
    int32_t length = 0;
    // CFStringToExternal returns a new[] block and its length; it is freed with delete[] right
    // after Add, so the store must hold its own bytes.
    unsigned char* external = CFStringToExternal(original, &length);
    ASSERT_NE(external, nullptr);
    Settings s;
    ASSERT_EQ(s.Add(kKeyword, 1, external, length), noErr);
    delete[] external;

    CFStringRef back = GetSettingsCFString(s, kKeyword, 1);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(CFEqual(back, original));
    CFRelease(back);
    CFRelease(original);
    // An id with no item gives null.
    EXPECT_EQ(GetSettingsCFString(s, kKeyword, 2), nullptr);
}

} // namespace
