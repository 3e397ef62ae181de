// The mixed-media setup in a print session's print settings ticket, the cancel cache of each
// controller and the job record at site 81.
#include "QuirepaneTestSupport.h"

#include <algorithm>

#include "pdeutils/JobTicket.h"
#include "pdeutils/VYRJobTicket.h"
#include "plugins/quirepane/MMBlankModel.h"
#include "plugins/quirepane/MMCoverModel.h"
#include "plugins/quirepane/MMPageRangeModel.h"
#include "plugins/quirepane/MMTicketStorage.h"

namespace {

using namespace quirepane_test;
using Dictionary = std::map<std::string, std::string>;

// The ticket key that holds the whole mixed-media dictionary. Saving, restoring and the
// TicketDictionary reader all go through this one key, so they must agree on it.
const char* const kPresetsKey = "com.vanta.print.pde.Quirepane.MixedMediaKey";

// Builds one feature block the way the controller's job text writes it. Expected outputs are these
// blocks joined in the order the controller emits them: *SubsetFinishing, *Chapters, then each
// entry's RangeNum and RangeProp lines. For example, Feature("*Chapters", "1,10") gives
// "%%BeginFeature: *Chapters 1,10\n%%EndFeature\n".
std::string Feature(const std::string& key, const std::string& value) {
    return "%%BeginFeature: " + key + " " + value + "\n%%EndFeature\n";
}

// A print session for the fixture PPD with its print settings ticket, and a controller.
class TicketStorageTest : public ControllerTest {
protected:
    // The base SetUp runs first so that mPPD and mController exist. The session is then made from
    // the same fixture PPD, and the ticket from that session. An ASSERT failing here ends the test
    // before its body runs.
    void SetUp() override {
        ControllerTest::SetUp();
        CFRef<CFURLRef> url = PathURL(Fixture("mixed.ppd"));
        ASSERT_EQ(PCSessionCreateWithPPD(CFSTR("Vanta"), url.get(), nullptr, &mSession), noErr);
        mTicket = std::make_unique<PrintSettingsTicket>(mSession);
        ASSERT_TRUE(mTicket->Valid());
    }
    // The ticket is dropped before the session is released, because the ticket was made from that
    // session.
    void TearDown() override {
        mTicket.reset();
        PMRelease(mSession);
    }

    // Gives a controller on the fixture PPD with no entries. Restores target it, so their result
    // shows only what came from the ticket or cache and nothing the fixture's controller already
    // held.
    std::unique_ptr<MMMainEntryController> NewController() {
        return std::make_unique<MMMainEntryController>(mPPD.get(), kMMFeatureFormat,
                                                       ResourcesBundle());
    }

    // The ticket's mixed-media dictionary as text; empty when there is none.
    Dictionary TicketDictionary() {
        // When the key is absent, presets stays null and count becomes 0. A missing dictionary and
        // an empty one therefore both give an empty map.
        CFDictionaryRef presets = nullptr;
        mTicket->Get(MMCFString(kPresetsKey).get(), presets);
        Dictionary pairs;
        CFIndex count = presets != nullptr ? CFDictionaryGetCount(presets) : 0;
        // When count is 0, data() may be null, which is why CFDictionaryGetKeysAndValues is called
        // only when count is positive.
        std::vector<const void*> keys(static_cast<size_t>(count));
        std::vector<const void*> values(static_cast<size_t>(count));
        if (count > 0) {
            CFDictionaryGetKeysAndValues(presets, keys.data(), values.data());
        }
        for (CFIndex i = 0; i < count; ++i) {
            // Every key and value is read as a string. The dictionaries checked in these tests are
            // compared as text pairs.
            pairs[CFStringToUTF8(static_cast<CFStringRef>(keys[size_t(i)]))] =
                CFStringToUTF8(static_cast<CFStringRef>(values[size_t(i)]));
        }
        return pairs;
    }

    // Created in SetUp from the fixture PPD and released in TearDown.
    PMPrintSession mSession = nullptr;
    std::unique_ptr<PrintSettingsTicket> mTicket;
};

// The flattened layout of a saved setup. Every key starts with "SaveNum0.", then the entry index,
// then the field. A page range stores each range's start and end by index, with -5 ending a single
// page. ControlValue keys carry the PPD option names. A blank stores its page text "^5" together
// with BlankPageNumber and blankWhere. A cover stores "Front" together with isFrontCover.
TEST_F(TicketStorageTest, TheTicketDictionaryOfTheExample) {
    AddExample(*mController);
    EXPECT_EQ(SaveMMPresets(*mController, *mTicket, CFSTR("")), noErr);
    EXPECT_EQ(TicketDictionary(), (Dictionary{
                                      {"SaveNum0.NumDataModels", "3"},
                                      {"SaveNum0.0.Type", "PageRangeModel"},
                                      {"SaveNum0.0.DataModelArraySize", "4"},
                                      {"SaveNum0.0.ControlValue.*KWMediaType", "2"},
                                      {"SaveNum0.0.ControlValue.*InputSlot", "-1"},
                                      {"SaveNum0.0.ControlValue.*PageSize", "-1"},
                                      {"SaveNum0.0.ControlValue.*KWPunch", "2"},
                                      {"SaveNum0.0.PageRangeString", "1-5,7"},
                                      {"SaveNum0.0.PageRangeArraySize", "2"},
                                      {"SaveNum0.0.PageRangeStart.0", "1"},
                                      {"SaveNum0.0.PageRangeEnd.0", "5"},
                                      {"SaveNum0.0.PageRangeStart.1", "7"},
                                      {"SaveNum0.0.PageRangeEnd.1", "-5"},
                                      {"SaveNum0.1.Type", "Blank"},
                                      {"SaveNum0.1.DataModelArraySize", "3"},
                                      {"SaveNum0.1.ControlValue.*KWMediaType", "-1"},
                                      {"SaveNum0.1.ControlValue.*InputSlot", "-1"},
                                      {"SaveNum0.1.ControlValue.*KWPunch", "1"},
                                      {"SaveNum0.1.PageRangeString", "^5"},
                                      {"SaveNum0.1.BlankPageNumber", "5"},
                                      {"SaveNum0.1.blankWhere", "1"},
                                      {"SaveNum0.2.Type", "Cover"},
                                      {"SaveNum0.2.DataModelArraySize", "3"},
                                      {"SaveNum0.2.ControlValue.*KWMediaType", "-1"},
                                      {"SaveNum0.2.ControlValue.*InputSlot", "-1"},
                                      {"SaveNum0.2.ControlValue.*KWMMCover", "2"},
                                      {"SaveNum0.2.PageRangeString", "Front"},
                                      {"SaveNum0.2.isFrontCover", "1"},
                                      {"SaveNum0.ChapterString", "1,10"},
                                      {"SaveNum0.FinishSeperately", "1"},
                                  }));
}

// After entry 0 is removed, the remaining blank and cover are saved as entries 0 and 1. The
// restored job text numbers them 0 and 1 as well. Only the properties that the expected text lists
// appear as RangeProp lines.
TEST_F(TicketStorageTest, ARoundTripThroughTheTicket) {
    AddExample(*mController);
    mController->RemoveRange(0);
    ASSERT_EQ(SaveMMPresets(*mController, *mTicket, CFSTR("")), noErr);
    std::unique_ptr<MMMainEntryController> restored = NewController();
    EXPECT_EQ(RestoreMMPresets(*restored, *mTicket), noErr);
    // Saved as entries 0 and 1: the positions close up.
    EXPECT_EQ(restored->GetCompleteOutput(),
              Feature("*SubsetFinishing", "True") + Feature("*Chapters", "1,10") +
                  Feature("*RangeNum0", "^5") + Feature("*RangeProp0_0", "KWMMInsType:Blank") +
                  Feature("*RangeProp0_3", "KWPunch:False") + Feature("*RangeNum1", "1") +
                  Feature("*RangeProp1_3", "KWMMCover:Both"));
}

// Booleans, an unset popup and a popup index must come back from save and restore with the same
// values and the same job text. The unset control 4 prints no RangeProp line, and its summary
// reads "Document Default". The blank left on its default page prints as "1^".
TEST_F(TicketStorageTest, BooleansAndAnUnsetPopupKeepTheirMeaning) {
    auto model = std::make_unique<MMPageRangeModel>(*mController, mPPD.get());
    model->AppendPage(3);
    // Indexes follow the page range model's control order; the trailing comments name the fixture
    // option each index sets.
    model->SetControlValue(3, kMMBooleanTrue); // *KWPunch
    model->SetControlValue(4, kMMValueUnset);  // *KWStapler
    model->SetControlValue(1, 2);              // *InputSlot
    mController->AddRange(std::move(model));
    auto blank = std::make_unique<MMBlankModel>(*mController, mPPD.get());
    blank->SetControlValue(2, kMMBooleanFalse); // *KWPunch
    mController->AddRange(std::move(blank));
    ASSERT_EQ(SaveMMPresets(*mController, *mTicket, CFSTR("")), noErr);

    std::unique_ptr<MMMainEntryController> restored = NewController();
    // The return value is not checked here; the assertions on the restored entries below catch a
    // failed restore.
    RestoreMMPresets(*restored, *mTicket);
    // The ASSERT_NE stops the test before a missing entry is dereferenced.
    MMDataModel* range = restored->GetNthRange(0);
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->GetControlValue(3), kMMBooleanTrue);
    EXPECT_EQ(range->GetControlValue(4), kMMValueUnset);
    EXPECT_EQ(range->GetControlSelectionDisplayName(4), "Document Default");
    EXPECT_EQ(restored->GetNthRange(1)->GetControlValue(2), kMMBooleanFalse);
    EXPECT_EQ(restored->GetCompleteOutput(),
              Feature("*SubsetFinishing", "False") + Feature("*Chapters", "") +
                  Feature("*RangeNum0", "3") + Feature("*RangeProp0_1", "InputSlot:Tray1") +
                  Feature("*RangeProp0_3", "KWPunch:True") + Feature("*RangeNum1", "1^") +
                  Feature("*RangeProp1_0", "KWMMInsType:Blank") +
                  Feature("*RangeProp1_3", "KWPunch:False"));
    // Summary pairs up the title and value arrays that GetSummaryText fills. at(6) throws when
    // there are fewer than seven lines, so a short summary fails the test instead of reading past
    // the end.
    Lines lines =
        Summary([&](CFMutableArrayRef t, CFMutableArrayRef v) { range->GetSummaryText(t, v); });
    EXPECT_EQ(lines.at(6), (std::pair<std::string, std::string>{"Stapling", "Document Default"}));
}

// One item of a hostile settings dictionary: a key (after "SaveNum0.") and its value.
struct Item {
    // Stored without the "SaveNum0." prefix; the loop in the hostile-settings test adds it when
    // filling the dictionary.
    std::string key;
    // Typed as any CF type, so cases can put numbers or data where the restore expects strings.
    CFRef<CFTypeRef> value;
};

Item Text(const std::string& key, const std::string& text) {
    // release() hands the string's ownership to the CFRef, so it is released exactly once.
    return {key, CFRef<CFTypeRef>(MMCFString(text).release())};
}

// A number value, used to check that a count or type stored as a non-string is refused.
Item Number(const std::string& key, SInt32 number) {
    return {key, CFRef<CFTypeRef>(CFNumberCreate(nullptr, kCFNumberSInt32Type, &number))};
}

// Two bytes as CFData: a value that is not a string even though its bytes look like digits.
Item Bytes(const std::string& key) {
    return {key, CFRef<CFTypeRef>(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>("12"), 2))};
}

// Entry k's keys and texts.
std::vector<Item> Entry(int k, const std::vector<std::pair<std::string, std::string>>& pairs) {
    // Prefixes each key with the entry index and a dot. For example, Entry(2, {{"Type", "Blank"}})
    // gives the key "2.Type".
    std::vector<Item> items;
    for (const auto& [key, text] : pairs) {
        items.push_back(Text(std::to_string(k) + "." + key, text));
    }
    return items;
}

// A page range 1-3,7 as entry k, saved with `count` as its number of pages and ranges.
std::vector<Item> Range(int k, const std::string& count) {
    // Two saved ranges, 1 to 3 and page 7 alone. The count is passed as text so that cases can
    // write huge or negative sizes.
    return Entry(k, {{"Type", "PageRangeModel"},
                     {"PageRangeArraySize", count},
                     {"PageRangeStart.0", "1"},
                     {"PageRangeEnd.0", "3"},
                     {"PageRangeStart.1", "7"},
                     {"PageRangeEnd.1", "-5"}});
}

// With blankWhere "1", the expected outputs print the blank as "^page"; the entry saved with
// blankWhere "2" and page "007" prints as "7^".
std::vector<Item> Blank(int k, const std::string& page) {
    return Entry(k, {{"Type", "Blank"}, {"BlankPageNumber", page}, {"blankWhere", "1"}});
}

// In the expected outputs a front cover prints RangeNum "1" and a back cover prints "-1".
std::vector<Item> Cover(int k, bool front) {
    return Entry(k, {{"Type", "Cover"}, {"isFrontCover", front ? "1" : "0"}});
}

// The fold appends each further vector by moving its items. The first vector is taken by value, so
// callers can hand in the accumulator with std::move and avoid copies.
template <typename... More> std::vector<Item> Join(std::vector<Item> items, More... more) {
    (items.insert(items.end(), std::make_move_iterator(more.begin()),
                  std::make_move_iterator(more.end())),
     ...);
    return items;
}

// All entries are front covers except the last, which is a back cover. The expected result keeps
// the first front cover and that back cover.
std::vector<Item> ManyCovers(int count) {
    std::vector<Item> items = {Text("NumDataModels", std::to_string(count))};
    for (int k = 0; k < count; ++k) {
        // Moving the accumulator through Join avoids recopying the growing vector on each of
        // thousands of steps.
        items = Join(std::move(items), Cover(k, k + 1 < count));
    }
    return items;
}

// `blanks` blank sheets before page 5, then `covers` back covers; and the job text of what is
// kept: every blank and the first cover.
std::vector<Item> BlanksThenCovers(int blanks, int covers) {
    // NumDataModels is set to the full total, so the restore is offered every blank and every
    // cover.
    std::vector<Item> items = {Text("NumDataModels", std::to_string(blanks + covers))};
    for (int k = 0; k < blanks + covers; ++k) {
        items = Join(std::move(items), k < blanks ? Blank(k, "5") : Cover(k, false));
    }
    return items;
}

// The expected text for blank entries 0 to blanks-1, each printed as "^5" with its type property
// line.
std::string KeptBlanks(int blanks) {
    std::string text;
    for (int k = 0; k < blanks; ++k) {
        const std::string n = std::to_string(k);
        text +=
            Feature("*RangeNum" + n, "^5") + Feature("*RangeProp" + n + "_0", "KWMMInsType:Blank");
    }
    return text;
}

// The kept back cover takes the position right after the blanks and prints as "-1".
std::string KeptBlanksThenCover(int blanks) {
    return KeptBlanks(blanks) + Feature("*RangeNum" + std::to_string(blanks), "-1");
}

// A page range of the pages 1 to `count` as entry k, and its page text.
std::vector<Item> Pages(int k, int count) {
    // Each page j+1 is saved as its own single-page range, so count pages give count ranges.
    std::vector<std::pair<std::string, std::string>> pairs = {
        {"Type", "PageRangeModel"}, {"PageRangeArraySize", std::to_string(count)}};
    for (int j = 0; j < count; ++j) {
        pairs.emplace_back("PageRangeStart." + std::to_string(j), std::to_string(j + 1));
        pairs.emplace_back("PageRangeEnd." + std::to_string(j), "-5");
    }
    return Entry(k, pairs);
}

// For example, PageText(3) is "1,2,3", which is how such a restored range prints.
std::string PageText(int count) {
    std::string text = "1";
    for (int page = 2; page <= count; ++page) {
        text += "," + std::to_string(page);
    }
    return text;
}

// The job text of a setup restored without FinishSeperately: separate finishing off and the given
// chapters, followed by the entries.
std::string Entries(const std::string& entries, const std::string& chapters = "") {
    return Feature("*SubsetFinishing", "False") + Feature("*Chapters", chapters) + entries;
}

// Equal texts; otherwise their lengths and where they part, so that long job texts that differ
// give a short message.
::testing::AssertionResult SameText(const std::string& actual, const std::string& expected) {
    if (actual == expected) {
        return ::testing::AssertionSuccess();
    }
    // The four-argument mismatch stops at the end of the shorter text. For "abc" against "abd", at
    // is 2; when one text is a prefix of the other, at is the shorter length.
    auto parted = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    const size_t at = size_t(parted.first - actual.begin());
    // at never exceeds either size, so substr does not throw. It shows at most 80 bytes from where
    // the texts part.
    return ::testing::AssertionFailure()
           << actual.size() << " bytes where " << expected.size() << " were expected; from byte "
           << at << " \"" << actual.substr(at, 80) << "\" where \"" << expected.substr(at, 80)
           << "\" was expected";
}

// Settings from outside the process: whatever their types, counts and sizes, the restore ends
// at once and keeps only complete entries, one cover of each side, and texts within bounds. The
// user is told, once, when the setup's bound left saved entries out, and only then.
TEST_F(TicketStorageTest, HostileSettingsRestoreBoundedAndComplete) {
    // Even under a huge saved page count, the restore builds this text from the two ranges that
    // are actually present.
    const std::string kRange = Entries(Feature("*RangeNum0", "1-3,7"));
    // A full setup: kMMMostEntries blanks.
    const std::string kFull = Entries(KeptBlanks(kMMMostEntries));
    struct Case {
        const char* what;
        std::vector<Item> items;
        std::string output;
        // Empty unless the case expects an alert; only the cases past a setup's bound expect one.
        std::vector<std::string> alerts = {};
    };
    // In "blank pages that are not pages", only the entry on page 5 survives. "Oversized chapters"
    // keeps 998 of 100000 bytes. In "more pages in all", entry 1's two pages would pass the bound,
    // so it drops while the one-page entry 2 fits and moves up to position 1. In these cases the
    // alert's number is the count of entries kept. A count or unknown type beyond a full setup
    // raises no alert, because no saved entry was left out.
    Case cases[] = {
        {"huge page count", Join({Text("NumDataModels", "1")}, Range(0, "2147483647")), kRange},
        {"negative page count", Join({Text("NumDataModels", "1")}, Range(0, "-2")), Entries("")},
        {"huge entry count", Join({Text("NumDataModels", "2147483647")}, Range(0, "2")), kRange},
        {"negative entry count", Join({Text("NumDataModels", "-1")}, Range(0, "2")), Entries("")},
        {"count not a string", Join({Number("NumDataModels", 1)}, Range(0, "2")), Entries("")},
        {"type not a string",
         Join({Text("NumDataModels", "2"), Number("0.Type", 2)}, Range(1, "2")), Entries("")},
        {"start not a string",
         Join({Text("NumDataModels", "1")}, Range(0, "2"),
              std::vector<Item>{Bytes("0.PageRangeStart.0")}),
         Entries("")},
        {"end missing",
         Join({Text("NumDataModels", "1")}, Entry(0, {{"Type", "PageRangeModel"},
                                                      {"PageRangeArraySize", "1"},
                                                      {"PageRangeStart.0", "4"}})),
         Entries("")},
        {"no page in the range",
         Join({Text("NumDataModels", "1")}, Entry(0, {{"Type", "PageRangeModel"},
                                                      {"PageRangeArraySize", "1"},
                                                      {"PageRangeStart.0", "0"},
                                                      {"PageRangeEnd.0", "-5"}})),
         Entries("")},
        {"blank pages that are not pages",
         Join({Text("NumDataModels", "5")}, Blank(0, "abc"), Blank(1, ""), Blank(2, "0"),
              Blank(3, std::string(5000, '9')), Blank(4, "5")),
         Entries(Feature("*RangeNum0", "^5") + Feature("*RangeProp0_0", "KWMMInsType:Blank"))},
        {"blank pages as saved texts",
         Join({Text("NumDataModels", "4")}, Blank(0, " 5"),
              Entry(1, {{"Type", "Blank"}, {"BlankPageNumber", "007"}, {"blankWhere", "2"}}),
              Entry(2, {{"Type", "Blank"}, {"blankWhere", "1"}}), Blank(3, " -1")),
         Entries(Feature("*RangeNum0", "^5") + Feature("*RangeProp0_0", "KWMMInsType:Blank") +
                 Feature("*RangeNum1", "7^") + Feature("*RangeProp1_0", "KWMMInsType:Blank") +
                 Feature("*RangeNum2", "^-1") + Feature("*RangeProp2_0", "KWMMInsType:Blank"))},
        {"chapters and flag of other types",
         {Text("NumDataModels", "0"), Bytes("ChapterString"), Number("FinishSeperately", 1)},
         Entries("")},
        {"oversized chapters",
         {Text("ChapterString", std::string(100000, '7'))},
         Entries("", std::string(998, '7'))},
        {"duplicate covers", ManyCovers(5000),
         Entries(Feature("*RangeNum0", "1") + Feature("*RangeNum1", "-1"))},
        {"many entries, then many covers", BlanksThenCovers(5000, 50000),
         Entries(KeptBlanksThenCover(5000))},
        {"more entries than a setup keeps",
         BlanksThenCovers(kMMMostEntries + 5, 0),
         kFull,
         {CutSetupAlert(kMMMostEntries)}},
        {"more pages in all than a setup keeps",
         Join({Text("NumDataModels", "3")}, Pages(0, kMMMostSetupPages - 1), Pages(1, 2),
              Pages(2, 1)),
         Entries(Feature("*RangeNum0", PageText(kMMMostSetupPages - 1)) +
                 Feature("*RangeNum1", "1")),
         {CutSetupAlert(2)}},
        {"a count past the last entry of a full setup",
         Join(BlanksThenCovers(kMMMostEntries, 0),
              std::vector<Item>{Text("NumDataModels", std::to_string(kMMMostEntries + 5))}),
         kFull},
        {"an entry of no known type past a full setup",
         Join(BlanksThenCovers(kMMMostEntries, 0), Entry(kMMMostEntries, {{"Type", "Tab"}}),
              std::vector<Item>{Text("NumDataModels", std::to_string(kMMMostEntries + 1))}),
         kFull},
    };
    for (Case& c : cases) {
        // Names the case in any failure reported inside this iteration.
        SCOPED_TRACE(c.what);
        // Taken before the restore so that AlertsSince sees only this case's alerts.
        const ItemCount alerts = _CountAlerts();
        // The CFType callbacks retain both keys and values, so the temporary strings made by
        // MMCFString may go after each set.
        CFRef<CFMutableDictionaryRef> presets(CFDictionaryCreateMutable(
            nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
        for (const Item& item : c.items) {
            CFDictionarySetValue(presets.get(), MMCFString("SaveNum0." + item.key).get(),
                                 item.value.get());
        }
        // Replaces the previous case's dictionary under the same key, so cases do not carry over
        // into each other.
        ASSERT_EQ(mTicket->Set(CFSTR(""), MMCFString(kPresetsKey).get(), presets.get(), false),
                  noErr);
        // A new controller for each case, so nothing restored earlier carries into this one.
        std::unique_ptr<MMMainEntryController> restored = NewController();
        EXPECT_EQ(RestoreMMPresets(*restored, *mTicket), noErr);
        EXPECT_TRUE(SameText(restored->GetCompleteOutput(), c.output));
        EXPECT_EQ(AlertsSince(alerts), c.alerts);
    }
}

// A settings item of another type under the key restores nothing.
TEST_F(TicketStorageTest, ASettingsItemThatIsNotADictionaryIsIgnored) {
    // A string stored under the presets key: the restore leaves the example's three entries in
    // place instead of clearing them.
    ASSERT_EQ(mTicket->Set(CFSTR(""), MMCFString(kPresetsKey).get(), CFSTR("1"), false), noErr);
    AddExample(*mController);
    RestoreMMPresets(*mController, *mTicket);
    EXPECT_EQ(mController->GetMMArraySize(), 3);
}

// Nothing was saved to this fresh ticket. The restore gives no entries, empty chapters and flag 0,
// and it writes nothing to the ticket.
TEST_F(TicketStorageTest, WithoutDictionaryTheControllerStartsEmpty) {
    std::unique_ptr<MMMainEntryController> controller = NewController();
    RestoreMMPresets(*controller, *mTicket);
    EXPECT_EQ(controller->GetMMArraySize(), 0);
    EXPECT_EQ(controller->GetChaptersString(), "");
    EXPECT_EQ(controller->GetFinishingSeperate(), 0);
    EXPECT_TRUE(TicketDictionary().empty());
}

TEST_F(TicketStorageTest, CancelPutsBackTheSetupCachedWhenTheWindowOpened) {
    AddExample(*mController);
    const std::string before = mController->GetCompleteOutput();
    // A snapshot: the adding, removing and chapter change that follow are all undone by the reset.
    CacheCurrentMMSettings(*mController);
    mController->AddRange(std::make_unique<MMPageRangeModel>(*mController, mPPD.get()));
    mController->RemoveRange(1);
    mController->SetChaptersString("4");
    EXPECT_EQ(ResetMMFromCache(*mController), noErr);
    EXPECT_EQ(mController->GetCompleteOutput(), before);

    // Cached afresh: the first cache leaves nothing behind.
    mController->RemoveRange(0);
    // A second cache replaces the first. After entry 0 is removed it holds two entries, so the
    // reset gives 2 and brings back the example's finishing flag of 1.
    CacheCurrentMMSettings(*mController);
    mController->SetFinishingSeperate(0);
    ResetMMFromCache(*mController);
    EXPECT_EQ(mController->GetMMArraySize(), 2);
    EXPECT_EQ(mController->GetFinishingSeperate(), 1);

    // Once the cache is erased, the reset returns -1 and the current setup stays as it is.
    EraseCachedMMSettings(*mController);
    mController->SetChaptersString("9");
    EXPECT_EQ(ResetMMFromCache(*mController), -1);
    EXPECT_EQ(mController->GetChaptersString(), "9");
    EXPECT_EQ(mController->GetMMArraySize(), 2);
}

// The cancel cache restores as the ticket does: a cached setup past the bound (made here by the
// controller's own AddRange, which the window never lets it reach) is cut, and the cut is told;
// a setup within the bound comes back without a word.
TEST_F(TicketStorageTest, ACutOfTheCachedSetupIsTold) {
    // k runs from 0 to kMMMostEntries inclusive, adding one blank more than the bound.
    for (int32_t k = 0; k <= kMMMostEntries; ++k) {
        mController->AddRange(std::make_unique<MMBlankModel>(*mController, mPPD.get()));
    }
    CacheCurrentMMSettings(*mController);
    ItemCount alerts = _CountAlerts();
    EXPECT_EQ(ResetMMFromCache(*mController), noErr);
    // The cut leaves kMMMostEntries entries and gives one alert naming that count.
    EXPECT_EQ(mController->GetMMArraySize(), kMMMostEntries);
    EXPECT_EQ(AlertsSince(alerts), std::vector<std::string>{CutSetupAlert(kMMMostEntries)});

    // Caching the setup that was already cut: it is now within the bound, so the next reset is
    // silent.
    CacheCurrentMMSettings(*mController);
    alerts = _CountAlerts();
    EXPECT_EQ(ResetMMFromCache(*mController), noErr);
    EXPECT_EQ(mController->GetMMArraySize(), kMMMostEntries);
    EXPECT_TRUE(AlertsSince(alerts).empty());
}

// Each controller keeps its own cache. The other controller's cache holds chapters "2" and no
// entries, and the third controller, never cached, resets to -1.
TEST_F(TicketStorageTest, TwoControllersEachKeepTheirOwnCache) {
    AddExample(*mController);
    CacheCurrentMMSettings(*mController);
    std::unique_ptr<MMMainEntryController> other = NewController();
    other->SetChaptersString("2");
    CacheCurrentMMSettings(*other);
    other->SetChaptersString("3");
    EXPECT_EQ(ResetMMFromCache(*other), noErr);
    EXPECT_EQ(other->GetChaptersString(), "2");
    EXPECT_EQ(other->GetMMArraySize(), 0);

    std::unique_ptr<MMMainEntryController> third = NewController();
    EXPECT_EQ(ResetMMFromCache(*third), -1);
    // Destroying the other controllers leaves the first one's cache, which still restores the
    // example's chapters and three entries.
    third.reset();
    other.reset();
    // The first controller's setup and cache outlive the others.
    mController->SetChaptersString("8");
    EXPECT_EQ(ResetMMFromCache(*mController), noErr);
    EXPECT_EQ(mController->GetChaptersString(), "1,10");
    EXPECT_EQ(mController->GetMMArraySize(), 3);
}

TEST_F(TicketStorageTest, TheJobRecordHoldsTheCompleteOutput) {
    // A view of the print settings ticket's job records under this record key.
    VYRJobTicket job(mTicket.get(), CFSTR("VYR.PSData.com.vanta.print.pde.Quirepane"));
    ASSERT_TRUE(job.Valid());
    EXPECT_EQ(OutMMPostscriptData(*mController, job), noErr);
    // The one record is read as the site number at index 0 and its bytes at index 1.
    ASSERT_EQ(job.RecordCount(), 1u);
    auto site = static_cast<CFNumberRef>(CFArrayGetValueAtIndex(job.Records(), 0));
    auto data = static_cast<CFDataRef>(CFArrayGetValueAtIndex(job.Records(), 1));
    SInt32 number = 0;
    CFNumberGetValue(site, kCFNumberSInt32Type, &number);
    EXPECT_EQ(number, kMMPostScriptSite);
    std::string bytes(reinterpret_cast<const char*>(CFDataGetBytePtr(data)),
                      size_t(CFDataGetLength(data)));
    // The controller has no entries here, so the record holds only the two leading features, and
    // the chapters are empty.
    EXPECT_EQ(bytes, "%%BeginFeature: *SubsetFinishing False\n%%EndFeature\n"
                     "%%BeginFeature: *Chapters \n%%EndFeature\n");

    // A job ticket built on no ticket: writing the record reports paramErr.
    VYRJobTicket invalid(nullptr, CFSTR("VYR.PSData.com.vanta.print.pde.Quirepane"));
    EXPECT_EQ(OutMMPostscriptData(*mController, invalid), paramErr);
}

} // namespace
