// Elements, groups, roll-downs, scroll panes, property pages, their containers and the display
// options.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "ppd/PPDXControls.h"
#include "ppd/PPDXGroups.h"
#include "ppd/PPDXProperties.h"
#include "ppd/PPDXRollDown.h"
#include "ppd/PPDXScrollPane.h"
#include "ppd/Settings.h"
#include "ppd/VYRPPD.h"

using namespace modeltest;

namespace {

// Every test starts and ends with the process-wide display options at 0.
class Model : public ::testing::Test {
protected:
    // The display options are process-wide, so each test starts from kDisplayVisibleOnly and puts
    // it back to keep them from leaking into the next test.
    void SetUp() override { VYRPPD::Options(kDisplayVisibleOnly); }
    void TearDown() override { VYRPPD::Options(kDisplayVisibleOnly); }
};

std::vector<std::string> Walk(PPDXGroups& groups) {
    std::vector<std::string> keywords;
    for (PPDXGroup* group = groups.First(); group != nullptr; group = groups.Next())
        keywords.push_back(group->Keyword() != nullptr ? group->Keyword() : "<none>");
    return keywords;
}

// ---- elements ----

TEST_F(Model, AnEmptyKeywordIsNoKeyword) {
    // An empty keyword is stored as none, so the group equals no string and no other element, not
    // even another group without a keyword.
    PPDXGroup group("", CFSTR("Name"), true);
    EXPECT_EQ(group.Keyword(), nullptr);
    EXPECT_FALSE(group == "");
    EXPECT_FALSE(group == "x");
    PPDXGroup other("", CFSTR("Name"), true);
    EXPECT_FALSE(group == other);
    Settings store;
    ASSERT_EQ(group.Save(store, 4001), noErr);
    // Save writes no KyWd item for it but still writes the gGrp item.
    EXPECT_FALSE(PPDXElement::HasItem(store, PPDXTag("KyWd"), 4001));
    EXPECT_TRUE(PPDXElement::HasItem(store, PPDXTag("gGrp"), 4001));
}

TEST_F(Model, ElementsCompareByKeyword) {
    PPDXGroup a("*A", CFSTR("A"), true);
    PPDXGroup sameKeyword("*A", CFSTR("Other name"), false);
    PPDXGroup b("*B", CFSTR("B"), true);
    EXPECT_TRUE(a == sameKeyword);
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a == "*A");
    EXPECT_FALSE(a == static_cast<const char*>(nullptr));
}

TEST_F(Model, UserNameIsConvertedOnceAndKept) {
    PPDXGroup group("*G", CFSTR("Qualit\u00e9"), true);
    const char* first = group.UserName();
    EXPECT_STREQ(first, "Qualit\u00e9");
    // The UTF-8 form is made once, and later calls return the same pointer.
    EXPECT_EQ(group.UserName(), first);
    EXPECT_EQ(group.CFStringUserName(), CFSTR("Qualit\u00e9"));
}

TEST_F(Model, AnElementWithoutDisplayNameStillWorks) {
    PPDXGroup group("*G", nullptr, true);
    // Without a display name UserName gives an empty string, not null, and Save leaves out the
    // LcCF item.
    EXPECT_STREQ(group.UserName(), "");
    Settings store;
    EXPECT_EQ(group.Save(store, 4001), noErr);
    EXPECT_FALSE(PPDXElement::HasItem(store, PPDXTag("LcCF"), 4001));
}

struct DisplayCase {
    bool visible;
    bool parented;
    bool shown[4]; // under options 0, 1, 2, 3
};

void PrintTo(const DisplayCase& c, std::ostream* os) {
    *os << (c.visible ? "visible" : "hidden") << (c.parented ? " parented" : " orphan");
}

class OkayToDisplay : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(OkayToDisplay, FollowsTheOptions) {
    const DisplayCase& c = GetParam();
    PPDXProperty page("*Page", CFSTR("Page"), true, true, true);
    PPDXGroup group("*G", CFSTR("G"), c.visible);
    if (c.parented)
        group.SetParent(&page);
    EXPECT_EQ(group.IsOrphan(), !c.parented);
    for (_DISPLAY_OPTIONS_ option = 0; option < 4; ++option)
        EXPECT_EQ(group.OkayToDisplay(option), c.shown[option]) << "option " << option;
    // Option 7 sets a bit beyond those two and still shows all four cases.
    EXPECT_TRUE(group.OkayToDisplay(7));
}

// Bit 1 admits orphans and bit 2 admits hidden elements. Option 0 shows only the visible parented
// group, option 1 adds the visible orphan, option 2 the hidden parented one, and option 3 all
// four.
INSTANTIATE_TEST_SUITE_P(Cases, OkayToDisplay,
                         ::testing::Values(DisplayCase{true, true, {true, true, true, true}},
                                           DisplayCase{false, true, {false, false, true, true}},
                                           DisplayCase{true, false, {false, true, false, true}},
                                           DisplayCase{false, false, {false, false, false, true}}));

TEST_F(Model, DisplayOptionBits) {
    // Each call sets or clears one bit and leaves the other alone. Including both orphans and
    // hidden elements gives kDisplayAll, and then excluding orphans leaves kDisplayIncludeHidden.
    VYRPPD::IncludeOrphans();
    EXPECT_EQ(VYRPPD::Options(), kDisplayIncludeOrphans);
    VYRPPD::IncludeHidden();
    EXPECT_EQ(VYRPPD::Options(), kDisplayAll);
    VYRPPD::ExcludeOrphans();
    EXPECT_EQ(VYRPPD::Options(), kDisplayIncludeHidden);
    {
        // ScopedDisplayOptions sets kDisplayAll and restores the previous options when it goes out
        // of scope.
        ScopedDisplayOptions all;
        EXPECT_EQ(VYRPPD::Options(), kDisplayAll);
    }
    EXPECT_EQ(VYRPPD::Options(), kDisplayIncludeHidden);
    VYRPPD::ExcludeHidden();
    EXPECT_EQ(VYRPPD::Options(), kDisplayVisibleOnly);
}

// ---- groups ----

// A page with a scroll pane holding a visible and a hidden roll-down, plus an orphan group.
class GroupTree : public Model {
protected:
    // The pane is the page's scroll-down, and both roll-downs sit in the pane's list and in the
    // group list. The null Add checks that a null entry is neither walked nor counted.
    void SetUp() override {
        Model::SetUp();
        pane.SetParent(&page);
        page.SetScrollDown(&pane);
        shown.SetParent(&pane);
        hidden.SetParent(&pane);
        pane.RollDowns()->Add(&shown);
        pane.RollDowns()->Add(&hidden);
        groups.Add(&pane);
        groups.Add(&shown);
        groups.Add(&hidden);
        groups.Add(&orphan);
        groups.Add(nullptr);
    }

    PPDXProperty page{"*Setup", CFSTR("Setup"), true, true, false};
    PPDXScrollPane pane{"*Pane", CFSTR("Pane"), true};
    PPDXRollDown shown{"VKKWNotes", CFSTR("Notes"), true};
    PPDXRollDown hidden{"*Hidden", CFSTR("Hidden"), false};
    PPDXGroup orphan{"*Orphan", CFSTR("Orphan"), true};
    PPDXGroups groups;
};

TEST_F(GroupTree, WalkAndCountFollowTheDisplayOptions) {
    // Option 0 leaves out the hidden roll-down and the orphan. Option 1 adds the orphan, option 2
    // the hidden roll-down and option 3 both, all in the order they were added.
    const std::vector<std::string> expected[4] = {
        {"*Pane", "VKKWNotes"},
        {"*Pane", "VKKWNotes", "*Orphan"},
        {"*Pane", "VKKWNotes", "*Hidden"},
        {"*Pane", "VKKWNotes", "*Hidden", "*Orphan"},
    };
    for (_DISPLAY_OPTIONS_ option = 0; option < 4; ++option) {
        VYRPPD::Options(option);
        EXPECT_EQ(Walk(groups), expected[option]) << "option " << option;
        EXPECT_EQ(groups.Count(), expected[option].size()) << "option " << option;
        EXPECT_FALSE(groups.Empty());
    }
    EXPECT_TRUE(PPDXGroups().Empty());
    // Once the walk has ended, Next keeps returning null.
    EXPECT_EQ(groups.Next(), nullptr);
}

TEST_F(GroupTree, FindIgnoresTheDisplayOptionsAndTheCursor) {
    struct Case {
        const char* text;
        bool exact;
        const PPDXGroup* expected;
    };
    // A non-exact search matches part of the keyword in any letter case, so "notes" finds
    // VKKWNotes and "*Hid" finds the hidden roll-down; an exact search needs the whole keyword.
    // Hidden and orphan groups are found even under option 0, and null or unknown text gives null.
    const Case cases[] = {
        {"Notes", false, &shown},  {"Notes", true, nullptr},     {"VKKWNotes", true, &shown},
        {"notes", false, &shown},  {"*Orphan", true, &orphan},   {"*Hid", false, &hidden},
        {nullptr, false, nullptr}, {"*Nothing", false, nullptr},
    };
    ASSERT_NE(groups.First(), nullptr);
    for (const Case& c : cases)
        EXPECT_EQ(groups.Find(c.text, c.exact), c.expected) << (c.text ? c.text : "null");
    // Find left the cursor where First put it, so Next moves on to the second group.
    EXPECT_STREQ(groups.Next()->Keyword(), "VKKWNotes");
}

TEST_F(GroupTree, SaveAndRestoreKeepClassesAndParentKeywords) {
    Settings store;
    // Slot 4002 of tag 4000 holds the count, 4, because the null entry is not saved.
    ASSERT_EQ(groups.Save(store), noErr);
    SInt32 count = 0;
    ASSERT_EQ(PPDXElement::GetInt32Item(store, 4000, 4002, count), noErr);
    EXPECT_EQ(count, 4);

    PPDXGroups restored(store);
    VYRPPD::Options(kDisplayAll);
    std::vector<PPDXGroup*> made;
    for (PPDXGroup* group = restored.First(); group != nullptr; group = restored.Next())
        made.push_back(group);
    ASSERT_EQ(made.size(), 4u);
    // Each group comes back as its saved class, in the saved order: scroll pane, two roll-downs,
    // then a plain group.
    EXPECT_NE(dynamic_cast<PPDXScrollPane*>(made[0]), nullptr);
    EXPECT_NE(dynamic_cast<PPDXRollDown*>(made[1]), nullptr);
    EXPECT_NE(dynamic_cast<PPDXRollDown*>(made[2]), nullptr);
    EXPECT_EQ(dynamic_cast<PPDXRollDown*>(made[3]), nullptr);
    // The hidden roll-down keeps both its keyword and its hidden state.
    EXPECT_NE(made[2]->Keyword(), nullptr);
    EXPECT_FALSE(made[2]->IsVisible());
    EXPECT_STREQ(made[1]->UserName(), "Notes");

    // The parent's keyword is kept apart from the parent slot until the model resolves it.
    for (PPDXGroup* group : made)
        EXPECT_TRUE(group->IsOrphan());
    EXPECT_STREQ(made[0]->RestoredParentKeyword(), "*Setup");
    EXPECT_STREQ(made[1]->RestoredParentKeyword(), "*Pane");
    EXPECT_EQ(made[3]->RestoredParentKeyword(), nullptr);

    // Saved again before being placed, the parent keyword is not lost.
    Settings again;
    // The parent slot is still empty, so the PrNm item is written from the restored parent
    // keyword.
    ASSERT_EQ(made[1]->Save(again, 4001), noErr);
    SInt32 size = 0;
    // The caller owns the returned buffer and frees it with delete[]; the string is built from the
    // returned size.
    unsigned char* parent = PPDXElement::GetBlockItem(again, PPDXTag("PrNm"), 4001, size);
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(parent), size_t(size)), "*Pane");
    delete[] parent;

    made[1]->ForgetRestoredParentKeyword();
    EXPECT_EQ(made[1]->RestoredParentKeyword(), nullptr);
    // The test deletes the restored groups itself.
    for (PPDXGroup* group : made)
        delete group;
}

TEST_F(Model, AGroupWithoutMarkerIsSkippedAndTheNextOnesRead) {
    Settings store;
    PPDXGroup first("*First", CFSTR("First"), true);
    PPDXRollDown third("*Third", CFSTR("Third"), true);
    // The count says three groups in slots 4001 to 4003, but slot 4002 gets only a keyword,
    // without the gGrp marker that Save writes.
    ASSERT_EQ(PPDXElement::AddInt32Item(store, 4000, 4002, 3), noErr);
    ASSERT_EQ(first.Save(store, 4001), noErr);
    ASSERT_EQ(PPDXElement::AddItem(store, PPDXTag("KyWd"), 4002, "*Second", 7), noErr);
    ASSERT_EQ(third.Save(store, 4003), noErr);

    PPDXGroups restored(store);
    ScopedDisplayOptions all;
    // The unmarked slot is skipped, and reading goes on to slot 4003 instead of stopping.
    EXPECT_EQ(Walk(restored), (std::vector<std::string>{"*First", "*Third"}));
    EXPECT_NE(dynamic_cast<PPDXRollDown*>(restored.Find("*Third", true)), nullptr);
    for (PPDXGroup* group = restored.First(); group != nullptr; group = restored.Next())
        delete group;
}

TEST_F(Model, HugeStoredCountsAreCappedByTheStore) {
    Settings store;
    // Counts of a billion for groups (tag 4000) and pages (tag 3000), against a store holding only
    // a few items.
    ASSERT_EQ(PPDXElement::AddInt32Item(store, 4000, 4002, 1000000000), noErr);
    ASSERT_EQ(PPDXElement::AddInt32Item(store, 3000, 3002, 1000000000), noErr);
    PPDXGroup only("*Only", CFSTR("Only"), true);
    ASSERT_EQ(only.Save(store, 4001), noErr);

    const auto start = std::chrono::steady_clock::now();
    PPDXGroups groups(store);
    PPDXProperties pages(store);
    // Restoring must finish within two seconds, so neither list may step through every stated
    // slot.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    ScopedDisplayOptions all;
    EXPECT_EQ(Walk(groups), (std::vector<std::string>{"*Only"}));
    // The page count is bounded by the number of items in the store.
    EXPECT_LE(pages.Count(), store.Count());
    // The one restored group is the only one to delete.
    delete groups.First();
    for (PPDXProperty* page = pages.First(); page != nullptr; page = pages.Next())
        delete page;
}

TEST_F(Model, RollDownsAndScrollPanesOwnTheirLists) {
    PPDXRollDown roll("*R", CFSTR("R"), true);
    // A new roll-down and a new scroll pane each come with their own empty, non-null list.
    ASSERT_NE(roll.Controls(), nullptr);
    EXPECT_TRUE(roll.Controls()->Empty());
    PPDXScrollPane pane("*P", CFSTR("P"), true);
    ASSERT_NE(pane.RollDowns(), nullptr);
    EXPECT_TRUE(pane.RollDowns()->Empty());
}

// ---- property pages ----

TEST_F(Model, PagesSaveAndRestoreTheirFlags) {
    struct Case {
        const char* keyword;
        bool visible, inPrintProp, inApp;
    };
    const Case cases[] = {{"*Color", true, true, true},
                          {"*Layout", true, false, true},
                          {"*Finish", false, true, false}};
    PPDXProperties pages;
    std::vector<std::unique_ptr<PPDXProperty>> owned;
    for (const Case& c : cases) {
        owned.push_back(std::make_unique<PPDXProperty>(c.keyword, CFSTR("Page"), c.visible,
                                                       c.inPrintProp, c.inApp));
        pages.Add(owned.back().get());
    }
    // A null page is ignored, so the count stays at 3.
    pages.Add(nullptr);
    EXPECT_EQ(pages.Count(), 3u);
    Settings store;
    ASSERT_EQ(pages.Save(store), noErr);

    PPDXProperties restored(store);
    ASSERT_EQ(restored.Count(), 3u);
    size_t index = 0;
    for (PPDXProperty* page = restored.First(); page != nullptr; page = restored.Next(), ++index) {
        const Case& c = cases[index];
        EXPECT_STREQ(page->Keyword(), c.keyword);
        EXPECT_EQ(page->IsVisible(), c.visible);
        EXPECT_EQ(page->ShowInPrintProp(), c.inPrintProp);
        EXPECT_EQ(page->ShowInApp(), c.inApp);
        // The scroll-down link is not restored; each page comes back without one.
        EXPECT_EQ(page->GetScrollDown(), nullptr);
    }
    // A non-exact search finds *Layout from part of its keyword, while an exact search needs the
    // whole keyword.
    EXPECT_EQ(restored.Find("Lay", false), restored.Find("*Layout", true));
    EXPECT_EQ(restored.Find("Lay", true), nullptr);
    for (PPDXProperty* page = restored.First(); page != nullptr; page = restored.Next())
        delete page;
}

TEST_F(Model, APageMissingItsSecondFlagKeepsTheDefault) {
    Settings store;
    // Slot 3001 gets only a 2-byte keyword and an SPPg item of 0, with no item for the other
    // flags.
    ASSERT_EQ(PPDXElement::AddItem(store, PPDXTag("KyWd"), 3001, "*P", 2), noErr);
    ASSERT_EQ(PPDXElement::AddInt32Item(store, PPDXTag("SPPg"), 3001, 0), noErr);
    PPDXProperty page(store, 3001);
    // The SPPg value 0 gives ShowInPrintProp false, and ShowInApp keeps its default of true; with
    // no item stored for it, IsVisible reads false.
    EXPECT_FALSE(page.ShowInPrintProp());
    EXPECT_TRUE(page.ShowInApp());
    EXPECT_FALSE(page.IsVisible());
}

} // namespace
