// Application preferences: one private property-list file per domain under the home folder.
#include "platform/cf/CoreFoundation.h"

#include "platform/cf/CFRef.h"
#include "platform/cf/CFStringUTF8.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

class CFPreferencesTest : public ::testing::Test {
protected:
    // mkdtemp replaces the XXXXXX in place and creates the folder. HOME then points at it, so
    // every preferences file the tests write lands inside it.
    void SetUp() override {
        char pattern[] = "/tmp/cfprefs.XXXXXX";
        mHome = mkdtemp(pattern);
        const char* old = std::getenv("HOME");
        mOldHome = old != nullptr ? old : "";
        setenv("HOME", mHome.c_str(), 1);
    }
    // HOME is restored before the folder is removed, so later tests see the old value.
    void TearDown() override {
        setenv("HOME", mOldHome.c_str(), 1);
        std::filesystem::remove_all(mHome);
    }
    // The path layout the tests expect: Library/Preferences under the home folder, with one file
    // named after each domain plus ".plist".
    std::string File(const char* domain) const {
        return mHome + "/Library/Preferences/" + domain + ".plist";
    }
    static std::string StringValue(CFStringRef key, CFStringRef domain) {
        CFRef<CFPropertyListRef> value(CFPreferencesCopyAppValue(key, domain));
        return value && CFGetTypeID(value.get()) == CFStringGetTypeID()
                   ? CFStringToUTF8(static_cast<CFStringRef>(value.get()))
                   : "<none>";
    }

    std::string mHome;
    std::string mOldHome;
};

TEST_F(CFPreferencesTest, ValuesAreWrittenOnSynchroniseWithMode0600) {
    CFPreferencesSetAppValue(CFSTR("Owner"), CFSTR("Ann"), CFSTR("com.example.a"));
    EXPECT_EQ(StringValue(CFSTR("Owner"), CFSTR("com.example.a")), "Ann");
    // Setting a value only changes what this process reads; nothing reaches disk until
    // synchronise.
    EXPECT_FALSE(std::filesystem::exists(File("com.example.a")));
    ASSERT_TRUE(CFPreferencesAppSynchronize(CFSTR("com.example.a")));
    struct stat st {};
    ASSERT_EQ(stat(File("com.example.a").c_str(), &st), 0);
    // Only the permission bits are compared: the file must be readable and writable by its owner
    // alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // No temporary file is left beside it.
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(mHome + "/Library/Preferences")) {
        // A .plist or .lock entry is allowed; anything else, such as a leftover temporary file, is
        // counted.
        entries += e.path().extension() == ".plist" || e.path().extension() == ".lock" ? 0 : 1;
    }
    EXPECT_EQ(entries, 0);
}

TEST_F(CFPreferencesTest, AnotherWriterKeepsTheKeysItDidNotChange) {
    // A file written by someone else since this process read the domain.
    CFPreferencesSetAppValue(CFSTR("Mine"), CFSTR("1"), CFSTR("com.example.b"));
    // The file is written after Mine was set, so its contents are new to this process when it
    // synchronises.
    std::filesystem::create_directories(mHome + "/Library/Preferences");
    std::ofstream(File("com.example.b"))
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>Theirs</key><string>2</string></dict></plist>\n";
    // Synchronise must merge: the key set here and the key only the file holds both survive.
    ASSERT_TRUE(CFPreferencesAppSynchronize(CFSTR("com.example.b")));
    EXPECT_EQ(StringValue(CFSTR("Mine"), CFSTR("com.example.b")), "1");
    EXPECT_EQ(StringValue(CFSTR("Theirs"), CFSTR("com.example.b")), "2");
}

TEST_F(CFPreferencesTest, ANullValueRemovesTheKey) {
    CFPreferencesSetAppValue(CFSTR("Gone"), CFSTR("x"), CFSTR("com.example.c"));
    ASSERT_TRUE(CFPreferencesAppSynchronize(CFSTR("com.example.c")));
    CFPreferencesSetAppValue(CFSTR("Gone"), nullptr, CFSTR("com.example.c"));
    // The removal itself must be written to disk, not just dropped from memory.
    ASSERT_TRUE(CFPreferencesAppSynchronize(CFSTR("com.example.c")));
    EXPECT_EQ(StringValue(CFSTR("Gone"), CFSTR("com.example.c")), "<none>");
    std::ifstream in(File("com.example.c"));
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Even the key's name must be gone from the file text.
    EXPECT_EQ(text.find("Gone"), std::string::npos);
}

TEST_F(CFPreferencesTest, ADamagedFileReadsAsEmptyAndIsReplaced) {
    std::filesystem::create_directories(mHome + "/Library/Preferences");
    std::ofstream(File("com.example.d")) << "not a property list";
    // The damaged file reads as empty rather than failing.
    EXPECT_EQ(StringValue(CFSTR("Any"), CFSTR("com.example.d")), "<none>");
    CFPreferencesSetAppValue(CFSTR("Any"), CFSTR("v"), CFSTR("com.example.d"));
    ASSERT_TRUE(CFPreferencesAppSynchronize(CFSTR("com.example.d")));
    EXPECT_EQ(StringValue(CFSTR("Any"), CFSTR("com.example.d")), "v");
}

TEST_F(CFPreferencesTest, DomainsThatAreNotPlainFileNamesAreRefused) {
    // A parent reference, a slash, a leading dot and an empty name. Each is refused at set, read
    // and synchronise.
    for (CFStringRef domain : {CFSTR("../escape"), CFSTR("a/b"), CFSTR(".hidden"), CFSTR("")}) {
        CFPreferencesSetAppValue(CFSTR("K"), CFSTR("v"), domain);
        EXPECT_EQ(StringValue(CFSTR("K"), domain), "<none>");
        EXPECT_FALSE(CFPreferencesAppSynchronize(domain));
    }
    // This is where "../escape" would land if it were joined to the preferences folder.
    EXPECT_FALSE(std::filesystem::exists(mHome + "/Library/escape.plist"));
}

TEST_F(CFPreferencesTest, AStoredValueIsACopy) {
    CFRef<CFMutableStringRef> text(CFStringCreateMutable(nullptr, 0));
    CFStringAppend(text.get(), CFSTR("before"));
    // Stored while the string reads "before"; the later append must not show through.
    CFPreferencesSetAppValue(CFSTR("T"), text.get(), CFSTR("com.example.e"));
    CFStringAppend(text.get(), CFSTR(" and after"));
    EXPECT_EQ(StringValue(CFSTR("T"), CFSTR("com.example.e")), "before");
}

// Runs its cases in a child process that ends the way a program does.
using CFPreferencesDeathTest = CFPreferencesTest;

// A regular file at Library blocks creating Library/Preferences, so synchronise must fail; exit
// code 3 would mean it claimed success. The stderr matcher rejects "runtime error", the text
// sanitizers print on undefined behaviour while the cache is torn down.
TEST_F(CFPreferencesDeathTest, ChangesThatCannotBeWrittenAreReleasedCleanlyAtExit) {
    // A removal and constant values are still waiting in the domain's cache when the process
    // ends, because the preferences folder cannot be made; the cache is destroyed at exit and
    // releases them then.
    EXPECT_EXIT(
        {
            CFPreferencesSetAppValue(CFSTR("Owner"), nullptr, CFSTR("com.example.f"));
            CFPreferencesSetAppValue(CFSTR("Kept"), kCFBooleanTrue, CFSTR("com.example.f"));
            CFPreferencesSetAppValue(CFSTR("Limit"), kCFNumberPositiveInfinity,
                                     CFSTR("com.example.f"));
            std::ofstream(mHome + "/Library") << "a file where the folder belongs\n";
            const bool written = CFPreferencesAppSynchronize(CFSTR("com.example.f"));
            std::exit(written ? 3 : 0);
        },
        ::testing::ExitedWithCode(0), ::testing::Not(::testing::HasSubstr("runtime error")));
}

} // namespace
