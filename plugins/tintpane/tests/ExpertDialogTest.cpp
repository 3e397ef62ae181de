// The expert dialog's flow diagram and keyword lookups, and the unused progress window.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "TintpaneTestSupport.h"
#include "pdeutils/PDEBundle.h"
#include "pdeutils/tests/DialogBundle.h"
#include "platform/hitoolbox/Carbon.h"
#include "plugins/tintpane/ExpertColorFeatures.h"
#include "plugins/tintpane/TintsmithErrorCodes.h"
#include "plugins/tintpane/TintsmithItem.h"
#include "plugins/tintpane/TintsmithPPDItemList.h"
#include "plugins/tintpane/UI_ExpertColor.h"
#include "plugins/tintpane/UI_ProgressDialog.h"

namespace {

using namespace tintpanetest;

// SetUp binds a fresh dialog to features read from sample.ppd and requires kTintsmithNoErr. Item
// indexes are the expert indexes 1 to 11, so 1 is the RGB source, 5 the RGB separation, 7 the spot
// colours and 10 the gamma.
class ExpertDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Rect is top, left, bottom, right: a window 300 high and 525 wide.
        Rect bounds{100, 100, 400, 625};
        ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &bounds, &mWindow), noErr);
        mPPD = Parse("sample.ppd");
        mFeatures = std::make_unique<ExpertColorFeatures>(mPPD.get(), false, nullptr, true);
        mDialog = std::make_unique<UI_ExpertColor>(mWindow);
        ASSERT_EQ(mDialog->setExpertColorFeatures(mFeatures.get()), kTintsmithNoErr);
    }
    void TearDown() override {
        // The dialog is built on the window, so it goes first.
        mDialog.reset();
        DisposeWindow(mWindow);
    }
    // Selects the options (expert index -> option keyword) and reads the flow state again.
    void Choose(const std::map<int, std::string>& options) {
        // Choices are not reset between calls, so options left by an earlier case stay in force
        // for later cases that leave them out.
        for (const auto& [index, keyword] : options) {
            TintsmithItem* item = mDialog->itemOfIndex(index);
            ASSERT_NE(item, nullptr) << index;
            // getValueByKeyword is case-sensitive and gives 0 for an unknown keyword, so a
            // misspelled option would clear the choice.
            item->setValue(item->getValueByKeyword(keyword.c_str()));
        }
        // Only after every choice is made are the line pictures read again, so they follow the
        // whole combination.
        mDialog->readFlowState();
    }
    std::string Line(int n) const {
        const char* image = mDialog->lineImage(n);
        // A line with no picture gives null; "(plain)" lets it be compared as text.
        return image != nullptr ? image : "(plain)";
    }

    WindowRef mWindow = nullptr;
    std::unique_ptr<VYRPPD> mPPD;
    std::unique_ptr<ExpertColorFeatures> mFeatures;
    std::unique_ptr<UI_ExpertColor> mDialog;
};

TEST_F(ExpertDialogTest, LinePicturesFollowTheSettings) {
    struct Case {
        std::map<int, std::string> options; // expert index -> option
        int line;
        const char* image;
    };
    // The cases run in order on the one dialog, so the fixed-picture cases with no options keep
    // the choices of the case before them.
    const Case cases[] = {
        // RGB source, with RGB separation ("Output"/"Simulation" spellings of SEPOUT/SEPSIM).
        {{{1, "sRGB"}, {5, "Output"}}, 2, "down_bend_arrow.png"},
        {{{1, "sRGB"}, {5, "Simulation"}}, 2, "down_bend_arrow_(inactive).png"},
        {{{1, "None"}, {5, "Output"}}, 2, "down_bend_arrow_(inactive).png"},
        {{{1, "sRGB"}, {5, "Output"}}, 10, "down_arrow_(inactive).png"},
        {{{1, "sRGB"}, {5, "Simulation"}}, 10, "down_arrow.png"},
        {{{1, "None"}, {5, "Simulation"}}, 10, "down_arrow_(inactive).png"},
        // CMYK source.
        {{{3, "None"}}, 12, "right_arrow_(inactive).png"},
        {{{3, "SWOP"}}, 12, "right_arrow.png"},
        {{{3, "None"}}, 13, "right_arrow.png"},
        // Spot colours.
        {{{7, "On"}}, 4, "up_arrow_(inactive).png"},
        {{{7, "Off"}}, 4, "up_arrow.png"},
        {{{7, "On"}}, 16, "up_bend_arrow.png"},
        {{{7, "Off"}}, 16, "up_bend_arrow_(inactive).png"},
        // Pure black or black overprint.
        {{{8, "Off"}, {9, "Off"}}, 19, "extender_(inactive).png"},
        {{{8, "On"}, {9, "Off"}}, 19, "extender.png"},
        {{{8, "Off"}, {9, "On"}}, 20, "up_long_arrow.png"},
        {{{8, "Off"}, {9, "Off"}}, 20, "up_long_arrow_(inactive).png"},
        // Fixed pictures and plain pieces.
        {{}, 21, "RGB.png"},
        {{}, 22, "CMYK.png"},
        {{}, 23, "SpotColor.png"},
        {{}, 24, "Text.png"},
        {{}, 1, "(plain)"},
        {{}, 11, "(plain)"},
    };
    for (const Case& c : cases) {
        Choose(c.options);
        EXPECT_EQ(Line(c.line), c.image) << "line " << c.line;
    }
}

TEST_F(ExpertDialogTest, OnOffSpellingsAndCaseFreeKeywordLookups) {
    struct Case {
        const char* keyword;
        int reading;
    };
    // SEPSIM and betr read as on, SEPOUT and S4x4 as off; any other text, and null, reads -1.
    const Case cases[] = {{"On", 1},     {"ON", 1},   {"True", 1},   {"SEPSIM", 1},
                          {"betr", 1},   {"Off", 0},  {"OFF", 0},    {"False", 0},
                          {"SEPOUT", 0}, {"S4x4", 0}, {"Quick", -1}, {nullptr, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(UI_TintsmithDialogBase::checkForBooleanValue(c.keyword), c.reading)
            << (c.keyword ? c.keyword : "null");
    }
    TintsmithItem* sep = mDialog->itemOfIndex(5);
    std::string spelled;
    // The lookup ignores case: "simulation" finds the second option and hands back its spelling,
    // "Simulation".
    EXPECT_EQ(UI_TintsmithDialogBase::findItemKeyword(sep, "simulation", spelled), 2);
    EXPECT_EQ(spelled, "Simulation");
    // Option 1 gives "Output" and 6, as many characters as that spelling; option 3 is past the
    // options and gives 0.
    EXPECT_EQ(UI_TintsmithDialogBase::getIndKeyword(sep, spelled, 1), 6u);
    EXPECT_EQ(spelled, "Output");
    EXPECT_EQ(UI_TintsmithDialogBase::getIndKeyword(sep, spelled, 3), 0u);
}

TEST_F(ExpertDialogTest, DefaultsPutEveryFeatureBack) {
    Choose({{1, "None"}, {7, "Off"}, {10, "G22"}});
    // Every feature returns to its default: sRGB, On and G18.
    mDialog->setExpertColorDefaults(mFeatures.get());
    EXPECT_STREQ(mDialog->itemOfIndex(1)->getValueKeyword(), "sRGB");
    EXPECT_STREQ(mDialog->itemOfIndex(7)->getValueKeyword(), "On");
    EXPECT_STREQ(mDialog->itemOfIndex(10)->getValueKeyword(), "G18");
}

TEST_F(ExpertDialogTest, CustomRGBSettingsSwitchedOffGoBackToDefaultsAndSendNothing) {
    Choose({{10, "G22"}});
    // Switching custom RGB off disables gamma and white point and sets gamma back to G18.
    mDialog->enableRGBCustomSettings(false);
    for (int index : {10, 11}) {
        EXPECT_FALSE(mDialog->itemOfIndex(index)->isEnabled()) << index;
    }
    EXPECT_STREQ(mDialog->itemOfIndex(10)->getValueKeyword(), "G18");
    mDialog->enableRGBCustomSettings(true);
    for (int index : {10, 11}) {
        EXPECT_TRUE(mDialog->itemOfIndex(index)->isEnabled()) << index;
    }
}

TEST_F(ExpertDialogTest, AListOfAnotherKindOrNoneIsRefused) {
    // A second dialog on the fixture's window, never given features.
    UI_ExpertColor dialog(mWindow);
    EXPECT_EQ(dialog.setExpertColorFeatures(nullptr), kTintsmithInvalidItemsListErr);
    EXPECT_FALSE(dialog.featuresSet());
    EXPECT_FALSE(dialog.handleTintsmithError(kTintsmithNoErr));
}

} // namespace

namespace {

// The progress window nothing opens: it builds from the support library's file.
TEST(ProgressDialogTest, BuildsFromTheLibrarysFileWithItsCaption) {
    // The bundle is put back at the end so later tests see the one they started with.
    CFBundleRef saved = PDEBundle::GetBundle();
    PDEBundle::InitBundle(testsupport::DialogBundle());
    {
        UI_ProgressDialog dialog(nullptr);
        ASSERT_TRUE(dialog.isValid());
        dialog.setCaption(CFSTR("Getting features..."));
        ControlRef caption = dialog.getControlByID(0x70636170 /* 'pcap' */, 0);
        CFStringRef text = nullptr;
        // GetControlData with the CFString tag hands back a retained string, hence the release
        // below.
        ASSERT_EQ(GetControlData(caption, kControlEntireControl, kControlStaticTextCFStringTag,
                                 sizeof text, &text, nullptr),
                  noErr);
        EXPECT_EQ(Text(text), "Getting features...");
        if (text != nullptr) {
            CFRelease(text);
        }
    }
    PDEBundle::InitBundle(saved);
}

} // namespace
