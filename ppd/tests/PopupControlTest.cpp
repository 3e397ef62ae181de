// The popup control: selection, current item, feature blocks, save and restore.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "ppd/PPDXPopupControl.h"
#include "ppd/Settings.h"

using namespace modeltest;

namespace {

// A null keyword or name leaves that field of the item unset, which lets tests build items without
// a local name.
struct ItemSpec {
    const char* keyword;
    const char* name;
    std::string code;
};

// The item is heap-allocated and handed to the popup through a PointerList. The psLength field is
// set from the code's size, so an empty code gives length 0.
_PopupItem* MakeItem(const ItemSpec& spec) {
    auto* item = new _PopupItem;
    if (spec.keyword != nullptr)
        item->keyword = new CString(spec.keyword);
    if (spec.name != nullptr)
        item->localName =
            CFStringCreateWithCString(kCFAllocatorDefault, spec.name, kCFStringEncodingUTF8);
    item->postScript = Block(spec.code);
    item->psLength = SInt32(spec.code.size());
    return item;
}

// The default keyword CString is heap-allocated and passed to the control, which the tests never
// free themselves.
std::unique_ptr<PPDXPopupControl> MakePopup(const std::vector<ItemSpec>& specs,
                                            const char* defaultKeyword, bool pickMany = false,
                                            const char* keyword = "*PageSize") {
    PointerList flags;
    PointerList items;
    for (const ItemSpec& spec : specs)
        items.PushBack(MakeItem(spec));
    auto popup = std::make_unique<PPDXPopupControl>(
        keyword, CFSTR("Page Size"), flags, true, pickMany, items,
        defaultKeyword != nullptr ? new CString(defaultKeyword) : nullptr);
    // The constructor is expected to take every node out of the list it is given, leaving it
    // empty.
    EXPECT_TRUE(items.Empty());
    return popup;
}

// Order matters: Letter, A4 and A3 correspond to values 1, 2 and 3.
const std::vector<ItemSpec> kSizes = {
    {"Letter", "US Letter", "<</PageSize [612 792]>> setpagedevice\n"},
    {"A4", "A4", "<</PageSize [595 842]>> setpagedevice\n"},
    {"A3", "A3", "<</PageSize [842 1191]>> setpagedevice\n"},
};

std::string ValueString(PPDXPopupControl& popup) {
    // Converts the control's platform string to std::string so that "" can stand for no current
    // item.
    return CFText(popup.GetCurrentControlValueString()).Text();
}

std::vector<bool> Selection(PPDXPopupControl& popup) {
    std::vector<bool> selected;
    // Uses the popup's own FirstItem/NextItem walk, which ends with nullptr.
    for (_PopupItem* item = popup.FirstItem(); item != nullptr; item = popup.NextItem())
        selected.push_back(item->selected != 0);
    return selected;
}

// ---- selection ----

TEST(PopupSelection, TheDefaultIsChosenAtConstruction) {
    auto popup = MakePopup(kSizes, "A4");
    EXPECT_EQ(popup->Type(), kPPDXPopup);
    EXPECT_EQ(popup->ItemCount(), 3u);
    // Values are 1-based, so A4, the second item, is 2; 0 is kept for no choice.
    EXPECT_EQ(popup->DefaultValue(), 2);
    EXPECT_EQ(popup->GetValue(), 2);
    EXPECT_STREQ(popup->GetDefaultKeyword(), "A4");
    EXPECT_EQ(ValueString(*popup), "A4");
    EXPECT_EQ(PostScriptOf(*popup), FeatureBlock("*PageSize", "A4", kSizes[1].code));
}

// A popup with no valid selection has no current item: no block and an empty value string.
struct NoSelectionCase {
    const char* name;
    void (*act)(PPDXPopupControl&);
};

void PrintTo(const NoSelectionCase& c, std::ostream* os) {
    *os << c.name;
}

class PopupWithoutSelection : public ::testing::TestWithParam<NoSelectionCase> {};

// Starting from the default A4, each case must leave no selected item, value 0, a zero-length
// block and an empty string.
TEST_P(PopupWithoutSelection, AnswersNoStaleChoice) {
    auto popup = MakePopup(kSizes, "A4");
    GetParam().act(*popup);
    EXPECT_EQ(popup->GetValue(), 0);
    EXPECT_EQ(popup->CurrentItem(), nullptr);
    EXPECT_EQ(popup->PostScript(nullptr, 0), 0);
    EXPECT_EQ(ValueString(*popup), "");
    EXPECT_EQ(Selection(*popup), (std::vector<bool>{false, false, false}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PopupWithoutSelection,
    ::testing::Values(
        NoSelectionCase{"SetValueZero", [](PPDXPopupControl& p) { p.SetValue(0); }},
        NoSelectionCase{"SetValueBeyondTheItems", [](PPDXPopupControl& p) { p.SetValue(4); }},
        NoSelectionCase{"SetValueNegative", [](PPDXPopupControl& p) { p.SetValue(-1); }},
        NoSelectionCase{"UnknownKeyword",
                        [](PPDXPopupControl& p) { EXPECT_FALSE(p.SetKeywordSelect("B5", true)); }},
        NoSelectionCase{"CurrentDeselected",
                        [](PPDXPopupControl& p) { EXPECT_TRUE(p.SetKeywordSelect("A4", false)); }}),
    [](const auto& info) { return info.param.name; });

TEST(PopupSelection, NoDefaultMeansNoChoice) {
    auto popup = MakePopup(kSizes, nullptr);
    EXPECT_EQ(popup->DefaultValue(), 0);
    EXPECT_EQ(popup->GetValue(), 0);
    EXPECT_EQ(popup->PostScript(nullptr, 0), 0);
    popup->SetValue(3);
    // With no default, DefaultValue() is 0, so resetting clears the choice made by SetValue(3).
    popup->ResetToDefaultValue();
    EXPECT_EQ(popup->GetValue(), 0);
}

TEST(PopupSelection, SetValueSelectsOneItemOnly) {
    auto popup = MakePopup(kSizes, "A4", true);
    EXPECT_TRUE(popup->SetKeywordSelect("Letter", true));
    // Even on a pick-many popup, SetValue drops Letter and A4 and keeps only A3.
    popup->SetValue(3);
    EXPECT_EQ(Selection(*popup), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(popup->GetValue(), 3);
    EXPECT_EQ(ValueString(*popup), "A3");
}

TEST(PopupSelection, PickManyKeepsSeveralAndTheLastChosenIsCurrent) {
    auto popup = MakePopup(kSizes, nullptr, true);
    EXPECT_TRUE(popup->CanSelectMultipleItems());
    EXPECT_TRUE(popup->SetKeywordSelect("Letter", true));
    EXPECT_TRUE(popup->SetKeywordSelect("A3", true));
    EXPECT_EQ(Selection(*popup), (std::vector<bool>{true, false, true}));
    // GetValue reports the first selected item (Letter, 1), while the block below is made from A3,
    // the last one chosen.
    EXPECT_EQ(popup->GetValue(), 1);
    EXPECT_TRUE(popup->IsKeywordSelected("A3"));
    EXPECT_FALSE(popup->IsKeywordSelected("A4"));
    EXPECT_EQ(PostScriptOf(*popup), FeatureBlock("*PageSize", "A3", kSizes[2].code));
    // Deselecting the current item falls back to the one still selected.
    EXPECT_TRUE(popup->SetKeywordSelect("A3", false));
    EXPECT_EQ(ValueString(*popup), "Letter");
}

TEST(PopupSelection, PickOneDeselectsTheOthers) {
    auto popup = MakePopup(kSizes, "A4");
    EXPECT_TRUE(popup->SetKeywordSelect("A3", true));
    EXPECT_EQ(Selection(*popup), (std::vector<bool>{false, false, true}));
    // A null keyword returns false and leaves the earlier choice of A3, value 3, in place.
    EXPECT_FALSE(popup->SetKeywordSelect(nullptr, true));
    EXPECT_EQ(popup->GetValue(), 3);
}

TEST(PopupSelection, ValueFromAndToPlatformStrings) {
    auto popup = MakePopup(kSizes, "A4");
    popup->SetCurrentControlWithCFString(CFSTR("Letter"));
    EXPECT_EQ(popup->GetValue(), 1);
    // Matching is case-sensitive, so "letter" is unknown and, like nullptr, leaves the value at 1.
    popup->SetCurrentControlWithCFString(CFSTR("letter")); // exact: unknown, nothing changes
    popup->SetCurrentControlWithCFString(nullptr);
    EXPECT_EQ(popup->GetValue(), 1);
    EXPECT_EQ(ValueString(*popup), "Letter");
}

TEST(PopupItems, LocalNamesAndIteration) {
    auto popup = MakePopup(kSizes, "A4");
    // The local name comes from the item's platform name and is answered as a C string.
    EXPECT_STREQ(popup->GetKeywordLocalName("Letter"), "US Letter");
    // Made once and kept.
    EXPECT_EQ(popup->GetKeywordLocalName("Letter"), popup->GetKeywordLocalName("Letter"));
    EXPECT_EQ(popup->GetKeywordLocalName("B5"), nullptr);
    EXPECT_NE(popup->GetKeywordCFLocalName("A3"), nullptr);
    EXPECT_EQ(popup->GetKeywordCFLocalName(nullptr), nullptr);
    std::vector<std::string> keywords;
    for (_PopupItem* item = popup->FirstItem(); item != nullptr; item = popup->NextItem())
        keywords.push_back(static_cast<const char*>(*item->keyword));
    EXPECT_EQ(keywords, (std::vector<std::string>{"Letter", "A4", "A3"}));
    // Once the walk has ended, further NextItem calls keep answering nullptr.
    EXPECT_EQ(popup->NextItem(), nullptr);
}

// ---- feature blocks ----

TEST(PopupBlock, KeywordBlocksAreByteExact) {
    auto popup = MakePopup({{"Letter", nullptr, "letter"}, {"None", nullptr, ""}}, "Letter");
    auto block = [&](const char* keyword) {
        // The lambda keeps the keyword fixed so TwoCall can drive GetKeywordPSData with its own
        // buffer and size.
        return TwoCall(
            [&](unsigned char* b, SInt32 c) { return popup->GetKeywordPSData(keyword, b, c); });
    };
    // A line feed is appended to code that lacks one, so "letter" becomes "letter\n" inside the
    // block.
    EXPECT_EQ(block("Letter"), FeatureBlock("*PageSize", "Letter", "letter\n"));
    // Even empty code gets the added line feed, which shows up as a blank line between header and
    // end line.
    EXPECT_EQ(block("None"), "%%BeginFeature: *PageSize None\n\n%%EndFeature\n");
    // Unknown and null keywords both give a length of 0.
    EXPECT_EQ(popup->GetKeywordPSData("B5", nullptr, 0), 0);
    EXPECT_EQ(popup->GetKeywordPSData(nullptr, nullptr, 0), 0);
}

// The header of a "*PageSize A4" block is 29 bytes and the end line 13.
struct SizeCase {
    const char* name;
    std::string code;
    SInt32 size;
};

void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.name;
}

class PopupBlockSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(PopupBlockSize, TwoCallsAgreeAndStayInTheBuffer) {
    auto popup = MakePopup({{"A4", "A4", GetParam().code}}, "A4");
    const std::string block = PostScriptOf(*popup);
    // With a 29-byte header and a 13-byte end line, 981 p's plus a line feed total 29 + 982 + 13 =
    // 1024 bytes, and 982 plus the line feed total 1025.
    EXPECT_EQ(SInt32(block.size()), GetParam().size);
    // The last 14 bytes are the code's final line feed followed by the end line, whether the code
    // supplied it or it was added.
    EXPECT_EQ(block.substr(block.size() - 14), "\n%%EndFeature\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PopupBlockSize,
    ::testing::Values(SizeCase{"Exactly1024", std::string(981, 'p') + "\n", 1024},
                      SizeCase{"Exactly1025", std::string(982, 'p') + "\n", 1025},
                      SizeCase{"AddedLineFeedMakes1025", std::string(982, 'p'), 1025}),
    [](const auto& info) { return info.param.name; });

// ---- save and restore ----

TEST(PopupSave, ItemsLieUnderSaveIdTimesHundredPlusIndex) {
    auto popup = MakePopup(kSizes, "A4");
    Settings store;
    ASSERT_EQ(popup->Save(store, 7), noErr);
    SInt32 size = 0;
    // Item ids are save id times 100 plus the zero-based index, so 702 is A3, the third item,
    // saved under id 7.
    unsigned char* keyword = PPDXElement::GetBlockItem(store, PPDXTag("PCIK"), 702, size);
    ASSERT_NE(keyword, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(keyword), size_t(size)), "A3");
    delete[] keyword;
    SInt32 selected = -1;
    // Index 1 (id 701) is A4, the default, so its selected flag is 1.
    EXPECT_EQ(PPDXElement::GetInt32Item(store, PPDXTag("PCIS"), 701, selected), noErr);
    EXPECT_EQ(selected, 1);
    // Three items fit under the per-item ids, so no packed block is written for this control.
    EXPECT_FALSE(PPDXElement::HasItem(store, PPDXTag("PCXI"), 7));
}

TEST(PopupSave, RoundTripsThroughTheStore) {
    auto saved = MakePopup(kSizes, "A4", true);
    saved->SetKeywordSelect("Letter", true);
    saved->SetKeywordSelect("A3", true);
    Settings store;
    ASSERT_EQ(saved->Save(store, 5001), noErr);

    // Rebuilding from the store alone must bring back the keyword, the user name, pick-many, the
    // default and every item's name and flags.
    PPDXPopupControl restored(store, 5001);
    EXPECT_EQ(restored.Type(), kPPDXPopup);
    EXPECT_STREQ(restored.Keyword(), "*PageSize");
    EXPECT_STREQ(restored.UserName(), "Page Size");
    EXPECT_TRUE(restored.CanSelectMultipleItems());
    EXPECT_STREQ(restored.GetDefaultKeyword(), "A4");
    // A4 counts as selected too: it was the default when Letter and A3 were added on this
    // pick-many popup.
    EXPECT_EQ(Selection(restored), (std::vector<bool>{true, true, true}));
    EXPECT_STREQ(restored.GetKeywordLocalName("Letter"), "US Letter");
    // The last item read as selected is current.
    EXPECT_EQ(PostScriptOf(restored), FeatureBlock("*PageSize", "A3", kSizes[2].code));
}

TEST(PopupSave, NameTextIsReadWhenTheExternalNameIsMissing) {
    Settings store;
    const UInt8 marker = 1;
    // Only the marker, a count of 1, and keyword and name under 900 (9 * 100 + 0) are stored;
    // there is no selected flag, so the value stays 0.
    ASSERT_EQ(PPDXElement::AddItem(store, PPDXTag("PopC"), 9, &marker, 1), noErr);
    ASSERT_EQ(PPDXElement::AddInt32Item(store, PPDXTag("PCIC"), 9, 1), noErr);
    ASSERT_EQ(PPDXElement::AddItem(store, PPDXTag("PCIK"), 900, "A5", 2), noErr);
    ASSERT_EQ(PPDXElement::AddItem(store, PPDXTag("PCIN"), 900, "Small", 5), noErr);
    PPDXPopupControl restored(store, 9);
    EXPECT_EQ(restored.ItemCount(), 1u);
    EXPECT_STREQ(restored.GetKeywordLocalName("A5"), "Small");
    EXPECT_EQ(restored.GetValue(), 0);
}

// Real PPDs carry popups with more than a hundred choices; their items must not run into the
// next control's.
TEST(PopupSave, MoreThanAHundredItemsKeepClearOfTheNextControl) {
    // The names vector is reserved up front so the c_str() pointers kept in ItemSpec stay valid
    // while later names are added.
    std::vector<ItemSpec> many;
    std::vector<std::string> names;
    names.reserve(150);
    for (int i = 0; i < 150; ++i)
        names.push_back("Media" + std::to_string(i));
    for (int i = 0; i < 150; ++i)
        many.push_back({names[size_t(i)].c_str(), names[size_t(i)].c_str(),
                        "(" + names[size_t(i)] + ") setmedia\n"});
    auto big = MakePopup(many, "Media130", false, "*MediaType");
    auto next = MakePopup(kSizes, "A3");

    Settings store;
    // For id 5001, indices 100 and above would fall on 500200 and up, which is where id 5002
    // starts. The restores below must still find all 150 items and the next control's 3.
    ASSERT_EQ(big->Save(store, 5001), noErr);
    ASSERT_EQ(next->Save(store, 5002), noErr);

    PPDXPopupControl restoredBig(store, 5001);
    PPDXPopupControl restoredNext(store, 5002);
    ASSERT_EQ(restoredBig.ItemCount(), 150u);
    int index = 0;
    for (_PopupItem* item = restoredBig.FirstItem(); item != nullptr;
         item = restoredBig.NextItem(), ++index) {
        ASSERT_NE(item->keyword, nullptr);
        EXPECT_STREQ(*item->keyword, names[size_t(index)].c_str());
        EXPECT_STREQ(item->displayName(), names[size_t(index)].c_str());
    }
    // Media130 is zero-based index 130, so its 1-based value is 131.
    EXPECT_EQ(restoredBig.GetValue(), 131);
    EXPECT_EQ(PostScriptOf(restoredBig),
              FeatureBlock("*MediaType", "Media130", "(Media130) setmedia\n"));
    EXPECT_EQ(restoredNext.ItemCount(), 3u);
    EXPECT_EQ(restoredNext.GetValue(), 3);

    // The value pass over an existing control reads the packed items as well.
    big->SetValue(1);
    // Restore on a control that already exists must also read items past the hundredth; otherwise
    // the value set to 1 would remain.
    EXPECT_EQ(big->Restore(store, 5001), noErr);
    EXPECT_EQ(big->GetValue(), 131);
}

TEST(PopupSave, RestoreReappliesSelection) {
    auto saved = MakePopup(kSizes, "A4");
    saved->SetValue(3);
    Settings store;
    ASSERT_EQ(saved->Save(store, 5004), noErr);

    auto fresh = MakePopup(kSizes, "A4");
    // Restore reapplies the saved selection onto a control built with the same items, replacing
    // its default A4.
    EXPECT_EQ(fresh->Restore(store, 5004), noErr);
    EXPECT_EQ(fresh->GetValue(), 3);
    EXPECT_EQ(ValueString(*fresh), "A3");

    // A missing selected flag ends the pass with the store's result.
    auto other = MakePopup(kSizes, "A4");
    // Nothing was saved under 5005, so the missing selected flag makes Restore return the store's
    // error.
    EXPECT_NE(other->Restore(store, 5005), noErr);
}

TEST(PopupSave, RestoreWithNothingSelectedLeavesNoCurrentItem) {
    auto saved = MakePopup(kSizes, nullptr);
    Settings store;
    ASSERT_EQ(saved->Save(store, 5001), noErr);
    auto fresh = MakePopup(kSizes, "A4");
    // The saved control had no default and so no selected item; restoring it clears the fresh
    // control's A4.
    EXPECT_EQ(fresh->Restore(store, 5001), noErr);
    EXPECT_EQ(fresh->GetValue(), 0);
    EXPECT_EQ(fresh->PostScript(nullptr, 0), 0);
}

TEST(PopupSave, AHugeStoredCountIsCappedByTheStore) {
    Settings store;
    const UInt8 marker = 1;
    ASSERT_EQ(PPDXElement::AddItem(store, PPDXTag("PopC"), 5001, &marker, 1), noErr);
    // A count of a billion must not make the restore loop that many times; the item count is
    // bounded by the store's entry count and the whole restore by two seconds.
    ASSERT_EQ(PPDXElement::AddInt32Item(store, PPDXTag("PCIC"), 5001, 1000000000), noErr);
    ASSERT_EQ(PPDXElement::AddItem(store, PPDXTag("PCIK"), 500100, "A4", 2), noErr);
    // A packed block that claims more than it holds.
    const unsigned char packed[] = {0, 0, 0, 200, 'x'};
    ASSERT_EQ(PPDXElement::AddItem(store, PPDXTag("PCXI"), 5001, packed, sizeof packed), noErr);
    const auto start = std::chrono::steady_clock::now();
    PPDXPopupControl restored(store, 5001);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_LE(restored.ItemCount(), store.Count());
    // The one real keyword stored under 500100, id 5001's first item, is still read despite the
    // bad packed block.
    EXPECT_STREQ(*restored.FirstItem()->keyword, "A4");
}

// ---- run-time replacement of the choices ----

TEST(PopupRebuild, KeepsAChoiceStillOfferedElseTheDefault) {
    struct Case {
        const char* chosen;
        std::vector<ItemSpec> items;
        const char* newDefault;
        const char* expected;
    };
    // First case: A3 is still offered and stays. Second: Letter is gone, so the new default A3 is
    // chosen. Third: Letter is gone and there is no default, so there is no choice.
    const Case cases[] = {
        {"A3", {{"A4", "A4", "x"}, {"A3", "A3", "y"}}, "A4", "A3"},
        {"Letter", {{"A4", "A4", "x"}, {"A3", "A3", "y"}}, "A3", "A3"},
        {"Letter", {{"A4", "A4", "x"}}, nullptr, ""},
    };
    for (const Case& c : cases) {
        auto popup = MakePopup(kSizes, "A4");
        popup->SetKeywordSelect(c.chosen, true);
        PointerList items;
        for (const ItemSpec& spec : c.items)
            items.PushBack(MakeItem(spec));
        EXPECT_TRUE(popup->Rebuild("Server Sizes", items,
                                   c.newDefault ? new CString(c.newDefault) : nullptr));
        // Rebuild takes every node out of the list, as the constructor does.
        EXPECT_TRUE(items.Empty());
        EXPECT_EQ(popup->ItemCount(), c.items.size());
        EXPECT_EQ(ValueString(*popup), c.expected) << c.chosen;
        EXPECT_STREQ(popup->UserName(), "Server Sizes");
    }
}

// A server popup may be made without a default and so without a choice; it must still take the
// server's next list, selecting the new default.
TEST(PopupRebuild, APopupWithoutAChoiceTakesTheNewItemsAndDefault) {
    auto popup = MakePopup(kSizes, nullptr);
    ASSERT_EQ(popup->CurrentItem(), nullptr);
    PointerList items;
    items.PushBack(MakeItem({"A4", "A4", "x"}));
    items.PushBack(MakeItem({"A5", "A5", "y"}));
    // The new default A5 is chosen although the popup had no current item before the rebuild.
    EXPECT_TRUE(popup->Rebuild("Name", items, new CString("A5")));
    EXPECT_EQ(popup->ItemCount(), 2u);
    EXPECT_EQ(ValueString(*popup), "A5");
    ASSERT_NE(popup->CurrentItem(), nullptr);
    EXPECT_STREQ(*popup->CurrentItem()->keyword, "A5");
}

// The current item never outlives the items it pointed into: with neither the old choice nor a
// default among the new items, nothing is current and no PostScript is made.
TEST(PopupRebuild, NoCurrentItemWhenNothingIsOfferedAgain) {
    auto popup = MakePopup(kSizes, "A4");
    PointerList items;
    items.PushBack(MakeItem({"B5", "B5", "z"}));
    // A null name keeps the old user name; B5 matches neither the old choice A4 nor any default,
    // so nothing becomes current.
    EXPECT_TRUE(popup->Rebuild(nullptr, items, nullptr));
    EXPECT_EQ(popup->CurrentItem(), nullptr);
    EXPECT_EQ(popup->PostScript(nullptr, 0), 0);
    EXPECT_STREQ(popup->UserName(), "Page Size");
}

} // namespace
