// The colour data model: PPD checks and colour-mode rules, the ".ColorMode" entry, the job
// records, the summary lines and the parsed PPD with server popups saved in the ticket.
#include "TintpaneTestSupport.h"

#include "pdeutils/JobTicket.h"
#include "pdeutils/PDEIdentity.h"
#include "pdeutils/tests/TestSupport.h"
#include "pdeutils/tests/UnsavableAddressList.h"
#include "platform/printcore/PMSession.h"
#include "plugins/common/ItemPostScript.h"
#include "plugins/tintpane/ExpertColorFeatures.h"
#include "plugins/tintpane/TintsmithData.h"
#include "plugins/tintpane/TintsmithItem.h"
#include "plugins/tintpane/TintsmithPPDItemList.h"

#include <cstring>

using namespace tintpanetest;

namespace {

// A feature whose PostScript is `size` bytes of one letter (0: none).
class SizedItem : public TintsmithItem {
public:
    // The text is `size` copies of `letter`. There is only one item, the value is fixed at 1 and
    // setValue does nothing, so only the size of the PostScript varies.
    SizedItem(size_t size, char letter) : mText(size, letter) {}
    SInt32 getValue() override { return 1; }
    SInt32 getDefaultValue() override { return 1; }
    const char* getFeatureDisplayName() override { return "Sized"; }
    const char* getFeatureKeyword() override { return "*KWSized"; }
    void setValue(SInt32) override {}
    SInt32 getFeaturePostScript(unsigned char* buffer, SInt32 size) override {
        // With size 0 the text is empty, and LongFeaturesGoOutWhole expects such an item to leave
        // no record.
        return ItemPostScript(mText.data(), mText.size(), buffer, size);
    }
    const char* getFirstItem() override { return "One"; }
    const char* getNextItem() override { return nullptr; }
    PPDXControl* getPPDXControl() override { return nullptr; }
    const char* getFirstKeyword() override { return "One"; }
    const char* getNextKeyword() override { return nullptr; }
    using TintsmithItem::getFeatureDisplayName;
    using TintsmithItem::getFeatureKeyword;

private:
    std::string mText;
};

struct SizedList : TintsmithPPDItemList {
    // Adds one SizedItem per pair in the order given, then calls finish after the last add.
    SizedList(VYRPPD* ppd, std::initializer_list<std::pair<size_t, char>> sizes)
        : TintsmithPPDItemList(ppd, false) {
        for (const auto& [size, letter] : sizes)
            add(new SizedItem(size, letter));
        finish();
    }
};

// Open builds the session, the parsed PPD, the settings ticket on that session and the model on
// session and PPD, in that order. TearDown undoes them in reverse.
class TintsmithDataTest : public ::testing::Test {
protected:
    void Open(const char* ppd) {
        // ASSERT inside a void helper only leaves Open. The test body goes on, so tests assert on
        // mData only after the session has been made.
        ASSERT_EQ(PCSessionCreateWithPPD(CFSTR("Vanta"), FixtureURL(ppd).get(), nullptr, &mSession),
                  noErr);
        mPPD = Parse(ppd);
        mSettings = std::make_unique<PrintSettingsTicket>(mSession);
        mData = std::make_unique<TintsmithData>(mSession, mPPD.get(), false, nullptr);
    }
    // The job goes first, then the model, the settings and the PPD, all before the session is
    // released. mSession is not cleared here, so a test that calls TearDown itself must reset it.
    void TearDown() override {
        mJob.reset();
        mData.reset();
        mSettings.reset();
        mPPD.reset();
        if (mSession != nullptr)
            PMRelease(mSession);
    }
    VYRJobTicket& Job() {
        // Each call replaces the previous job ticket. Sites, Keywords and BlockHeads read
        // whichever ticket was made last, so Job() must have been called before them.
        mJob = std::make_unique<VYRJobTicket>(mSettings.get(), CFSTR("VYR.PSData.test"));
        EXPECT_EQ(mJob->Create(), noErr);
        return *mJob;
    }
    // Keeps only the records of one site, in the order the ticket holds them.
    std::vector<std::string> Sites(SInt32 site) {
        std::vector<std::string> texts;
        for (const Record& r : Records(*mJob))
            if (r.first == site)
                texts.push_back(r.second);
        return texts;
    }
    std::vector<std::string> Keywords() { return Sites(kColorKeywordSite); }
    std::vector<std::string> BlockHeads() {
        std::vector<std::string> heads = Sites(kColorPostScriptSite);
        for (std::string& h : heads)
            h = h.substr(0, h.find('\n'));
        return heads;
    }

    PMPrintSession mSession = nullptr;
    std::unique_ptr<VYRPPD> mPPD;
    std::unique_ptr<PrintSettingsTicket> mSettings;
    std::unique_ptr<TintsmithData> mData;
    std::unique_ptr<VYRJobTicket> mJob;
};

// Eleven keywords, the count the first test expects of the expert list, in the order they follow
// the three base keywords in the job records.
const std::vector<std::string> kExpertKeywords = {
    "*KWRGBOverride", "*KWColorRendDict", "*KWSimulation",  "*KWOutProfile",
    "*KWRGBSep",      "*KWSimSpeed",      "*KWSpotColors",  "*KWPureBlack",
    "*KWBlkOvpCtrl",  "*KWRGBOtherGamma", "*KWRGBOtherWtPt"};

TEST_F(TintsmithDataTest, SamplePPDGivesTheColourControls) {
    Open("sample.ppd");
    ASSERT_TRUE(mData->Valid());
    EXPECT_STREQ(mData->GetColorModeControl()->Keyword(), "*KWColorMode");
    EXPECT_STREQ(mData->GetImageSmoothingPPDControl()->Keyword(), "*KWImageSmooth");
    EXPECT_EQ(mData->GetImageSmoothing(), 1);
    EXPECT_STREQ(mData->GetStandardColorKeyword(), "CMYK");
    EXPECT_STREQ(mData->GetGrayscaleColorKeyword(), "Grayscale");
    EXPECT_TRUE(mData->ExpertColorDefinedInPPD());
    EXPECT_EQ(Text(mData->GetCurrentPrinterName()), "Vanta");
    EXPECT_EQ(mData->GetExpertColorFeaturesList()->count(), 11u);
    EXPECT_EQ(mData->GetTintsmithErr(), 0u);
}

TEST_F(TintsmithDataTest, ColourModeRules) {
    struct Case {
        const char* ppd;
        bool valid;
        const char* grayscale;
        const char* expertPicks; // SetColorMode(expert)
    } cases[] = {
        {"one-mode.ppd", false, nullptr, nullptr},  // a single option
        {"odd-mode.ppd", false, nullptr, nullptr},  // "Sepia" is not a colour mode
        {"gray-only.ppd", false, nullptr, nullptr}, // grayscale without CMYK
        {"no-expert.ppd", true, "GRAY", "CMYK"},    // expert falls back to CMYK
        {"sample.ppd", true, "Grayscale", "Expert"},
    };
    for (const Case& c : cases) {
        // Clears the previous case before the next one. mSession is then set to null so that Open
        // makes a fresh session and the fixture's own TearDown does not release the old one a
        // second time.
        TearDown();
        mSession = nullptr;
        Open(c.ppd);
        ASSERT_EQ(mData->Valid(), c.valid) << c.ppd;
        if (!c.valid)
            continue;
        char keyword[32];
        mData->SetColorMode(kColorModeGrayscale);
        // Grayscale reports 2 as its mode value and standard reports 1, as checked below.
        EXPECT_EQ(mData->GetColorModeValueKeyword(keyword, sizeof keyword), 2);
        EXPECT_STREQ(keyword, c.grayscale);
        mData->SetColorMode(kColorModeExpert);
        mData->GetColorModeValueKeyword(keyword, sizeof keyword);
        EXPECT_STREQ(keyword, c.expertPicks) << c.ppd;
        // An out-of-range mode leaves the expert choice in place, so the keyword read back is
        // still the expert one.
        mData->SetColorMode(7); // not a mode: unchanged
        mData->GetColorModeValueKeyword(keyword, sizeof keyword);
        EXPECT_STREQ(keyword, c.expertPicks);
        mData->SetColorMode(kColorModeStandard);
        EXPECT_EQ(mData->GetColorModeValueKeyword(keyword, sizeof keyword), 1);
        EXPECT_STREQ(keyword, "CMYK");
    }
}

TEST_F(TintsmithDataTest, ColorModeEntryOnlyWhenSetAndReadBack) {
    Open("sample.ppd");
    // The ".ColorMode" suffix is appended to the client identifier to give the settings key.
    CFRef<CFStringRef> key(CreateClientIdentifier(CFSTR(".ColorMode")));
    EXPECT_EQ(Text(key.get()), "com.vanta.print.pde.Tintpane.ColorMode");
    CFRef<CFStringRef> client(CreateClientIdentifier(nullptr));
    SInt32 value = 0;
    EXPECT_EQ(mData->SaveSettingsToJobTicket(mSettings.get(), client.get()), noErr);
    // Before any SetColorModeValue, saving writes no ColorMode entry, so reading the key fails.
    EXPECT_NE(mSettings->GetInt(key.get(), value), noErr); // -1: nothing written

    mData->SetColorModeValue(nullptr, 3); // no name: unchanged
    int mode = 0;
    mData->GetColorModeValue(mode);
    // The null name was ignored, so the mode is still the unset -1.
    EXPECT_EQ(mode, -1);
    mData->SetColorModeValue(CFSTR("Grayscale"), 3);
    EXPECT_EQ(mData->SaveSettingsToJobTicket(mSettings.get(), client.get()), noErr);
    ASSERT_EQ(mSettings->GetInt(key.get(), value), noErr);
    EXPECT_EQ(value, 3);
    // A second model on the same session reads 3 back from what the first one saved.
    TintsmithData again(mSession, mPPD.get(), false, nullptr);
    again.GetColorModeValue(mode);
    EXPECT_EQ(mode, 3);
}

TEST_F(TintsmithDataTest, JobRecordsKeywordsThenPostScript) {
    Open("sample.ppd");
    ASSERT_EQ(mData->OutPostscriptData(Job()), noErr);
    std::vector<std::string> keywords = {"*KWColorMode", "*KWImageSmooth", "*KWHTScreen"};
    keywords.insert(keywords.end(), kExpertKeywords.begin(), kExpertKeywords.end());
    // There are fourteen keyword records: the three base keywords, then the eleven expert ones.
    EXPECT_EQ(Keywords(), keywords);
    std::vector<std::string> heads = BlockHeads();
    // The PPD simulates no CMYK source by default: the simulation speed takes no part.
    ASSERT_EQ(heads.size(), 13u);
    EXPECT_EQ(heads[0], "%%BeginFeature: *KWColorMode CMYK");
    EXPECT_EQ(heads[1], "%%BeginFeature: *KWImageSmooth False");
    EXPECT_EQ(heads[3], "%%BeginFeature: *KWRGBOverride sRGB");
    EXPECT_EQ(heads[5], "%%BeginFeature: *KWSimulation None");
    EXPECT_EQ(heads[8], "%%BeginFeature: *KWSpotColors On");
    EXPECT_EQ(heads[12], "%%BeginFeature: *KWRGBOtherWtPt D65");
    // Records hold the bytes only.
    EXPECT_EQ(
        Sites(kColorPostScriptSite)[0],
        "%%BeginFeature: *KWColorMode CMYK\nuserdict /VKColorMode (CMYK) put\n%%EndFeature\n");
}

// A feature without PostScript, or a disabled one, is passed over; those after it still go out.
TEST_F(TintsmithDataTest, FeaturesWithoutPostScriptOrDisabledArePassedOver) {
    Open("sample.ppd");
    TintsmithPPDItemList* list = mData->GetExpertColorFeaturesList();
    // Value 0 here gives no PostScript, and OutProfile is switched off. Together with SimSpeed
    // that drops three blocks, so 13 − 2 = 11, and everything from Simulation onward moves up.
    list->findByKeyword("*KWColorRendDict")->setValue(0);
    list->findByKeyword("*KWOutProfile")->setFeatureDisabled();
    mData->OutPostscriptData(Job());
    std::vector<std::string> heads = BlockHeads();
    ASSERT_EQ(heads.size(), 11u); // nor the simulation speed, without a CMYK source
    EXPECT_EQ(heads[3], "%%BeginFeature: *KWRGBOverride sRGB");
    EXPECT_EQ(heads[4], "%%BeginFeature: *KWSimulation None");
    EXPECT_EQ(heads[5], "%%BeginFeature: *KWRGBSep Output");
    EXPECT_EQ(heads[10], "%%BeginFeature: *KWRGBOtherWtPt D65");
}

TEST_F(TintsmithDataTest, LongFeaturesGoOutWhole) {
    Open("sample.ppd");
    // Replaces the expert list with four sized items. The sizes 1024 and 1025 sit on either side
    // of 1024 bytes, and the empty item must leave no block, so three base blocks and three sized
    // ones make six.
    mData->GetExpertColorFeatures()->adoptFeatureList(
        new SizedList(mPPD.get(), {{1024, 'a'}, {0, 'z'}, {1025, 'b'}, {1, 'c'}}));
    mData->OutPostscriptData(Job());
    std::vector<std::string> blocks = Sites(kColorPostScriptSite);
    ASSERT_EQ(blocks.size(), 6u);
    EXPECT_EQ(blocks[3], std::string(1024, 'a'));
    EXPECT_EQ(blocks[4], std::string(1025, 'b'));
    EXPECT_EQ(blocks[5], "c");
}

TEST_F(TintsmithDataTest, JobOutputAfterAPartSummaryStartsFromTheFirstFeature) {
    Open("sample.ppd");
    CFRef<CFMutableStringRef> title(CFStringCreateMutable(nullptr, 0));
    CFRef<CFMutableStringRef> value(CFStringCreateMutable(nullptr, 0));
    bool more = false;
    // Five summary lines and two steps of the expert cursor both move shared positions. The job
    // output must still begin at the first expert feature, so the block count and the RGBOverride
    // position match the untouched run.
    for (int i = 0; i < 5; ++i)
        mData->GetSummaryLine(title.get(), value.get(), more);
    ExpertColorFeatures* features = mData->GetExpertColorFeatures();
    features->getCurrentExpertColorItem(); // the dialog's cursor moved as well
    features->getCurrentExpertColorItem();
    mData->OutPostscriptData(Job());
    EXPECT_EQ(BlockHeads().size(), 13u);
    EXPECT_EQ(BlockHeads()[3], "%%BeginFeature: *KWRGBOverride sRGB");
}

TEST_F(TintsmithDataTest, SummaryLinesThenAgainFromTheModeLine) {
    Open("sample.ppd");
    mData->SetPrintModeTitle(CFSTR("Print Mode"));
    mData->SetColorModeValue(CFSTR("Standard Color"), 1);
    CFRef<CFMutableStringRef> title(CFStringCreateMutable(nullptr, 0));
    CFRef<CFMutableStringRef> value(CFStringCreateMutable(nullptr, 0));
    bool more = false;
    std::vector<std::string> lines;
    // GetSummaryLine returns 1 while it fills a line. The fourteen lines are the mode line, image
    // smoothing, halftone screen and the eleven expert features.
    while (mData->GetSummaryLine(title.get(), value.get(), more) == 1)
        lines.push_back(Text(title.get()) + ": " + Text(value.get()));
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[0], "Print Mode: Standard Color");
    EXPECT_EQ(lines[1], "Image Smoothing: Off");
    EXPECT_EQ(lines[2], "Halftone Screen: Default");
    EXPECT_EQ(lines[3], "RGB Source: sRGB (PC)");
    // After the last line the next call starts over from the mode line.
    ASSERT_EQ(mData->GetSummaryLine(title.get(), value.get(), more), 1);
    EXPECT_EQ(Text(title.get()), "Print Mode");

    // Another model's summary does not continue this one's.
    TintsmithData other(mSession, mPPD.get(), false, nullptr);
    other.SetPrintModeTitle(CFSTR("Mode"));
    other.SetColorModeValue(CFSTR("Gray"), 3);
    // Each model keeps its own summary cursor. The other model begins at its own mode line, and
    // mData goes on from where it stopped.
    ASSERT_EQ(other.GetSummaryLine(title.get(), value.get(), more), 1);
    EXPECT_EQ(Text(title.get()), "Mode");
    ASSERT_EQ(mData->GetSummaryLine(title.get(), value.get(), more), 1);
    EXPECT_EQ(Text(title.get()), "Image Smoothing");
}

TEST_F(TintsmithDataTest, ServerAddressOfTheCurrentPrinter) {
    testsupport::ScopedHome home;
    Open("sample.ppd");
    bool enabled = false;
    // No address is stored yet, so there is none for the current printer.
    EXPECT_EQ(mData->GetTolvanePrinterAddress(nullptr, &enabled), nullptr);
    // A null printer name sets the address of the current printer, which is read back below under
    // its name "Vanta".
    ASSERT_TRUE(mData->SetTolvanePrinterAddress(nullptr, CFSTR("127.0.0.2"), true));
    ASSERT_TRUE(mData->SetIPAddressEnabled(false));
    // Rereads the list, so the value below comes from the stored file and not from memory.
    mData->ResetTolvanePrinterList(); // read back from the file
    EXPECT_EQ(Text(mData->GetTolvanePrinterAddress(CFSTR("Vanta"), &enabled)), "127.0.0.2");
    EXPECT_FALSE(enabled);
    // A new model on the same session finds the same stored address.
    TintsmithData again(mSession, mPPD.get(), false, nullptr);
    EXPECT_EQ(Text(again.GetTolvanePrinterAddress(nullptr, nullptr)), "127.0.0.2");
}

// An address the list cannot take in is told to the user, for the address and for the switch.
TEST_F(TintsmithDataTest, AnAddressThatCannotBeStoredIsToldToTheUser) {
    testsupport::ScopedHome home;
    Open("sample.ppd");
    // One successful store comes first. After that the list is made unsavable, so both calls below
    // fail, and each one shows the "not stored" alert once.
    ASSERT_TRUE(mData->SetTolvanePrinterAddress(nullptr, CFSTR("127.0.0.2"), true));
    address_list_test::MakeUnsavableList(home.Path());
    _ClearAlertRecords();
    EXPECT_FALSE(mData->SetTolvanePrinterAddress(nullptr, CFSTR("127.0.0.3"), true));
    EXPECT_FALSE(mData->SetIPAddressEnabled(false));
    EXPECT_EQ(address_list_test::AlertsShown(), std::string(address_list_test::kAddressNotStored) +
                                                    address_list_test::kAddressNotStored);
}

// The parsed PPD, with the server popups made in it, goes into the print settings ticket and
// comes back with them and their choices.
TEST_F(TintsmithDataTest, ModelWithServerPopupsSavesAndRestoresThroughTheTicket) {
    const std::string bundle = std::string(VYR_TINTPANE_TESTDATA) + "/Tintpane.plugin";
    CFRef<CFURLRef> bundleURL(CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>(bundle.c_str()), CFIndex(bundle.size()), true));
    CFRef<CFBundleRef> registered(CFBundleCreate(nullptr, bundleURL.get()));
    ASSERT_TRUE(registered);
    Open("sample.ppd");
    // ZetaBidi starts on z1 and is then switched to z2, so the restore must carry the later
    // selection. AlphaBidi keeps its initial a2.
    AddServerPopup(*mPPD, "ZetaBidi", {"z1", "z2"}, "z1")->SetKeywordSelect("z2", true);
    AddServerPopup(*mPPD, "AlphaBidi", {"a1", "a2"}, "a2");
    // `held` keeps the URL alive while the raw `url` is passed to the save and the restore.
    CFRef<CFURLRef> held = FixtureURL("sample.ppd");
    CFURLRef url = held.get();
    ASSERT_TRUE(Job().SavePPD(mPPD.get(), GetBundleID(), url));
    std::unique_ptr<VYRPPD> restored(mJob->RestorePPD(GetBundleID(), url));
    ASSERT_NE(restored, nullptr);
    for (const auto& [keyword, chosen] :
         {std::pair{"ZetaBidi", "z2"}, std::pair{"AlphaBidi", "a2"}}) {
        PPDXPopupControl* popup = Popup(*restored, keyword);
        ASSERT_NE(popup, nullptr) << keyword;
        EXPECT_EQ(popup->ItemCount(), 2u);
        EXPECT_EQ(Text(CFRef<CFStringRef>(popup->GetCurrentControlValueString()).get()), chosen);
    }
    // A model built on the restored PPD must still find its colour controls valid.
    TintsmithData data(mSession, restored.get(), false, nullptr);
    EXPECT_TRUE(data.Valid());
}

} // namespace
