// CFPlugIn: the count of live instances per factory, factories found by type, and refused
// plug-ins.
#include "ToolkitTestSupport.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace toolkit_test;

namespace {

// The UUID strings of one plug-in type and two factories, which must match the fixture bundle's
// Info.plist.
const char* const kPDEType = "BDB091F4-E57F-11D3-B5CC-0050E4603277";
const char* const kFirstFactory = "5B1C4E10-0F4D-4C55-9B7E-0A1B2C3D4E5F";
const char* const kSecondFactory = "6C2D5F21-1A5E-4D66-8C8F-1B2C3D4E5F60";

// Returns a new UUID made from its string form, owned by the CFRef.
CFRef<CFUUIDRef> uuid(const char* s) {
    return CFRef<CFUUIDRef>(CFUUIDCreateFromString(nullptr, cf(s).get()));
}

// Converts an array of CFUUIDs into their string forms, keeping the array's order. The comparisons
// rely on this string form matching the spelling of the constants above.
std::vector<std::string> uuids(CFArrayRef array) {
    std::vector<std::string> out;
    for (CFIndex i = 0; i < CFArrayGetCount(array); ++i) {
        CFRef<CFStringRef> s(
            CFUUIDCreateString(nullptr, static_cast<CFUUIDRef>(CFArrayGetValueAtIndex(array, i))));
        out.push_back(text(s.get()));
    }
    return out;
}

} // namespace

TEST(PlugInTest, InstanceCountPerFactory) {
    CFRef<CFUUIDRef> a = uuid(kFirstFactory);
    CFRef<CFUUIDRef> b = uuid(kSecondFactory);
    CFPlugInAddInstanceForFactory(a.get());
    CFPlugInAddInstanceForFactory(a.get());
    CFPlugInAddInstanceForFactory(b.get());
    // A null factory leaves the counts for a and b unchanged, as the checks below show.
    CFPlugInAddInstanceForFactory(nullptr);
    EXPECT_EQ(_CFPlugInGetInstanceCountForFactory(a.get()), 2);
    EXPECT_EQ(_CFPlugInGetInstanceCountForFactory(b.get()), 1);
    CFPlugInRemoveInstanceForFactory(a.get());
    EXPECT_EQ(_CFPlugInGetInstanceCountForFactory(a.get()), 1);
    // An equal UUID made separately counts for the same factory.
    CFPlugInRemoveInstanceForFactory(uuid(kFirstFactory).get());
    CFPlugInRemoveInstanceForFactory(a.get()); // none left: stays at 0
    EXPECT_EQ(_CFPlugInGetInstanceCountForFactory(a.get()), 0);
    CFPlugInRemoveInstanceForFactory(b.get());
    EXPECT_EQ(_CFPlugInGetInstanceCountForFactory(b.get()), 0);
}

TEST(PlugInTest, FactoriesByType) {
    CFRef<CFURLRef> url = fileURL(fixturePath("Fixture.plugin"));
    // CFPlugInCreate returns a bundle, and CFPlugInGetBundle returns that same object.
    CFRef<CFBundleRef> plugIn(CFPlugInCreate(nullptr, url.get()));
    ASSERT_NE(plugIn.get(), nullptr);
    EXPECT_EQ(CFPlugInGetBundle(plugIn.get()), plugIn.get());

    struct Case {
        const char* type;
        std::vector<std::string> expected;
    };
    // Factories come back in the order expected here. A type with no factories yields an empty
    // array, not null, since uuids counts it directly.
    const Case cases[] = {
        {kPDEType, {kFirstFactory, kSecondFactory}},
        {"0E3A6F32-2B6F-4E77-9D90-2C3D4E5F6071", {kSecondFactory}},
        {"00000000-0000-0000-0000-000000000001", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        CFRef<CFArrayRef> inPlugIn(
            CFPlugInFindFactoriesForPlugInTypeInPlugIn(uuid(c.type).get(), plugIn.get()));
        EXPECT_EQ(uuids(inPlugIn.get()), c.expected);
    }

    // The fixture has no executable: making an instance fails and tells why.
    EXPECT_EQ(CFPlugInInstanceCreate(nullptr, uuid(kFirstFactory).get(), uuid(kPDEType).get()),
              nullptr);
    CFRef<CFStringRef> why(_CFPlugInCopyLastLoadError());
    EXPECT_NE(text(why.get()).find("Fixture.so"), std::string::npos) << text(why.get());
    // This UUID was never registered as a factory, so the reason given is "not registered".
    EXPECT_EQ(CFPlugInInstanceCreate(nullptr, uuid("00000000-0000-0000-0000-000000000002").get(),
                                     uuid(kPDEType).get()),
              nullptr);
    CFRef<CFStringRef> unknown(_CFPlugInCopyLastLoadError());
    EXPECT_NE(text(unknown.get()).find("not registered"), std::string::npos) << text(unknown.get());
}

TEST(PlugInTest, MalformedPlugInsAreRefused) {
    struct Case {
        const char* name;
        const char* entries;
        const char* message;
    };
    const Case cases[] = {
        {"factories not a dictionary", "<key>CFPlugInFactories</key><array/>",
         "CFPlugInFactories is not a dictionary"},
        {"factory key not a UUID",
         "<key>CFPlugInFactories</key><dict><key>not-a-uuid</key><string>F</string></dict>",
         "not a factory UUID"},
        {"type lists a non-UUID",
         "<key>CFPlugInTypes</key><dict><key>BDB091F4-E57F-11D3-B5CC-0050E4603277</key>"
         "<array><string>x</string></array></dict>",
         "lists a factory that is not a UUID"},
    };
    // The directory name includes the process id, so separate test runs do not share bundles.
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("toolkit_plugin_" + std::to_string(getpid()));
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own numbered bundle directory, and n also goes into the bundle
        // identifier.
        const auto contents = root / ("Bad" + std::to_string(++n) + ".plugin") / "Contents";
        std::filesystem::create_directories(contents);
        std::ofstream(contents / "Info.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
               "<key>CFBundleIdentifier</key><string>org.example.bad"
            << n << "</string>" << c.entries << "</dict></plist>\n";
        CFRef<CFURLRef> url = fileURL(contents.parent_path().string());
        // A refused plug-in gives back null, and the reason is fetched from the last load error.
        EXPECT_EQ(CFPlugInCreate(nullptr, url.get()), nullptr);
        CFRef<CFStringRef> why(_CFPlugInCopyLastLoadError());
        EXPECT_NE(text(why.get()).find(c.message), std::string::npos) << text(why.get());
    }
    // All of the case bundles are removed together with their root directory.
    std::filesystem::remove_all(root);
}
