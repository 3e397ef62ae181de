// The Mixed Media window and its sheets on the mixed-media fixture: popups and their menus, the
// layout, the buttons, saving and modifying entries, cover linking, blank positions, and that a
// sheet changes an entry only when it saves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/hitoolbox/HeadlessHost.h"
#include "plugins/quirepane/MMBlankViewController.h"
#include "plugins/quirepane/MMCoverViewController.h"
#include "plugins/quirepane/MMMainViewController.h"
#include "plugins/quirepane/MMPageRangeViewController.h"
#include "plugins/quirepane/tests/QuirepaneTestSupport.h"

namespace {

using namespace quirepane_test;

ControlRef Control(WindowRef window, SInt32 id) {
    ControlID controlID = {kMMControlSignature, id};
    ControlRef control = nullptr;
    GetControlByID(window, &controlID, &control);
    return control;
}

std::vector<std::string> MenuTexts(ControlRef popup) {
    std::vector<std::string> texts;
    MenuRef menu = GetControlPopupMenuHandle(popup);
    for (MenuItemIndex i = 1; menu != nullptr && i <= CountMenuItems(menu); ++i) {
        CFStringRef text = nullptr;
        CopyMenuItemTextAsCFString(menu, i, &text);
        texts.push_back(text != nullptr ? CFStringToUTF8(text) : "");
        if (text != nullptr) {
            CFRelease(text);
        }
    }
    return texts;
}

void Command(WindowRef window, const char* code) {
    HICommand command{};
    command.commandID =
        UInt32(code[0]) << 24 | UInt32(code[1]) << 16 | UInt32(code[2]) << 8 | UInt32(code[3]);
    EventRef event = nullptr;
    ASSERT_EQ(CreateEvent(nullptr, kEventClassCommand, kEventCommandProcess, 0,
                          kEventAttributeUserEvent, &event),
              noErr);
    SetEventParameter(event, kEventParamDirectObject, typeHICommand, sizeof command, &command);
    SendEventToEventTarget(event, GetWindowEventTarget(window));
    ReleaseEvent(event);
    _PumpEvents();
}

void Click(ControlRef control) {
    ASSERT_NE(control, nullptr);
    _ClickControl(control, kControlButtonPart, 0);
    _PumpEvents();
}

void SetText(ControlRef field, const std::string& text) {
    ASSERT_NE(field, nullptr);
    MMSetControlText(field, text);
}

SInt16 Height(WindowRef window) {
    Rect r;
    GetWindowBounds(window, kWindowContentRgn, &r);
    return SInt16(r.bottom - r.top);
}

class MixedMediaWindowTest : public ::testing::Test {
protected:
    void SetUp() override { Open("mixed.ppd"); }
    void TearDown() override { mController.reset(); }

    void Open(const std::string& ppd) {
        mController.reset();
        mPPD = OpenPPD(ppd);
        mController = std::make_unique<MMMainEntryController>(mPPD.get(), kMMFeatureFormat,
                                                              ResourcesBundle());
        mController->SetWindowFactory([](MMMainEntryController& c) {
            return std::unique_ptr<MMEntryWindow>(new MMMainViewController(c, ResourcesBundle()));
        });
        mController->SetCompletionCallback(
            [](void* self, unsigned char ok) {
                static_cast<MixedMediaWindowTest*>(self)->mCompletions.push_back(ok);
            },
            this);
    }
    void OpenWindow() { ASSERT_EQ(mController->OpenUI(), noErr); }
    MMMainViewController& Main() {
        return *static_cast<MMMainViewController*>(mController->GetWindow());
    }
    WindowRef MainWindow() { return Main().GetWindow(); }
    MMViewController* Sheet() {
        return Main().Sheets().empty() ? nullptr : Main().Sheets().back().get();
    }
    WindowRef SheetWindow() { return Sheet() != nullptr ? Sheet()->GetWindow() : nullptr; }
    // Opens a new sheet by its button in the window.
    WindowRef NewSheet(SInt32 button) {
        Click(Control(MainWindow(), button));
        return SheetWindow();
    }
    void SelectRow(DataBrowserItemID id) {
        SetDataBrowserSelectedItems(Main().GetBrowser(), 1, &id, kDataBrowserItemsAssign);
    }

    std::unique_ptr<VYRPPD> mPPD;
    std::unique_ptr<MMMainEntryController> mController;
    std::vector<int> mCompletions;
};

// Popups get the PPD's items and "Document Default" last (none for the cover option), maxima
// equal to the item counts, and start on their last item; six popups fill the left column with
// five and start a second column; each extra popup row grows the sheet.
TEST_F(MixedMediaWindowTest, PopupsMenusValuesAndLayout) {
    OpenWindow();
    WindowRef range = NewSheet(MMMainViewController::kNewPageRangeID);
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(Height(range), 160 + 150);
    ControlRef media = Control(range, 34201);
    EXPECT_EQ(MenuTexts(media), (std::vector<std::string>{"Plain Paper", "Heavy Paper",
                                                          "Transparency", "Document Default"}));
    EXPECT_EQ(GetControl32BitMaximum(media), 4);
    EXPECT_EQ(GetControl32BitValue(media), 4);
    ControlRef punch = Control(range, 34204);
    EXPECT_EQ(MenuTexts(punch),
              (std::vector<std::string>{"Not Punched", "Punched", "Document Default"}));
    EXPECT_EQ(GetControl32BitMaximum(punch), 3);
    Rect first;
    Rect second;
    Rect sixth;
    GetControlBounds(media, &first);
    GetControlBounds(Control(range, 34202), &second);
    GetControlBounds(Control(range, 34206), &sixth);
    EXPECT_EQ(first.left, 30);
    EXPECT_EQ(second.top, first.top + 30);
    EXPECT_EQ(sixth.left, 340);
    EXPECT_EQ(sixth.top, first.top);
    EXPECT_EQ(Control(range, 34207), nullptr);
    Command(range, "clos");
    EXPECT_EQ(Sheet(), nullptr);

    WindowRef blank = NewSheet(MMMainViewController::kNewBlankID);
    EXPECT_EQ(Height(blank), 190 + 100);
    Command(blank, "clos");

    WindowRef cover = NewSheet(MMMainViewController::kNewCoverID);
    ControlRef coverOption = Control(cover, 32303);
    EXPECT_EQ(MenuTexts(coverOption),
              (std::vector<std::string>{"Print Outside", "Print Both Sides"}));
    EXPECT_EQ(GetControl32BitMaximum(coverOption), 2);
    EXPECT_EQ(GetControl32BitValue(coverOption), 2);
    EXPECT_EQ(Height(cover), 210 + 100 + 100);
    // A new cover sheet starts with both sides off and their popups disabled.
    EXPECT_FALSE(IsControlEnabled(Control(cover, 32301)));
}

// A sheet without popups keeps its own height: it never shrinks over its buttons.
TEST_F(MixedMediaWindowTest, ASheetWithoutPopupsKeepsItsHeight) {
    Open("nocover.ppd");
    OpenWindow();
    WindowRef cover = NewSheet(MMMainViewController::kNewCoverID);
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(Control(cover, 32301), nullptr);
    EXPECT_EQ(Height(cover), 210);
}

// Save adds the sheet's setup as an entry and keeps the sheet open; a second Save adds a copy;
// Modify changes the entry last added; the no-setting item stores unset.
TEST_F(MixedMediaWindowTest, SaveAddsModifyChangesCloseEnds) {
    OpenWindow();
    WindowRef sheet = NewSheet(MMMainViewController::kNewPageRangeID);
    EXPECT_FALSE(IsControlEnabled(Control(sheet, MMPageRangeViewController::kModifyID)));
    SetText(Control(sheet, MMPageRangeViewController::kPagesID), "1-5,7");
    _ChoosePopupItem(Control(sheet, 34201), 2);
    Command(sheet, "save");
    ASSERT_EQ(mController->GetNumRanges(), 1);
    MMDataModel* first = mController->GetNthRange(0);
    EXPECT_EQ(first->GetPageRange(), "1-5,7");
    EXPECT_EQ(first->GetControlValue(0), 2);
    EXPECT_TRUE(IsControlEnabled(Control(sheet, MMPageRangeViewController::kModifyID)));

    Command(sheet, "save");
    ASSERT_EQ(mController->GetNumRanges(), 2);
    MMDataModel* copy = mController->GetNthRange(1);
    _ChoosePopupItem(Control(sheet, 34201), 4);
    SetText(Control(sheet, MMPageRangeViewController::kPagesID), "9");
    Command(sheet, "mod ");
    EXPECT_EQ(copy->GetControlValue(0), kMMValueUnset);
    EXPECT_EQ(copy->GetPageRange(), "9");
    EXPECT_EQ(first->GetControlValue(0), 2);
    EXPECT_EQ(first->GetPageRange(), "1-5,7");

    ItemCount rows = 0;
    GetDataBrowserItemCount(Main().GetBrowser(), kDataBrowserNoItem, false,
                            kDataBrowserItemAnyState, &rows);
    EXPECT_EQ(rows, 3u); // the default row and two entries
    Command(sheet, "clos");
    EXPECT_EQ(Sheet(), nullptr);
}

// A sheet opened on an entry edits a copy: the entry is as it was until the sheet saves, and a
// sheet closed without saving leaves it unchanged.
TEST_F(MixedMediaWindowTest, ASheetChangesTheEntryOnlyOnSave) {
    AddExample(*mController);
    OpenWindow();
    MMDataModel* range = mController->GetNthRange(0);
    SelectRow(1);
    Click(Control(MainWindow(), MMMainViewController::kEditID));
    WindowRef sheet = SheetWindow();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(MMControlText(Control(sheet, MMPageRangeViewController::kPagesID)), "1-5,7");
    EXPECT_EQ(GetControl32BitValue(Control(sheet, 34201)), 2);
    EXPECT_EQ(GetControl32BitValue(Control(sheet, 34204)), kMMBooleanTrue);
    _ChoosePopupItem(Control(sheet, 34201), 3);
    SetText(Control(sheet, MMPageRangeViewController::kPagesID), "2");
    EXPECT_EQ(range->GetControlValue(0), 2);
    Command(sheet, "clos");
    EXPECT_EQ(range->GetControlValue(0), 2);
    EXPECT_EQ(range->GetPageRange(), "1-5,7");
    EXPECT_EQ(mController->GetNumRanges(), 3);

    // The blank entry by a double click on its row.
    DataBrowserPropertyID column = 0;
    GetDataBrowserTableViewColumnProperty(Main().GetBrowser(), 0, &column);
    _ClickDataBrowserItem(Main().GetBrowser(), 2, column, 2, 0);
    ASSERT_NE(dynamic_cast<MMBlankViewController*>(Sheet()), nullptr);
    Command(SheetWindow(), "mod ");
    EXPECT_EQ(static_cast<MMBlankModel*>(mController->GetNthRange(1))->BlankPageNum(), "5");
}

// Pages the parser refuses are never saved: Save and Modify beep, the sheet stays open with the
// text as typed, and no entry is added or changed.
TEST_F(MixedMediaWindowTest, RefusedPagesAreNeverSaved) {
    OpenWindow();
    for (const char* text : {"5-", "0", "7-5", "", "abc", "1,,x"}) {
        SCOPED_TRACE(text);
        WindowRef sheet = NewSheet(MMMainViewController::kNewPageRangeID);
        ControlRef field = Control(sheet, MMPageRangeViewController::kPagesID);
        SetText(field, text);
        const UInt32 beeps = _SysBeepCount();
        Command(sheet, "save");
        EXPECT_EQ(_SysBeepCount(), beeps + 1);
        EXPECT_EQ(mController->GetMMArraySize(), 0);
        EXPECT_EQ(SheetWindow(), sheet);
        EXPECT_EQ(MMControlText(field), text);
        EXPECT_FALSE(IsControlEnabled(Control(sheet, MMPageRangeViewController::kModifyID)));
        Command(sheet, "clos");
    }
    // A refusal after a Save neither adds a copy nor changes the entry saved.
    WindowRef sheet = NewSheet(MMMainViewController::kNewPageRangeID);
    ControlRef field = Control(sheet, MMPageRangeViewController::kPagesID);
    SetText(field, "1-3");
    Command(sheet, "save");
    SetText(field, "7-5");
    for (const char* command : {"save", "mod "}) {
        const UInt32 beeps = _SysBeepCount();
        Command(sheet, command);
        EXPECT_EQ(_SysBeepCount(), beeps + 1) << command;
    }
    ASSERT_EQ(mController->GetMMArraySize(), 1);
    EXPECT_EQ(mController->GetNthRange(0)->GetPageRange(), "1-3");
    EXPECT_EQ(MMControlText(field), "7-5");
}

// The blank sheet's page number must be a page of 1 or more.
TEST_F(MixedMediaWindowTest, RefusedBlankPagesAreNeverSaved) {
    OpenWindow();
    WindowRef sheet = NewSheet(MMMainViewController::kNewBlankID);
    ControlRef field = Control(sheet, MMBlankViewController::kPageID);
    for (const char* text : {"abc", "", "0", "-1", "5-", "99999999999"}) {
        SetText(field, text);
        const UInt32 beeps = _SysBeepCount();
        Command(sheet, "save");
        EXPECT_EQ(_SysBeepCount(), beeps + 1) << text;
        EXPECT_EQ(mController->GetMMArraySize(), 0) << text;
        EXPECT_EQ(MMControlText(field), text);
    }
    SetText(field, " 7 ");
    Command(sheet, "save");
    ASSERT_EQ(mController->GetMMArraySize(), 1);
    EXPECT_EQ(static_cast<MMBlankModel*>(mController->GetNthRange(0))->BlankPageNum(), "7");
}

// What a sheet refused in a full setup tells the user.
const std::vector<std::string> kSetupFull = {"Not saved: the mixed-media setup is full."};

// A setup made in the window never grows past what a restore keeps: a sheet that would add an
// entry past kMMMostEntries, or a page past kMMMostSetupPages in all page ranges, beeps, says
// why, once per Save, and saves nothing; what it saved restores whole.
TEST_F(MixedMediaWindowTest, AFullSetupTakesNoMoreEntriesOrPages) {
    auto range = std::make_unique<MMPageRangeModel>(*mController, mPPD.get());
    for (int32_t page = 1; page < kMMMostSetupPages; ++page) {
        range->AppendPage(page);
    }
    mController->AddRange(std::move(range));
    for (int32_t k = 2; k < kMMMostEntries; ++k) {
        mController->AddRange(std::make_unique<MMBlankModel>(*mController, mPPD.get()));
    }
    OpenWindow();
    // The last entry can hold one page or range, not two.
    for (const char* text : {"1,2", "1-3,5"}) {
        SCOPED_TRACE(text);
        WindowRef sheet = NewSheet(MMMainViewController::kNewPageRangeID);
        SetText(Control(sheet, MMPageRangeViewController::kPagesID), text);
        const UInt32 beeps = _SysBeepCount();
        const ItemCount alerts = _CountAlerts();
        Command(sheet, "save");
        EXPECT_EQ(_SysBeepCount(), beeps + 1);
        EXPECT_EQ(AlertsSince(alerts), kSetupFull);
        EXPECT_EQ(mController->GetMMArraySize(), kMMMostEntries - 1);
        Command(sheet, "clos");
    }
    // One page more fills both bounds; then neither a blank nor a cover is taken.
    WindowRef sheet = NewSheet(MMMainViewController::kNewPageRangeID);
    SetText(Control(sheet, MMPageRangeViewController::kPagesID), "4");
    ItemCount alerts = _CountAlerts();
    Command(sheet, "save");
    ASSERT_EQ(mController->GetMMArraySize(), kMMMostEntries);
    EXPECT_TRUE(AlertsSince(alerts).empty());
    Command(sheet, "clos");
    sheet = NewSheet(MMMainViewController::kNewBlankID);
    SetText(Control(sheet, MMBlankViewController::kPageID), "7");
    UInt32 beeps = _SysBeepCount();
    alerts = _CountAlerts();
    Command(sheet, "save");
    EXPECT_EQ(_SysBeepCount(), beeps + 1);
    EXPECT_EQ(AlertsSince(alerts), kSetupFull);
    Command(sheet, "clos");
    // Both covers, linked: one beep and one alert for the Save.
    sheet = NewSheet(MMMainViewController::kNewCoverID);
    Click(Control(sheet, MMCoverViewController::kLinkID));
    beeps = _SysBeepCount();
    alerts = _CountAlerts();
    Command(sheet, "save");
    EXPECT_EQ(_SysBeepCount(), beeps + 1);
    EXPECT_EQ(AlertsSince(alerts), kSetupFull);
    EXPECT_EQ(mController->GetMMArraySize(), kMMMostEntries);
    EXPECT_TRUE(IsControlEnabled(Control(MainWindow(), MMMainViewController::kNewCoverID)));

    KeyStore saved;
    mController->SaveSettings(saved.Writer(), "P");
    MMMainEntryController restored(mPPD.get(), kMMFeatureFormat, ResourcesBundle());
    restored.RestoreSettings(saved.Reader(), "P");
    EXPECT_TRUE(restored.GetCompleteOutput() == mController->GetCompleteOutput());
}

// Modify in a full setup keeps the change: the entry takes its own place, not a new one. A blank
// changed where every entry is taken, and a page range's choice changed where its pages are all
// a setup holds, are saved without a beep or an alert.
TEST_F(MixedMediaWindowTest, AFullSetupKeepsAModifiedEntry) {
    for (int32_t k = 0; k < kMMMostEntries; ++k) {
        auto blank = std::make_unique<MMBlankModel>(*mController, mPPD.get());
        blank->SetBlankPageNum("5");
        mController->AddRange(std::move(blank));
    }
    OpenWindow();
    SelectRow(2);
    Click(Control(MainWindow(), MMMainViewController::kEditID));
    WindowRef sheet = SheetWindow();
    ASSERT_NE(sheet, nullptr);
    SetText(Control(sheet, MMBlankViewController::kPageID), "9");
    UInt32 beeps = _SysBeepCount();
    ItemCount alerts = _CountAlerts();
    Command(sheet, "mod ");
    EXPECT_EQ(_SysBeepCount(), beeps);
    EXPECT_TRUE(AlertsSince(alerts).empty());
    EXPECT_EQ(static_cast<MMBlankModel*>(mController->GetNthRange(1))->BlankPageNum(), "9");
    EXPECT_EQ(mController->GetMMArraySize(), kMMMostEntries);

    Open("mixed.ppd");
    auto range = std::make_unique<MMPageRangeModel>(*mController, mPPD.get());
    for (int32_t page = 1; page <= kMMMostSetupPages; ++page) {
        range->AppendPage(page);
    }
    mController->AddRange(std::move(range));
    OpenWindow();
    SelectRow(1);
    Click(Control(MainWindow(), MMMainViewController::kEditID));
    sheet = SheetWindow();
    ASSERT_NE(sheet, nullptr);
    _ChoosePopupItem(Control(sheet, 34201), 2);
    beeps = _SysBeepCount();
    alerts = _CountAlerts();
    Command(sheet, "mod ");
    EXPECT_EQ(_SysBeepCount(), beeps);
    EXPECT_TRUE(AlertsSince(alerts).empty());
    EXPECT_EQ(mController->GetNthRange(0)->GetControlValue(0), 2);
    EXPECT_EQ(mController->GetMMArraySize(), 1);
}

// The page fields take only the keys of a page list.
TEST_F(MixedMediaWindowTest, PageFieldsTakeOnlyPageListKeys) {
    OpenWindow();
    for (auto [button, id] :
         {std::pair{MMMainViewController::kNewPageRangeID,
                    SInt32(MMPageRangeViewController::kPagesID)},
          {MMMainViewController::kNewBlankID, SInt32(MMBlankViewController::kPageID)}}) {
        WindowRef sheet = NewSheet(button);
        ControlRef field = Control(sheet, id);
        SetText(field, "");
        SetKeyboardFocus(sheet, field, kControlFocusNextPart);
        ASSERT_EQ(_TypeText(sheet, "1-3,5.7a b+\x08"), noErr);
        EXPECT_EQ(MMControlText(field), "1-3,5") << id;
        Command(sheet, "clos");
    }
}

// Every sheet ends on 'clos', the cover sheet too, without saving.
TEST_F(MixedMediaWindowTest, CloseEndsEverySheetWithoutSaving) {
    OpenWindow();
    for (SInt32 button : {MMMainViewController::kNewPageRangeID, MMMainViewController::kNewBlankID,
                          MMMainViewController::kNewCoverID}) {
        WindowRef sheet = NewSheet(button);
        ASSERT_NE(sheet, nullptr);
        Command(sheet, "clos");
        EXPECT_EQ(Sheet(), nullptr) << button;
    }
    EXPECT_EQ(mController->GetMMArraySize(), 0);
}

// A PPD choice named "Document Default" is a choice: only the last item means unset.
TEST_F(MixedMediaWindowTest, TheUnsetItemIsKnownByItsPlace) {
    Open("docdefault.ppd");
    OpenWindow();
    WindowRef sheet = NewSheet(MMMainViewController::kNewPageRangeID);
    ControlRef media = Control(sheet, 34201);
    ASSERT_EQ(MenuTexts(media).size(), 5u);
    _ChoosePopupItem(media, 4);
    EXPECT_EQ(Sheet()->getDataModel()->GetControlValue(0), 4);
    EXPECT_EQ(Sheet()->getDataModel()->GetControlSelection(0), "Recycled");
    _ChoosePopupItem(media, 5);
    EXPECT_EQ(Sheet()->getDataModel()->GetControlValue(0), kMMValueUnset);
}

// With 320 on both sides are on and a front popup's choice is the back's too; the covers
// disable the new-cover button until the last one is removed.
TEST_F(MixedMediaWindowTest, LinkedCoversAndTheNewCoverButton) {
    OpenWindow();
    WindowRef sheet = NewSheet(MMMainViewController::kNewCoverID);
    Click(Control(sheet, MMCoverViewController::kLinkID));
    EXPECT_EQ(GetControl32BitValue(Control(sheet, MMCoverViewController::kFrontID)), 1);
    EXPECT_EQ(GetControl32BitValue(Control(sheet, MMCoverViewController::kBackID)), 1);
    _ChoosePopupItem(Control(sheet, 32301), 2);
    _PumpEvents();
    EXPECT_EQ(GetControl32BitValue(Control(sheet, 32401)), 2);
    Click(Control(sheet, MMCoverViewController::kLinkID)); // off
    _ChoosePopupItem(Control(sheet, 32401), 4);
    _PumpEvents();
    EXPECT_EQ(GetControl32BitValue(Control(sheet, 32301)), 2);
    Command(sheet, "save");
    EXPECT_EQ(Sheet(), nullptr);
    ASSERT_EQ(mController->GetNumRanges(), 2);
    EXPECT_EQ(mController->GetNthRange(0)->GetControlValue(0), 2);
    EXPECT_EQ(mController->GetNthRange(1)->GetControlValue(0), kMMValueUnset);
    ControlRef newCover = Control(MainWindow(), MMMainViewController::kNewCoverID);
    EXPECT_FALSE(IsControlEnabled(newCover));
    for (DataBrowserItemID row : {1u, 2u}) {
        SelectRow(row);
        Click(Control(MainWindow(), MMMainViewController::kRemoveID));
    }
    EXPECT_EQ(mController->GetNumRanges(), 0);
    EXPECT_TRUE(IsControlEnabled(newCover));
}

// Where the blank goes: the first page is "1" and the last "-1" whatever the field holds.
TEST_F(MixedMediaWindowTest, BlankPositions) {
    const struct {
        SInt32 position;
        SInt32 location;
        const char* page;
    } kCases[] = {{1, 1, "1"}, {3, 2, "-1"}, {2, 2, "12"}};
    OpenWindow();
    for (const auto& c : kCases) {
        WindowRef sheet = NewSheet(MMMainViewController::kNewBlankID);
        ControlRef field = Control(sheet, MMBlankViewController::kPageID);
        SetText(field, "12");
        ControlRef position = Control(sheet, MMBlankViewController::kPositionID);
        ControlRef button = nullptr;
        GetIndexedSubControl(position, UInt16(c.position), &button);
        Click(button);
        EXPECT_EQ(IsControlEnabled(field), c.position == 2);
        if (c.position == 2) {
            SetText(field, "12");
        }
        GetIndexedSubControl(Control(sheet, MMBlankViewController::kLocationID), UInt16(c.location),
                             &button);
        Click(button);
        Command(sheet, "save");
        auto* blank =
            static_cast<MMBlankModel*>(mController->GetNthRange(mController->GetMMArraySize() - 1));
        EXPECT_EQ(blank->BlankPageNum(), c.page);
        EXPECT_EQ(int(blank->BlankPageLocation()), c.location);
        Command(sheet, "clos");
    }
}

// Edit and Remove without a selection (or on the default row) do nothing; OK stores the
// chapter text, an empty one too, and reports OK; Cancel reports Cancel.
TEST_F(MixedMediaWindowTest, ButtonsWithoutSelectionOKAndCancel) {
    AddExample(*mController);
    OpenWindow();
    for (DataBrowserItemID row :
         {DataBrowserItemID(kDataBrowserNoItem), MMMainViewController::kDefaultRow}) {
        if (row != kDataBrowserNoItem) {
            SelectRow(row);
        }
        Click(Control(MainWindow(), MMMainViewController::kEditID));
        Click(Control(MainWindow(), MMMainViewController::kRemoveID));
        EXPECT_EQ(Sheet(), nullptr);
        EXPECT_EQ(mController->GetNumRanges(), 3);
    }
    EXPECT_EQ(MMControlText(Control(MainWindow(), MMMainViewController::kChaptersID)), "1,10");
    SetText(Control(MainWindow(), MMMainViewController::kChaptersID), "");
    Command(MainWindow(), "not!");
    Command(MainWindow(), "ok  ");
    EXPECT_EQ(mCompletions, (std::vector<int>{0, 1}));
    EXPECT_EQ(mController->GetChaptersString(), "");
}

// Each column shows the control it is titled with, found by keyword: the stapler (default
// "None") has no column, so the duplex column is not shifted onto it.
TEST_F(MixedMediaWindowTest, ColumnsAndCells) {
    AddExample(*mController);
    auto* range = static_cast<MMPageRangeModel*>(mController->GetNthRange(0));
    const int32_t duplex = range->FindControl("*KWDuplex");
    ASSERT_GE(duplex, 0);
    range->SetControlValue(duplex, 2);
    OpenWindow();
    std::vector<std::string> keywords;
    for (int32_t c = 0; !Main().GetColumnKeyword(c).empty(); ++c) {
        keywords.push_back(Main().GetColumnKeyword(c));
    }
    EXPECT_EQ(keywords, (std::vector<std::string>{"*KWMediaType", "*InputSlot", "*PageSize",
                                                  "*KWPunch", "*KWDuplex", "*KWMMCover"}));
    EXPECT_EQ(Main().GetControlMap(kMMCoverModel), 0b100011u);
    EXPECT_EQ(Main().GetControlMap(kMMBlankModel), 0b1011u);
    EXPECT_EQ(Main().GetControlMap(kMMPageRangeModel), 0b11111u);
    auto cell = [this](DataBrowserItemID item, DataBrowserPropertyID property) {
        CFStringRef text = nullptr;
        _CopyDataBrowserItemText(Main().GetBrowser(), item, property, &text);
        std::string result = text != nullptr ? CFStringToUTF8(text) : "(none)";
        if (text != nullptr) {
            CFRelease(text);
        }
        return result;
    };
    EXPECT_EQ(cell(MMMainViewController::kDefaultRow, 2001), "Body");
    EXPECT_EQ(cell(MMMainViewController::kDefaultRow, 2002), "Plain Paper");
    EXPECT_EQ(cell(1, 2001), "1-5,7");
    EXPECT_EQ(cell(1, 2002), "Heavy Paper");
    EXPECT_EQ(cell(1, 2006), range->GetControlSelectionDisplayName(duplex));
    EXPECT_EQ(cell(2, 2007), ""); // a blank carries no cover option
}

} // namespace
