// The mixed-media models on a fixture PPD: which controls each kind of entry carries, values
// and their texts, the checker's answers, page entries, blank and cover texts, save and restore
// through the key/value callbacks, duplicates and summary lines.
#include "QuirepaneTestSupport.h"

#include <optional>

#include "plugins/quirepane/MMBlankModel.h"
#include "plugins/quirepane/MMCoverModel.h"
#include "plugins/quirepane/MMPageRangeModel.h"
#include "ppd/PPDXControl.h"
#include "ppd/PPDXControls.h"
#include "ppd/PPDXGroups.h"
#include "ppd/PPDXPopupControl.h"
#include "ppd/PPDXRollDown.h"

namespace {

using namespace quirepane_test;

// Control indexes of a page-range model on mixed.ppd.
enum { kMedia = 0, kSlot = 1, kPageSize = 2, kPunch = 3, kStapler = 4, kDuplex = 5 };

// Lists the keyword of each PPD control in model order. A false second argument keeps the leading
// asterisk ("*KWMediaType"), and true drops it, as the first test shows.
std::vector<std::string> Keywords(const MMDataModel& model) {
    std::vector<std::string> keywords;
    for (int32_t i = 0; i < model.GetNumPPDControls(); ++i) {
        keywords.push_back(model.GetControlName(i, false));
    }
    return keywords;
}

// Reads only the values the model has stored so far, and that can be fewer than its controls:
// after setting control 3 alone, this returns four entries, not six.
std::vector<int32_t> Values(const MMDataModel& model) {
    std::vector<int32_t> values;
    for (int32_t i = 0; i < model.GetNumSavedValues(); ++i) {
        values.push_back(model.GetControlValue(i));
    }
    return values;
}

using ModelTest = ControllerTest;

// A page-range entry on mixed.ppd carries six controls, a blank three and a cover three. All three
// kinds share *KWMediaType and *InputSlot but differ in the rest, so the index constants above
// hold for the range kind only.
TEST_F(ModelTest, EachKindCarriesThePopupsAndBooleansFlaggedForIt) {
    MMPageRangeModel range(*mController, mPPD.get());
    MMBlankModel blank(*mController, mPPD.get());
    MMCoverModel cover(*mController, mPPD.get());
    // The range control *KWOffset and *KWCollate, flagged "mixedmedia", are in no list.
    EXPECT_EQ(Keywords(range), (std::vector<std::string>{"*KWMediaType", "*InputSlot", "*PageSize",
                                                         "*KWPunch", "*KWStapler", "*KWDuplex"}));
    EXPECT_EQ(Keywords(blank),
              (std::vector<std::string>{"*KWMediaType", "*InputSlot", "*KWPunch"}));
    EXPECT_EQ(Keywords(cover),
              (std::vector<std::string>{"*KWMediaType", "*InputSlot", "*KWMMCover"}));
    EXPECT_EQ(range.GetDataType(), kMMPageRangeModel);
    EXPECT_EQ(blank.GetDataType(), kMMBlankModel);
    EXPECT_EQ(cover.GetDataType(), kMMCoverModel);
    // With true the name comes back without its asterisk.
    EXPECT_EQ(range.GetControlName(kMedia, true), "KWMediaType");
    // Index 6 is one past the last of the six controls (0 to 5), so the name lookup answers an
    // empty string rather than failing.
    EXPECT_EQ(range.GetControlName(6, false), "");
    // A negative index likewise yields no control.
    EXPECT_EQ(range.GetPPDControl(-1), nullptr);

    // A model built without a PPD has no controls; binding one later with SetPPD fills the same
    // six that a PPD-built model gets.
    MMPageRangeModel unbound(*mController);
    EXPECT_EQ(unbound.GetNumPPDControls(), 0);
    unbound.SetPPD(mPPD.get());
    EXPECT_EQ(unbound.GetNumPPDControls(), 6);
}

// The controls of the VKPaperSource roll-down as "keyword kind" texts.
std::vector<std::string> PaperSourceControls(VYRPPD& ppd) {
    std::vector<std::string> controls;
    // Held to the end of the function, so every listing below runs under it, the early return
    // included.
    ScopedDisplayOptions all;
    // The group is looked up by name and cast to a roll-down; a missing group or one without a
    // control list gives an empty result.
    auto* group = static_cast<PPDXRollDown*>(ppd.GetGroups()->Find("VKPaperSource", true));
    if (group == nullptr || group->Controls() == nullptr) {
        return controls;
    }
    const PointerList& list = group->Controls()->AllControls();
    for (ConstPointerListItr it = list.Begin(); it != list.End(); ++it) {
        auto* control = static_cast<const PPDXControl*>(*it);
        // Each entry reads "keyword type"; *KWMediaType, which FindPopup finds as a popup in the
        // checker test, shows type 4.
        controls.push_back(std::string(control->Keyword()) + " " +
                           std::to_string(int(control->Type())));
    }
    return controls;
}

// Checks the fixture PPDs themselves before the models rely on them, since the range model copies
// the group's order for its first controls.
TEST_F(ModelTest, FixturesForThePaperSourceGroup) {
    // The parser keeps the first *PageSize of the group and reports the second as a duplicate.
    std::unique_ptr<VYRPPD> two = OpenPPD("twopagesizes.ppd");
    // Only one *PageSize survives, in second place, so the group order here is media, page size,
    // slot.
    EXPECT_EQ(PaperSourceControls(*two),
              (std::vector<std::string>{"*KWMediaType 4", "*PageSize 4", "*InputSlot 4"}));
    // The range model follows the group's order, so on this file *PageSize is control 1 and the
    // kSlot/kPageSize constants do not apply.
    EXPECT_EQ(Keywords(MMPageRangeModel(*mController, two.get())),
              (std::vector<std::string>{"*KWMediaType", "*PageSize", "*InputSlot"}));
    std::unique_ptr<VYRPPD> other = OpenPPD("otherkind.ppd");
    // otherkind.ppd adds a control of another type (2) to the group; only the group listing is
    // checked here.
    EXPECT_EQ(PaperSourceControls(*other),
              (std::vector<std::string>{"*KWMediaType 4", "*KWTrayWeight 2", "*InputSlot 4",
                                        "*PageSize 4"}));
    // On mixed.ppd the order media, slot, page size matches kMedia, kSlot and kPageSize.
    EXPECT_EQ(PaperSourceControls(*mPPD),
              (std::vector<std::string>{"*KWMediaType 4", "*InputSlot 4", "*PageSize 4"}));
}

// SetControlValue answers 0 when it stores a value and 1 for an index outside the controls.
// Storing at index 3 first pads indexes 0 to 2 with -1 (unset), and a refused call adds nothing,
// so the count stays at four.
TEST_F(ModelTest, SettingAValuePadsWithUnsetAndRefusesUnknownControls) {
    MMPageRangeModel model(*mController, mPPD.get());
    EXPECT_EQ(model.SetControlValue(3, 2), 0);
    EXPECT_EQ(Values(model), (std::vector<int32_t>{-1, -1, -1, 2}));
    // Index 4 lies past the four stored values, so the getter answers kMMNoValue.
    EXPECT_EQ(model.GetControlValue(4), kMMNoValue);
    EXPECT_EQ(model.SetControlValue(6, 1), 1);
    EXPECT_EQ(model.SetControlValue(-1, 1), 1);
    EXPECT_EQ(model.GetNumSavedValues(), 4);
}

// A value is kept only if it names an item of that control: *KWMediaType takes 3 but not 4, 0 or
// negatives, and the boolean *KWPunch takes only 1 and 2. Anything else is stored as -1.
TEST_F(ModelTest, ValuesOutsideAControlsItemsAreStoredUnset) {
    struct Case {
        int32_t index;
        int32_t value;
        int32_t stored;
    };
    const Case cases[] = {
        {kMedia, 3, 3}, {kMedia, 4, -1}, {kMedia, 0, -1}, {kMedia, -1, -1}, {kMedia, -2, -1},
        {kPunch, 2, 2}, {kPunch, 1, 1},  {kPunch, 3, -1}, {kPunch, 0, -1},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh model, so one case's stored value cannot leak into the next.
        MMPageRangeModel model(*mController, mPPD.get());
        model.SetControlValue(c.index, c.value);
        EXPECT_EQ(model.GetControlValue(c.index), c.stored) << c.index << " " << c.value;
    }
}

// Each control has two texts: the selection that goes into the job and the name shown in the list.
// An unset value gives an empty selection and "Document Default"; indexes outside the controls
// give empty texts for both.
TEST_F(ModelTest, ChoicesForTheJobAndForTheList) {
    MMPageRangeModel model(*mController, mPPD.get());
    model.SetControlValue(kMedia, 2);
    model.SetControlValue(kSlot, -1);
    model.SetControlValue(kPunch, kMMBooleanTrue);
    model.SetControlValue(kStapler, 1);
    model.SetControlValue(kDuplex, kMMBooleanFalse);
    struct Case {
        int32_t index;
        const char* selection;
        const char* display;
    };
    const Case cases[] = {
        {kMedia, "Heavy", "Heavy Paper"},
        {kSlot, "", "Document Default"},
        {kPageSize, "", "Document Default"},
        {kPunch, "True", "Punched"},
        {kStapler, "None", "No Staple"},
        {kDuplex, "False", "Off"},
        {6, "", ""},
        {-1, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(model.GetControlSelection(c.index), c.selection) << c.index;
        EXPECT_EQ(model.GetControlSelectionDisplayName(c.index), c.display) << c.index;
    }
    // The boolean's two values map to "False"/"Not Punched" and "True"/"Punched".
    model.SetControlValue(kPunch, kMMBooleanFalse);
    EXPECT_EQ(model.GetControlSelection(kPunch), "False");
    EXPECT_EQ(model.GetControlSelectionDisplayName(kPunch), "Not Punched");

    // The output format set on the controller changes the shown text for an unset value: in
    // key/value format it reads "Preserve Document Setting".
    mController->SetOutputFormat(kMMKeyValueFormat);
    EXPECT_EQ(model.GetControlSelectionDisplayName(kSlot), "Preserve Document Setting");

    // GetAllValues lists every control in model order as keyword with selection, with an empty
    // selection for unset ones.
    MMFieldList all;
    model.GetAllValues(all);
    EXPECT_EQ(all, (MMFieldList{{"*KWMediaType", "Heavy"},
                                {"*InputSlot", ""},
                                {"*PageSize", ""},
                                {"*KWPunch", "False"},
                                {"*KWStapler", "None"},
                                {"*KWDuplex", "False"}}));
}

// A field list carries a checker's answer. Each keyword is matched to a control and its choice
// name to an item, and the result lists the changed control indexes in control order. An unknown
// choice ("Tray9") leaves *InputSlot unset and unlisted, and an unknown keyword is skipped.
TEST_F(ModelTest, TheCheckersAnswerSetsTheEntryAndLeavesThePrinterWideChoice) {
    MMPageRangeModel model(*mController, mPPD.get());
    PPDXPopupControl* media = mPPD->GetControls()->FindPopup("*KWMediaType", true);
    ASSERT_NE(media, nullptr);
    SInt32 before = media->GetValue();

    std::vector<int32_t> changed =
        model.SetControlValue(MMFieldList{{"*KWMediaType", "Transparency"},
                                          {"*KWPunch", "True"},
                                          {"*KWDuplex", "False"},
                                          {"*InputSlot", "Tray9"},
                                          {"*NoSuchKey", "x"}});
    EXPECT_EQ(changed, (std::vector<int32_t>{kMedia, kPunch, kDuplex}));
    // "Transparency" is item 3 of *KWMediaType, and the duplex choice "False" is its item 1.
    EXPECT_EQ(model.GetControlValue(kMedia), 3);
    EXPECT_EQ(model.GetControlValue(kPunch), kMMBooleanTrue);
    EXPECT_EQ(model.GetControlValue(kSlot), kMMValueUnset);
    EXPECT_EQ(model.GetControlValue(kDuplex), 1);
    // Only the entry's copy changes; the PPD popup's own value, the printer-wide choice, stays as
    // it was.
    EXPECT_EQ(media->GetValue(), before);

    // A single-field answer can also set the boolean back to false.
    model.SetControlValue(MMFieldList{{"*KWPunch", "False"}});
    EXPECT_EQ(model.GetControlValue(kPunch), kMMBooleanFalse);
}

// Ranges and single pages are kept in separate lists but share one text, ranges first: the range 1
// to 5 and page 7 give "1-5,7", with one of each counted.
TEST_F(ModelTest, PageRangeEntriesTextAndCounts) {
    MMPageRangeModel model(*mController, mPPD.get());
    model.AppendPageRange(1, 5);
    model.AppendPage(7);
    EXPECT_EQ(model.GetPageRange(), "1-5,7");
    EXPECT_EQ(model.GetNumPageRanges(), 1);
    EXPECT_EQ(model.GetNumPages(), 1);
    int32_t start = 0, end = 0;
    // GetNthPageRange answers 0 and fills start/end on a hit. For an index past the end or a
    // negative one it answers 1 and sets both to -2.
    EXPECT_EQ(model.GetNthPageRange(0, start, end), 0);
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(1, 5));
    EXPECT_EQ(model.GetNthPageRange(1, start, end), 1);
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(-2, -2));
    EXPECT_EQ(model.GetNthPageRange(-1, start, end), 1);
    // GetNthPage answers the page, or -2 past the end.
    EXPECT_EQ(model.GetNthPage(0), 7);
    EXPECT_EQ(model.GetNthPage(1), -2);

    KeyStore store;
    // Serialize writes both lists as one array of two entries. The single page 7 is entry 1 and is
    // marked by an end of -5, which restore reads back as a lone page.
    model.Serialize(store.Writer(), "P");
    EXPECT_EQ(store.pairs["P.PageRangeArraySize"], "2");
    EXPECT_EQ(store.pairs["P.PageRangeStart.1"], "7");
    EXPECT_EQ(store.pairs["P.PageRangeEnd.1"], "-5");
    EXPECT_EQ(store.pairs["P.PageRangeString"], "1-5,7");

    // ClearAllPages empties both lists, so the text is empty and page 0 reads -2.
    model.ClearAllPages();
    EXPECT_EQ(model.GetPageRange(), "");
    EXPECT_EQ(model.GetNthPage(0), -2);
}

// A blank's job text puts "^" before the page number for Before and after it for After. The shown
// text turns -1 into "Last Page" and 1 into "First Page" but leaves other numbers as they are.
TEST_F(ModelTest, BlankTextsForTheJobAndForTheList) {
    struct Case {
        const char* page;
        MMBlankWhere where;
        const char* output;
        const char* shown;
    };
    const Case cases[] = {
        {"-1", MMBlankWhere::Before, "^-1", "^Last Page"},
        {"1", MMBlankWhere::After, "1^", "First Page^"},
        {"5", MMBlankWhere::Before, "^5", "^5"},
        {"12", MMBlankWhere::After, "12^", "12^"},
        // User text reaching the job keeps to page characters: it cannot end its line.
        {"5\n%%EOF", MMBlankWhere::After, "5      ^", "5\n%%EOF^"},
    };
    for (const Case& c : cases) {
        MMBlankModel blank(*mController, mPPD.get());
        blank.SetBlankPageNum(c.page);
        blank.SetWhereBlankPage(int32_t(c.where));
        // For the input of 5, a newline and "%%EOF", each of the six characters after the 5
        // becomes a space. The job text keeps its length of seven and stays on one line, while the
        // shown text keeps the raw input.
        EXPECT_EQ(blank.GetOuputText(), c.output) << c.page;
        EXPECT_EQ(blank.GetPageRange(), c.shown) << c.page;
    }
}

// A new blank is page "1", After.
TEST_F(ModelTest, BlankDefaultsAndLimits) {
    MMBlankModel blank(*mController, mPPD.get());
    EXPECT_EQ(blank.BlankPageNum(), "1");
    EXPECT_EQ(blank.BlankPageLocation(), MMBlankWhere::After);
    blank.SetWhereBlankPage(3);
    // Locations 3 and -1 are outside the accepted values and are ignored, so the blank stays
    // After; 0 sets Neither.
    blank.SetWhereBlankPage(-1);
    EXPECT_EQ(blank.BlankPageLocation(), MMBlankWhere::After);
    blank.SetWhereBlankPage(0);
    EXPECT_EQ(blank.BlankPageLocation(), MMBlankWhere::Neither);
    // Page text longer than 63 characters is cut: 70 nines keep 63.
    blank.SetBlankPageNum(std::string(70, '9'));
    EXPECT_EQ(blank.BlankPageNum(), std::string(63, '9'));
}

// A cover starts as a back cover. MakeFront and MakeBack switch the side, and the page text is the
// side's localised name.
TEST_F(ModelTest, CoverSidesCarryTheirLocalisedName) {
    MMCoverModel cover(*mController, mPPD.get());
    EXPECT_FALSE(cover.isFrontCover());
    cover.MakeFront();
    EXPECT_TRUE(cover.isFrontCover());
    EXPECT_EQ(cover.GetPageRange(), "Front");
    cover.MakeBack();
    EXPECT_FALSE(cover.isFrontCover());
    EXPECT_EQ(cover.GetPageRange(), "Back");
}

// nocover.ppd flags no controls for covers, so the saved keys are just the value count 0, the page
// text and the side, with no ControlValue keys.
TEST_F(ModelTest, ACoverWithoutFlaggedControlsSavesOnlyItsCountsTextAndSide) {
    std::unique_ptr<VYRPPD> ppd = OpenPPD("nocover.ppd");
    MMCoverModel cover(*mController, ppd.get());
    cover.MakeFront();
    EXPECT_EQ(cover.GetNumPPDControls(), 0);
    KeyStore store;
    EXPECT_EQ(cover.Serialize(store.Writer(), "C"), noErr);
    EXPECT_EQ(store.pairs, (std::map<std::string, std::string>{{"C.DataModelArraySize", "0"},
                                                               {"C.PageRangeString", "Front"},
                                                               {"C.isFrontCover", "1"}}));
}

// Each builder makes one model with entry data and values; the copy must match it exactly.
struct Built {
    // Label streamed into failure messages.
    const char* name;
    // Builder that makes one filled model bound to the given controller and PPD.
    std::unique_ptr<MMDataModel> (*make)(MMMainEntryController&, VYRPPD*);
};

// A range with entries 2 to 4 and page 9, *KWPunch true and *KWDuplex item 2.
std::unique_ptr<MMDataModel> MakeRange(MMMainEntryController& c, VYRPPD* ppd) {
    auto model = std::make_unique<MMPageRangeModel>(c, ppd);
    model->AppendPageRange(2, 4);
    model->AppendPage(9);
    model->SetControlValue(kPunch, kMMBooleanTrue);
    model->SetControlValue(kDuplex, 2);
    return model;
}

std::unique_ptr<MMDataModel> MakeBlank(MMMainEntryController& c, VYRPPD* ppd) {
    auto model = std::make_unique<MMBlankModel>(c, ppd);
    model->SetBlankPageNum("-1");
    model->SetWhereBlankPage(1);
    // Control 2 of a blank is *KWPunch, the last of its three controls.
    model->SetControlValue(2, kMMBooleanFalse);
    return model;
}

std::unique_ptr<MMDataModel> MakeCover(MMMainEntryController& c, VYRPPD* ppd) {
    auto model = std::make_unique<MMCoverModel>(c, ppd);
    model->MakeFront();
    // Control 2 of a cover is *KWMMCover, set to item 2.
    model->SetControlValue(2, 2);
    return model;
}

// One builder per kind, so save, restore and duplicate are checked for each.
const Built kBuilt[] = {{"range", MakeRange}, {"blank", MakeBlank}, {"cover", MakeCover}};

// Saves under the prefix "K" and returns the key/value pairs, so two models compare by everything
// they save; a failing save also fails the calling test.
std::map<std::string, std::string> Saved(const MMDataModel& model) {
    KeyStore store;
    EXPECT_EQ(model.Serialize(store.Writer(), "K"), noErr);
    return store.pairs;
}

// A duplicate must save the same pairs as its source. Restore then runs over a duplicate whose
// control 0 was changed to 1. Matching the source again shows that restore overwrites values
// rather than merging them, and the last check shows one stored value per control afterwards.
TEST_F(ModelTest, SaveRestoreAndDuplicateKeepEverything) {
    for (const Built& built : kBuilt) {
        std::unique_ptr<MMDataModel> model = built.make(*mController, mPPD.get());
        std::unique_ptr<MMDataModel> copy = model->Duplicate();
        EXPECT_EQ(Saved(*copy), Saved(*model)) << built.name;

        KeyStore store;
        model->Serialize(store.Writer(), "K");
        std::unique_ptr<MMDataModel> restored = model->Duplicate();
        restored->SetControlValue(0, 1);
        EXPECT_EQ(restored->Restore(store.Reader(), "K"), noErr) << built.name;
        EXPECT_EQ(Saved(*restored), Saved(*model)) << built.name;
        EXPECT_EQ(Values(*restored).size(), size_t(restored->GetNumPPDControls())) << built.name;
    }
}

// Values are saved under their control's keyword, not its index, and restore looks each control up
// the same way. Unset values are saved as -1, and page 9 is saved as start 9, end -5.
TEST_F(ModelTest, SavedValuesAreKeyedByControlKeyword) {
    std::unique_ptr<MMDataModel> model = MakeRange(*mController, mPPD.get());
    EXPECT_EQ(Saved(*model),
              (std::map<std::string, std::string>{{"K.DataModelArraySize", "6"},
                                                  {"K.ControlValue.*KWMediaType", "-1"},
                                                  {"K.ControlValue.*InputSlot", "-1"},
                                                  {"K.ControlValue.*PageSize", "-1"},
                                                  {"K.ControlValue.*KWPunch", "2"},
                                                  {"K.ControlValue.*KWStapler", "-1"},
                                                  {"K.ControlValue.*KWDuplex", "2"},
                                                  {"K.PageRangeString", "2-4,9"},
                                                  {"K.PageRangeArraySize", "2"},
                                                  {"K.PageRangeStart.0", "2"},
                                                  {"K.PageRangeEnd.0", "4"},
                                                  {"K.PageRangeStart.1", "9"},
                                                  {"K.PageRangeEnd.1", "-5"}}));
}

// Restore checks each saved value against the current controls and keeps only items; every other
// control is left unset, including one with no key. Page entries are read in order: an entry with
// start 0 is skipped but reading goes on, and the first missing entry ends the list whatever the
// count says.
TEST_F(ModelTest, RestoreTakesOnlyValuesThatAreItemsOfTheCurrentControls) {
    KeyStore store;
    store.pairs = {
        {"K.ControlValue.*KWMediaType", "3"}, // an item: kept
        {"K.ControlValue.*InputSlot", "4"},   // past the three items
        {"K.ControlValue.*PageSize", "0"},    // no item 0
        {"K.ControlValue.*KWPunch", "7"},     // a boolean is 1 or 2
        {"K.ControlValue.*KWStapler", "x"},   // not a number
        {"K.ControlValue.*KWCollate", "2"},   // not flagged for the entry: ignored
        {"K.PageRangeArraySize", "4"},        // *KWDuplex has no key: unset
        {"K.PageRangeStart.0", "3"},          {"K.PageRangeEnd.0", "6"},
        {"K.PageRangeStart.1", "0"}, // not a page: skipped
        {"K.PageRangeEnd.1", "-5"},           {"K.PageRangeStart.2", "8"},
        {"K.PageRangeEnd.2", "-5"},
        // no entry 3: the entries end
    };
    MMPageRangeModel model(*mController, mPPD.get());
    model.Restore(store.Reader(), "K");
    // Only media's 3 survives; the other five read back as -1.
    EXPECT_EQ(Values(model), (std::vector<int32_t>{3, -1, -1, -1, -1, -1}));
    // Entry 0 (3 to 6) and entry 2 (page 8, end -5) give "3-6,8".
    EXPECT_EQ(model.GetPageRange(), "3-6,8");
}

// A reader answers 0 for a missing key: the entries end at the first one missing, whatever the
// count says, and no count makes the restore read more than a document's pages.
TEST_F(ModelTest, PageRangeRestoreEndsAtTheFirstMissingEntryAndIsBounded) {
    // The count claims a million entries, but entry 2 has no end, so only entries 0 and 1 are
    // read; fewer than 20 key reads show the loop did not follow the count.
    KeyStore store;
    store.pairs = {{"K.PageRangeArraySize", "1000000"},
                   {"K.PageRangeStart.0", "1"},
                   {"K.PageRangeEnd.0", "3"},
                   {"K.PageRangeStart.1", "7"},
                   {"K.PageRangeEnd.1", "-5"},
                   {"K.PageRangeStart.2", "9"}}; // no end: the entries end here
    MMPageRangeModel model(*mController, mPPD.get());
    EXPECT_EQ(model.Restore(store.Reader(), "K"), noErr);
    EXPECT_EQ(model.GetPageRange(), "1-3,7");
    EXPECT_LT(store.reads, 20u);

    // A reader that finds every key: the count is cut to what a document can hold.
    MMRestoreFunc everyKey = [](CFStringRef, CFStringRef* value) {
        *value = MMCFString("2147483647").release();
        return OSStatus(noErr);
    };
    // Here every key, the count included, reads 2147483647, so no entry is ever missing. The count
    // is clamped to kMMMostPages and exactly that many entries are kept.
    model.Restore(everyKey, "K");
    EXPECT_EQ(model.Pages().size(), size_t(kMMMostPages));
}

// A range is complete once it holds a page. A blank's page text is complete only as a whole
// positive number or -1, with surrounding spaces allowed. 0, -2, empty text, letters, a trailing
// dash and an eleven-digit number beyond the 32-bit range all fail.
TEST_F(ModelTest, OnlyAnEntryThatSaysWhatItPrintsIsComplete) {
    MMPageRangeModel range(*mController, mPPD.get());
    EXPECT_FALSE(range.IsComplete());
    range.AppendPage(2);
    EXPECT_TRUE(range.IsComplete());
    const std::pair<const char*, bool> pages[] = {
        {"1", true},   {"-1", true}, {"12", true},   {" 4 ", true}, {"0", false},
        {"-2", false}, {"", false},  {"abc", false}, {"5-", false}, {"99999999999", false},
    };
    for (auto [page, complete] : pages) {
        MMBlankModel blank(*mController, mPPD.get());
        blank.SetBlankPageNum(page);
        EXPECT_EQ(blank.IsComplete(), complete) << page;
    }
}

// A restored blank keeps its page as the blank sheet stores it: the first page, the last page or
// a plain decimal; without a page the entry is incomplete (and not kept).
TEST_F(ModelTest, ARestoredBlankPageIsStoredAsTheSheetStoresIt) {
    // In these cases blankWhere "1" gives Before ("^5") and "2" gives After ("5^").
    struct Case {
        std::optional<std::string> saved; // none: no ".BlankPageNumber" key
        const char* where;
        const char* page; // "" when the entry has no page
        const char* output;
    } cases[] = {
        {" 5", "1", "5", "^5"},      {"5 ", "2", "5", "5^"},    {"007", "2", "7", "7^"},
        {" -1 ", "1", "-1", "^-1"},  {"1", "2", "1", "1^"},     {"0", "1", "", ""},
        {"+5", "1", "", ""},         {"5\n%%EOF", "1", "", ""}, {"", "1", "", ""},
        {std::nullopt, "2", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved.value_or("(none)"));
        KeyStore store;
        store.pairs["B.blankWhere"] = c.where;
        if (c.saved) {
            store.pairs["B.BlankPageNumber"] = *c.saved;
        }
        MMBlankModel blank(*mController, mPPD.get());
        // Restore trims spaces and leading zeros ("007" becomes "7"). It drops a page that is
        // zero, signed with +, multi-line or empty, which leaves the page text empty.
        blank.Restore(store.Reader(), "B");
        EXPECT_EQ(blank.BlankPageNum(), c.page);
        // Completeness follows the restored page: empty text means incomplete.
        EXPECT_EQ(blank.IsComplete(), *c.page != '\0');
        // The job text is checked only for a complete entry, since an incomplete one has none to
        // compare.
        if (blank.IsComplete()) {
            EXPECT_EQ(blank.GetOuputText(), c.output);
        }
    }
}

// A model's summary lists its entry data first, then every control, with unset ones as "Document
// Default". The range's single page 9 appears as a range from 9 to 9, and duplex item 2 reads
// "Long Edge".
TEST_F(ModelTest, SummaryLinesShowEntryDataThenEveryValue) {
    std::unique_ptr<MMDataModel> range = MakeRange(*mController, mPPD.get());
    // Summary turns the title and value arrays filled by the call into pairs for comparison.
    Lines lines = Summary([&](CFMutableArrayRef t, CFMutableArrayRef v) {
        EXPECT_EQ(range->GetSummaryText(t, v), noErr);
    });
    EXPECT_EQ(lines, (Lines{{"Beginning of Range:", "2"},
                            {"End of Range:", "4"},
                            {"Beginning of Range:", "9"},
                            {"End of Range:", "9"},
                            {"Media Type", "Document Default"},
                            {"Paper Source", "Document Default"},
                            {"Page Size", "Document Default"},
                            {"Hole Punch", "Punched"},
                            {"Stapling", "Document Default"},
                            {"Duplex", "Long Edge"}}));

    std::unique_ptr<MMDataModel> blank = MakeBlank(*mController, mPPD.get());
    lines = Summary([&](CFMutableArrayRef t, CFMutableArrayRef v) { blank->GetSummaryText(t, v); });
    // The blank's location 1 reads "Before" and its page -1 reads "Last Page".
    EXPECT_EQ(lines, (Lines{{"Blank Location:", "Before"},
                            {"Page Number:", "Last Page"},
                            {"Media Type", "Document Default"},
                            {"Paper Source", "Document Default"},
                            {"Hole Punch", "Not Punched"}}));

    std::unique_ptr<MMDataModel> cover = MakeCover(*mController, mPPD.get());
    lines = Summary([&](CFMutableArrayRef t, CFMutableArrayRef v) { cover->GetSummaryText(t, v); });
    // The cover's *KWMMCover item 2 reads "Print Both Sides".
    EXPECT_EQ(lines, (Lines{{"Cover Location:", "Front"},
                            {"Media Type", "Document Default"},
                            {"Paper Source", "Document Default"},
                            {"Cover Printing", "Print Both Sides"}}));
}

} // namespace
