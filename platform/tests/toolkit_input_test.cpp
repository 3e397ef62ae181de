// Playing the user: clicks by control kind, the keyboard focus, typing through key filters, the
// scrap, sheets and window moves.
#include "ToolkitTestSupport.h"

#include <functional>
#include <string>
#include <vector>

using namespace toolkit_test;

namespace {

// What the window saw: control hits (by control) and commands.
struct Seen {
    std::vector<ControlRef> hits;
    std::vector<UInt32> commands;
};

// Installs two handlers on w that share one Seen: the caller must keep seen alive while w exists,
// and the fixture does this by keeping seen_ next to w_. Both handler refs are discarded
// (nullptr), so these handlers are never removed on their own and stay for the window's life.
void watch(WindowRef w, Seen* seen) {
    const EventTypeSpec hit{kEventClassControl, kEventControlHit};
    InstallWindowEventHandler(
        w,
        [](EventHandlerCallRef, EventRef e, void* data) -> OSStatus {
            ControlRef c = nullptr;
            GetEventParameter(e, kEventParamDirectObject, typeControlRef, nullptr, sizeof c,
                              nullptr, &c);
            static_cast<Seen*>(data)->hits.push_back(c);
            // Not handling the hit lets it go on to the window's other handlers and to the
            // toolkit's own processing; the commands the cases expect come after their hits.
            return eventNotHandledErr;
        },
        1, &hit, seen, nullptr);
    const EventTypeSpec command{kEventClassCommand, kEventCommandProcess};
    InstallWindowEventHandler(
        w,
        [](EventHandlerCallRef, EventRef e, void* data) -> OSStatus {
            HICommand cmd{};
            GetEventParameter(e, kEventParamDirectObject, typeHICommand, nullptr, sizeof cmd,
                              nullptr, &cmd);
            static_cast<Seen*>(data)->commands.push_back(cmd.commandID);
            // Returning noErr stops the command here, so each command is recorded once by this
            // handler.
            return noErr;
        },
        1, &command, seen, nullptr);
}

class InputTest : public ToolkitTest {
protected:
    // Builds the "Dialog" window from the fixture nib and disposes of the nib reference once the
    // window exists. The watch is installed last, so seen_ holds only what the tests themselves
    // cause.
    void SetUp() override {
        CFRef<CFURLRef> url =
            fileURL(fixturePath("Fixture.plugin/Contents/Resources/Sample.nib.plist"));
        IBNibRef nib = nullptr;
        ASSERT_EQ(_CreateNibReferenceWithURL(url.get(), &nib), noErr);
        ASSERT_EQ(CreateWindowFromNib(nib, cf("Dialog").get(), &w_), noErr);
        DisposeNibReference(nib);
        watch(w_, &seen_);
    }
    void TearDown() override {
        DisposeWindow(w_);
        ToolkitTest::TearDown();
    }
    ControlRef control(SInt32 id) { return controlByID(w_, fourCC("ImSh"), id); }
    WindowRef w_ = nullptr;
    Seen seen_;
};

// A key filter that lets pass what a number field accepts.
ControlKeyFilterResult numericFilter(ControlRef, SInt16*, SInt16* charCode, UInt16*) {
    // Passes digits, '.', '-', backspace (8) and char codes 28 to 31, which the tests type as
    // arrow keys (0x1c is typed as left arrow). Anything else is blocked, so typing "a,b7" inserts
    // only the 7.
    const bool passes = (*charCode >= '0' && *charCode <= '9') || *charCode == '.' ||
                        *charCode == '-' || *charCode == 8 || (*charCode >= 28 && *charCode <= 31);
    return passes ? kControlKeyFilterPassKey : kControlKeyFilterBlockKey;
}

} // namespace

TEST_F(InputTest, SettingARadioGroupValueChoosesItsButton) {
    ControlRef group = control(4202);
    // Choosing 3 and then 1 makes the second pass also prove that button 3 is cleared when another
    // is chosen.
    for (SInt32 chosen : {3, 1}) {
        SetControl32BitValue(group, chosen);
        // Subcontrol indexes start at 1, so a three-button group uses 1 to 3.
        for (UInt16 i = 1; i <= 3; ++i) {
            ControlRef button = nullptr;
            GetIndexedSubControl(group, i, &button);
            EXPECT_EQ(GetControl32BitValue(button), i == chosen ? 1 : 0) << "button " << i;
        }
    }
}

// The cases share the window and run in order, so each one starts from the state the one before
// left.
TEST_F(InputTest, ClicksByKind) {
    ControlRef group = control(4202);
    ControlRef mm = nullptr;
    GetIndexedSubControl(group, 3, &mm);
    ControlRef align = control(4201);
    ControlRef ok = controlByID(w_, fourCC("ok  "), 0);
    ControlRef popup = control(4230);

    struct Case {
        const char* name;
        std::function<void()> act;
        // nullptr means the case expects no hit at all, not one hit of a null control.
        ControlRef hit; // the control whose hit the window sees, or none
        std::vector<UInt32> commands;
        // valued is the control whose 32-bit value is read after the action, and value is what it
        // must hold then.
        ControlRef valued;
        SInt32 value;
    };
    // Order matters: align goes 0→1→0 over the first two cases, and the group keeps 3 from the
    // radio case, which the last case checks is unchanged.
    const Case cases[] = {
        {"check box toggles and sends its command",
         [&] { _ClickControl(align, kControlCheckBoxPart, 0); },
         align,
         {fourCC("algn")},
         align,
         1},
        {"and back",
         [&] { _ClickControl(align, kControlCheckBoxPart, 0); },
         align,
         {fourCC("algn")},
         align,
         0},
        {"radio button: the group is hit and takes its index",
         [&] { _ClickControl(mm, kControlRadioButtonPart, 0); },
         group,
         {},
         group,
         3},
        // A popup's choice is a menu command (the popup has none of its own: 0).
        {"popup item", [&] { _ChoosePopupItem(popup, 1); }, popup, {0}, popup, 1},
        {"push button sends OK",
         [&] { _ClickControl(ok, kControlButtonPart, 0); },
         ok,
         {kHICommandOK},
         ok,
         0},
        {"disabled control does nothing",
         [&] {
             // Enabling again after the click keeps align usable for the cases after this one. Its
             // value stays 0 from "and back".
             DisableControl(align);
             _ClickControl(align, kControlCheckBoxPart, 0);
             EnableControl(align);
         },
         nullptr,
         {},
         align,
         0},
        {"no part, no hit", [&] { _ClickControl(ok, kControlNoPart, 0); }, nullptr, {}, ok, 0},
        {"radio button of a disabled group does nothing",
         [&] {
             // The group still holds 3 from the radio case, so a click on button 1 that were acted
             // on would show up as value 1.
             DisableControl(group);
             ControlRef points = nullptr;
             GetIndexedSubControl(group, 1, &points);
             _ClickControl(points, kControlRadioButtonPart, 0);
             EnableControl(group);
         },
         nullptr,
         {},
         group,
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resetting before each action makes hits and commands belong to this case only.
        seen_ = Seen{};
        c.act();
        if (c.hit != nullptr) {
            // Exactly one hit is expected: a vector holding just c.hit.
            EXPECT_EQ(seen_.hits, std::vector<ControlRef>{c.hit});
        } else {
            EXPECT_TRUE(seen_.hits.empty());
        }
        EXPECT_EQ(seen_.commands, c.commands);
        EXPECT_EQ(GetControl32BitValue(c.valued), c.value);
    }
    // After all cases, button 2 is off and button 3 (mm) is on, matching the group value 3 left by
    // the radio case.
    ControlRef inches = nullptr;
    GetIndexedSubControl(group, 2, &inches);
    EXPECT_EQ(GetControl32BitValue(inches), 0);
    EXPECT_EQ(GetControl32BitValue(mm), 1);
    // Expects paramErr for item 4, which the test treats as out of range for this popup, and for a
    // push button, which is not a popup.
    EXPECT_EQ(_ChoosePopupItem(popup, 4), paramErr);
    EXPECT_EQ(_ChoosePopupItem(ok, 1), paramErr);
}

// A popup's choice sends a menu command with the popup's menu and the chosen item's index: the
// item's own command when it has one, else the popup's.
TEST_F(InputTest, APopupChoiceIsAMenuCommandWithItsIndex) {
    ControlRef popup = control(4230);
    MenuRef menu = GetControlPopupMenuHandle(popup);
    ASSERT_NE(menu, nullptr);
    // The checks below depend on this fixture layout: item 1 has no command and item own has one.
    const MenuItemIndex own = 2; // the fixture's second item has a command, the first none
    ASSERT_EQ(_GetMenuItemCommand(menu, 1), 0u);
    ASSERT_NE(_GetMenuItemCommand(menu, own), 0u);
    // Static so that the capture-less lambda below, which must convert to a plain handler pointer,
    // can reach it. Clearing it again keeps a repeated run from seeing old commands.
    static std::vector<HICommand> commands;
    commands.clear();
    const EventTypeSpec spec{kEventClassCommand, kEventCommandProcess};
    EventHandlerRef handler = nullptr;
    InstallWindowEventHandler(
        w_,
        [](EventHandlerCallRef, EventRef e, void*) -> OSStatus {
            HICommand cmd{};
            GetEventParameter(e, kEventParamDirectObject, typeHICommand, nullptr, sizeof cmd,
                              nullptr, &cmd);
            commands.push_back(cmd);
            // Not handling the command lets it go on to the fixture's Seen handler as well.
            return eventNotHandledErr;
        },
        1, &spec, nullptr, &handler);
    ASSERT_EQ(_ChoosePopupItem(popup, 1), noErr);
    ASSERT_EQ(_ChoosePopupItem(popup, own), noErr);
    // Removed before the checks so only the two choices above are counted.
    RemoveEventHandler(handler);
    ASSERT_EQ(commands.size(), 2u);
    for (const HICommand& c : commands) {
        EXPECT_EQ(c.attributes, kHICommandFromMenu);
        EXPECT_EQ(c.menu.menuRef, menu);
    }
    EXPECT_EQ(commands[0].menu.menuItemIndex, 1);
    // Item 1 has no command and the popup's own is 0, so the command ID is 0. Item 2 brings its
    // own ID.
    EXPECT_EQ(commands[0].commandID, 0u); // the popup's own: none
    EXPECT_EQ(commands[1].menu.menuItemIndex, own);
    EXPECT_EQ(commands[1].commandID, _GetMenuItemCommand(menu, own));
}

// The active window is the one selected (or shown as a sheet) last that is still shown; hiding
// or disposing of it gives the activation back to the one before.
TEST_F(InputTest, WindowsHaveAnActiveState) {
    Rect r{0, 0, 100, 100};
    WindowRef other = nullptr;
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &r, &other), noErr);
    // A window starts inactive; only selecting it activates it.
    EXPECT_FALSE(IsWindowActive(w_)) << "created, never selected";
    SelectWindow(w_);
    EXPECT_TRUE(IsWindowActive(w_));
    SelectWindow(other);
    EXPECT_TRUE(IsWindowActive(other));
    EXPECT_FALSE(IsWindowActive(w_));
    // Hiding the active window gives activation back to w_, the one selected before it.
    HideWindow(other);
    EXPECT_TRUE(IsWindowActive(w_));
    SelectWindow(other);
    // Selecting other takes activation away from w_; disposing of it must hand activation back.
    DisposeWindow(other);
    EXPECT_TRUE(IsWindowActive(w_));
    // Deactivating directly clears the state without selecting any other window.
    EXPECT_EQ(ActivateWindow(w_, false), noErr);
    EXPECT_FALSE(IsWindowActive(w_));
    EXPECT_EQ(ActivateWindow(nullptr, true), errInvalidWindowRef);
}

// Focus moves send the losing control its focus event first (part none), then the gaining one.
TEST_F(InputTest, FocusEvents) {
    // QuickDraw order is top, left, bottom, right, so this field is 16 pixels high and 60 wide.
    Rect r{40, 20, 56, 80};
    ControlRef second = nullptr;
    ASSERT_EQ(CreateEditUnicodeTextControl(w_, &r, nullptr, false, nullptr, &second), noErr);
    ControlRef first = control(4203);
    struct Log {
        std::vector<std::pair<ControlRef, ControlPartCode>> events;
    } log;
    const EventTypeSpec focus{kEventClassControl, kEventControlSetFocusPart};
    InstallWindowEventHandler(
        w_,
        [](EventHandlerCallRef, EventRef e, void* data) -> OSStatus {
            ControlRef c = nullptr;
            // A start value no real part equals, so a missing part parameter would show up in the
            // comparison.
            ControlPartCode part = -9;
            GetEventParameter(e, kEventParamDirectObject, typeControlRef, nullptr, sizeof c,
                              nullptr, &c);
            GetEventParameter(e, kEventParamControlPart, typeControlPartCode, nullptr, sizeof part,
                              nullptr, &part);
            static_cast<Log*>(data)->events.emplace_back(c, part);
            return eventNotHandledErr;
        },
        1, &focus, &log, nullptr);

    // The expected log reads: the click focuses first, the move makes first lose (part none)
    // before second gains, and the clear makes second lose.
    ASSERT_EQ(_ClickControl(first, kControlEditTextPart, 0), noErr); // a click focuses
    ASSERT_EQ(SetKeyboardFocus(w_, second, kControlFocusNextPart), noErr);
    ASSERT_EQ(ClearKeyboardFocus(w_), noErr);
    using E = std::pair<ControlRef, ControlPartCode>;
    EXPECT_EQ(log.events, (std::vector<E>{{first, kControlEditTextPart},
                                          {first, kControlFocusNoPart},
                                          {second, kControlEditTextPart},
                                          {second, kControlFocusNoPart}}));
    // Preset to a non-null control so that reading nullptr back proves GetKeyboardFocus wrote the
    // result.
    ControlRef focused = first;
    GetKeyboardFocus(w_, &focused);
    EXPECT_EQ(focused, nullptr);

    // 4201 is the check box from ClicksByKind; it cannot take the focus.
    EXPECT_EQ(SetKeyboardFocus(w_, control(4201), kControlFocusNextPart), errCouldntSetFocus);
    SetKeyboardFocus(w_, second, kControlFocusNextPart);
    // Disposing of the focused control must leave the window with no focus, not with a dangling
    // one.
    DisposeControl(second);
    GetKeyboardFocus(w_, &focused);
    EXPECT_EQ(focused, nullptr);
}

TEST_F(InputTest, TypingGoesThroughTheKeyFilter) {
    ControlRef field = control(4203);
    ControlKeyFilterUPP filter = NewControlKeyFilterUPP(numericFilter);
    // The UPP itself is stored as the data (sizeof filter), not the function it wraps.
    ASSERT_EQ(SetControlData(field, kControlEntireControl, kControlEditTextKeyFilterTag,
                             sizeof filter, &filter),
              noErr);
    // With no control focused yet, typing fails with errCouldntSetFocus instead of going anywhere.
    EXPECT_EQ(_TypeText(w_, "1"), errCouldntSetFocus);
    SetKeyboardFocus(w_, field, kControlFocusNextPart);

    struct Case {
        const char* name;
        ControlEditTextSelectionRec selection; // before typing
        const char* keys;
        const char* expected;
    };
    // Each case starts from "1.50". {4,4} typing "2" gives "1.502". {0,4} selects all, so "-3"
    // replaces it. Two backspaces at 4 remove '0' and then '5', giving "1.". Two left arrows move
    // the caret from 4 to 2, and '9' then gives "1.950".
    const Case cases[] = {
        {"appends at the end", {4, 4}, "2", "1.502"},
        {"letters and commas are swallowed", {4, 4}, "a,b7", "1.507"},
        {"replaces the selection", {0, 4}, "-3", "-3"},
        {"backspace", {4, 4}, "\b\b", "1."},
        {"left arrow then insert",
         {4, 4},
         "\x1c\x1c"
         "9",
         "1.950"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // start keeps the string for this iteration; the control is given a pointer to the
        // CFStringRef, not the characters.
        CFRef<CFStringRef> start = cf("1.50");
        CFStringRef text = start.get();
        SetControlData(field, kControlEntireControl, kControlEditTextCFStringTag, sizeof text,
                       &text);
        SetControlData(field, kControlEntireControl, kControlEditTextSelectionTag,
                       sizeof c.selection, &c.selection);
        ASSERT_EQ(_TypeText(w_, c.keys), noErr);
        EXPECT_EQ(controlText(field), c.expected);
    }

    // The byte form of the text, and a selection kept within the text.
    const char bytes[] = "-0.25";
    // Length 5 leaves out the terminating NUL of bytes.
    ASSERT_EQ(SetControlData(field, kControlEntireControl, kControlEditTextTextTag, 5, bytes),
              noErr);
    Size size = 0;
    char out[16] = {};
    ASSERT_EQ(GetControlData(field, kControlEntireControl, kControlEditTextTextTag, sizeof out, out,
                             &size),
              noErr);
    // size reports the number of text bytes written, with no NUL, so only those bytes are
    // compared.
    EXPECT_EQ(std::string(out, static_cast<size_t>(size)), "-0.25");
    // A 2-byte buffer cannot hold the 5-byte text, so the call fails with paramErr.
    EXPECT_EQ(GetControlData(field, kControlEntireControl, kControlEditTextTextTag, 2, out, &size),
              paramErr);
    // Expected to be clamped to the text: -5 becomes 0 and 99 becomes 5, the length of "-0.25".
    ControlEditTextSelectionRec sel{-5, 99};
    SetControlData(field, kControlEntireControl, kControlEditTextSelectionTag, sizeof sel, &sel);
    GetControlData(field, kControlEntireControl, kControlEditTextSelectionTag, sizeof sel, &sel,
                   nullptr);
    EXPECT_EQ(sel.selStart, 0);
    EXPECT_EQ(sel.selEnd, 5);
    // Bytes that are not UTF-8 are refused instead of stored.
    const unsigned char notUTF8[] = {0xFF, 0xFE};
    EXPECT_EQ(SetControlData(field, kControlEntireControl, kControlEditTextTextTag, 2, notUTF8),
              paramErr);
}

// The key filter sees the arrows as keys (and may act on them instead of the text).
TEST_F(InputTest, KeyFilterSeesArrowKeys) {
    ControlRef field = control(4203);
    // Static for the same reason as in the popup test: the capture-less lambda must convert to the
    // filter pointer type.
    static std::vector<std::pair<SInt16, SInt16>> keys;
    keys.clear();
    ControlKeyFilterUPP filter = [](ControlRef, SInt16* keyCode, SInt16* charCode,
                                    UInt16*) -> ControlKeyFilterResult {
        keys.emplace_back(*keyCode, *charCode);
        return kControlKeyFilterBlockKey;
    };
    SetControlData(field, kControlEntireControl, kControlKeyFilterTag, sizeof filter, &filter);
    SetKeyboardFocus(w_, field, kControlFocusNextPart);
    _TypeText(w_, "\x1e\x1f"
                  "5");
    using K = std::pair<SInt16, SInt16>;
    // Each key reaches the filter as a pair: char 30 comes with key code 126, char 31 with 125,
    // and a plain '5' with key code 0.
    EXPECT_EQ(keys, (std::vector<K>{{126, 30}, {125, 31}, {0, '5'}}));
    EXPECT_EQ(controlText(field), "1.50");
}

TEST_F(InputTest, Scrap) {
    ScrapRef scrap = nullptr;
    ASSERT_EQ(GetCurrentScrap(&scrap), noErr);
    // Starting from an empty scrap, so asking for text reports noTypeErr.
    ASSERT_EQ(ClearCurrentScrap(), noErr);
    Size size = 0;
    EXPECT_EQ(GetScrapFlavorSize(scrap, kScrapFlavorTypeText, &size), noTypeErr);
    ASSERT_EQ(PutScrapFlavor(scrap, kScrapFlavorTypeText, kScrapFlavorMaskNone, 4, "12.5"), noErr);
    // A flavor can be put only once; the second put fails and leaves "12.5" in place.
    EXPECT_EQ(PutScrapFlavor(scrap, kScrapFlavorTypeText, kScrapFlavorMaskNone, 1, "9"),
              duplicateScrapFlavorErr);
    ASSERT_EQ(GetScrapFlavorSize(scrap, kScrapFlavorTypeText, &size), noErr);
    EXPECT_EQ(size, 4);
    char buffer[29] = {};
    // Asking with 3 bytes for a 4-byte flavor fails. size is set back to the real 4 and buffer
    // stays untouched.
    size = 3;
    EXPECT_EQ(GetScrapFlavorData(scrap, kScrapFlavorTypeText, &size, buffer),
              scrapFlavorSizeMismatchErr);
    EXPECT_EQ(size, 4);
    EXPECT_EQ(buffer[0], '\0'); // nothing copied
    size = sizeof buffer;
    ASSERT_EQ(GetScrapFlavorData(scrap, kScrapFlavorTypeText, &size, buffer), noErr);
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(size)), "12.5");
    ClearCurrentScrap();
    // After clearing, the same ScrapRef no longer has the text flavor.
    EXPECT_EQ(GetScrapFlavorData(scrap, kScrapFlavorTypeText, &size, buffer), noTypeErr);
}

TEST_F(InputTest, SheetsAndMoves) {
    TestWindow sheet(kSheetWindowClass, Rect{0, 0, 80, 300});
    WindowRef parent = nullptr;
    // A sheet that is not shown has no parent and reports windowWrongStateErr.
    EXPECT_EQ(GetSheetWindowParent(sheet, &parent), windowWrongStateErr);
    // The arguments are swapped on purpose: w_ is not of the sheet class.
    EXPECT_EQ(ShowSheetWindow(w_, sheet), errInvalidWindowRef); // not a sheet class
    ASSERT_EQ(ShowSheetWindow(sheet, w_), noErr);
    ASSERT_EQ(GetSheetWindowParent(sheet, &parent), noErr);
    EXPECT_EQ(parent, w_);
    EXPECT_TRUE(IsWindowVisible(sheet));
    ASSERT_EQ(HideSheetWindow(sheet), noErr);
    EXPECT_EQ(GetSheetWindowParent(sheet, &parent), windowWrongStateErr);
    EXPECT_FALSE(IsWindowVisible(sheet));

    // The moves are remembered with the window; its content keeps its size.
    MoveWindow(w_, 50, 99, false);
    // Moves are counted per window, so the two moves give a count of 2.
    MoveWindow(w_, 50, 95, false);
    ASSERT_EQ(_CountWindowMoves(w_), 2u);
    Point p{};
    // Moves are indexed from 0, so index 1 is the second move, (h 50, v 95), and index 2 is out of
    // range.
    ASSERT_EQ(_GetWindowMove(w_, 1, &p), noErr);
    EXPECT_EQ(p.v, 95);
    EXPECT_EQ(p.h, 50);
    EXPECT_EQ(_GetWindowMove(w_, 2, &p), paramErr);
    Rect content;
    GetWindowBounds(w_, kWindowContentRgn, &content);
    // The content moves to top 95, left 50 and keeps its 200 by 400 size, so bottom is 295 and
    // right is 450.
    EXPECT_TRUE(
        (content.top == 95 && content.left == 50 && content.bottom == 295 && content.right == 450));
    Rect port;
    GetPortBounds(GetWindowPort(w_), &port);
    // The port stays at origin 0,0 with the same 200 by 400 size, unaffected by the moves.
    EXPECT_TRUE((port.top == 0 && port.left == 0 && port.bottom == 200 && port.right == 400));
}
