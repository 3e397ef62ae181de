// The colour keyword table, the tri-state texts and the feature items' answers.
#include <gtest/gtest.h>

#include "plugins/tintpane/TavrelProperties.h"
#include "plugins/tintpane/TintsmithKeywords.h"

TEST(TintsmithKeywords, Lookups) {
    // getTintsmithKeywordIdx also knows keywords past the expert range (12, 14), while
    // findTintsmithKeywordIdx gives only 1 to 11 and -1 for the rest; null and empty text give -1.
    EXPECT_EQ(getTintsmithKeywordIdx("*KWColorMode"), 12);
    EXPECT_EQ(findTintsmithKeywordIdx("*KWColorMode"), -1);
    EXPECT_EQ(getTintsmithKeywordIdx("*KWRGBOverride"), 1);
    EXPECT_EQ(findTintsmithKeywordIdx("*KWRGBOtherWtPt"), 11);
    EXPECT_EQ(getTintsmithKeywordIdx("*KWHTScreen"), 14);
    EXPECT_EQ(findTintsmithKeywordIdx("*KWHTScreen"), -1);
    EXPECT_EQ(getTintsmithKeywordIdx(nullptr), -1);
    EXPECT_EQ(getTintsmithKeywordIdx(""), -1);
    EXPECT_TRUE(isTintsmithKeyword("*KWPureBlack"));
    EXPECT_FALSE(isTintsmithKeyword("*KWImageSmooth"));
}

TEST(TintsmithKeywords, SameHashOtherTextIsNotFound) {
    // Two characters swapped: the same sum, another keyword.
    const char* swapped = "*KWCoolrMode";
    // The hash is a character sum, so a swapped pair collides; the lookup still compares the text
    // and finds nothing.
    ASSERT_EQ(ExpertColorKeywords::hashFunction(swapped),
              ExpertColorKeywords::hashFunction("*KWColorMode"));
    EXPECT_EQ(getTintsmithKeywordIdx(swapped), -1);
    EXPECT_EQ(ExpertColorKeywords::hashFunction(nullptr), 0u);
    // Characters above 127 count as negative.
    EXPECT_EQ(ExpertColorKeywords::hashFunction("\xff"), 0xFFFFFFFFu);
}

TEST(TintsmithKeywords, ServerKeywords) {
    struct Case {
        const char* keyword;
        bool server;
    } cases[] = {
        {"Bidi", false},  {"*KWRGBSepBidi", true}, {"XBidi", true},          {"*KWRGBSep", false},
        {"Bidix", false}, {nullptr, false},        {"*KWRGBSepbidi", false}, {"", false}};
    // A keyword is a server keyword only when something comes before a case-sensitive Bidi at its
    // end.
    for (const Case& c : cases)
        EXPECT_EQ(isBidiKeyword(c.keyword), c.server) << (c.keyword ? c.keyword : "null");
}

TEST(TavrelProperties, TriStates) {
    struct Case {
        const char* text;
        int tri;
        int press;
    } cases[] = {{"On", 0, 2},     {"enabled", 0, 2}, {"OFF", 1, 2},   {"Disabled", 1, 2},
                 {"SEPSIM", 2, 0}, {"sepout", 2, 1},  {"Maybe", 2, 2}, {nullptr, 2, 2}};
    // Tri-state texts ignore case: on or enabled give 0, off or disabled 1, and anything else 2;
    // press simulation gives 0 for SEPSIM, 1 for SEPOUT and 2 otherwise.
    for (const Case& c : cases) {
        EXPECT_EQ(TavrelProperties::GetTriStateValue(c.text), c.tri) << (c.text ? c.text : "");
        EXPECT_EQ(TavrelProperties::GetPressSimulationAsTriState(c.text), c.press);
    }
}
