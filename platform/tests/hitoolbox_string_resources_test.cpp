// String lists handed out as 'STR#' resources: of the current resource file, and along the chain.
#include "platform/cf/CFRef.h"
#include "platform/hitoolbox/Carbon.h"
#include "platform/hitoolbox/Resources.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr ResType kSTRn = 0x53545223; // 'STR#'

CFRef<CFBundleRef> bundleAt(const char* name) {
    std::string path = std::string(VYR_TESTDATA) + "/pdeutils/" + name;
    CFRef<CFURLRef> url(CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>(path.c_str()), static_cast<CFIndex>(path.size()),
        true));
    return CFRef<CFBundleRef>(CFBundleCreate(nullptr, url.get()));
}

// The resource's bytes, "(none)" when there is none.
std::string bytes(Handle h) {
    if (h == nullptr) {
        return "(none)";
    }
    std::string out(*h, static_cast<size_t>(GetHandleSize(h)));
    ReleaseResource(h);
    return out;
}

class StringResources : public ::testing::Test {
protected:
    void SetUp() override {
        main_ = bundleAt("TestPDE.plugin");
        other_ = bundleAt("OtherPDE.plugin");
        _CFBundleSetMainBundle(main_.get());
        map_ = CFBundleOpenBundleResourceMap(other_.get());
    }
    void TearDown() override {
        UseResFile(kApplicationResFile);
        CFBundleCloseBundleResourceMap(other_.get(), map_);
        _CFBundleSetMainBundle(nullptr);
    }
    CFRef<CFBundleRef> main_, other_;
    SInt16 map_ = -1;
};

} // namespace

TEST_F(StringResources, ListOfTheCurrentFile) {
    UseResFile(kApplicationResFile);
    // Count, then each item length-prefixed; an item too long or not a string is empty.
    const std::string expected = std::string("\x00\x04", 2) + "\x0F" + "Unknown keyword" + "\x0D" +
                                 "Caf\xC3\xA9 au lait" + std::string("\x00\x00", 2);
    EXPECT_EQ(bytes(Get1Resource(kSTRn, -8900)), expected);
    EXPECT_EQ(ResError(), noErr);

    struct Case {
        const char* name;
        ResType type;
        SInt16 id;
    };
    for (const Case& c :
         {Case{"no such list", kSTRn, 999}, Case{"another type", 0x4D454E55, 231}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Get1Resource(c.type, c.id), nullptr);
        EXPECT_EQ(ResError(), resNotFound);
    }
    UseResFile(kSystemResFile); // holds no lists
    EXPECT_EQ(Get1Resource(kSTRn, 231), nullptr);
}

TEST_F(StringResources, ChainFromTheCurrentFileOn) {
    const std::string other = std::string("\x00\x01\x0B", 3) + "Other Title";
    UseResFile(kSystemResFile); // before every map: the whole chain, newest map first
    EXPECT_EQ(bytes(GetResource(kSTRn, 231)), other);
    UseResFile(kApplicationResFile); // the main bundle's only
    EXPECT_EQ(bytes(GetResource(kSTRn, 231)).substr(0, 3), std::string("\x00\x03\x0F", 3));
    EXPECT_EQ(GetResource(kSTRn, 999), nullptr);
    EXPECT_EQ(ResError(), resNotFound);
}
