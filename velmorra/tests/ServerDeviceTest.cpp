// Devices, trays, colorants, messages, pretty names and jobs.
#include "velmorra/ServerDevice.h"
#include "platform/cf/CFStringUTF8.h"
#include "velmorra/Attributes.h"
#include "velmorra/Localization.h"
#include "velmorra/ServerInfo.h"
#include "velmorra/Velmorra.h"
#include "velmorra/tests/VelmorraTestSupport.h"

#include <gmock/gmock.h>

#include <cstring>
#include <memory>

using testing::HasSubstr;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// Converts without taking ownership of s, unlike the helper used for localisation lookups; a null
// string maps to "(null)".
std::string Text(CFStringRef s) {
    return s == nullptr ? "(null)" : CFStringToUTF8(s);
}

} // namespace

// Each test owns one client, and the ServerInfo returned by Connect belongs to it until TearDown.
class ServerDeviceTest : public TolvTest {
protected:
    // Connects to `address` with the localisation open and its strings cached, as the panels do.
    ServerInfo* Connect(const char* address) {
        mClient = std::make_unique<Velmorra>(address, 0);
        EXPECT_TRUE(mClient->ConnectToServer(false));
        Localization* l = mClient->GetLocalizationObject();
        // The object may be null or its open may fail; strings are cached only for a session that
        // opened with 0.
        if (l != nullptr && l->OpenSession(0) == 0) {
            l->CacheStrings();
        }
        return mClient->GetServerInfoObject();
    }
    void TearDown() override {
        mClient.reset();
        TolvTest::TearDown();
    }

    std::unique_ptr<Velmorra> mClient;
};

TEST_F(ServerDeviceTest, TraysWithLocalisedNamesAndMediaFallbacks) {
    // This bundle gives en_US, so localised tray and media names come out in English.
    SetTestBundle(TestBundle("PlainPane")); // locale en_US
    ServerInfo* info = Connect("127.0.0.2");
    ASSERT_EQ(info->GetNumDevices(), 1);
    // The fetch writes log lines to stderr, such as the one for the limited level of Tray 2, and
    // the capture keeps them out of the test output.
    CaptureStderr();
    ServerDevice* device = info->FetchDeviceInfo(0);
    GetCapturedStderr();
    ASSERT_NE(device, nullptr);
    ASSERT_EQ(device->GetTrayCount(), 3);
    struct Row {
        const char* name;
        const char* media;
        const char* type;
        int32_t capacity, level;
    } rows[] = {
        {"Upper Tray", "Plain Paper", "Plain Paper", 500, 250}, // localised keywords
        {"Tray 2", "Bond", "unknown", 100, 100},                // second-choice media, limited
        {"unknown", "Transparency", "unknown", 200, 0},         // entry 3 of the media list
    };
    for (int i = 0; i < 3; ++i) {
        TrayInfo* t = device->GetTrayInfo(i);
        EXPECT_EQ(Text(t->GetTrayName()), rows[i].name) << i;
        EXPECT_EQ(Text(t->GetMediaName()), rows[i].media) << i;
        EXPECT_EQ(Text(t->GetMediaType()), rows[i].type) << i;
        EXPECT_EQ(t->GetMaxCapacity(), rows[i].capacity) << i;
        EXPECT_EQ(t->GetCurrentLevel(), rows[i].level) << i;
    }
    // Valid indices are 0 to count−1; both 3 and −1 give null rather than failing.
    EXPECT_EQ(device->GetTrayInfo(3), nullptr);
    EXPECT_EQ(device->GetTrayInfo(-1), nullptr);
    // A fetch whose attribute reads succeed marks the device loaded.
    EXPECT_TRUE(device->IsLoaded());
}

// This server reports twelve trays. The device keeps ten, numbered from "Tray 1", and without a
// media list the media name is "unknown".
TEST_F(ServerDeviceTest, TwelveTraysGiveTenAndNoMediaListGivesUnknown) {
    CaptureStderr();
    ServerDevice* device = Connect("127.0.0.3")->FetchDeviceInfo(0);
    GetCapturedStderr();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->GetTrayCount(), 10);
    EXPECT_EQ(Text(device->GetTrayInfo(9)->GetTrayName()), "Tray 10");
    EXPECT_EQ(Text(device->GetTrayInfo(9)->GetMediaName()), "unknown");
    // The iterator range and GetTrayCount agree on the capped count.
    EXPECT_EQ(std::distance(device->TrayBegin(), device->TrayEnd()), 10);
}

// This server offers more colorants than kMaxColorants, so the count stops there. The first
// colorant has no name, so its name is null.
TEST_F(ServerDeviceTest, ColorantCountIsBounded) {
    ServerDevice* device = Connect("127.0.0.3")->FetchDeviceInfo(0);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->GetColorCount(), ServerDevice::kMaxColorants);
    EXPECT_EQ(device->GetColorInfo(0)->GetColorName(), nullptr); // no value on the server
}

// Colorant values come through as read. The fourth colorant's capacity of −2 is not corrected, and
// index 4 lies outside the four colorants.
TEST_F(ServerDeviceTest, Colorants) {
    CaptureStderr();
    ServerDevice* device = Connect("127.0.0.2")->FetchDeviceInfo(0);
    GetCapturedStderr();
    ASSERT_EQ(device->GetColorCount(), 4);
    EXPECT_EQ(Text(device->GetColorInfo(0)->GetColorName()), "Cyan");
    EXPECT_EQ(device->GetColorInfo(0)->GetLevel(), 12);
    EXPECT_EQ(device->GetColorInfo(3)->GetMaxCapacity(), -2);
    EXPECT_EQ(device->GetColorInfo(4), nullptr);
    EXPECT_EQ(std::distance(device->ColorBegin(), device->ColorEnd()), 4);
}

TEST(TrayLevel, AboveCapacityIsLimitedWithOneLinePerSet) {
    // Options are reset to their defaults so that limiting happens under the default settings.
    ClientOptions() = VelmorraOptions{};
    // A tray built with null strings and capacity 100, outside any device.
    TrayInfo tray(nullptr, nullptr, nullptr, 100);
    CaptureStderr();
    tray.SetTrayLevel(150);
    std::string err = GetCapturedStderr();
    EXPECT_EQ(tray.GetCurrentLevel(), 100);
    // Exactly one stderr line per limited set, naming the requested level and the capacity.
    EXPECT_EQ(err, "TrayInfo::SetTrayLevel currentLevel 150 > mMaxCapacity 100, limiting\n");
}

// By default a negative level is dropped silently and the old level stays. With
// negativeTrayLevelIsZero it becomes 0 and one line is logged.
TEST(TrayLevel, NegativeLevelIsIgnoredOrZeroWithTheOption) {
    struct Case {
        bool zero;
        int32_t expected;
        const char* line;
    } cases[] = {
        {false, 40, ""},
        {true, 0, "TrayInfo::SetTrayLevel currentLevel -3 < 0, limiting\n"},
    };
    for (const Case& c : cases) {
        ClientOptions().negativeTrayLevelIsZero = c.zero;
        TrayInfo tray(nullptr, nullptr, nullptr, 100);
        // Setting 40 first lets the test tell "ignored" (stays 40) from "zeroed" (0).
        tray.SetTrayLevel(40);
        CaptureStderr();
        tray.SetTrayLevel(-3);
        EXPECT_EQ(GetCapturedStderr(), c.line);
        EXPECT_EQ(tray.GetCurrentLevel(), c.expected);
    }
    // Options are restored so that the negative-level option does not carry into later tests.
    ClientOptions() = VelmorraOptions{};
}

// A device that is already loaded is not rebuilt on a second fetch: no tray queries are made and
// only level attributes are read again.
TEST_F(ServerDeviceTest, SecondFetchRereadsOnlyLevels) {
    ServerInfo* info = Connect("127.0.0.3");
    info->FetchDeviceInfo(0);
    tolvsim::ClearCallLog();
    info->FetchDeviceInfo(0);
    EXPECT_TRUE(tolvsim::CallsNamed("DEV_getTrayInfo").empty());
    auto reads = tolvsim::CallsNamed("ATTR_getAttributeValues");
    // Ten level reads for the ten kept trays plus one per colorant up to kMaxColorants.
    EXPECT_EQ(reads.size(), 10u + ServerDevice::kMaxColorants);
    for (const std::string& line : reads) {
        EXPECT_THAT(line, HasSubstr("Level,")) << "only levels are read again";
    }
}

// When the attribute session fails, the fetch still returns a device, but it is not loaded and has
// no trays. Once the fault is cleared, fetching the same index loads it with three trays.
TEST_F(ServerDeviceTest, NotLoadedWhenTheAttributeSessionFails) {
    tolvsim::InjectFault({"ATTR_openSession", -9});
    ServerDevice* device = Connect("127.0.0.2")->FetchDeviceInfo(0);
    ASSERT_NE(device, nullptr);
    EXPECT_FALSE(device->IsLoaded());
    EXPECT_EQ(device->GetTrayCount(), 0);
    tolvsim::ClearFaults();
    CaptureStderr();
    device = mClient->GetServerInfoObject()->FetchDeviceInfo(0);
    GetCapturedStderr();
    EXPECT_TRUE(device->IsLoaded());
    EXPECT_EQ(device->GetTrayCount(), 3);
}

TEST_F(ServerDeviceTest, MessagesAreCutToTheirBuffers) {
    ServerInfo* info = Connect("127.0.0.3");
    info->GetNumDevices();
    ServerDevice* device = info->FetchDeviceInfo(0);
    // A 256-byte buffer holds at most 255 characters plus the terminator. The 8-byte buffer's old
    // content is replaced by the server's empty second message.
    char first[256];
    char second[8] = "old";
    ASSERT_EQ(device->GetMessages(first, sizeof first, second, sizeof second), 0);
    EXPECT_EQ(std::strlen(first), 255u);
    EXPECT_STREQ(second, "");
}

// Only the first GetMessages fails, as the second call shows.
TEST_F(ServerDeviceTest, MessagesOfTheServerAndBuffersKeptOnFailure) {
    ServerDevice* device = Connect("127.0.0.2")->FetchDeviceInfo(0);
    char first[64] = "keep";
    char second[64] = "keep";
    tolvsim::InjectFault({"DEV_getMessages", -20, 1});
    // A failure returns the server's error and writes neither buffer.
    EXPECT_EQ(device->GetMessages(first, sizeof first, second, sizeof second), -20);
    EXPECT_STREQ(first, "keep");
    ASSERT_EQ(device->GetMessages(first, sizeof first, second, sizeof second), 0);
    EXPECT_STREQ(first, "Ready");
    EXPECT_STREQ(second, "Cyan toner low");
}

// This server has one device, so only index 0 is accepted.
TEST_F(ServerDeviceTest, DeviceIndexOutsideTheServerIsRefused) {
    ServerInfo* info = Connect("127.0.0.2");
    EXPECT_EQ(info->FetchDeviceInfo(1), nullptr);
    EXPECT_EQ(info->FetchDeviceInfo(-1), nullptr);
}

// The names are fetched through a ticket and hold one entry, index 1 gives null, and the object is
// idle again once the ticket has finished.
TEST_F(ServerDeviceTest, PrettyNamesThroughATicket) {
    ServerInfo* info = Connect("127.0.0.2");
    ASSERT_TRUE(info->GetPrettyNames());
    EXPECT_EQ(info->CountPrettyNames(), 1);
    EXPECT_STREQ(info->GetPrettyNameIndex(0), "Tavrel Zul-ii 9000");
    EXPECT_EQ(info->GetPrettyNameIndex(1), nullptr);
    EXPECT_EQ(info->GetState(), SessionBasedClass::kStateIdle);
    EXPECT_EQ(tolvsim::CallsNamed("DEV_getPrettyDeviceNameList").front(),
              "DEV_getPrettyDeviceNameList(h,t)");
}

// The fault is set before Connect and still fires at GetPrettyNames. The call returns false,
// records −31 as the last error and leaves no names.
TEST_F(ServerDeviceTest, FailedPrettyNameTicketGivesNoNames) {
    tolvsim::InjectFault({"DEV_getPrettyDeviceNameList", -31});
    ServerInfo* info = Connect("127.0.0.2");
    EXPECT_FALSE(info->GetPrettyNames());
    EXPECT_EQ(info->GetLastError(), -31);
    EXPECT_EQ(info->CountPrettyNames(), 0);
}

// Any failure to count jobs yields −1, not the server's error code.
TEST_F(ServerDeviceTest, NumberOfJobs) {
    EXPECT_EQ(Connect("127.0.0.2")->GetNumberOfJobs(), 3);
    tolvsim::InjectFault({"JOBM_getNumJobs", -4});
    EXPECT_EQ(mClient->GetServerInfoObject()->GetNumberOfJobs(), -1);
}

// CheckAllScopes writes one "name, two tabs, value" line per attribute to stderr.
TEST_F(ServerDeviceTest, AttributeListing) {
    ServerDevice* device = Connect("127.0.0.2")->FetchDeviceInfo(0);
    CaptureStderr();
    device->CheckAllScopes();
    std::string listing = GetCapturedStderr();
    EXPECT_THAT(listing, HasSubstr("vidInputNumOfTrays\t\t3\n"));
    EXPECT_THAT(listing, HasSubstr("vidMarkerColorant4Value\t\tBlack\n"));
}

// A missing attribute reads as 0 when taken as an integer and as null when taken as a string. The
// string read gives the raw "Plain", not the localised name.
TEST_F(ServerDeviceTest, AttributeReads) {
    Connect("127.0.0.2");
    Attributes a(mClient.get());
    ASSERT_EQ(a.OpenSession(), 0);
    EXPECT_TRUE(a.IsOpen());
    EXPECT_EQ(a.GetTrayCount(0), 3);
    EXPECT_EQ(a.GetAttributeSingleAsInt("vidMissing", 0), 0);
    EXPECT_EQ(a.GetAttributeSingleAsCFString("vidMissing", 0, false), nullptr);
    CFStringRef plain = a.GetAttributeSingleAsCFString("vidInput1MediaName", 0, false);
    EXPECT_EQ(Text(plain), "Plain");
    // Strings from GetAttributeSingleAsCFString are released by the caller.
    CFRelease(plain);
}
