// UI constraints: the interned strings, the forests, the keyword map and the model's queries.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ppd/CStringSoup.h"
#include "ppd/ConstraintForest.h"
#include "ppd/KeywordTo_PPDControl.h"
#include "ppd/Settings.h"
#include "ppd/tests/VYRPPDTestSupport.h"

using namespace vyrppdtest;

namespace {

constexpr int kAny = kAnyConstraintOption;

TEST(ConstraintStoreTest, InterningReturnsOneIndexPerText) {
    CStringSoup soup;
    EXPECT_EQ(soup.Insert("*KWDuplex"), 0);
    EXPECT_EQ(soup.Insert(""), 1);
    EXPECT_EQ(soup.Insert("*KWDuplex"), 0);
    EXPECT_EQ(soup.size(), 2);
    EXPECT_EQ(soup.Find("*KWDuplex"), 0);
    EXPECT_EQ(soup.Find("*kwduplex"), -1);
    EXPECT_STREQ(soup.Find(1), "");
    EXPECT_EQ(soup.Find(2), nullptr);
    EXPECT_EQ(soup.Insert(nullptr), -1);
}

TEST(ConstraintStoreTest, ForestConcatenatesListsInOptionIndexOrder) {
    ConstraintForest forest;
    forest.insert(0, 5, 10, 11);
    forest.insert(0, 2, 12, 13);
    forest.insert(0, 5, 14, 15);
    forest.insert(1, 2, 16, 17);
    EXPECT_EQ(forest.GetConstraintList(7, -1), nullptr);

    std::unique_ptr<ItemConstraintList> five(forest.GetConstraintList(0, 5));
    ASSERT_EQ(five->size(), 2u);
    EXPECT_EQ((*five)[0], ItemConstraintList::Pair(10, 11));
    EXPECT_EQ((*five)[1], ItemConstraintList::Pair(14, 15));

    std::unique_ptr<ItemConstraintList> all(forest.GetConstraintList(0, -1));
    ASSERT_EQ(all->size(), 3u);
    EXPECT_EQ((*all)[0], ItemConstraintList::Pair(12, 13)); // option 2 before option 5
    EXPECT_EQ((*all)[2], ItemConstraintList::Pair(14, 15));

    std::unique_ptr<ItemConstraintList> none(forest.GetConstraintList(0, 9));
    EXPECT_EQ(none->size(), 0u);
    EXPECT_EQ(forest.PairCount(), 4u);
}

TEST(ConstraintStoreTest, KeywordMapFindsOnlyInsertedKeywords) {
    auto ppd = ParseFixture("constraints.ppd");
    PPDXControl* media = ControlNamed(*ppd, "*KWMedia");
    PPDXControl* duplex = ControlNamed(*ppd, "*KWDuplex");
    KeywordTo_PPDControl map;
    map.insert("*KWMedia", media);
    map.insert("*KWA", duplex);
    // Before sorting the lookup still answers.
    EXPECT_EQ(map.Lookup("*KWMedia"), media);
    map.EndInsertion();
    EXPECT_STREQ(map[size_t(0)].keyword.c_str(), "*KWA");
    EXPECT_EQ(map.Lookup("*KWMedia"), media);
    EXPECT_EQ(map["*KWA"], duplex);
    // Never inserted, with keywords on both sides of it in the map.
    EXPECT_EQ(map.Lookup("*KWB"), nullptr);
    EXPECT_EQ(map.Lookup("*KWZ"), nullptr);
    EXPECT_EQ(map.Lookup(static_cast<const char*>(nullptr)), nullptr);
    EXPECT_STREQ(map.Lookup(duplex), "*KWA");
    EXPECT_EQ(map.Lookup(static_cast<const PPDXControl*>(nullptr)), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Queries on a parsed model

struct QueryCase {
    const char* control;
    int32_t value;
    bool requiresList;
    Records expected;
};

TEST(ConstraintQueryTest, AnswersForEachControlAndValue) {
    auto ppd = ParseFixture("constraints.ppd");
    EXPECT_TRUE(Errors(*ppd).empty());
    const QueryCase cases[] = {
        // Media Film rules out duplex on; any option of Shift rules out Film.
        {"*KWMedia", 2, false, {{"*KWDuplex", 1}}},
        // Media Plain: any Shift value, and a keyword that names no control.
        {"*KWMedia", 1, false, {{"*KWShift", kAny}, {"<none>", kAny}}},
        // Values below 1 stand for the first item.
        {"*KWMedia", 0, false, {{"*KWShift", kAny}, {"<none>", kAny}}},
        // The line written with runs of blanks and tabs.
        {"*KWMedia", 3, false, {{"*KWDuplex", 1}}},
        // Past the last item: only the lines for any option (none here).
        {"*KWMedia", 4, false, {}},
        // Duplex on: the lines for True only, not those of False.
        {"*KWDuplex", 1, false, {{"*KWMedia", 2}, {"*KWMedia", 3}}},
        {"*KWDuplex", 0, false, {}},
        // A line for any option of Shift applies to every value.
        {"*KWShift", 0, false, {{"*KWMedia", 2}}},
        {"*KWShift", 57, false, {{"*KWMedia", 2}}},
        // Requires lines.
        {"*KWMedia", 2, true, {{"*KWDuplex", 0}}},
        {"*KWMedia", 1, true, {}},
        {"*KWShift", 0, true, {}},
    };
    for (const QueryCase& c : cases) {
        PPDXControl* control = ControlNamed(*ppd, c.control);
        ASSERT_NE(control, nullptr) << c.control;
        EXPECT_EQ(Query(*ppd, control, c.value, c.requiresList), c.expected)
            << c.control << " value " << c.value << (c.requiresList ? " requires" : "");
    }
    // The two-argument requires query asks for value 0: the first item, Plain.
    SharedConstraintRec* records = reinterpret_cast<SharedConstraintRec*>(1);
    EXPECT_EQ(ppd->GetRequiresList(ControlNamed(*ppd, "*KWMedia"), &records), 0);
    EXPECT_EQ(records, nullptr);
    // Not a control of the model, and no control at all.
    EXPECT_EQ(ppd->GetConstraintList(nullptr, 1, &records), 0);
    EXPECT_EQ(records, nullptr);
}

TEST(ConstraintQueryTest, RunsOfBlanksStoreTheSamePairsAsSingleBlanks) {
    auto ppd = ParseFixture("constraints.ppd");
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(ppd->DumpConstraintMap(out, ppd->GetConstraintForest(), "constraints"), 3);
    std::rewind(out);
    std::string dump;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, out) != nullptr)
        dump += buffer;
    std::fclose(out);
    EXPECT_EQ(dump.rfind("--- constraints ---\n", 0), 0u);
    for (const char* line : {"*UIConstraints: *KWMedia Film *KWDuplex True\n",
                             "*UIConstraints: *KWMedia Labels *KWDuplex True\n",
                             "*UIConstraints: *KWDuplex True *KWMedia Labels\n",
                             "*UIConstraints: *KWShift  *KWMedia Film\n",
                             "*UIConstraints: *KWMedia Plain *KWShift \n"})
        EXPECT_NE(dump.find(line), std::string::npos) << line;
}

TEST(ConstraintQueryTest, SampleConstraintsNameTheOtherControlsOptions) {
    auto ppd = ParseFixture("sample.ppd");
    PPDXControl* media = ControlNamed(*ppd, "*KWMediaType");
    EXPECT_EQ(Query(*ppd, media, 3, false), (Records{{"*KWDuplex", 2}, {"*KWDuplex", 3}}));
    EXPECT_EQ(Query(*ppd, ControlNamed(*ppd, "*KWImageFlag"), 0, false),
              (Records{{"*KWImageAlign", kAny}}));
    EXPECT_EQ(Query(*ppd, ControlNamed(*ppd, "*KWImageAlign"), 1, true),
              (Records{{"*KWImageFlag", 1}}));
}

// Each model keeps its own interned strings: one model's death or restore leaves the other's
// answers intact.
TEST(ConstraintQueryTest, TwoLiveModelsKeepTheirOwnStrings) {
    auto first = ParseFixture("constraints.ppd");
    auto second = ParseFixture("sample.ppd");
    const Records expected = {{"*KWDuplex", 1}};
    EXPECT_EQ(Query(*first, ControlNamed(*first, "*KWMedia"), 2, false), expected);
    second.reset();
    EXPECT_EQ(Query(*first, ControlNamed(*first, "*KWMedia"), 2, false), expected);

    // A model rebuilt from a store, then deleted.
    Settings settings;
    ASSERT_TRUE(first->Save(settings));
    CFURLRef url = URLFor(Fixture("constraints.ppd"));
    auto restored = std::make_unique<VYRPPD>(settings, url, nullptr);
    CFRelease(url);
    EXPECT_EQ(Query(*restored, ControlNamed(*restored, "*KWMedia"), 2, false), expected);
    restored.reset();
    EXPECT_EQ(Query(*first, ControlNamed(*first, "*KWMedia"), 2, false), expected);
    auto third = ParseFixture("forms.ppd");
    EXPECT_EQ(Query(*first, ControlNamed(*first, "*KWMedia"), 2, false), expected);
    EXPECT_EQ(Query(*third, ControlNamed(*third, "*KWDuplex"), 2, false),
              (Records{{"*KWCollate", 0}}));
}

TEST(ConstraintQueryTest, LinesAreCountedProcessWide) {
    const UInt32 constraints = VYRPPD::ConstraintLinesStored();
    const UInt32 requiresLines = VYRPPD::RequiresLinesStored();
    auto ppd = ParseFixture("constraints.ppd");
    EXPECT_EQ(VYRPPD::ConstraintLinesStored() - constraints, 7u);
    EXPECT_EQ(VYRPPD::RequiresLinesStored() - requiresLines, 1u);
}

} // namespace
