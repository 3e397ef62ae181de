// The plug-in's bundle and localised strings: lookups into bounded buffers, and caches kept per
// bundle identifier so that plug-ins sharing a process never see each other's bundle.
#include "TestSupport.h"

#include <cstring>

#include "pdeutils/PDEBundle.h"
#include "pdeutils/PDEIdentity.h"

namespace {

using namespace testsupport;

// Each test starts with the test bundles registered and PDEBundle initialised from GetBundleRef,
// and ends with MyFreeBundle and MyFreeTitle, so bundles and titles fetched in one test are not
// left over for the next.
class PDEBundleTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestBundles();
        PDEBundle::InitBundle(GetBundleRef());
        ASSERT_NE(PDEBundle::GetBundle(), nullptr);
    }
    void TearDown() override {
        MyFreeBundle();
        MyFreeTitle();
    }
};

TEST_F(PDEBundleTest, LocalizedStringIntoBuffer) {
    // Each case gives the key, the size passed as the buffer's capacity, the expected text and
    // whether one beep is expected. A beep marks a text that was cut: "Long" with size 11 keeps 10
    // bytes plus the terminator, and "Accented" with size 5 stops at "Caf" because the two bytes
    // of the accented letter do not both fit.
    struct {
        const char* key;
        UInt32 size;
        const char* text;
        bool beeps;
    } cases[] = {
        {"PDE Panel Title", 64, "Test Options", false},
        {"No such key", 64, "", false},
        {"Empty", 64, "", false},
        {"Same", 64, "Same", false}, // a text equal to its key is still a text
        {"Long", 11, "abcdefghij", true},
        {"Accented", 5, "Caf", true}, // never half a character
        {"Accented", 6, "Caf\xC3\xA9", true},
    };
    for (const auto& c : cases) {
        CFStringRef key = Str(c.key);
        char buffer[80];
        // The '#' fill lets the check on buffer[c.size] catch any byte written at or beyond the
        // size given.
        std::memset(buffer, '#', sizeof buffer);
        // The beep count is sampled just before the call, so the difference counts only beeps from
        // this lookup.
        UInt32 beeps = _SysBeepCount();
        UInt32 length = PDEBundle::GetLocalizedString(key, buffer, c.size);
        EXPECT_STREQ(buffer, c.text) << c.key;
        EXPECT_EQ(length, std::strlen(c.text)) << c.key;
        EXPECT_EQ(_SysBeepCount() - beeps, c.beeps ? 1u : 0u) << c.key;
        EXPECT_EQ(buffer[c.size], '#') << c.key; // nothing written past the size
        CFRelease(key);
    }
    // With size zero nothing may be written, not even a terminator, so the buffer keeps "xy" and
    // the length is 0.
    char none[4] = "xy";
    EXPECT_EQ(PDEBundle::GetLocalizedString(CFSTR("PDE Panel Title"), none, 0), 0u);
    EXPECT_STREQ(none, "xy");
}

TEST_F(PDEBundleTest, CFStringLookups) {
    CFStringRef title = PDEBundle::GetLocalizedCFString(CFSTR("PDE Panel Title"));
    EXPECT_EQ(Text(title), "Test Options");
    CFRelease(title);
    EXPECT_EQ(PDEBundle::GetLocalizedCFString(CFSTR("No such key")), nullptr);
    // A key missing from a named table gives the key itself ("Retry"), whereas
    // GetLocalizedCFString gives null for a missing key. Non-null results are released by the
    // caller.
    CFStringRef ok = PDEBundle::GetLocalizedCFStringFromFile(CFSTR("OK"), CFSTR("Dialogs"));
    EXPECT_EQ(Text(ok), "Fine");
    CFRelease(ok);
    CFStringRef missing = PDEBundle::GetLocalizedCFStringFromFile(CFSTR("Retry"), CFSTR("Dialogs"));
    EXPECT_EQ(Text(missing), "Retry");
    CFRelease(missing);
    CFStringRef other = PDEBundle::GetLocalizedCFString(
        CFSTR("PDE Panel Title"),
        CFBundleGetBundleWithIdentifier(CFSTR("com.vanta.test.print.pde.OtherPane")));
    EXPECT_EQ(Text(other), "Other Options");
    CFRelease(other);

    char out[8];
    EXPECT_TRUE(
        PDEBundle::ConvertCFString(CFSTR("abc"), out, sizeof out, kCFStringEncodingMacRoman));
    UInt32 beeps = _SysBeepCount();
    // A character with no MacRoman form makes the conversion fail with one beep and an empty
    // output string.
    EXPECT_FALSE(
        PDEBundle::ConvertCFString(CFSTR("\u4e2d"), out, sizeof out, kCFStringEncodingMacRoman));
    EXPECT_EQ(_SysBeepCount() - beeps, 1u);
    EXPECT_STREQ(out, "");
}

TEST_F(PDEBundleTest, CachesAreKeyedByIdentifier) {
    CFStringRef testID = Str(kTestBundleID);
    CFStringRef otherID = Str(kOtherBundleID);
    CFBundleRef test = MyGetBundle(testID);
    CFBundleRef other = MyGetBundle(otherID);
    ASSERT_NE(test, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(test, other);
    // A second lookup of the same identifier returns the same bundle, not a new one.
    EXPECT_EQ(MyGetBundle(testID), test);
    EXPECT_EQ(Text(CFBundleGetIdentifier(other)), kOtherBundleID);

    EXPECT_EQ(Text(MyGetCustomTitle(true, testID)), "Test Pane Custom Title");
    EXPECT_EQ(Text(MyGetCustomTitle(true, otherID)), "Other Pane Custom Title");
    EXPECT_EQ(MyGetCustomTitle(false, testID), nullptr);
    EXPECT_EQ(Text(MyGetTitle(testID)), "Test Pane Custom Title");
    EXPECT_EQ(MyGetBundle(CFSTR("com.vanta.nobody")), nullptr);

    CFURLRef contents = CreatePDEContentsURL(otherID);
    char path[4096];
    ASSERT_TRUE(CFURLGetFileSystemRepresentation(contents, true, (UInt8*)path, sizeof path));
    // The last 24 characters are exactly "OtherPDE.plugin/Contents" (8 + 7 + 9).
    EXPECT_EQ(std::string(path).substr(std::string(path).size() - 24), "OtherPDE.plugin/Contents");
    CFRelease(contents);
    EXPECT_EQ(CreatePDEContentsURL(CFSTR("com.vanta.nobody")), nullptr);
    CFRelease(testID);
    CFRelease(otherID);
}

TEST_F(PDEBundleTest, MainBundleLookupCopiesOnlyWhatFits) {
    // The free GetLocalizedString reads the main bundle, set here to the other pane and reset to
    // null at the end so later tests see no main bundle.
    _CFBundleSetMainBundle(
        CFBundleGetBundleWithIdentifier(CFSTR("com.vanta.test.print.pde.OtherPane")));
    char buffer[32];
    EXPECT_EQ(GetLocalizedString(CFSTR("PDE Panel Title"), buffer, sizeof buffer), 13u);
    EXPECT_STREQ(buffer, "Other Options");
    // The return is the text's full length even when it does not fit: "Other Options" is 13 bytes,
    // and size 13 leaves no room for the terminator, so nothing is copied and the buffer is left
    // empty.
    EXPECT_EQ(GetLocalizedString(CFSTR("PDE Panel Title"), buffer, 13), 13u);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(GetLocalizedString(CFSTR("No such key"), buffer, sizeof buffer), 0u);
    _CFBundleSetMainBundle(nullptr);
}

} // namespace
