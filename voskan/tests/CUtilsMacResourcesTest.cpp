// Resource reads and writes of CUtilsMac, by file, by FSSpec and along the chain;
// CMP's routing to the main thread; the platform utilities.
#include <atomic>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/hitoolbox/CarbonEvents.h"
#include "platform/quickdraw/QDTypes.h"
#include "platform/tests/DecimalCommaLocale.h"
#include "voskan/CMP.h"
#include "voskan/CUtilsMac.h"
#include "voskan/tests/FakeVoskanPlatform.h"

namespace {

using namespace voskantest;

// The string-list resource type read by the code under test; the fixtures build its bytes with
// StringList.
constexpr ResType kSTR = CUtilsMac::kStringListType;
constexpr ResType kPref = 0x50726566; // 'Pref'

// Turns a Pascal string (a length byte, then that many bytes) into std::string so results can be
// compared; {3,'a','b','c'} gives "abc".
std::string Text(const Str255& s) {
    return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

// Only the name is set; the volume and parent directory stay zero. So two Specs of one name
// compare equal, and the fake's FSpOpenResFile finds a file by this name alone.
FSSpec Spec(const char* name) {
    FSSpec spec{};
    spec.name[0] = static_cast<unsigned char>(std::strlen(name));
    std::memcpy(spec.name + 1, name, spec.name[0]);
    return spec;
}

// Files: 1 the application's (current), 5 a plug-in's, 9 a settings file known by name.
class CUtilsMacResources : public WithFakePlatform {
protected:
    void SetUp() override {
        WithFakePlatform::SetUp();
        // With file 5 current and the chain {5, 1}, a chain lookup tries file 5, then file 1. File
        // 9 joins the chain only while it is opened by name.
        platform.chain = {5, 1};
        platform.current = 5;
        platform.files["Settings"] = 9;
        platform.resources[{1, kSTR, 300}] = StringList({"application"});
        platform.resources[{5, kSTR, 231}] = StringList({"Job Options", "Second"});
        platform.resources[{9, kSTR, 231}] = StringList({"from the settings file"});
        // Five bytes, so the 4-byte buffer cut and the 2- and 4-byte reads can both be checked.
        // File 9's 0xFF 0xFE is too short for a 4-byte read.
        platform.resources[{1, kPref, 128}] = {0x12, 0x34, 0x56, 0x78, 0x9A};
        platform.resources[{9, kPref, 128}] = {0xFF, 0xFE};
    }
};

TEST_F(CUtilsMacResources, StringListsByFileSpecificationAndChain) {
    Str255 out;
    // Index 2 of list 231 is found in file 5 before the chain reaches file 1.
    EXPECT_EQ(CUtilsMac::GetPString(out, 231, 2), noErr); // the chain: file 5 first
    EXPECT_EQ(Text(out), "Second");
    EXPECT_EQ(CUtilsMac::GetPString(out, 300, 1), noErr); // further down the chain
    EXPECT_EQ(Text(out), "application");
    // A failed lookup also empties the output: its length byte becomes 0.
    EXPECT_EQ(CUtilsMac::GetPString(out, 999, 1), resNotFound);
    EXPECT_EQ(out[0], 0);

    // By specification, file 9 is opened, which puts it at the head of the chain, then read and
    // closed. The counters show one open and one close.
    EXPECT_EQ(CUtilsMac::GetPString(Spec("Settings"), out, 231, 1), noErr);
    EXPECT_EQ(Text(out), "from the settings file");
    EXPECT_EQ(platform.opened, 1);
    EXPECT_EQ(platform.closed, 1);
    EXPECT_EQ(platform.chain, (std::vector<SInt16>{5, 1})); // closed again
    // The fake returns -1 for an unknown name, and the call reports resNotFound.
    EXPECT_EQ(CUtilsMac::GetPString(Spec("Absent"), out, 231, 1), resNotFound);

    char text[8];
    // An 8-byte buffer holds 7 characters and the terminator, so "Job Options" is cut to "Job
    // Opt".
    EXPECT_EQ(CUtilsMac::GetCString(5, text, sizeof text, 231, 1), noErr);
    EXPECT_STREQ(text, "Job Opt"); // cut to the buffer
    EXPECT_EQ(CUtilsMac::GetCString(text, sizeof text, 300, 1), noErr);
    EXPECT_STREQ(text, "applica");
    // File 9's list holds one string, so index 2 fails and the buffer is left as the empty C
    // string.
    EXPECT_EQ(CUtilsMac::GetCString(Spec("Settings"), text, sizeof text, 231, 2), resNotFound);
    EXPECT_STREQ(text, "");
    // Every call has put file 5 back as the current file.
    EXPECT_EQ(platform.current, 5);
}

TEST_F(CUtilsMacResources, ResourcesByFileSpecificationAndChain) {
    UInt8 buffer[4] = {};
    size_t length = 0;
    EXPECT_EQ(CUtilsMac::ReadLocalRes(1, kPref, 128, buffer, sizeof buffer, &length), noErr);
    EXPECT_EQ(length, 5u); // the whole size; 4 bytes copied
    EXPECT_EQ(std::vector<UInt8>(buffer, buffer + 4), (std::vector<UInt8>{0x12, 0x34, 0x56, 0x78}));
    // A local read looks only in file 5. File 1's Pref 128 is not seen, and the reported length is
    // reset to 0.
    EXPECT_EQ(CUtilsMac::ReadLocalRes(5, kPref, 128, buffer, sizeof buffer, &length), resNotFound);
    EXPECT_EQ(length, 0u);
    // A chain read starting at file 5 falls through to file 1. Only 2 bytes are copied, but the
    // full size 5 is still reported.
    EXPECT_EQ(CUtilsMac::ReadChainRes(kPref, 128, buffer, 2, &length), noErr);
    EXPECT_EQ(length, 5u);
    EXPECT_EQ(CUtilsMac::ReadRes(Spec("Settings"), kPref, 128, buffer, sizeof buffer, &length),
              noErr);
    EXPECT_EQ(length, 2u);
    EXPECT_EQ(buffer[0], 0xFF);

    SInt16 half = 0;
    SInt32 word = 0;
    // The SInt16 overload reads the first two bytes big-endian: 0x12, 0x34 gives 0x1234.
    EXPECT_EQ(CUtilsMac::ReadLocalRes(1, kPref, 128, half), noErr);
    EXPECT_EQ(half, 0x1234);
    EXPECT_EQ(CUtilsMac::ReadChainRes(kPref, 128, word), noErr);
    EXPECT_EQ(word, 0x12345678);
    // 0xFF, 0xFE gives 0xFFFE, which as a signed 16-bit value is -2.
    EXPECT_EQ(CUtilsMac::ReadLocalRes(9, kPref, 128, half), noErr);
    EXPECT_EQ(half, -2);
    EXPECT_EQ(CUtilsMac::ReadLocalRes(9, kPref, 128, word), resNotFound); // only 2 bytes
    std::vector<UInt8> data;
    // The vector overload takes the whole resource, so its size is 5.
    EXPECT_EQ(CUtilsMac::ReadChainRes(kPref, 128, data), noErr);
    EXPECT_EQ(data.size(), 5u);
    EXPECT_EQ(CUtilsMac::ReadLocalRes(-1, kPref, 128, data), resNotFound);
    EXPECT_EQ(platform.current, 5);
}

TEST_F(CUtilsMacResources, WritesReplaceCountAndDelete) {
    const UInt8 first[] = {1, 2, 3};
    const UInt8 second[] = {9};
    // Writing the same id twice replaces the data. Each write also updates the file, so file 1
    // records two updates.
    EXPECT_EQ(CUtilsMac::WriteLocalRes(1, kPref, 129, first, sizeof first), noErr);
    EXPECT_EQ(CUtilsMac::WriteLocalRes(1, kPref, 129, second, sizeof second), noErr);
    EXPECT_EQ((platform.resources[{1, kPref, 129}]), (std::vector<UInt8>{9}));
    EXPECT_EQ(platform.updates[1], 2);
    // Ids 128 and 129 of type Pref are now in file 1.
    EXPECT_EQ(CUtilsMac::CountRes(1, kPref), 2);
    // Writing by specification opens file 9, adds id 130 there and closes the file again.
    EXPECT_EQ(CUtilsMac::WriteRes(Spec("Settings"), kPref, 130, first, sizeof first), noErr);
    EXPECT_EQ((platform.resources[{9, kPref, 130}]), (std::vector<UInt8>{1, 2, 3}));
    EXPECT_EQ(platform.closed, 1);
    EXPECT_EQ(CUtilsMac::WriteRes(Spec("Absent"), kPref, 130, first, 3), resNotFound);
    // Null data with a nonzero length is rejected with paramErr.
    EXPECT_EQ(CUtilsMac::WriteLocalRes(1, kPref, 131, nullptr, 3), paramErr);

    EXPECT_EQ(CUtilsMac::DeleteRes(1, kPref, 129), noErr);
    EXPECT_EQ(CUtilsMac::DeleteRes(1, kPref, 129), resNotFound);
    EXPECT_EQ(CUtilsMac::CountRes(1, kPref), 1);
    // Removes ids 128 and 130 from file 9. Its string list, of another type, stays.
    EXPECT_EQ(CUtilsMac::DeleteAllRes(9, kPref), noErr);
    EXPECT_EQ(CUtilsMac::CountRes(9, kPref), 0);
    EXPECT_EQ(CUtilsMac::CountRes(9, kSTR), 1); // other types stay
    // An unknown file reference counts as holding nothing.
    EXPECT_EQ(CUtilsMac::CountRes(-1, kPref), 0);
    EXPECT_EQ(platform.current, 5);
}

// A lookup made on a worker thread runs on the main thread while the worker waits.
using ThreadedCUtilsMacResources = CUtilsMacResources;

TEST_F(ThreadedCUtilsMacResources, WorkerCallsRunOnTheMainThread) {
    // On the test's own thread, which is the fake's main thread, the code is not preemptive.
    EXPECT_FALSE(CMP::IsPreemptive());
    std::atomic<bool> done{false};
    std::atomic<bool> preemptive{false};
    Str255 out{};
    // Starts at 1 rather than noErr, so the check at the end shows that the worker really set it.
    OSErr status = 1;
    // The worker's lookup is routed through the platform's RunOnMainThread. The worker blocks
    // until the main thread has run it.
    std::thread worker([&] {
        preemptive = CMP::IsPreemptive();
        status = CUtilsMac::GetPString(5, out, 231, 1);
        done = true;
    });
    // The main thread serves queued calls until the worker is done and the queue is empty. Without
    // this loop the worker would wait forever.
    platform.RunRoutedCallsUntil([&] { return done.load(); });
    worker.join();
    EXPECT_TRUE(preemptive);
    EXPECT_EQ(status, noErr);
    EXPECT_EQ(Text(out), "Job Options");
    // NoteThread records the thread of every lookup, so each recorded id must be the main
    // thread's.
    ASSERT_FALSE(platform.resourceThreads.empty());
    for (std::thread::id id : platform.resourceThreads)
        EXPECT_EQ(id, platform.mainThread);
    EXPECT_EQ(platform.current, 5);

    // The CMP calls themselves.
    std::vector<UInt8> data;
    // Called from the main thread, the CMP calls reach the platform directly.
    EXPECT_EQ(CMP::Get1Resource(kSTR, 231, &data), noErr);
    EXPECT_EQ(CMP::GetResource(kPref, 128, &data), noErr);
    EXPECT_EQ(data.size(), 5u);
    Str255 item;
    CMP::GetIndString(item, 300, 1);
    EXPECT_EQ(Text(item), "application");
}

TEST_F(CUtilsMacResources, ByteCountsWithUnits) {
    // Index 1 is " bytes", 2 " KB", 3 " MB" and 4 " GB". The first entry is left empty.
    platform.resources[{1, kSTR, CUtilsMac::kUnitStringList}] =
        StringList({"", " bytes", " KB", " MB", " GB"});
    // The decimal-comma locale is active for the whole table, yet every expected value uses '.'.
    std::optional<DecimalCommaLocale> comma(std::in_place);
    ASSERT_TRUE(comma->Active()) << DecimalCommaLocale::kMissing;
    struct {
        uint64_t bytes;
        const char* text;
    } const cases[] = {
        {0, "0 bytes"},
        {1023, "1023 bytes"},
        {1024, "1.00 KB"},
        {1536, "1.50 KB"},
        {20 * 1024 + 512, "20.5 KB"},
        {500 * 1024, "500 KB"},
        {3ull * 1024 * 1024 * 1024, "3.00 GB"},
        {4096ull * 1024 * 1024 * 1024, "4096 GB"},
    };
    // Values under 1024 print as whole bytes. Larger values are divided by 1024 up to the unit
    // that brings them under 1024, shown as 1.00, 20.5 or 500 (20992 / 1024 = 20.5). GB is the
    // last unit, so 4096 GB stays above 1024.
    for (const auto& c : cases) {
        char text[32];
        CUtilsMac::GetMBString(c.bytes, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.bytes;
    }
    // The locale is removed before the short-buffer check.
    comma.reset();
    char small[4];
    // A 4-byte buffer keeps "1.5" of "1.50 KB" plus the terminator.
    CUtilsMac::GetMBString(1536, small, sizeof small);
    EXPECT_STREQ(small, "1.5");
}

TEST_F(CUtilsMacResources, TypeCodesFileSpecificationsAndKeys) {
    char code[5];
    // Writes the four type characters and a terminator, which needs the 5-byte buffer.
    CUtilsMac::OSTypeToCStr(kPref, code);
    EXPECT_STREQ(code, "Pref");
    EXPECT_TRUE(CUtilsMac::FSpCompare(Spec("Settings"), Spec("Settings")));
    // Name comparison is case-sensitive.
    EXPECT_FALSE(CUtilsMac::FSpCompare(Spec("Settings"), Spec("settings")));
    FSSpec elsewhere = Spec("Settings");
    // The same name under another parent directory is a different file.
    elsewhere.parID = 7;
    EXPECT_FALSE(CUtilsMac::FSpCompare(Spec("Settings"), elsewhere));
    // Both key checks read platform.modifiers through KeyModifiers.
    EXPECT_FALSE(CUtilsMac::CheckCommandKey());
    platform.modifiers = cmdKey;
    EXPECT_TRUE(CUtilsMac::CheckCommandKey());
    EXPECT_FALSE(CUtilsMac::CheckOptionKey());
    platform.modifiers = optionKey;
    EXPECT_TRUE(CUtilsMac::CheckOptionKey());
}

// An 8-bit pixel map of w x h over `pixels`.
PixMap Map(std::vector<UInt8>& pixels, SInt16 w, SInt16 h, SInt16 depth = 8) {
    // rowBytes is the width, and the bounds are QuickDraw top, left, bottom, right, so the map is
    // h rows of w pixels.
    return PixMap{reinterpret_cast<Ptr>(pixels.data()), w, Rect{0, 0, h, w}, depth};
}

TEST(CUtilsMacRotate, RotationsAboutTheCentre) {
    // A 3x3 map in row order: the rows are 1 2 3, 4 5 6 and 7 8 9.
    std::vector<UInt8> source = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::vector<UInt8> turned(9, 0), back(9, 0), halfTurn(9, 0);
    PixMap src = Map(source, 3, 3), dst = Map(turned, 3, 3);
    EXPECT_EQ(CUtilsMac::RotatePixMap(src, dst, 180), noErr);
    PixMap half = Map(halfTurn, 3, 3);
    CUtilsMac::RotatePixMap(src, half, 180);
    EXPECT_EQ(halfTurn, (std::vector<UInt8>{9, 8, 7, 6, 5, 4, 3, 2, 1}));
    CUtilsMac::RotatePixMap(src, dst, 90);
    // After a clockwise turn, the first row is the old left column read from bottom to top: 7, 4,
    // 1.
    EXPECT_EQ(turned, (std::vector<UInt8>{7, 4, 1, 8, 5, 2, 9, 6, 3})); // clockwise
    PixMap turnedMap = Map(turned, 3, 3), backMap = Map(back, 3, 3);
    // A turn of -90 undoes the 90-degree turn.
    CUtilsMac::RotatePixMap(turnedMap, backMap, -90);
    EXPECT_EQ(back, source);
    // A turn of 0 copies the source unchanged, overwriting the earlier result in dst.
    CUtilsMac::RotatePixMap(src, dst, 0);
    EXPECT_EQ(turned, source);
}

TEST(CUtilsMacRotate, DepthsAndEmptyMaps) {
    std::vector<UInt8> a(16, 1), b(16, 0);
    PixMap eight = Map(a, 4, 4), sixteen = Map(b, 2, 4, 16), one = Map(b, 4, 4, 1);
    // A depth mismatch returns -1, and so does a 1-bit map.
    EXPECT_EQ(CUtilsMac::RotatePixMap(eight, sixteen, 90), -1);
    EXPECT_EQ(CUtilsMac::RotatePixMap(one, one, 90), -1);
    PixMap empty = Map(b, 0, 0);
    // A zero-sized destination receives no pixels, and the call still returns noErr.
    EXPECT_EQ(CUtilsMac::RotatePixMap(eight, empty, 90), noErr);
    EXPECT_EQ(b, std::vector<UInt8>(16, 0));
    // Rows longer than rowBytes are not read or written.
    PixMap lying = Map(b, 4, 4);
    lying.rowBytes = 2;
    EXPECT_EQ(CUtilsMac::RotatePixMap(eight, lying, 90), noErr);
    EXPECT_EQ(b, std::vector<UInt8>(16, 0));
}

} // namespace
