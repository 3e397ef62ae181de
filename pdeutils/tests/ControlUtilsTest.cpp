// Control sizing, titling and embedding, and the menu helpers, on the headless toolkit.
#include "TestSupport.h"

#include "pdeutils/ControlUtils.h"
#include "pdeutils/MenuUtils.h"
#include "ppd/CString.h"
#include "ppd/PPDXPopupControl.h"

namespace {

using namespace testsupport;

// Fixture with a 600 by 400 window; menus made through Menu are kept and disposed in TearDown,
// after the window.
class ControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        Rect content{100, 100, 500, 700};
        ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &content, &mWindow), noErr);
    }
    void TearDown() override {
        DisposeWindow(mWindow);
        for (MenuRef m : mMenus) {
            DisposeMenu(m);
        }
    }
    MenuRef Menu(std::initializer_list<const char*> items) {
        MenuRef menu = nullptr;
        // IDs count up from 200 per menu, so each menu in a test gets its own ID for
        // CreatePopupButtonControl to name.
        CreateNewMenu(static_cast<MenuID>(200 + mMenus.size()), 0, &menu);
        for (const char* item : items) {
            CFStringRef s = Str(item);
            AppendMenuItemTextWithCFString(menu, s, 0, 0, nullptr);
            CFRelease(s);
        }
        mMenus.push_back(menu);
        return menu;
    }
    WindowRef mWindow = nullptr;
    std::vector<MenuRef> mMenus;
};

// One row of the sizing table; fontSize 0 keeps the control's default font.
struct SizingCase {
    const char* name;
    OSType kind;
    SInt16 fontSize;
    size_t textLength; // characters of the title, text or widest menu item
    SInt16 width;      // expected width after sizing
};

class SizeControlRules : public ControlTest, public ::testing::WithParamInterface<SizingCase> {};

// System font: 7 pixels a character; small system font (size 11): 6; menus: 7 plus 32.
TEST_P(SizeControlRules, NewWidth) {
    const SizingCase& c = GetParam();
    // The title is textLength copies of 'W', so the expected width is textLength times the
    // per-character width plus the kind's padding.
    CFStringRef text = Str(std::string(c.textLength, 'W').c_str());
    // The radio group row expects this starting width of 100 to stay as it is.
    Rect bounds{20, 30, 40, 130}; // width 100
    ControlRef control = nullptr;
    switch (c.kind) {
    case kControlKindPushButton:
        CreatePushButtonControl(mWindow, &bounds, text, &control);
        break;
    case kControlKindCheckBox:
        CreateCheckBoxControl(mWindow, &bounds, text, 0, true, &control);
        break;
    case kControlKindStaticText:
        CreateStaticTextControl(mWindow, &bounds, text, nullptr, &control);
        break;
    case kControlKindPopupButton: {
        // The long item sits between two short ones, so the widest item sets the width, not the
        // first or last.
        MenuRef menu = Menu({"A4", std::string(c.textLength, 'W').c_str(), "Letter"});
        CreatePopupButtonControl(mWindow, &bounds, nullptr, GetMenuID(menu), false, 0, 0, 0,
                                 &control);
        break;
    }
    // The radio group has no text, and its width is expected not to change.
    default:
        CreateRadioGroupControl(mWindow, &bounds, &control);
        break;
    }
    ASSERT_NE(control, nullptr);
    if (c.fontSize > 0) {
        // Only the size is given; -1 leaves the font, style and justification unset.
        ASSERT_EQ(ControlUtils::setControlFontInfo(control, -1, c.fontSize, -1, -1), noErr);
    }
    ASSERT_EQ(ControlUtils::SizeControl(control, mWindow, true), noErr);
    Rect after;
    GetControlBounds(control, &after);
    EXPECT_EQ(after.right - after.left, c.width);
    EXPECT_EQ(after.left, 30); // only the right edge moves
    EXPECT_EQ(after.top, 20);
    EXPECT_EQ(after.bottom, 40);
    CFRelease(text);
}

// Worked widths: PushShort 10*7=70 plus 28; PushCapped 36*7=252 held to 200 plus 28; PushAtCap
// 28*7=196 stays under that limit; size 11 gives 10*6=60 while size 12 keeps 7 a character; check
// boxes add 20 and have no limit (40*7=280); static text adds 28 with no limit (50*6=300); the
// popup adds 32 and 24 to 70 for 126, while a 30-character popup ends at 190.
INSTANTIATE_TEST_SUITE_P(
    Table, SizeControlRules,
    ::testing::Values(SizingCase{"PushShort", kControlKindPushButton, 0, 10, 70 + 28},
                      SizingCase{"PushCapped", kControlKindPushButton, 0, 36,
                                 200 + 28}, // 252 measured
                      SizingCase{"PushAtCap", kControlKindPushButton, 0, 28, 196 + 28},
                      SizingCase{"PushSmallFont", kControlKindPushButton, 11, 10, 60 + 28},
                      SizingCase{"PushSize12", kControlKindPushButton, 12, 10, 70 + 28},
                      SizingCase{"CheckBox", kControlKindCheckBox, 0, 10, 70 + 20},
                      SizingCase{"CheckBoxLongNoCap", kControlKindCheckBox, 0, 40, 280 + 20},
                      SizingCase{"CheckBoxSmall", kControlKindCheckBox, 11, 10, 60 + 20},
                      SizingCase{"StaticText", kControlKindStaticText, 0, 5, 35 + 28},
                      SizingCase{"StaticTextSmall", kControlKindStaticText, 11, 50, 300 + 28},
                      SizingCase{"Popup", kControlKindPopupButton, 0, 10, 70 + 32 + 24},
                      SizingCase{"PopupCapped", kControlKindPopupButton, 0, 30, 190},
                      SizingCase{"RadioGroupLeft", kControlKindRadioGroup, 0, 10, 100}),
    [](const ::testing::TestParamInfo<SizingCase>& info) { return info.param.name; });

TEST_F(ControlTest, FontInfoSetsOnlyTheGivenFields) {
    Rect bounds{0, 0, 20, 100};
    ControlRef control = nullptr;
    CreatePushButtonControl(mWindow, &bounds, CFSTR("OK"), &control);
    // Font 3 and style 1 set only the font and face flags; -1 fields stay out of the flags.
    ASSERT_EQ(ControlUtils::setControlFontInfo(control, 3, -1, 1, -1), noErr);
    ControlFontStyleRec style{};
    GetControlData(control, 0, kControlFontStyleTag, sizeof style, &style, nullptr);
    EXPECT_EQ(style.flags, kControlUseFontMask | kControlUseFaceMask);
    EXPECT_EQ(style.font, 3);
    EXPECT_EQ(style.style, 1);
    // A justification of 0 still counts as given and adds the justification flag; only -1 skips a
    // field. The font set by the earlier call stays 3.
    ASSERT_EQ(ControlUtils::setControlFontInfo(control, -1, 11, -1, 0), noErr);
    GetControlData(control, 0, kControlFontStyleTag, sizeof style, &style, nullptr);
    EXPECT_EQ(style.flags, kControlUseFontMask | kControlUseFaceMask | kControlUseSizeMask |
                               kControlUseJustMask);
    EXPECT_EQ(style.size, 11);
    EXPECT_EQ(style.font, 3);
    EXPECT_EQ(ControlUtils::setControlFontInfo(nullptr, 1, 1, 1, 1), paramErr);
}

// SetControlTitle accepts a CFString or a length-prefixed Pascal string, and puts the text where
// each kind shows it.
TEST_F(ControlTest, TitlesGoWhereTheKindShowsThem) {
    Rect bounds{0, 0, 20, 100};
    ControlRef text = nullptr, button = nullptr, group = nullptr, radio = nullptr;
    CreateStaticTextControl(mWindow, &bounds, CFSTR("old"), nullptr, &text);
    CreatePushButtonControl(mWindow, &bounds, CFSTR("old"), &button);
    CreateRadioGroupControl(mWindow, &bounds, &group);
    // The radio button is made without a window and then embedded, so it becomes item 1 of the
    // group for the radio helpers.
    CreateRadioButtonControl(nullptr, &bounds, CFSTR("one"), 1, true, &radio);
    ASSERT_EQ(EmbedControl(radio, group), noErr);

    ASSERT_EQ(ControlUtils::SetControlTitle(text, CFSTR("Static")), noErr);
    ASSERT_EQ(ControlUtils::SetControlTitle(button, (ConstStr255Param) "\x06"
                                                                       "Button"),
              noErr);
    // A group box, like static text, gets its text through the static-text tag, as checked below.
    ASSERT_EQ(ControlUtils::SetControlTitle(group, CFSTR("Group")), noErr);
    CFStringRef value = nullptr;
    GetControlData(text, 0, kControlStaticTextCFStringTag, sizeof value, &value, nullptr);
    EXPECT_EQ(Text(value), "Static");
    CFRelease(value);
    CopyControlTitleAsCFString(text, &value);
    EXPECT_EQ(Text(value), ""); // the title is not where a static text shows its text
    CFRelease(value);
    CopyControlTitleAsCFString(button, &value);
    EXPECT_EQ(Text(value), "Button");
    CFRelease(value);
    GetControlData(group, 0, kControlStaticTextCFStringTag, sizeof value, &value, nullptr);
    EXPECT_EQ(Text(value), "Group");
    CFRelease(value);

    ASSERT_EQ(ControlUtils::SetRadioButtonText(group, 1, CFSTR("First")), noErr);
    CopyControlTitleAsCFString(radio, &value);
    EXPECT_EQ(Text(value), "First");
    CFRelease(value);
    ASSERT_EQ(ControlUtils::HideRadioButton(group, 1), noErr);
    EXPECT_FALSE(IsControlVisible(radio));
    ASSERT_EQ(ControlUtils::ShowRadioButton(group, 1), noErr);
    EXPECT_TRUE(IsControlVisible(radio));
    // The group holds only one radio button, so index 2 fails.
    EXPECT_NE(ControlUtils::ShowRadioButton(group, 2), noErr);
}

// MyEmbedControl finds the parent by ControlID, centres the child in it and shows it: a 100x20
// child in the 200x100 pane lands at top 50+(100-20)/2=90 and left 40+(200-100)/2=90.
TEST_F(ControlTest, EmbedCentresInsideTheParent) {
    Rect paneBounds{50, 40, 150, 240}; // 200 x 100
    ControlRef pane = nullptr;
    CreateUserPaneControl(mWindow, &paneBounds, kControlSupportsEmbedding, &pane);
    ControlID paneID{0x56595250, 7};
    SetControlID(pane, &paneID);
    struct {
        Rect bounds;
        Rect expected;
    } cases[] = {
        {{0, 0, 20, 100}, {90, 90, 110, 190}},  // centred
        {{5, 5, 205, 405}, {50, 40, 250, 440}}, // larger than the parent: never left or above
    };
    for (const auto& c : cases) {
        ControlRef child = nullptr, embedded = nullptr;
        CreatePushButtonControl(nullptr, &c.bounds, CFSTR("x"), &child);
        // Hidden first, so the later visibility check shows that embedding makes the child
        // visible.
        HideControl(child);
        ASSERT_EQ(MyEmbedControl(mWindow, paneID, child, &embedded), noErr);
        EXPECT_EQ(embedded, child);
        Rect after;
        GetControlBounds(child, &after);
        EXPECT_EQ(after.top, c.expected.top);
        EXPECT_EQ(after.left, c.expected.left);
        EXPECT_EQ(after.bottom, c.expected.bottom);
        EXPECT_EQ(after.right, c.expected.right);
        EXPECT_TRUE(IsControlVisible(child));
        ControlRef parent = nullptr;
        GetSuperControl(child, &parent);
        EXPECT_EQ(parent, pane);
    }
    ControlRef orphan = nullptr, embedded = nullptr;
    Rect r{0, 0, 10, 10};
    CreatePushButtonControl(nullptr, &r, CFSTR("x"), &orphan);
    ControlID missing{0x56595250, 99};
    // An ID that names no control gives errUnknownControl and a null result; the child stays
    // unembedded and is disposed here.
    EXPECT_EQ(MyEmbedControl(mWindow, missing, orphan, &embedded), errUnknownControl);
    EXPECT_EQ(embedded, nullptr);
    DisposeControl(orphan);
}

// "A4" gives 2*7=14 plus 32 plus 24, which is 70; forty W's would need far more and are held to
// 200.
TEST_F(ControlTest, AdjustPopupItemSizeCapsAt200) {
    Rect bounds{0, 0, 20, 100};
    MenuRef shortMenu = Menu({"A4"});
    MenuRef longMenu = Menu({std::string(40, 'W').c_str()});
    ControlRef popup = nullptr;
    CreatePopupButtonControl(mWindow, &bounds, nullptr, GetMenuID(shortMenu), false, 0, 0, 0,
                             &popup);
    adjustPopupItemSize(popup, shortMenu);
    GetControlBounds(popup, &bounds);
    EXPECT_EQ(bounds.right - bounds.left, 14 + 32 + 24);
    adjustPopupItemSize(popup, longMenu);
    GetControlBounds(popup, &bounds);
    EXPECT_EQ(bounds.right - bounds.left, 200);
}

// findMenuItemString returns the 1-based index of an exact match, so case and trailing spaces
// count, and a prefix such as "A" is no match (-1).
TEST_F(ControlTest, MenuHelpers) {
    MenuRef menu = Menu({"Letter", "A4", "a4", "Legal"});
    EXPECT_EQ(findMenuItemString(menu, (ConstStr255Param) "\x02"
                                                          "A4"),
              2);
    EXPECT_EQ(findMenuItemString(menu, (ConstStr255Param) "\x02"
                                                          "a4"),
              3); // exact: case counts
    EXPECT_EQ(findMenuItemString(menu, (ConstStr255Param) "\x03"
                                                          "A4 "),
              -1);
    EXPECT_EQ(findMenuItemString(menu, (ConstStr255Param) "\x01"
                                                          "A"),
              -1);

    // Item 3 alone stays enabled; every other item is disabled.
    EnableOnly1MenuItem(menu, 3);
    for (MenuItemIndex i = 1; i <= 4; ++i) {
        EXPECT_EQ(IsMenuItemEnabled(menu, i), i == 3) << i;
    }
    // resetMenu deletes every item, leaving the menu empty.
    resetMenu(menu);
    EXPECT_EQ(CountMenuItems(menu), 0);
}

// Builds one popup entry with a keyword and an optional display name; a null name leaves localName
// null.
_PopupItem* Item(const char* keyword, const char* name) {
    auto* item = new _PopupItem;
    item->keyword = new CString(keyword);
    item->localName = name ? Str(name) : nullptr;
    return item;
}

// A popup with the given display names (null: an item without one).
PPDXPopupControl* Popup(std::initializer_list<const char*> names) {
    // The flags list stays empty, and the keywords are K0, K1, and so on, in order.
    PointerList flags, items;
    int k = 0;
    for (const char* name : names) {
        std::string keyword = "K" + std::to_string(k++);
        items.PushBack(Item(keyword.c_str(), name));
    }
    return new PPDXPopupControl("MediaType", CFSTR("Media Type"), flags, true, false, items,
                                nullptr);
}

// Reads every item's text, from index 1 up to the item count.
std::vector<std::string> MenuTexts(MenuRef menu) {
    std::vector<std::string> texts;
    for (MenuItemIndex i = 1; i <= CountMenuItems(menu); ++i) {
        CFStringRef s = nullptr;
        CopyMenuItemTextAsCFString(menu, i, &s);
        texts.push_back(Text(s));
        CFRelease(s);
    }
    return texts;
}

// Display names overwrite menu items by position, and items are appended when the menu is shorter.
// Copying stops at the first entry with an empty or null name, and later menu items keep their
// text: Plain, null, Labels over 1, 2, 3 gives Plain, 2, 3.
TEST_F(ControlTest, SetupMenuFromPPDControl) {
    struct {
        std::initializer_list<const char*> popup;
        std::initializer_list<const char*> menu;
        std::vector<std::string> expected;
    } cases[] = {
        {{"Plain", "Glossy", "Labels"},
         {"1", "2", "3", "4", "5"},
         {"Plain", "Glossy", "Labels", "4", "5"}},
        {{"Plain", "Glossy", "Labels"}, {"1"}, {"Plain", "Glossy", "Labels"}},
        {{"Plain", "", "Labels"}, {}, {"Plain"}},
        {{"Plain", nullptr, "Labels"}, {"1", "2", "3"}, {"Plain", "2", "3"}},
    };
    for (const auto& c : cases) {
        PPDXPopupControl* popup = Popup(c.popup);
        MenuRef menu = Menu(c.menu);
        SetupMenuFromPPDControl(popup, menu);
        EXPECT_EQ(MenuTexts(menu), c.expected);
        delete popup;
    }
}

// Item indices are 1-based; index 0 and an index past the end (3 of 2) return false.
TEST_F(ControlTest, PopupItemDisplayName) {
    PPDXPopupControl* popup = Popup({"Plain", "Glossy"});
    CFMutableStringRef name = CFStringCreateMutable(nullptr, 0);
    EXPECT_TRUE(GetPPDPopupItemDisplayNameAsCFString(popup, 2, name));
    EXPECT_EQ(Text(name), "Glossy");
    // A failed lookup empties the output string, so no earlier name stays in it.
    EXPECT_FALSE(GetPPDPopupItemDisplayNameAsCFString(popup, 3, name));
    EXPECT_EQ(Text(name), "");
    CFStringAppend(name, CFSTR("x"));
    // The appended "x" is cleared too when the popup is null.
    EXPECT_FALSE(GetPPDPopupItemDisplayNameAsCFString(nullptr, 1, name));
    EXPECT_EQ(Text(name), "");
    EXPECT_FALSE(GetPPDPopupItemDisplayNameAsCFString(popup, 0, name));
    CFRelease(name);
    delete popup;
}

} // namespace
