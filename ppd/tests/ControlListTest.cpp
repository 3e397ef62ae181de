// The control list (kinds, display options, counts, search, save and restore of every kind) and
// the shortcuts.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "ppd/PPDXBooleanControl.h"
#include "ppd/PPDXControls.h"
#include "ppd/PPDXJobNote.h"
#include "ppd/PPDXPopupControl.h"
#include "ppd/PPDXRangeControl.h"
#include "ppd/PPDXRollDown.h"
#include "ppd/PPDXShortcuts.h"
#include "ppd/PPDXSpecialOption.h"
#include "ppd/Settings.h"
#include "ppd/VYRPPD.h"

using namespace modeltest;

namespace {

// Builds a popup with no flags. Each item carries its choice as keyword and "<choice> setoption\n"
// as code. If chosen is given it is copied into a new CString; otherwise the control gets null.
PPDXPopupControl* NewPopup(const char* keyword, bool visible,
                           std::initializer_list<const char*> choices, const char* chosen) {
    PointerList flags;
    PointerList items;
    for (const char* choice : choices) {
        auto* item = new _PopupItem;
        item->keyword = new CString(choice);
        const std::string code = std::string(choice) + " setoption\n";
        item->postScript = Block(code);
        item->psLength = SInt32(code.size());
        items.PushBack(item);
    }
    return new PPDXPopupControl(keyword, CFSTR("Popup"), flags, visible, false, items,
                                chosen != nullptr ? new CString(chosen) : nullptr);
}

// The Spooler flag is checked after restore. The lengths 5 and 6 are those of "true\n" and
// "false\n".
PPDXBooleanControl* NewBoolean(const char* keyword, bool visible, bool value) {
    PointerList flags = Flags({"Spooler"});
    return new PPDXBooleanControl(keyword, CFSTR("Boolean"), flags, visible, nullptr,
                                  Block("true\n"), 5, nullptr, Block("false\n"), 6, value);
}

// The range runs from 0 to 100 in steps of 1. Its code holds "<keyword>", the marker that the
// range control's PostScript replaces with the value.
PPDXRangeControl* NewRange(const char* keyword, bool visible, SInt32 value) {
    PointerList flags;
    const std::string code = std::string("<") + keyword + "> setvalue\n";
    return new PPDXRangeControl(keyword, CFSTR("Range"), flags, Block(code), SInt32(code.size()), 0,
                                100, 1, value, visible);
}

// A job note with no code of its own, holding its text and the ISOLatin1 encoding name.
PPDXJobNote* NewJobNote(const char* keyword, bool visible, const char* text) {
    PointerList flags;
    return new PPDXJobNote(keyword, CFSTR("Note"), flags, nullptr, 0, text, "ISOLatin1", visible,
                           64, 0, 0);
}

PPDXSpecialOption* NewSpecial(const char* keyword, const char* value) {
    PointerList flags;
    return new PPDXSpecialOption(keyword, CFSTR("Special"), flags, value, nullptr, 0, false);
}

// The test owns the controls, so each one is deleted through AllControls before the list goes
// away.
void DeleteAll(PPDXControls& controls) {
    for (ConstPointerListItr it = controls.AllControls().Begin();
         it != controls.AllControls().End(); ++it)
        delete static_cast<const PPDXControl*>(*it);
}

// Walks First/Next, which report each control's kind through the type argument. Every reported
// kind must match the control's Type(). When types is given, the kinds are collected in walk
// order.
std::vector<std::string> Walk(PPDXControls& controls, std::vector<CNTL_TYPE>* types = nullptr) {
    std::vector<std::string> keywords;
    CNTL_TYPE type = kPPDXNoControl;
    for (PPDXControl* c = controls.First(type); c != nullptr; c = controls.Next(type)) {
        keywords.push_back(c->Keyword());
        EXPECT_EQ(type, c->Type());
        if (types != nullptr)
            types->push_back(type);
    }
    return keywords;
}

// One control of each kind and visibility; the parented ones sit in a roll-down.
class ControlList : public ::testing::Test {
protected:
    // The display option is process-wide state set through the static VYRPPD::Options, so each
    // test starts from visible-only and returns to it.
    void SetUp() override {
        VYRPPD::Options(kDisplayVisibleOnly);
        Place(NewPopup("*PageSize", true, {"Letter", "A4"}, "A4"), true);
        Place(NewPopup("*HiddenPopup", false, {"X"}, "X"), true);
        Place(NewBoolean("*KWDuplex", true, true), false);
        Place(NewRange("*KWHiddenRange", false, 5), false);
        Place(NewJobNote("*Notes1", true, "hello"), true);
        Place(NewJobNote("*Notes2", false, "hidden"), false);
        Place(NewSpecial("*KWConsumable", "Toner"), false);
    }
    void TearDown() override {
        DeleteAll(controls);
        VYRPPD::Options(kDisplayVisibleOnly);
    }
    // A parented control gets the roll-down as its parent and goes into the roll-down's own list
    // as well as the main one. The display options treat parented and unparented controls
    // differently.
    void Place(PPDXControl* control, bool parented) {
        if (parented) {
            control->SetParent(&roll);
            roll.Controls()->Add(control);
        }
        controls.Add(control);
    }

    PPDXRollDown roll{"*Roll", CFSTR("Roll"), true};
    PPDXControls controls;
};

TEST_F(ControlList, CountsFollowTheDisplayOptions) {
    struct Case {
        _DISPLAY_OPTIONS_ option;
        UInt32 popups, booleans, ranges;
        std::vector<std::string> walk;
    };
    // ControlCount is the popup, boolean and range counts plus the one job note; under option 3
    // that is 2 + 1 + 1 + 1 = 5. The special option appears in the walk only under options 3 and
    // 4.
    const Case cases[] = {
        {0, 1, 0, 0, {"*PageSize", "*Notes1"}},
        {1, 1, 1, 0, {"*PageSize", "*KWDuplex", "*Notes1"}},
        {2, 2, 0, 0, {"*PageSize", "*HiddenPopup", "*Notes1", "*Notes2"}},
        {3,
         2,
         1,
         1,
         {"*PageSize", "*HiddenPopup", "*KWDuplex", "*KWHiddenRange", "*Notes1", "*Notes2",
          "*KWConsumable"}},
        // Any other value shows everything, and the counts agree with the walk.
        {4,
         2,
         1,
         1,
         {"*PageSize", "*HiddenPopup", "*KWDuplex", "*KWHiddenRange", "*Notes1", "*Notes2",
          "*KWConsumable"}},
    };
    for (const Case& c : cases) {
        VYRPPD::Options(c.option);
        SCOPED_TRACE(c.option);
        EXPECT_EQ(controls.PopupCount(), c.popups);
        EXPECT_EQ(controls.BooleanCount(), c.booleans);
        EXPECT_EQ(controls.RangeCount(), c.ranges);
        EXPECT_EQ(controls.JobNoteCount(), 1u); // always as under option 1
        EXPECT_EQ(controls.SpecialOptionsCount(), 1u);
        EXPECT_EQ(controls.ControlCount(), c.popups + c.booleans + c.ranges + 1);
        EXPECT_EQ(controls.NoBooleanControls(), c.booleans == 0);
        EXPECT_FALSE(controls.Empty());
        EXPECT_EQ(Walk(controls), c.walk);
    }
    // The last case left option 4 in force, so the roll-down's own list counts both its popups,
    // the hidden one included.
    EXPECT_EQ(roll.Controls()->PopupCount(), 2u); // under option 4: everything
}

// The boolean has no parent, so it is not counted under visible-only. Giving it the roll-down
// afterwards makes it count, so counts follow the current parent, not the parent at Add.
TEST_F(ControlList, CountsFollowLaterParentChanges) {
    EXPECT_EQ(controls.BooleanCount(), 0u);
    PPDXBooleanControl* duplex = controls.FindBoolean("*KWDuplex", true);
    ASSERT_NE(duplex, nullptr);
    duplex->SetParent(&roll);
    EXPECT_EQ(controls.BooleanCount(), 1u);
}

// The kind lists walk every control of a kind whatever the option. NextJobNote before FirstJobNote
// gives null, and fetching the special option leaves both the popup count and the option
// unchanged.
TEST_F(ControlList, KindListsIgnoreTheDisplayOptions) {
    std::vector<std::string> popups;
    for (PPDXPopupControl* p = controls.FirstPopupControl(); p; p = controls.NextPopupControl())
        popups.push_back(p->Keyword());
    EXPECT_EQ(popups, (std::vector<std::string>{"*PageSize", "*HiddenPopup"}));
    EXPECT_STREQ(controls.FirstBooleanControl()->Keyword(), "*KWDuplex");
    EXPECT_EQ(controls.NextBooleanControl(), nullptr);
    EXPECT_STREQ(controls.FirstRangeControl()->Keyword(), "*KWHiddenRange");
    EXPECT_EQ(controls.NextJobNote(), nullptr);
    EXPECT_STREQ(controls.FirstJobNote()->Keyword(), "*Notes1");
    EXPECT_STREQ(controls.NextJobNote()->Keyword(), "*Notes2");
    const UInt32 before = controls.PopupCount();
    EXPECT_STREQ(controls.FirstSpecialOption()->Keyword(), "*KWConsumable");
    EXPECT_EQ(controls.PopupCount(), before);
    EXPECT_EQ(VYRPPD::Options(), kDisplayVisibleOnly);
}

TEST_F(ControlList, FindExactAndNot) {
    struct Case {
        _DISPLAY_OPTIONS_ option;
        const char* text;
        bool exact;
        const char* expected;
    };
    // A non-exact search matches part of the keyword regardless of case, so "pagesize" finds
    // "*PageSize"; an exact search needs the whole keyword. Find sees only what the current option
    // shows: "Duplex" is found under option 1 but not under 0, and "*HiddenPopup" only under 3.
    const Case cases[] = {
        {0, "*Page", false, "*PageSize"},    {0, "*Page", true, nullptr},
        {0, "*PageSize", true, "*PageSize"}, {0, "pagesize", false, "*PageSize"},
        {0, "*HiddenPopup", true, nullptr},  {3, "*HiddenPopup", true, "*HiddenPopup"},
        {0, "Duplex", false, nullptr},       {1, "Duplex", false, "*KWDuplex"},
        {3, nullptr, false, nullptr},
    };
    for (const Case& c : cases) {
        VYRPPD::Options(c.option);
        CNTL_TYPE type = kPPDXNoControl;
        PPDXControl* found = controls.Find(c.text, type, c.exact);
        SCOPED_TRACE(c.text != nullptr ? c.text : "null");
        if (c.expected == nullptr) {
            EXPECT_EQ(found, nullptr);
        } else {
            ASSERT_NE(found, nullptr);
            EXPECT_STREQ(found->Keyword(), c.expected);
            EXPECT_EQ(type, found->Type());
        }
    }
    // The kind searches ignore the display options.
    VYRPPD::Options(kDisplayVisibleOnly);
    EXPECT_NE(controls.FindPopup("*HiddenPopup", true), nullptr);
    EXPECT_NE(controls.FindRangeControl("Hidden", false), nullptr);
    EXPECT_EQ(controls.FindRangeControl("Hidden", true), nullptr);
    EXPECT_NE(controls.FindJobNote("*Notes2", true), nullptr);
    EXPECT_NE(controls.FindSpecialOption("Consum", false), nullptr);
    EXPECT_EQ(controls.FindBoolean("*PageSize", true), nullptr);
}

// Under visible-only the walk is *PageSize then *Notes1. A Find between First and Next leaves the
// cursor where it was, and Next past the end keeps returning null.
TEST_F(ControlList, FindDoesNotMoveTheWalk) {
    CNTL_TYPE type = kPPDXNoControl;
    ASSERT_STREQ(controls.First(type)->Keyword(), "*PageSize");
    EXPECT_NE(controls.Find("*Notes1", type, true), nullptr);
    EXPECT_STREQ(controls.Next(type)->Keyword(), "*Notes1");
    EXPECT_EQ(controls.Next(type), nullptr);
    EXPECT_EQ(controls.Next(type), nullptr);
}

// The save runs with every control shown, so all seven are stored and the count lands under
// 5000/5002. The restored list is a separate set of controls. It is compared by walk order, kind,
// value and PostScript block, then deleted at the end.
TEST_F(ControlList, EveryKindSavesAndRestoresInOrder) {
    controls.FindPopup("*PageSize", true)->SetValue(1);
    controls.FindBoolean("*KWDuplex", true)->SetValue(false);
    controls.FindRangeControl("*KWHiddenRange", true)->SetValue(42);
    controls.FindJobNote("*Notes1", true)->SetNotes("typed");
    Settings store;
    {
        ScopedDisplayOptions all;
        ASSERT_EQ(controls.Save(store), noErr);
    }
    SInt32 count = 0;
    ASSERT_EQ(PPDXElement::GetInt32Item(store, 5000, 5002, count), noErr);
    EXPECT_EQ(count, 7);

    PPDXControls restored(store);
    ScopedDisplayOptions all;
    std::vector<CNTL_TYPE> savedTypes, restoredTypes;
    EXPECT_EQ(Walk(restored, &restoredTypes), Walk(controls, &savedTypes));
    EXPECT_EQ(restoredTypes, savedTypes);
    EXPECT_EQ(restored.FindPopup("*PageSize", true)->GetValue(), 1);
    EXPECT_FALSE(restored.FindBoolean("*KWDuplex", true)->IsTrue());
    EXPECT_TRUE(restored.FindBoolean("*KWDuplex", true)->IsSpooler());
    EXPECT_EQ(restored.FindRangeControl("*KWHiddenRange", true)->GetValue(), 42);
    EXPECT_STREQ(restored.FindJobNote("*Notes1", true)->GetNotes(), "typed");
    EXPECT_STREQ(restored.FindSpecialOption("*KWConsumable", true)->GetValue(), "Toner");
    EXPECT_FALSE(restored.FindPopup("*HiddenPopup", true)->IsVisible());
    // Every control's block survives the trip.
    CNTL_TYPE type = kPPDXNoControl;
    for (PPDXControl* c = restored.First(type); c != nullptr; c = restored.Next(type)) {
        CNTL_TYPE ignored;
        PPDXControl* original = controls.Find(c->Keyword(), ignored, true);
        ASSERT_NE(original, nullptr);
        EXPECT_EQ(PostScriptOf(*c), PostScriptOf(*original)) << c->Keyword();
    }
    DeleteAll(restored);
}

TEST_F(ControlList, RestoreReappliesValuesToExistingControls) {
    controls.FindPopup("*PageSize", true)->SetValue(1);
    controls.FindBoolean("*KWDuplex", true)->SetValue(false);
    Settings store;
    ASSERT_EQ(controls.Save(store), noErr);
    controls.FindPopup("*PageSize", true)->SetValue(2);
    controls.FindBoolean("*KWDuplex", true)->SetValue(true);
    EXPECT_EQ(controls.Restore(store), noErr);
    EXPECT_EQ(controls.FindPopup("*PageSize", true)->GetValue(), 1);
    EXPECT_FALSE(controls.FindBoolean("*KWDuplex", true)->IsTrue());
    // A store without the values: the first failing result.
    Settings empty;
    EXPECT_NE(controls.Restore(empty), noErr);
}

// The stored count is a billion, but only id 5003 holds a control. Restore must neither try a
// billion ids nor fail to find the boolean; the two-second bound checks that the count is capped
// and the empty ids are skipped.
TEST(ControlListStore, UnknownIdsAreSkippedAndHugeCountsCapped) {
    Settings store;
    ASSERT_EQ(PPDXElement::AddInt32Item(store, 5000, 5002, 1000000000), noErr);
    std::unique_ptr<PPDXBooleanControl> duplex(NewBoolean("*KWDuplex", true, true));
    ASSERT_EQ(duplex->Save(store, 5003), noErr); // 5001 and 5002 hold nothing
    const auto start = std::chrono::steady_clock::now();
    PPDXControls restored(store);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    ScopedDisplayOptions all;
    EXPECT_EQ(Walk(restored), (std::vector<std::string>{"*KWDuplex"}));
    DeleteAll(restored);
}

// Adding null leaves the list unchanged, and an empty list saves and restores as an empty list.
TEST(ControlListStore, EmptyList) {
    PPDXControls controls;
    EXPECT_TRUE(controls.Empty());
    EXPECT_TRUE(controls.NoPopups());
    CNTL_TYPE type = kPPDXNoControl;
    EXPECT_EQ(controls.First(type), nullptr);
    EXPECT_EQ(controls.Next(type), nullptr);
    EXPECT_EQ(controls.FirstPopupControl(), nullptr);
    EXPECT_EQ(controls.NextPopupControl(), nullptr);
    controls.Add(nullptr);
    EXPECT_EQ(controls.AllControls().Size(), 0u);
    Settings store;
    EXPECT_EQ(controls.Save(store), noErr);
    PPDXControls restored(store);
    EXPECT_TRUE(restored.Empty());
}

// ---- shortcuts ----

class Shortcuts : public ControlList {};

// Count includes every entry handed in, the boolean and the null too, while First and Next visit
// only the two popups. Duplex stays null because the *KWDuplex entry is a boolean.
TEST_F(Shortcuts, OnlyPopupsAreVisited) {
    PointerList collected;
    collected.PushBack(controls.FindBoolean("*KWDuplex", true));
    collected.PushBack(controls.FindPopup("*PageSize", true));
    collected.PushBack(nullptr);
    collected.PushBack(controls.FindPopup("*HiddenPopup", true));
    PPDXShortcuts shortcuts(collected);
    EXPECT_FALSE(shortcuts.Empty());
    EXPECT_EQ(shortcuts.Count(), 4u);
    EXPECT_STREQ(shortcuts.First()->Keyword(), "*PageSize");
    EXPECT_STREQ(shortcuts.Next()->Keyword(), "*HiddenPopup");
    EXPECT_EQ(shortcuts.Next(), nullptr);
    EXPECT_EQ(shortcuts.Next(), nullptr);
    EXPECT_EQ(shortcuts.PageSize(), controls.FindPopup("*PageSize", true));
    EXPECT_EQ(shortcuts.Duplex(), nullptr); // a boolean is no shortcut popup
    EXPECT_EQ(shortcuts.InputSlot(), nullptr);
    EXPECT_EQ(shortcuts.Orientation(), nullptr);
    EXPECT_EQ(shortcuts.MediaSource(), nullptr);
    EXPECT_EQ(shortcuts.Tintsmith(), nullptr);
    // When not exact, Find matches part of a keyword; "Hidden" is not a whole keyword, so the
    // exact search finds nothing.
    EXPECT_EQ(shortcuts.Find("Hidden", false), controls.FindPopup("*HiddenPopup", true));
    EXPECT_EQ(shortcuts.Find("Hidden", true), nullptr);
}

// Shortcuts are saved by keyword and matched against the given control list on restore. An entry
// whose keyword the list no longer has still counts, but it is not visited.
TEST_F(Shortcuts, SaveAndRestoreKeepEntriesThatNoLongerNameAControl) {
    PointerList collected;
    collected.PushBack(controls.FindPopup("*PageSize", true));
    collected.PushBack(controls.FindPopup("*HiddenPopup", true));
    PPDXShortcuts shortcuts(collected);
    Settings store;
    ASSERT_EQ(shortcuts.Save(store), noErr);

    // A model in which "*HiddenPopup" no longer exists.
    PPDXControls fewer;
    std::unique_ptr<PPDXPopupControl> pageSize(NewPopup("*PageSize", true, {"A4"}, "A4"));
    pageSize->SetParent(&roll);
    fewer.Add(pageSize.get());
    ScopedDisplayOptions all;
    PPDXShortcuts restored(store, &fewer);
    EXPECT_EQ(restored.Count(), 2u);
    EXPECT_EQ(restored.First(), pageSize.get());
    EXPECT_EQ(restored.Next(), nullptr);
    EXPECT_EQ(restored.PageSize(), pageSize.get());

    // Without a control list no keyword can be matched, and the restored shortcuts are empty.
    PPDXShortcuts without(store, nullptr);
    EXPECT_TRUE(without.Empty());
}

} // namespace
