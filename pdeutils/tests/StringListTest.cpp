// String-list items along the resource chain of open bundle maps.
#include "TestSupport.h"

#include "pdeutils/StringUtils.h"

#include <iterator>
#include <string>

namespace {

using namespace testsupport;

CFBundleRef BundleWithID(const char* id) {
    CFStringRef s = Str(id);
    CFBundleRef bundle = CFBundleGetBundleWithIdentifier(s);
    CFRelease(s);
    return bundle;
}

struct ItemCase {
    SInt16 list;
    SInt16 index;
    size_t size;
    const char* text; // null: no item
};

void ExpectItems(const ItemCase* cases, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const ItemCase& c = cases[i];
        SCOPED_TRACE(std::to_string(c.list) + " #" + std::to_string(c.index));
        char out[512] = "junk";
        char* got = getIndString(c.list, c.index, out, c.size);
        if (c.text == nullptr) {
            EXPECT_EQ(got, nullptr);
            EXPECT_STREQ(out, "");
        } else {
            EXPECT_EQ(got, out);
            EXPECT_STREQ(out, c.text);
        }
    }
}

} // namespace

TEST(StringLists, NewestOpenMapAnswersFirst) {
    RegisterTestBundles();
    CFBundleRef test = BundleWithID(kTestBundleID);
    CFBundleRef other = BundleWithID(kOtherBundleID);
    ASSERT_NE(test, nullptr);
    ASSERT_NE(other, nullptr);

    const ItemCase closed[] = {{231, 1, 512, nullptr}};
    ExpectItems(closed, std::size(closed));

    SInt16 testMap = CFBundleOpenBundleResourceMap(test);
    SInt16 otherMap = CFBundleOpenBundleResourceMap(other);
    ASSERT_GE(testMap, 2);
    ASSERT_GE(otherMap, 2);
    EXPECT_NE(testMap, otherMap);
    const ItemCase both[] = {
        {231, 1, 512, "Other Title"}, // the newer map has list 231
        {231, 2, 512, nullptr},       // and it hides the older map's list, not merges with it
        {-8900, 1, 512, "Unknown keyword"},
        {-8900, 2, 512, "Caf\xC3\xA9 au lait"},
        {-8900, 2, 13, nullptr}, // does not fit the buffer
        {-8900, 2, 14, "Caf\xC3\xA9 au lait"},
        {-8900, 3, 512, nullptr}, // longer than 255 bytes: refused, not cut
        {-8900, 4, 512, nullptr}, // not a string
        {-8900, 5, 512, nullptr}, // beyond the list
        {-8900, 0, 512, nullptr},
        {-8900, -1, 512, nullptr},
        {4242, 1, 512, nullptr}, // no such list
    };
    ExpectItems(both, std::size(both));

    CFBundleCloseBundleResourceMap(other, otherMap);
    const ItemCase testOnly[] = {
        {231, 1, 512, "Test Pane Title"},
        {231, 2, 512, "Second item"},
        {231, 3, 512, nullptr}, // empty item
    };
    ExpectItems(testOnly, std::size(testOnly));

    CFBundleCloseBundleResourceMap(test, testMap);
    CFBundleCloseBundleResourceMap(test, testMap); // already closed: ignored
    ExpectItems(closed, std::size(closed));
    EXPECT_EQ(CFBundleOpenBundleResourceMap(nullptr), -1);

    // The main bundle's lists are the application's, at the end of the chain.
    _CFBundleSetMainBundle(test);
    const ItemCase application[] = {{231, 2, 512, "Second item"}};
    ExpectItems(application, std::size(application));
    _CFBundleSetMainBundle(nullptr);

    Str255 item = {3, 'x', 'y', 'z'};
    GetIndString(item, 231, 1);
    EXPECT_EQ(item[0], 0);
}

// An open map can be made the current resource file; closing it makes the application's file
// current again. A bundle without string lists has no map to open.
TEST(StringLists, OpenMapCanBeCurrentUntilItCloses) {
    RegisterTestBundles();
    CFBundleRef test = BundleWithID(kTestBundleID);
    ASSERT_NE(test, nullptr);
    const SInt16 before = CurResFile();
    SInt16 map = CFBundleOpenBundleResourceMap(test);
    ASSERT_GE(map, 2);
    UseResFile(map);
    EXPECT_EQ(ResError(), noErr);
    EXPECT_EQ(CurResFile(), map);
    CFBundleCloseBundleResourceMap(test, map);
    EXPECT_EQ(CurResFile(), kApplicationResFile);
    UseResFile(map); // closed: refused, the current file stays
    EXPECT_EQ(ResError(), resFNotFound);
    EXPECT_EQ(CurResFile(), kApplicationResFile);
    UseResFile(before);

    CFURLRef url = FileURL(Fixture("FlatBundle"), true);
    CFBundleRef flat = CFBundleCreate(nullptr, url);
    CFRelease(url);
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(CFBundleOpenBundleResourceMap(flat), -1);
    CFRelease(flat);
}
