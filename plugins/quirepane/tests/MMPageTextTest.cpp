// The page text of a page-range entry: accepted forms, refusals (which leave the entries as
// they were) and the entries' own text forms.
#include "QuirepaneTestSupport.h"

#include "plugins/quirepane/MMPageRangeModel.h"
#include "plugins/quirepane/MMPageText.h"

namespace {

using namespace quirepane_test;

std::string TextOf(const std::vector<MMPageData>& pages) {
    std::string text;
    for (const MMPageData& page : pages) {
        text += (text.empty() ? "" : ";") + std::to_string(page.Start()) + "/" +
                std::to_string(page.End());
    }
    return text;
}

TEST(MMPageText, AcceptedTexts) {
    struct Case {
        const char* text;
        const char* pages; // start/end per entry, -5 ends a single page
    };
    const Case cases[] = {
        {"1-5,7", "1/5;7/-5"},           {"3,1,2", "3/-5;1/-5;2/-5"},
        {"1,2,", "1/-5;2/-5"},           {",,4,", "4/-5"},
        {" 2 - 6 , 9 ", "2/6;9/-5"},     {"3-3", "3/3"},
        {"2147483647", "2147483647/-5"},
    };
    for (const Case& c : cases) {
        std::vector<MMPageData> pages;
        EXPECT_TRUE(ParseMMPageText(c.text, pages)) << c.text;
        EXPECT_EQ(TextOf(pages), c.pages) << c.text;
    }
}

TEST(MMPageText, RefusedTextsLeaveTheEntries) {
    const char* const refused[] = {
        "5-",          // no end
        "0",           // pages count from 1
        "-4",          // a minus sign before a page
        "3-1",         // reversed
        "a",           // not a number
        "1,a",         // one bad part refuses the whole text
        "99999999999", // beyond 32 bits
        "1-99999999999",
        "1.5",
        "1-2-3",
        "+3",
        "-",
        "", // no page: the entry would print nothing
        " , ",
    };
    for (const char* text : refused) {
        std::vector<MMPageData> pages = {MMPageData(8, -5)};
        EXPECT_FALSE(ParseMMPageText(text, pages)) << text;
        EXPECT_EQ(TextOf(pages), "8/-5") << text;
    }
}

TEST_F(ControllerTest, ThePageRangeModelTakesOnlyTextsItAccepts) {
    MMPageRangeModel model(*mController, mPPD.get());
    ASSERT_TRUE(model.SetPagesFromText("1-5,7"));
    EXPECT_EQ(model.GetPageRange(), "1-5,7");
    EXPECT_FALSE(model.SetPagesFromText("3-1"));
    EXPECT_EQ(model.GetPageRange(), "1-5,7");
    EXPECT_TRUE(model.SetPagesFromText("2"));
    EXPECT_EQ(model.GetPageRange(), "2");
}

TEST(MMPageData, TextForms) {
    EXPECT_EQ(MMPageData(1, 5).Text(), "1-5");
    EXPECT_EQ(MMPageData(7, kMMSinglePageEnd).Text(), "7");
    EXPECT_FALSE(MMPageData().isRangeSpecifier());
    EXPECT_EQ(MMPageData().Start(), -5);
    EXPECT_TRUE(MMPageData(2, 2).isRangeSpecifier());
}

TEST(MMText, NumbersCutsAndJobText) {
    EXPECT_EQ(MMParseInt(" -12 "), -12);
    EXPECT_EQ(MMParseInt("12a"), std::nullopt);
    EXPECT_EQ(MMParseInt("2147483648"), std::nullopt);
    EXPECT_EQ(MMParseInt(""), std::nullopt);
    // "é" is two bytes: a cut inside it drops the whole character.
    EXPECT_EQ(MMCutUTF8("ab\xC3\xA9", 3), "ab");
    EXPECT_EQ(MMCutUTF8("ab\xC3\xA9", 4), "ab\xC3\xA9");
    EXPECT_EQ(MMJobSafeText("1, 3-4\r\n(x)"), "1, 3-4     ");
    // A text from settings may hold U+0000: it does not end the string.
    const std::string withNul("5\0"
                              "9",
                              3);
    EXPECT_EQ(CFStringToUTF8(MMCFString(withNul).get()), withNul);
}

} // namespace
