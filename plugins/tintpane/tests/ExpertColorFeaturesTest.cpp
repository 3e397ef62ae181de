// The expert colour features: construction from PPDs, server-item PostScript, the stepping of
// getPostscriptFeatureData and the summary iteration.
#include "TintpaneTestSupport.h"

#include "plugins/tintpane/ExpertColorFeatures.h"
#include "plugins/tintpane/TintsmithBIDIItem.h"
#include "plugins/tintpane/TintsmithPPDItem.h"
#include "plugins/tintpane/TintsmithPPDItemList.h"
#include "plugins/tintpane/TintsmithPaneItemList.h"

using namespace tintpanetest;

namespace {

// A feature list filled by hand, as the server fetch fills its own.
struct HandMadeList : TintsmithPPDItemList {
    // The false here, where lists read from a PPD elsewhere get true, leaves the list for the test
    // to fill through add; done is then called once, after the last item.
    explicit HandMadeList(VYRPPD& ppd) : TintsmithPPDItemList(&ppd, false) {}
    // Makes finish callable from outside the list, so ServerList can close it once every item is
    // added.
    void done() { finish(); }
};

// A list holding a server item for each (keyword, chosen option) pair, then the PPD's RGB source.
TintsmithPPDItemList* ServerList(VYRPPD& ppd,
                                 const std::vector<std::pair<const char*, const char*>>& items) {
    // The list goes back to the caller as a raw pointer; the test below hands it straight to
    // adoptFeatureList.
    auto* list = new HandMadeList(ppd);
    // Each server popup offers one option and has it chosen, so its item always has a current
    // value to write.
    for (const auto& [keyword, option] : items)
        list->add(new TintsmithBIDIItem(AddServerPopup(ppd, keyword, {option}, option)));
    // The PPD's own RGB source comes after every server item, so stepping through the list ends on
    // an item that is not a server item.
    list->add(new TintsmithPPDItem(Popup(ppd, "*KWRGBOverride")));
    list->done();
    return list;
}

// Each test parses sample.ppd again, so choices made in one test never reach another.
class ExpertColorFeaturesTest : public ::testing::Test {
protected:
    std::unique_ptr<VYRPPD> mPPD = Parse("sample.ppd");
};

TEST_F(ExpertColorFeaturesTest, BuiltFromThePPDOrWithItsError) {
    // sample.ppd gives 11 expert features and 2 pane items; a null PPD gives error 2; a PPD
    // without the expert popup gives error 6, with no pane list and no device link info.
    ExpertColorFeatures features(mPPD.get(), false, nullptr, true);
    EXPECT_TRUE(features.isValid());
    EXPECT_EQ(features.getExpertColorFeatures()->count(), 11u);
    EXPECT_EQ(features.getTintsmithPaneItemList()->count(), 2u);
    EXPECT_TRUE(features.getDeviceLinkInfo());

    ExpertColorFeatures none(nullptr, false, nullptr, true);
    EXPECT_FALSE(none.isValid());
    EXPECT_EQ(none.getTintsmithErr(), 2u);
    auto plain = Parse("no-expert-popup.ppd");
    ExpertColorFeatures noExpert(plain.get(), false, nullptr, true);
    EXPECT_FALSE(noExpert.isValid());
    EXPECT_EQ(noExpert.getTintsmithErr(), 6u);
    EXPECT_EQ(noExpert.getTintsmithPaneItemList(), nullptr);
    EXPECT_FALSE(noExpert.getDeviceLinkInfo());
}

TEST_F(ExpertColorFeaturesTest, ServerNameKeptOnlyWithRefreshAndTheListUntilAFetch) {
    // The name given here is not kept; only the later updateTintsmithSettings call with true as
    // its second argument keeps it.
    ExpertColorFeatures features(mPPD.get(), false, "zul-ii", true);
    EXPECT_EQ(features.getServerName(), nullptr);
    EXPECT_TRUE(features.isValid());
    TintsmithPPDItemList* complete = features.getExpertColorFeatures();
    // The false last argument starts no fetch, so the complete list from the PPD is still the one
    // returned.
    features.updateTintsmithSettings(nullptr, true, "zul-ii", false);
    EXPECT_STREQ(features.getServerName(), "zul-ii");
    EXPECT_EQ(features.getExpertColorFeatures(), complete); // nothing fetched yet
    // A valid list is adopted and replaces the complete one.
    features.adoptFeatureList(new TintsmithPPDItemList(mPPD.get(), true));
    EXPECT_TRUE(features.isValid());
    complete = features.getExpertColorFeatures();
    // A list over no PPD is invalid: the features keep the last complete list and take on its
    // error, 2.
    features.adoptFeatureList(new TintsmithPPDItemList(nullptr, true)); // invalid: its error
    EXPECT_EQ(features.getExpertColorFeatures(), complete);
    EXPECT_EQ(features.getTintsmithErr(), 2u);
}

TEST_F(ExpertColorFeaturesTest, SpecialTextOfTheProfileFeatures) {
    ExpertColorFeatures features(mPPD.get(), false, nullptr, true);
    // Only Foo is chosen, so the block names Foo for both the keyword and the profile line.
    TintsmithBIDIItem out(AddServerPopup(*mPPD, "*KWOutProfileBidi", {"Foo", "Default"}, "Foo"));
    const std::string expected =
        "%%BeginFeature: *KWOutProfile Foo\n%%TAVREL: OutputProfile Foo\n%%EndFeature\n";
    // 34 bytes for the BeginFeature line, 28 for the TAVREL line and 13 for EndFeature make 75.
    ASSERT_EQ(expected.size(), 75u);
    // Under the sign convention the size comes back negative when there is no buffer, and also
    // when the buffer is one byte too small; 80 bytes is enough and gives a positive 75.
    EXPECT_EQ(features.getSpecialPostscript(&out, nullptr, 0), -75);
    unsigned char buffer[80];
    EXPECT_EQ(features.getSpecialPostscript(&out, buffer, 74), -75);
    EXPECT_EQ(features.getSpecialPostscript(&out, buffer, 80), 75);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 75), expected);

    struct Case {
        const char* keyword;
        const char* value;
        std::string head; // first line; "" for no PostScript
    } cases[] = {
        {"*KWRGBOverrideBidi", "Foo", "%%TAVREL: RGBProfile Foo"},
        {"*KWSimulationBidi", "Foo", "%%TAVREL: PressProfile Foo"},
        {"*KWColorRendDictBidi", "Foo", ""}, // no profile line for index 2
        {"*KWRGBSepBidi", "Foo", ""},        // 5 to 11 without the PPD's option: nothing
        {"*KWPureBlackBidi", "Foo", ""},
        // The PPD's own popup has the option: its block for that option.
        {"*KWRGBSepBidi", "Output", "%%BeginFeature: *KWRGBSep Output"},
        {"*KWOutProfileBidi", "Default", "%%BeginFeature: *KWOutProfile Default"},
    };
    // Each case makes a fresh server popup; an empty head means the size must be 0, otherwise the
    // written text must contain the head.
    for (const Case& c : cases) {
        TintsmithBIDIItem item(AddServerPopup(*mPPD, c.keyword, {c.value}, c.value));
        const SInt32 size = features.getSpecialPostscript(&item, nullptr, 0);
        if (c.head.empty()) {
            EXPECT_EQ(size, 0) << c.keyword;
            continue;
        }
        // The lambda hands Written the buffer and size it asks for and returns what
        // getSpecialPostscript gives.
        const std::string text = Written(
            [&](unsigned char* b, SInt32 s) { return features.getSpecialPostscript(&item, b, s); });
        EXPECT_NE(text.find(c.head), std::string::npos) << c.keyword << "\n" << text;
    }
    // Writing the server items' text, including the Default case, must leave the PPD's own
    // OutProfile popup where it was.
    PPDXPopupControl* own = Popup(*mPPD, "*KWOutProfile");
    EXPECT_STREQ(
        CFStringToUTF8(CFRef<CFStringRef>(own->GetCurrentControlValueString()).get()).c_str(),
        "Default"); // untouched
}

TEST_F(ExpertColorFeaturesTest, SizeAskedWithoutAdvancingStaysOnTheItem) {
    ExpertColorFeatures features(mPPD.get(), false, nullptr, false);
    // The list holds two items: the server RGB source and then the PPD's own RGB source.
    features.adoptFeatureList(ServerList(*mPPD, {{"*KWRGBOverrideBidi", "Foo"}}));
    ASSERT_NE(features.getExpertColorFeatures(), nullptr);
    // 35 + 25 + 13 gives 73, the size of the server item's block.
    const SInt32 size = SInt32(std::string("%%BeginFeature: *KWRGBOverride Foo\n"
                                           "%%TAVREL: RGBProfile Foo\n%%EndFeature\n")
                                   .size());
    // With false the cursor does not advance, so asking twice gives -73 both times.
    EXPECT_EQ(features.getPostscriptFeatureData(nullptr, 0, false), -size);
    EXPECT_EQ(features.getPostscriptFeatureData(nullptr, 0, false), -size);
    unsigned char buffer[128];
    // With a large enough buffer and true, the 73 bytes are written and the cursor moves to the
    // PPD's item.
    EXPECT_EQ(features.getPostscriptFeatureData(buffer, sizeof buffer, true), size);
    const SInt32 own = features.getPostscriptFeatureData(nullptr, 0, true); // the PPD's item
    EXPECT_LT(own, 0);
    // After the last item the call gives 0, and the next call starts again from the first item.
    EXPECT_EQ(features.getPostscriptFeatureData(nullptr, 0, true), 0);      // past the end
    EXPECT_EQ(features.getPostscriptFeatureData(nullptr, 0, false), -size); // the first again
}

TEST_F(ExpertColorFeaturesTest, SummaryGoesRoundFromTheFirstItem) {
    ExpertColorFeatures features(mPPD.get(), false, nullptr, true);
    CFRef<CFMutableStringRef> title(CFStringCreateMutable(nullptr, 0));
    CFRef<CFMutableStringRef> value(CFStringCreateMutable(nullptr, 0));
    bool enabled = false;
    std::vector<std::string> titles;
    // getExpertColorFeatureInfo returns false once past the last item; the 11 titles match the 11
    // expert features.
    while (features.getExpertColorFeatureInfo(title.get(), value.get(), enabled))
        titles.push_back(Text(title.get()));
    ASSERT_EQ(titles.size(), 11u);
    EXPECT_EQ(titles.front(), "RGB Source");
    // After the false, the next call starts at the first item again.
    ASSERT_TRUE(features.getExpertColorFeatureInfo(title.get(), value.get(), enabled));
    EXPECT_EQ(Text(title.get()), "RGB Source");
    EXPECT_EQ(Text(value.get()), "sRGB (PC)");
    EXPECT_TRUE(enabled);
    features.restartSummary();
    ASSERT_TRUE(features.getExpertColorFeatureInfo(title.get(), value.get(), enabled));
    EXPECT_EQ(Text(title.get()), "RGB Source");
    // The dialog's cursor is another.
    EXPECT_EQ(features.CurrentExpertColorItem(), nullptr);
    TintsmithItem* first = features.getCurrentExpertColorItem();
    EXPECT_EQ(first, features.getExpertColorFeatures()->first());
    EXPECT_EQ(features.FirstExpertColorItem(), first);
    EXPECT_EQ(features.PrevItem(), nullptr);
    // Over no PPD, both summaries and setFeaturesToDefaults all return false.
    ExpertColorFeatures empty(nullptr, false, nullptr, true);
    EXPECT_FALSE(empty.getExpertColorFeatureInfo(title.get(), value.get(), enabled));
    EXPECT_FALSE(empty.getTintsmithPaneFeatureInfo(title.get(), value.get(), enabled));
    EXPECT_FALSE(empty.setFeaturesToDefaults());
}

} // namespace
