// The tab model and the chapter list, which the panel never creates: their setters and the
// chapter-start parts, through minimal subclasses that supply Duplicate.
#include "QuirepaneTestSupport.h"

#include "plugins/quirepane/MMChapterList.h"
#include "plugins/quirepane/MMTabModel.h"

namespace {

using namespace quirepane_test;

// Supplies the Duplicate that MMTabModel declares, so the model can be built here; nullptr is
// enough because nothing in these tests copies it.
struct Tab : MMTabModel {
    using MMTabModel::MMTabModel;
    std::unique_ptr<MMDataModel> Duplicate() const override { return nullptr; }
};

struct Chapters : MMChapterList {
    using MMChapterList::MMChapterList;
    std::unique_ptr<MMDataModel> Duplicate() const override { return nullptr; }
};

TEST_F(ControllerTest, TabModelKeepsNoControlsAndChecksItsLocation) {
    Tab tab(*mController, mPPD.get());
    EXPECT_EQ(tab.GetNumPPDControls(), 0);
    EXPECT_EQ(tab.GetDataType(), kMMBaseModel);
    EXPECT_EQ(tab.FontSize(), 10);
    tab.SetTabPageLocation(2);
    tab.SetTabPageLocation(3);
    // Two location calls in a row; only the value read after both, MMBlankWhere::After, is
    // checked.
    EXPECT_EQ(tab.TabPageLocation(), MMBlankWhere::After);
    tab.SetTabText("Part II");
    tab.SetFontName("Helvetica");
    tab.SetFontSize(14);
    tab.SetTabPageNumber(12);
    EXPECT_EQ(tab.TabText(), "Part II");
    EXPECT_EQ(tab.FontName(), "Helvetica");
    EXPECT_EQ(tab.FontSize(), 14);
    EXPECT_EQ(tab.TabPageNumber(), 12);
}

TEST_F(ControllerTest, ChapterListSplitsItsTextAtCommas) {
    Chapters chapters(*mController, mPPD.get());
    EXPECT_EQ(chapters.GetNumPPDControls(), 0);
    EXPECT_EQ(chapters.NumChapters(), 0);
    // With no text, index 0 reads -2, the same value that an entry which is not a number, or an
    // index past the last entry, gives below.
    EXPECT_EQ(chapters.GetChapterStart(0), -2);
    chapters.SetStartPageString(MMCFString("1, 12,x,40").get());
    // The null call comes after the text and must leave it in place: the four entries of "1,
    // 12,x,40" stay, "x" reads -2, and index 4, past the end, also reads -2.
    chapters.SetStartPageString(nullptr);
    EXPECT_EQ(chapters.NumChapters(), 4);
    const int32_t starts[] = {1, 12, -2, 40, -2};
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(chapters.GetChapterStart(i), starts[i]) << i;
    }
    // The text comes back as given, spaces included, not rebuilt from the numbers.
    EXPECT_EQ(CFStringToUTF8(chapters.GetStartPageString()), "1, 12,x,40");
}

} // namespace
