// The image-shift data model on its own: limits, units and range boxes from PPDs, offsets in
// hundredths of a point, clamping, the ticket entries and the summary lines. The job records are
// checked end to end through the host (ShiftpaneHostTest.cpp).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "pdeutils/JobTicket.h"
#include "pdeutils/PDEBundle.h"
#include "pdeutils/VYRJobTicket.h"
#include "platform/cf/CFStringUTF8.h"
#include "plugins/shiftpane/ImageShiftData.h"
#include "plugins/shiftpane/ImageShiftPDE.h"
#include "ppd/VYRPPD.h"

namespace {

// Turns a CF string into UTF-8 for the expectations; a null string gives "<null>", which differs
// from any expected text, so a missing result shows up as a plain mismatch.
std::string Text(CFStringRef s) {
    if (s == nullptr) {
        return "<null>";
    }
    return CFStringToUTF8(s);
}

// The string is created, so the caller owns it and must CFRelease it, as every use below does.
CFStringRef Str(const char* text) {
    return CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8);
}

CFURLRef PathURL(const std::string& path) {
    return CFURLCreateFromFileSystemRepresentation(kCFAllocatorDefault,
                                                   reinterpret_cast<const UInt8*>(path.c_str()),
                                                   CFIndex(path.size()), false);
}

// Only sample.ppd comes from the shared test data directory; every other name is looked up in the
// plug-in's own test data.
std::string Fixture(const char* name) {
    std::string file = name;
    if (file == "sample.ppd") {
        return std::string(VYR_TESTDATA) + "/ppd/sample.ppd";
    }
    return std::string(VYR_SHIFTPANE_TESTDATA) + "/" + file;
}

// A printer session for one PPD, with its tickets, and the model built from that PPD.
class ImageShiftDataTest : public ::testing::Test {
protected:
    // Runs once before any test of the suite: the plug-in bundle is registered with PDEBundle so
    // that the summary titles and values come from its string tables.
    static void SetUpTestSuite() {
        // The plug-in's bundle: its string tables give the summary texts.
        CFURLRef url = CFURLCreateFromFileSystemRepresentation(
            kCFAllocatorDefault, reinterpret_cast<const UInt8*>(VYR_SHIFTPANE_BUNDLE),
            CFIndex(std::strlen(VYR_SHIFTPANE_BUNDLE)), true);
        CFBundleRef bundle = CFBundleCreate(kCFAllocatorDefault, url);
        CFRelease(url);
        // A failed assertion in a void function only returns from it, so InitBundle is then
        // skipped and the summary tests fail on their texts.
        ASSERT_NE(bundle, nullptr);
        PDEBundle::InitBundle(bundle);
    }

    // Order matters: the session and the PPD are made from the same URL, the model is built from
    // the PPD, and the settings ticket is made from the session.
    void Open(const char* ppdName) {
        CFURLRef url = PathURL(Fixture(ppdName));
        ASSERT_EQ(PCSessionCreateWithPPD(CFSTR("Vanta"), url, nullptr, &mSession), noErr);
        mPPD = std::make_unique<VYRPPD>(url, kParseAll, nullptr);
        CFRelease(url);
        ASSERT_TRUE(mPPD->IsValidPPD());
        mData = std::make_unique<ImageShiftData>(*mPPD);
        mSettings = std::make_unique<PrintSettingsTicket>(mSession);
        ASSERT_TRUE(mSettings->Valid());
    }

    // Releases in the reverse of Open's order, the session last because the ticket was made from
    // it; the null check covers an Open that failed before creating the session.
    void TearDown() override {
        mSettings.reset();
        mData.reset();
        mPPD.reset();
        if (mSession != nullptr) {
            PMRelease(mSession);
        }
    }

    // Puts a string or integer item as saved print settings would hold it.
    void PutString(const char* name, const char* value) {
        // The key is created and owned here; "Units", for example, becomes
        // "com.vanta.imageshift.Units", as TicketEntriesRoundTrip shows.
        CFStringRef key = ImageShiftData::CreateTicketKey(name);
        CFStringRef text = Str(value);
        ASSERT_EQ(mSettings->Set(CFSTR("test"), key, text, false), noErr);
        CFRelease(text);
        CFRelease(key);
    }
    void PutInt(const char* name, SInt32 value) {
        CFStringRef key = ImageShiftData::CreateTicketKey(name);
        ASSERT_EQ(mSettings->Set(CFSTR("test"), key, value, false), noErr);
        CFRelease(key);
    }

    PMPrintSession mSession = nullptr;
    std::unique_ptr<VYRPPD> mPPD;
    std::unique_ptr<ImageShiftData> mData;
    std::unique_ptr<PrintSettingsTicket> mSettings;
};

// ---- Limits, units and range boxes from the PPD ----

struct PPDCase {
    const char* ppd;
    // Whether one group holds all four offsets; flag is whether the enable switch is present.
    bool controls;
    bool flag;
    SInt32 units;
    double minimum, maximum; // front X, in points
    double increment, defaultValue;
    const char* frontMinBox; // in the PPD's default unit
    const char* frontMaxBox;
};

class ImageShiftPPDTest : public ImageShiftDataTest,
                          public ::testing::WithParamInterface<PPDCase> {};

// A PPD without the four offsets has no limits to check, so the case stops once ControlsPresent
// matches.
TEST_P(ImageShiftPPDTest, LimitsUnitsAndRangeBoxes) {
    const PPDCase& c = GetParam();
    Open(c.ppd);
    ASSERT_EQ(mData->ControlsPresent(), c.controls);
    if (!c.controls) {
        return;
    }
    EXPECT_EQ(mData->FlagPresent(), c.flag);
    EXPECT_EQ(mData->Units(), c.units);
    EXPECT_EQ(mData->DefaultUnits(), c.units);
    // Each case expects the same limits for all four offsets.
    for (int i = 0; i < 4; ++i) {
        const ImageShiftData::Limits& limits = mData->GetLimits(i);
        EXPECT_DOUBLE_EQ(limits.minimum, c.minimum) << i;
        EXPECT_DOUBLE_EQ(limits.maximum, c.maximum) << i;
        EXPECT_DOUBLE_EQ(limits.increment, c.increment) << i;
        EXPECT_DOUBLE_EQ(limits.defaultValue, c.defaultValue) << i;
    }
    // Range box 0 is the front minimum and 1 the front maximum, shown with two decimals in a field
    // five wide, so 1.00 reads " 1.00".
    EXPECT_EQ(Text(mData->GetRangeBoxString(0)), c.frontMinBox);
    EXPECT_EQ(Text(mData->GetRangeBoxString(1)), c.frontMaxBox);
}

// For sample.ppd, 36 points times 0.352777778 gives 12.70 mm; for layout.ppd, 72 points times
// 0.013888889 gives 1.00 inch.
INSTANTIATE_TEST_SUITE_P(
    Groups, ImageShiftPPDTest,
    ::testing::Values(
        // VKImageShift, default unit MM: -36..36 points shown as -12.70..12.70 mm.
        PPDCase{"sample.ppd", true, true, kImageShiftMillimetres, -36, 36, 1, 0, "-12.70", "12.70"},
        // The offsets only in VKFinishing; no unit popup: points.
        PPDCase{"finishing.ppd", true, true, kImageShiftPoints, -36, 36, 1, 0, "-36.00", "36.00"},
        // Only in VKLayout, default Inches; increment and default as the PPD gives them.
        PPDCase{"layout.ppd", true, true, kImageShiftInches, -72, 72, 50, 100, "-1.00", " 1.00"},
        PPDCase{"noswitch.ppd", true, false, kImageShiftPoints, -36, 36, 1, 0, "-36.00", "36.00"},
        // No group holds all four offsets.
        PPDCase{"threeoffsets.ppd", false, false, 0, 0, 0, 0, 0, "", ""}));

// The factor converts points into the unit (1/72 for inches, 25.4/72 for millimetres). The
// increment does not depend on the PPD here: 1, 0.01 or 0.1 per unit.
TEST_F(ImageShiftDataTest, LimitsFollowTheUnit) {
    Open("sample.ppd");
    struct {
        SInt32 units;
        double factor, increment;
    } cases[] = {
        {kImageShiftPoints, 1.0, 1.0},
        {kImageShiftInches, 0.013888889, 0.01},
        {kImageShiftMillimetres, 0.352777778, 0.1},
    };
    for (const auto& c : cases) {
        mData->setUnitsIndex(c.units);
        EXPECT_DOUBLE_EQ(mData->GetCurrentUnitsMultiple(), c.factor);
        EXPECT_DOUBLE_EQ(mData->GetMinAtIndex(kBackY), -36 * c.factor);
        EXPECT_DOUBLE_EQ(mData->GetMaxAtIndex(kFrontX), 36 * c.factor);
        EXPECT_DOUBLE_EQ(mData->GetIncrementAtIndex(kFrontY), c.increment);
        // Default indexes 4 to 7 follow the range boxes' order (front minimum, front maximum, back
        // minimum, back maximum), so 5 is front X's maximum and 6 back X's minimum.
        EXPECT_DOUBLE_EQ(mData->GetDefaultAtIndex(5), 36 * c.factor);  // front X maximum
        EXPECT_DOUBLE_EQ(mData->GetDefaultAtIndex(6), -36 * c.factor); // back X minimum
    }
    // Codes that are not units are ignored; indexes outside the table give 0.
    mData->setUnitsIndex(0);
    mData->setUnitsIndex(4);
    EXPECT_EQ(mData->Units(), kImageShiftMillimetres);
    EXPECT_EQ(mData->GetMinAtIndex(4), 0.0);
    EXPECT_EQ(mData->GetDefaultAtIndex(8), 0.0);
}

// ---- Offsets in hundredths of a point ----

struct OffsetCase {
    SInt32 units;
    const char* text;
    SInt32 hundredths;
};

class ImageShiftOffsetTest : public ImageShiftDataTest,
                             public ::testing::WithParamInterface<OffsetCase> {};

// Units and front X are restored from the ticket and then read back in hundredths of a point; for
// example, 1.50 inches is 108 points, which gives 10800.
TEST_P(ImageShiftOffsetTest, InHundredthsOfAPoint) {
    const OffsetCase& c = GetParam();
    Open("sample.ppd");
    PutInt("Units", c.units);
    PutString("frontX", c.text);
    ASSERT_EQ(mData->RestoreNonPSSettings(mSettings.get()), noErr);
    EXPECT_EQ(mData->GetOneOffsetInPoints(kFrontX), c.hundredths);
}

INSTANTIATE_TEST_SUITE_P(
    Conversions, ImageShiftOffsetTest,
    ::testing::Values(
        OffsetCase{kImageShiftInches, "1.50", 10800}, OffsetCase{kImageShiftInches, "-0.25", -1800},
        // Half away from zero on both sides.
        OffsetCase{kImageShiftPoints, "1.234", 123}, OffsetCase{kImageShiftPoints, "-1.234", -123},
        OffsetCase{kImageShiftPoints, "1.235", 124}, OffsetCase{kImageShiftPoints, "-1.235", -124},
        OffsetCase{kImageShiftPoints, "-0.004", 0},
        OffsetCase{kImageShiftMillimetres, "12.7", 3600},
        OffsetCase{kImageShiftMillimetres, "-12.7", -3600},
        OffsetCase{kImageShiftPoints, " 1.50", 150}, OffsetCase{kImageShiftPoints, "abc", 0},
        OffsetCase{kImageShiftPoints, "1e20", 2147483647},
        OffsetCase{kImageShiftPoints, "-1e20", -2147483647 - 1}));

// Rounding must be symmetric for each unit. For example, 0.005 points is half a hundredth, so it
// gives 1 and -1. Each restore overwrites the units and both X entries of the same ticket.
TEST_F(ImageShiftDataTest, NegatedOffsetGivesExactlyTheNegatedHundredths) {
    Open("sample.ppd");
    for (SInt32 units : {kImageShiftPoints, kImageShiftInches, kImageShiftMillimetres}) {
        for (const char* value : {"0.005", "0.125", "1.015", "2.345", "7.777", "11.005"}) {
            std::string negative = std::string("-") + value;
            PutInt("Units", units);
            PutString("frontX", value);
            PutString("backX", negative.c_str());
            ASSERT_EQ(mData->RestoreNonPSSettings(mSettings.get()), noErr);
            EXPECT_EQ(mData->GetOneOffsetInPoints(kBackX), -mData->GetOneOffsetInPoints(kFrontX))
                << units << " " << value;
        }
    }
    // Indexes outside 0 to 3 give 0.
    EXPECT_EQ(mData->GetOneOffsetInPoints(4), 0);
    EXPECT_EQ(mData->GetOneOffsetInPoints(-1), 0);
}

// ---- Clamping setters ----

TEST_F(ImageShiftDataTest, SettersClampToTheOffsetsLimitsInTheCurrentUnit) {
    // setBackYString clamps to back Y's limits in the current unit and stores the two-decimal
    // text. For example, -3 inches clamps to -36/72 = -0.50, and -0.001 points lies within the
    // limits and prints as "-0.00".
    Open("sample.ppd"); // millimetres, -12.70 .. 12.70
    struct {
        SInt32 units;
        const char* text;
        const char* stored;
    } cases[] = {
        {kImageShiftMillimetres, "40", "12.70"},  {kImageShiftMillimetres, "-40", "-12.70"},
        {kImageShiftMillimetres, "1.5", " 1.50"}, {kImageShiftMillimetres, "abc", " 0.00"},
        {kImageShiftPoints, "40", "36.00"},       {kImageShiftInches, "-3", "-0.50"},
        {kImageShiftInches, "0.126", " 0.13"},    {kImageShiftPoints, "-0.001", "-0.00"},
    };
    for (const auto& c : cases) {
        mData->setUnitsIndex(c.units);
        CFStringRef text = Str(c.text);
        mData->setBackYString(text);
        CFRelease(text);
        EXPECT_EQ(Text(mData->GetOffsetString(kBackY)), c.stored) << c.text;
    }
    // The maximum comes before the minimum; 123.456 lies above 100, so it becomes "100.00".
    CFStringRef clamped = ClampStringValue(CFSTR("123.456"), 100, -100);
    EXPECT_EQ(Text(clamped), "100.00");
    CFRelease(clamped);
}

// ---- Ticket entries ----

TEST_F(ImageShiftDataTest, TicketEntriesRoundTrip) {
    // Every kind of entry is given a value that differs from the PPD's defaults, so the restore
    // into a second model built from the same PPD proves that each one was carried over.
    Open("sample.ppd");
    mData->SetEnable(false);
    mData->SetAlign(true);
    mData->setUnitsIndex(kImageShiftInches);
    CFStringRef text = Str("0.25");
    mData->setFrontXString(text);
    CFRelease(text);
    ASSERT_EQ(mData->SaveNonPSSettings(mSettings.get(), CFSTR("com.vanta.print.pde.Shiftpane")),
              noErr);

    // Each entry carries the client identifier and is unlocked.
    CFStringRef key = ImageShiftData::CreateTicketKey("Units");
    CFStringRef client = nullptr;
    // Starts as true, so the check below shows that the call wrote it.
    Boolean locked = true;
    ASSERT_EQ(PMTicketGetItemInfo(mSettings->GetTicket(), key, &client, &locked), noErr);
    EXPECT_EQ(Text(client), "com.vanta.print.pde.Shiftpane");
    EXPECT_FALSE(locked);
    EXPECT_EQ(Text(key), "com.vanta.imageshift.Units");
    CFRelease(key);

    ImageShiftData restored(*mPPD);
    ASSERT_EQ(restored.RestoreNonPSSettings(mSettings.get()), noErr);
    EXPECT_FALSE(restored.Enable());
    EXPECT_TRUE(restored.Align());
    EXPECT_EQ(restored.Units(), kImageShiftInches);
    EXPECT_EQ(Text(restored.GetOffsetString(kFrontX)), " 0.25");
    // Back Y was never set, so it reads "0", not the five-wide " 0.00" that a setter gives.
    EXPECT_EQ(Text(restored.GetOffsetString(kBackY)), "0");

    // A null ticket or a null client identifier gives -1; restoring from a null ticket does too.
    EXPECT_EQ(mData->SaveNonPSSettings(nullptr, CFSTR("x")), -1);
    EXPECT_EQ(mData->SaveNonPSSettings(mSettings.get(), nullptr), -1);
    EXPECT_EQ(mData->RestoreNonPSSettings(nullptr), -1);
}

// The same key is overwritten for each code; every code outside the three units leaves the PPD's
// default unit (millimetres) in place, and a valid code is then taken.
TEST_F(ImageShiftDataTest, StoredUnitCodeOutsideTheUnitsIsRefused) {
    Open("sample.ppd"); // millimetres
    for (SInt32 code : {0, 4, -1, 1000}) {
        PutInt("Units", code);
        ASSERT_EQ(mData->RestoreNonPSSettings(mSettings.get()), noErr);
        EXPECT_EQ(mData->Units(), kImageShiftMillimetres) << code;
    }
    PutInt("Units", kImageShiftPoints);
    ASSERT_EQ(mData->RestoreNonPSSettings(mSettings.get()), noErr);
    EXPECT_EQ(mData->Units(), kImageShiftPoints);
}

// The ticket holds only ImageFlag and backX: ImageFlag 1 turns Enable on, while align, units and
// front X keep the values the model was built with. A backX of 99 is far beyond 12.70 mm but is
// kept as text.
TEST_F(ImageShiftDataTest, RestoreLeavesMissingEntriesAlone) {
    Open("sample.ppd");
    PutInt("ImageFlag", 1);
    PutString("backX", "99"); // taken unclamped, as saved
    ASSERT_EQ(mData->RestoreNonPSSettings(mSettings.get()), noErr);
    EXPECT_TRUE(mData->Enable());
    EXPECT_FALSE(mData->Align());
    EXPECT_EQ(mData->Units(), kImageShiftMillimetres);
    EXPECT_EQ(Text(mData->GetOffsetString(kBackX)), "99");
    EXPECT_EQ(Text(mData->GetOffsetString(kFrontX)), "0");
}

// ---- Summary lines ----

std::vector<std::pair<std::string, std::string>> Summary(ImageShiftData& data) {
    std::vector<std::pair<std::string, std::string>> lines;
    for (int guard = 0; guard < 20; ++guard) {
        CFMutableStringRef title = CFStringCreateMutable(kCFAllocatorDefault, 0);
        CFMutableStringRef value = CFStringCreateMutable(kCFAllocatorDefault, 0);
        bool more = false;
        bool line = data.GetSummaryLine(title, value, more);
        EXPECT_EQ(line, more);
        // The final call, which returns false, gives no line.
        if (line) {
            lines.emplace_back(Text(title), Text(value));
        }
        CFRelease(title);
        CFRelease(value);
        if (!line) {
            break;
        }
    }
    return lines;
}

// With the switch there are six lines, the enable line first; unset offsets show "0", two spaces
// and the unit, and front Y shows its text as it was saved.
TEST_F(ImageShiftDataTest, SummaryLinesWithTheSwitch) {
    Open("sample.ppd");
    PutString("frontY", "-2.50");
    ASSERT_EQ(mData->RestoreNonPSSettings(mSettings.get()), noErr);
    std::vector<std::pair<std::string, std::string>> expected = {
        {"Enable Image Shift", "No"},    {"Front X Offset", "0  mm"},
        {"Front Y Offset", "-2.50  mm"}, {"Back X Offset", "0  mm"},
        {"Back Y Offset", "0  mm"},      {"Align front and back images", "No"},
    };
    EXPECT_EQ(Summary(*mData), expected);
    // After the last line the next call starts again at the first.
    EXPECT_EQ(Summary(*mData), expected);
}

// Without the switch there is no enable line, so five lines remain, and the unit is named
// "Points".
TEST_F(ImageShiftDataTest, SummaryWithoutTheSwitchStartsAtFrontX) {
    Open("noswitch.ppd");
    auto lines = Summary(*mData);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines.front().first, "Front X Offset");
    EXPECT_EQ(lines.front().second, "0  Points");
    EXPECT_EQ(lines.back().first, "Align front and back images");
    EXPECT_EQ(Summary(*mData).size(), 5u);
}

// ---- Job output failures ----

TEST_F(ImageShiftDataTest, JobOutputNeedsAValidJobTicketAndTheOffsetGroup) {
    // A job ticket made from null settings is invalid: OutPostscriptData returns -50.
    Open("sample.ppd");
    VYRJobTicket invalid(nullptr, CFSTR("VYR.PSData.test"));
    EXPECT_EQ(mData->OutPostscriptData(invalid), -50);

    // A model whose PPD lacks the offsets writes nothing and says so.
    TearDown();
    mSession = nullptr;
    Open("threeoffsets.ppd");
    ASSERT_FALSE(mData->ControlsPresent());
    VYRJobTicket jobTicket(mSettings.get(), CFSTR("VYR.PSData.test"));
    ASSERT_TRUE(jobTicket.Valid());
    // A model without the offsets returns -50 and adds no record.
    EXPECT_EQ(mData->OutPostscriptData(jobTicket), -50);
    EXPECT_EQ(jobTicket.RecordCount(), 0u);
}

// ---- Orientation of the page format ----

TEST_F(ImageShiftDataTest, OrientationOfThePageFormat) {
    Open("sample.ppd");
    // Without a page format, or without a session, the answer is false.
    EXPECT_FALSE(ImageShiftPDE::CurrentOrientationPortrait(mSession)); // no page format
    EXPECT_FALSE(ImageShiftPDE::CurrentOrientationPortrait(nullptr));
    PMTicketRef pageFormat = kPMNoTicket;
    ASSERT_EQ(
        PMTicketCreate(kCFAllocatorDefault, CFSTR("com.apple.print.PageFormatTicket"), &pageFormat),
        noErr);
    // The ticket stays attached, so changing its orientation below is seen without setting it
    // again.
    ASSERT_EQ(PCSessionSetTicket(mSession, kPDE_PMPageFormatRef, pageFormat), noErr);
    EXPECT_FALSE(ImageShiftPDE::CurrentOrientationPortrait(mSession)); // no orientation item
    struct {
        SInt32 orientation;
        bool portrait;
    } cases[] = {{1, true}, {2, false}, {3, true}, {4, false}, {0, false}};
    for (const auto& c : cases) {
        ASSERT_EQ(
            PMTicketSetSInt32(pageFormat, CFSTR("test"), kPMOrientationKey, c.orientation, false),
            noErr);
        EXPECT_EQ(ImageShiftPDE::CurrentOrientationPortrait(mSession), c.portrait) << c.orientation;
    }
    // Releases this test's reference to the page format ticket created above.
    PMTicketRelease(pageFormat);
}

} // namespace
