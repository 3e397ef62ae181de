// The level rules and the colorant table that turn the server's numbers into what the display
// shows.
#include <gtest/gtest.h>

#include "plugins/gaugepane/PrinterInfoRecords.h"
#include "velmorra/DeviceColorInfo.h"
#include "velmorra/TrayInfo.h"

#include <climits>
#include <string>

namespace {

// The 64-byte buffer holds the short names and tray names these tests compare.
std::string Text(CFStringRef s) {
    char buffer[64] = "";
    CFStringGetCString(s, buffer, sizeof buffer, kCFStringEncodingUTF8);
    return buffer;
}

// The caller owns the created string, which is why the colour-table test wraps it in CFRef.
CFStringRef NewString(const char* text) {
    return CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
}

// Examples: 1 of 3 gives 33 and 2 of 3 gives 66, so the division truncates; 150 of 100 stays 150;
// 21474836 × 100 = 2147483600 still fits, but 21474837 × 100 exceeds INT32_MAX and gives
// INT32_MAX.
TEST(TonerLevel, FirstRuleThatAppliesGivesTheLevel) {
    struct {
        int32_t current, maximum, level;
    } cases[] = {
        {0, 100, 0},
        {0, -2, 0},
        {-2, 100, -2},
        {-2, 0, -2},
        {-3, 100, 5},
        {1, -2, 25},
        {2, -2, 100},
        {-1, -2, 100},
        {7, -3, 5},
        {7, 0, -2},
        {-1, 0, -2},
        {50, 100, 50},
        {1, 3, 33},
        {2, 3, 66},
        {150, 100, 150},
        {-1, 100, 100},
        {5, -7, 100},
        {-4, -7, 100},
        {21474836, 1, 2147483600},
        {21474837, 1, INT32_MAX},
        {INT32_MAX, 1, INT32_MAX},
        {INT32_MAX, INT32_MAX, 100},
    };
    for (const auto& c : cases) {
        // The failure message names the pair that gave the wrong level.
        EXPECT_EQ(GetTonerLevel(c.current, c.maximum), c.level) << c.current << " of " << c.maximum;
    }
}

// Unlike the colorant level, the tray percent rounds (2 of 3 is 67, 1 of 8 is 12.5 and gives 13),
// caps 150 of 100 at 100, and gives 0 for a zero or negative maximum or a negative current.
TEST(TrayPercent, RoundsAndLimitsToZeroToHundred) {
    struct {
        float current, maximum;
        int32_t percent;
    } cases[] = {
        {250, 500, 50},  {1, 3, 33}, {2, 3, 67},   {1, 8, 13},   {1, 200, 1},   {0, 100, 0},
        {150, 100, 100}, {5, 0, 0},  {-5, 100, 0}, {5, -100, 0}, {-5, -100, 0}, {100, 100, 100},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetTrayPercent(c.current, c.maximum), c.percent)
            << c.current << " of " << c.maximum;
    }
}

// Only exact names ATTR_VPMCV3 to ATTR_VPMCV9 are found; lower case, a trailing space, ATTR_VPMCV1
// and null all give "N/F" with intensity -1.
TEST(ColorTable, ServerNamesGiveShortNamesAndColours) {
    struct {
        const char* name;
        const char* shortName;
        int32_t color;
    } cases[] = {
        {"ATTR_VPMCV3", "R", 205},   {"ATTR_VPMCV4", "G", 341},  {"ATTR_VPMCV5", "B", 409},
        {"ATTR_VPMCV6", "C", 273},   {"ATTR_VPMCV7", "M", 137},  {"ATTR_VPMCV8", "Y", 69},
        {"ATTR_VPMCV9", "K", 33},    {"ATTR_VPMCV1", "N/F", -1}, {"attr_vpmcv9", "N/F", -1},
        {"ATTR_VPMCV9 ", "N/F", -1}, {"Cyan", "N/F", -1},
    };
    for (const auto& c : cases) {
        CFRef<CFStringRef> name(NewString(c.name));
        EXPECT_EQ(Text(GetLocalizedColorName(name.get())), c.shortName) << c.name;
        EXPECT_EQ(GetColorIntensity(name.get()), c.color) << c.name;
    }
    EXPECT_EQ(Text(GetLocalizedColorName(nullptr)), "N/F");
    EXPECT_EQ(GetColorIntensity(nullptr), -1);
}

TEST(InfoRecords, TrayAndColorantRecordsFromTheServersObjects) {
    TrayInfo tray(NewString("Upper"), NewString("Plain"), NewString("Paper"), 400);
    tray.SetTrayLevel(100);
    // Index 2 gives tray number 3; 100 of 400 gives level 25.
    auto trayRecord = MakeTrayRecord(tray, 2);
    EXPECT_EQ(trayRecord->GetNumber(), 3);
    EXPECT_EQ(trayRecord->GetLevel(), 25);
    EXPECT_EQ(Text(trayRecord->GetTrayName()), "Upper");
    EXPECT_EQ(Text(trayRecord->GetMediaName()), "Plain");

    // The level 25 is 50 of 200; the name gives short name "M" and intensity 137 from the colour
    // table.
    DeviceColorInfo colorant(NewString("ATTR_VPMCV7"), 200, 50);
    auto toner = MakeTonerRecord(colorant);
    EXPECT_EQ(toner->GetLevel(), 25);
    EXPECT_EQ(toner->GetColorIntensity(), 137);
    EXPECT_EQ(Text(toner->GetTonerName()), "M");
}

} // namespace
