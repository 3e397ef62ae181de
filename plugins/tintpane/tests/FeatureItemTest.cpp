// The feature items over real PPD controls: values, options, summaries and PostScript under the
// items' sign convention, and the item lists built from the colour roll-down.
#include "TintpaneTestSupport.h"

#include "plugins/tintpane/TintsmithBIDIItem.h"
#include "plugins/tintpane/TintsmithBooleanItem.h"
#include "plugins/tintpane/TintsmithPPDItem.h"
#include "plugins/tintpane/TintsmithPPDItemList.h"
#include "plugins/tintpane/TintsmithPaneItemList.h"
#include "plugins/tintpane/TintsmithSettings.h"
#include "ppd/PPDXBooleanControl.h"

using namespace tintpanetest;

namespace {

// Walks the list from first through the static next until null, keeping each feature keyword in
// list order.
std::vector<std::string> Keywords(const TintsmithItemList& list) {
    std::vector<std::string> keys;
    for (TintsmithItem* item = list.first(); item != nullptr; item = TintsmithItemList::next(item))
        keys.push_back(item->getFeatureKeyword());
    return keys;
}

class FeatureItemTest : public ::testing::Test {
protected:
    std::unique_ptr<VYRPPD> mPPD = Parse("sample.ppd");
};

// The server keyword loses its Bidi suffix, and these keywords give only the Begin and End lines:
// 35 + 13 = 48 bytes.
TEST_F(FeatureItemTest, ServerItemTextOfTheFirstFourExpertKeywords) {
    TintsmithBIDIItem item(AddServerPopup(*mPPD, "*KWRGBOverrideBidi", {"Foo", "Bar"}, "Foo"));
    EXPECT_STREQ(item.getFeatureKeyword(), "*KWRGBOverride");
    const std::string expected = "%%BeginFeature: *KWRGBOverride Foo\n%%EndFeature\n";
    ASSERT_EQ(expected.size(), 48u);
    EXPECT_EQ(item.getFeaturePostScript(nullptr, 0), -48);
    unsigned char buffer[64] = {};
    // The buffer was zeroed, so its first byte still being 0 shows that a buffer one byte short
    // gets nothing.
    EXPECT_EQ(item.getFeaturePostScript(buffer, 47), -48); // too small: nothing written
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(item.getFeaturePostScript(buffer, 48), 48);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 48), expected);
}

TEST_F(FeatureItemTest, ServerValueCannotEndTheCommentLine) {
    TintsmithBIDIItem item(
        AddServerPopup(*mPPD, "*KWSimulationBidi", {"Fo\no\r%%EndFeature"}, "Fo\no\r%%EndFeature"));
    EXPECT_EQ(Written([&](unsigned char* b, SInt32 s) { return item.getFeaturePostScript(b, s); }),
              "%%BeginFeature: *KWSimulation Fo o %%EndFeature\n%%EndFeature\n");
}

TEST_F(FeatureItemTest, OtherServerItemsAndPopupItemsGiveThePopupsBlock) {
    PPDXPopupControl* sep = AddServerPopup(*mPPD, "*KWRGBSepBidi", {"Output"}, "Output");
    TintsmithBIDIItem server(sep);
    TintsmithPPDItem own(Popup(*mPPD, "*KWRGBOverride"));
    for (TintsmithItem* item :
         {static_cast<TintsmithItem*>(&server), static_cast<TintsmithItem*>(&own)}) {
        PPDXControl* control = item->getPPDXControl();
        // The control itself gives a positive size for a null buffer, unlike the items' negative
        // one; the item's text must equal that block.
        const SInt32 size = control->PostScript(nullptr, 0);
        ASSERT_GT(size, 0);
        std::string block(size_t(size), '\0');
        control->PostScript(reinterpret_cast<unsigned char*>(block.data()), size);
        EXPECT_EQ(
            Written([&](unsigned char* b, SInt32 s) { return item->getFeaturePostScript(b, s); }),
            block);
    }
    // Value 0 leaves no option chosen, so the server item gives size 0.
    sep->SetValue(0); // nothing chosen: no block
    EXPECT_EQ(server.getFeaturePostScript(nullptr, 0), 0);
}

TEST_F(FeatureItemTest, PopupItemOptionsValuesAndSummary) {
    TintsmithPPDItem item(Popup(*mPPD, "*KWRGBOverride"));
    // Values run from 1: three options, with option 1 current and default; option 4 is past the
    // end and gives null.
    EXPECT_EQ(item.itemCount(), 3);
    EXPECT_EQ(item.getValue(), 1);
    EXPECT_EQ(item.getDefaultValue(), 1);
    EXPECT_STREQ(item.getNthKeyword(2), "AppleRGB");
    EXPECT_STREQ(item.getNthItemName(2), "Apple Standard");
    EXPECT_EQ(item.getNthKeyword(4), nullptr);
    EXPECT_EQ(item.getValueByKeyword("None"), 3);
    // The keyword lookup is case-sensitive: "none" finds nothing and gives 0.
    EXPECT_EQ(item.getValueByKeyword("none"), 0);
    item.setValue(3);
    EXPECT_STREQ(item.getValueKeyword(), "None");
    EXPECT_EQ(Text(CFRef<CFStringRef>(item.getValueKeywordCFString()).get()), "None");

    CFStringRef title = nullptr;
    CFStringRef value = nullptr;
    bool enabled = false;
    // A disabled feature still gives a summary, with enabled set to false.
    item.setFeatureDisabled();
    ASSERT_TRUE(item.getFeatureSummaryInfo(title, value, enabled));
    CFRef<CFStringRef> heldTitle(title), heldValue(value);
    EXPECT_EQ(Text(title), "RGB Source");
    EXPECT_EQ(Text(value), "None");
    EXPECT_FALSE(enabled);
    // A 4-byte buffer holds three characters and the terminator, so "RGB Source" comes back as
    // "RGB".
    char shortTitle[4];
    char valueText[32];
    ASSERT_TRUE(item.getFeatureSummaryInfo(shortTitle, sizeof shortTitle, valueText,
                                           sizeof valueText, enabled));
    EXPECT_STREQ(shortTitle, "RGB"); // cut to the buffer
    EXPECT_STREQ(valueText, "None");

    // With value 0 there is no current option: the summary fails and the title comes back null.
    item.setValue(0); // no current option: no summary
    EXPECT_FALSE(item.getFeatureSummaryInfo(title, value, enabled));
    EXPECT_EQ(title, nullptr);
}

TEST_F(FeatureItemTest, ItemOfAnotherKindOfControlIsEmpty) {
    // Each item over a control of the other kind gives null, 0 or empty for every question below.
    TintsmithPPDItem popupOfBoolean(mPPD->GetControls()->FindBoolean("*KWImageFlag", true));
    TintsmithBooleanItem booleanOfPopup(Popup(*mPPD, "*KWRGBOverride"));
    for (TintsmithItem* item : {static_cast<TintsmithItem*>(&popupOfBoolean),
                                static_cast<TintsmithItem*>(&booleanOfPopup)}) {
        EXPECT_EQ(item->getPPDXControl(), nullptr);
        EXPECT_EQ(item->getFeatureKeyword(), nullptr);
        EXPECT_EQ(item->getValue(), 0);
        EXPECT_EQ(item->itemCount(), 0);
        EXPECT_EQ(item->getFeaturePostScript(nullptr, 0), 0);
    }
}

TEST_F(FeatureItemTest, BooleanItemOptionsAreFalseThenTrue) {
    auto* flag = mPPD->GetControls()->FindBoolean("*KWImageFlag", true);
    TintsmithBooleanItem item(flag);
    EXPECT_EQ(item.itemCount(), 2);
    // Option 1 is False and option 2 True; value 7 is out of range and leaves the flag true.
    EXPECT_STREQ(item.getNthKeyword(1), "False");
    EXPECT_STREQ(item.getNthKeyword(2), "True");
    EXPECT_EQ(item.getValue(), 1);
    item.setValue(item.getValueByKeyword("True"));
    EXPECT_TRUE(flag->IsTrue());
    EXPECT_STREQ(item.getValueKeyword(), "True");
    item.setValue(7);
    EXPECT_TRUE(flag->IsTrue());
    EXPECT_LT(item.getFeaturePostScript(nullptr, 0), 0);
    // The item's negative size has the same magnitude as the control's positive one.
    EXPECT_EQ(-item.getFeaturePostScript(nullptr, 0), flag->PostScript(nullptr, 0));
}

TEST_F(FeatureItemTest, ReferenceConstantsHaveTwelveSlots) {
    // Slots 0 to 11 hold values; 12 and -1 are ignored, and slot 1, never set, stays null.
    TintsmithPPDItem item(nullptr);
    int a = 0;
    item.SetRefCon(0, &a);
    item.SetRefCon(11, &a);
    item.SetRefCon(12, &a);
    item.SetRefCon(-1, &a);
    EXPECT_EQ(item.GetRefCon(0), &a);
    EXPECT_EQ(item.GetRefCon(11), &a);
    EXPECT_EQ(item.GetRefCon(1), nullptr);
    EXPECT_EQ(item.GetRefCon(12), nullptr);
}

// ---- Item lists ----

TEST_F(FeatureItemTest, ExpertListHoldsTheRollDownsExpertPopupsWithTheirIndexes) {
    // Built from the PPD, the list holds the 11 expert popups, whose getIndex values run from 1 to
    // 11.
    TintsmithPPDItemList list(mPPD.get(), true);
    ASSERT_TRUE(list.isValid());
    EXPECT_EQ(list.getTintsmithErr(), 0u);
    const std::vector<std::string> expected = {
        "*KWRGBOverride", "*KWColorRendDict", "*KWSimulation",  "*KWOutProfile",
        "*KWRGBSep",      "*KWSimSpeed",      "*KWSpotColors",  "*KWPureBlack",
        "*KWBlkOvpCtrl",  "*KWRGBOtherGamma", "*KWRGBOtherWtPt"};
    EXPECT_EQ(Keywords(list), expected);
    SInt32 index = 1;
    for (TintsmithItem* item = list.first(); item != nullptr; item = TintsmithItemList::next(item))
        EXPECT_EQ(item->getIndex(), index++);
    // index counts from 0 while getIndex counts from 1: index(7) is the eighth item, *KWPureBlack,
    // and Keyword(2) is the third; Keyword(11) is past the end.
    EXPECT_EQ(list.findByKeyword("*KWPureBlack"), list.index(7));
    // findByItemName matches the option title shown to the user, not the keyword.
    EXPECT_EQ(list.findByItemName("RGB Source"), list.first());
    EXPECT_TRUE(list.featureIsAvailable("*KWSimSpeed"));
    EXPECT_FALSE(list.featureIsAvailable("*KWColorMode"));
    EXPECT_STREQ(list.Keyword(2), "*KWSimulation");
    EXPECT_EQ(list.Keyword(11), nullptr);
}

TEST_F(FeatureItemTest, ListErrors) {
    struct Case {
        const char* ppd;
        UInt32 error;
    } cases[] = {{nullptr, 2}, {"no-expert-popup.ppd", 6}};
    for (const Case& c : cases) {
        // No PPD gives error 2 and a PPD without the expert popup 6; both lists stay empty.
        std::unique_ptr<VYRPPD> ppd = c.ppd != nullptr ? Parse(c.ppd) : nullptr;
        TintsmithPPDItemList list(ppd.get(), true);
        EXPECT_FALSE(list.isValid());
        EXPECT_EQ(list.getTintsmithErr(), c.error) << (c.ppd ? c.ppd : "no PPD");
        EXPECT_EQ(list.count(), 0u);
    }
    // A PPD built with nothing parsed gives error 16.
    VYRPPD empty(kParseAll);
    empty.Build();
    TintsmithPPDItemList list(&empty, true);
    EXPECT_EQ(list.getTintsmithErr(), 16u);
}

TEST_F(FeatureItemTest, PaneListTakesPopupsThenBooleansThatAreNoExpertServerOrModeControls) {
    auto ppd = Parse("no-expert.ppd");
    // A server popup whose keyword ends in Bidi is left out of the pane list.
    AddServerPopup(*ppd, "ZetaBidi", {"z"}, "z");
    TintsmithPaneItemList pane(ppd.get());
    ASSERT_TRUE(pane.isValid());
    EXPECT_EQ(Keywords(pane), (std::vector<std::string>{"*KWHTScreen", "*KWTonerSave"}));
    TintsmithPaneItemList sample(mPPD.get());
    EXPECT_EQ(Keywords(sample), (std::vector<std::string>{"*KWImageSmooth", "*KWHTScreen"}));
}

TEST_F(FeatureItemTest, DefaultsSaveAndRestore) {
    TintsmithPPDItemList list(mPPD.get(), true);
    TintsmithItem* rgb = list.first();
    TintsmithItem* black = list.findByKeyword("*KWPureBlack");
    // Constructing the snapshot saves the list's settings at once.
    TintsmithSettings snapshot(&list);
    EXPECT_TRUE(snapshot.saved());
    // The list keeps its own saved values, apart from the snapshot's; restoreSettings below goes
    // back to these.
    list.saveSettings();
    rgb->setValue(3);
    black->setValue(black->getValueByKeyword("On"));
    snapshot.setChanged(true);
    // restore puts back sRGB and Off and clears the changed flag.
    snapshot.restore(&list);
    EXPECT_FALSE(snapshot.changed());
    EXPECT_STREQ(rgb->getValueKeyword(), "sRGB");
    EXPECT_STREQ(black->getValueKeyword(), "Off");

    rgb->setValue(2);
    list.restoreSettings();
    EXPECT_STREQ(rgb->getValueKeyword(), "sRGB");
    rgb->setValue(2);
    list.setToDefaults();
    EXPECT_EQ(rgb->getValue(), rgb->getDefaultValue());

    // A snapshot that never saved anything changes nothing when restored: the RGB source stays at
    // 2.
    TintsmithSettings unsaved;
    rgb->setValue(2);
    unsaved.restore(&list);
    EXPECT_EQ(rgb->getValue(), 2);
}

} // namespace
