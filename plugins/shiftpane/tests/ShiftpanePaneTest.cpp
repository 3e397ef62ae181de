// Shiftpane's pane, played through the print-dialog host and the headless toolkit: typing and its
// validation, the arrow keys, little arrows and arrow buttons (held on the toolkit's clock), units,
// align, Defaults, paste, the single alert, the Print button and the page pictures. Then whole
// scripted runs of the host: the edits, the Sync and the ticket entries and job records after it.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/hitoolbox/Carbon.h"
#include "platform/hitoolbox/HeadlessHost.h"
#include "platform/quickdraw/QDDisplayList.h"
#include "plugins/shiftpane/tests/ShiftpaneTestSupport.h"
#include "tools/pdehost/PrintDialog.h"
#include "tools/pdehost/tests/HostTestSupport.h"

namespace {

using namespace shiftpane_test;
using pdehost::HostOptions;

constexpr OSType kImSh = 0x496D5368; // 'ImSh'

enum : SInt32 {
    kAlign = 4201,
    kUnits = 4202,
    kFrontX = 4203,
    kFrontY = 4204,
    kBackX = 4205,
    kBackY = 4206,
    kFrontXArrows = 4207,
    kFrontPicture = 4211,
    kFrontUp = 4213,
    kFrontDown = 4214,
    kFrontLeft = 4215,
    kFrontRight = 4216,
    kDefaults = 4223,
    kEnable = 4225,
    kFrontRangeMin = 4226,
};

// Switched on, in the given unit, with the offsets given.
std::vector<HostSetting> On(SInt32 units, std::vector<HostSetting> more = {}) {
    std::vector<HostSetting> settings = {Int("ImageFlag", 1), Int("Units", units)};
    settings.insert(settings.end(), more.begin(), more.end());
    return settings;
}

class ShiftpanePaneTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (mDialog != nullptr && !mFinished) {
            Finish();
        }
        _SetAlertResponder(nullptr, nullptr);
        _ClearAlertRecords();
        ClearCurrentScrap();
        FlushEventQueue(GetMainEventQueue());
    }

    // The dialog with the panel open on `ppd`, starting from the saved settings.
    void Open(const std::string& ppd, std::vector<HostSetting> settings, SInt32 orientation = 1) {
        if (mDialog != nullptr && !mFinished) {
            Finish();
        }
        HostOptions options;
        options.ppd = Fixture(ppd);
        options.settings = std::move(settings);
        options.orientation = orientation;
        mDialog = std::make_unique<pdehost::PrintDialog>(options);
        mFinished = false;
        std::string error;
        ASSERT_TRUE(mDialog->Setup(error)) << error;
        ASSERT_TRUE(mDialog->Load(VYR_SHIFTPANE_BUNDLE, error)) << error;
        mDialog->Start();
        ASSERT_TRUE(mDialog->Result().panels[0].initialized);
        _ClearAlertRecords();
    }

    // The committing Sync and the rest of the dialog.
    const DialogResult& Finish() {
        mFinished = true;
        return pdehost::testsupport::FinishDialog(*mDialog);
    }

    WindowRef Window() const { return mDialog->Window(); }

    ControlRef Control(SInt32 id, OSType signature = kImSh) const {
        ControlID cid = {signature, id};
        ControlRef control = nullptr;
        GetControlByID(Window(), &cid, &control);
        EXPECT_NE(control, nullptr) << id;
        return control;
    }

    std::string Text(SInt32 id) const {
        CFStringRef text = nullptr;
        if (GetControlData(Control(id), kControlEntireControl, kControlEditTextCFStringTag,
                           sizeof text, &text, nullptr) != noErr) {
            return "(no text)";
        }
        char buffer[256] = "";
        CFStringGetCString(text, buffer, sizeof buffer, kCFStringEncodingUTF8);
        CFRelease(text);
        return buffer;
    }

    // Clicks into the field, selects all of it and types the keys over it.
    void Type(SInt32 id, const std::string& keys) {
        ControlRef field = Control(id);
        ASSERT_EQ(_ClickControl(field, kControlEntireControl, 0), noErr);
        ControlEditTextSelectionRec all = {0, 32767};
        SetControlData(field, kControlEntireControl, kControlEditTextSelectionTag, sizeof all,
                       &all);
        ASSERT_EQ(_TypeText(Window(), keys.c_str()), noErr);
    }
    void Leave() { ClearKeyboardFocus(Window()); }
    // Gives the field a text as a program does (any characters), with the focus in and out.
    void Set(SInt32 id, const char* text) {
        ControlRef field = Control(id);
        ASSERT_EQ(_ClickControl(field, kControlEntireControl, 0), noErr);
        CFStringRef string = CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
        SetControlData(field, kControlEntireControl, kControlEditTextCFStringTag, sizeof string,
                       &string);
        CFRelease(string);
        Leave();
    }
    void Click(SInt32 id, ControlPartCode part = kControlButtonPart, double hold = 0) {
        ASSERT_EQ(_ClickControl(Control(id), part, hold), noErr);
    }
    void ChooseUnit(UInt16 units) {
        ControlRef button = nullptr;
        ASSERT_EQ(GetIndexedSubControl(Control(kUnits), units, &button), noErr);
        ASSERT_EQ(_ClickControl(button, kControlButtonPart, 0), noErr);
    }
    OSStatus Press(UInt32 commandID) {
        return pdehost::testsupport::PressCommand(Window(), commandID);
    }
    bool Enabled(SInt32 id) const { return IsControlEnabled(Control(id)); }

    std::unique_ptr<pdehost::PrintDialog> mDialog;
    bool mFinished = false;
};

// ---- Typing ----

// Offsets of -36 to 36 points (the sample PPD). Keys go through the field's key filter; leaving
// the field checks what stands in it.
TEST_F(ShiftpanePaneTest, TypedValuesAreCheckedWhenTheFieldIsLeft) {
    struct {
        const char* keys;
        const char* shown;
        ItemCount alerts;
        const char* committed;
    } cases[] = {
        {"1-2", "0", 1, " 0.00"},
        {"--1", "0", 1, " 0.00"},
        {"1.2.3", "0", 1, " 0.00"},
        {"40", "36.00", 1, "36.00"},
        {"-40", "-36.00", 1, "-36.00"},
        {"36.004", "36.004", 0, "36.00"}, // within a hundredth of the limit: taken as the limit
        {"12.5", "12.5", 0, "12.50"},
        {"a1,b2 ", "12", 0, "12.00"}, // the key filter lets only a number's keys through
        {"\b", "0", 0, " 0.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        Open("sample.ppd", On(1));
        Type(kFrontX, c.keys);
        Leave();
        EXPECT_EQ(Text(kFrontX), c.shown);
        EXPECT_EQ(_CountAlerts(), c.alerts);
        if (c.alerts > 0) {
            CFStringRef message = nullptr;
            AlertType type = 0;
            ASSERT_EQ(_CopyAlertRecord(0, &type, &message, nullptr, nullptr), noErr);
            char text[128] = "";
            CFStringGetCString(message, text, sizeof text, kCFStringEncodingUTF8);
            CFRelease(message);
            EXPECT_STREQ(text, "Image Shift:Value is out of range.");
            EXPECT_EQ(type, kAlertCautionAlert);
        }
        EXPECT_EQ(TicketEntry(Finish(), "frontX"), c.committed);
    }
}

// ---- Stepping ----

enum class Step { keyUp, keyDown, arrowsUp, arrowsDown, button };

TEST_F(ShiftpanePaneTest, StepsGoByTheUnitsIncrementAndStopAtTheLimits) {
    struct {
        const char* name;
        SInt32 units;
        const char* offset; // saved offset of the stepped field
        SInt32 field;
        Step step;
        SInt32 control; // Step::button: the arrow button; otherwise the field or its arrows
        const char* shown;
    } cases[] = {
        // The first step after Open starts from the value the field shows.
        {"key up from the saved value", 1, "10", kFrontX, Step::keyUp, kFrontX, "11.00"},
        {"key up onto the limit", 1, "35.5", kFrontX, Step::keyUp, kFrontX, "36.00"},
        {"key down onto the limit", 1, "-35.5", kFrontX, Step::keyDown, kFrontX, "-36.00"},
        {"key at the limit", 1, "36", kFrontX, Step::keyUp, kFrontX, "36.00"},
        {"key up in Y", 1, "2", kFrontY, Step::keyUp, kFrontY, " 3.00"},
        {"little arrows up", 1, "10", kFrontX, Step::arrowsUp, kFrontXArrows, "11.00"},
        {"little arrows down", 1, "10", kFrontX, Step::arrowsDown, kFrontXArrows, " 9.00"},
        {"right button", 1, "10", kFrontX, Step::button, kFrontRight, "11.00"},
        {"left button", 1, "10", kFrontX, Step::button, kFrontLeft, " 9.00"},
        {"up button", 1, "2", kFrontY, Step::button, kFrontUp, " 3.00"},
        {"down button", 1, "2", kFrontY, Step::button, kFrontDown, " 1.00"},
        {"back X arrows", 1, "-3", kBackX, Step::arrowsUp, 4209, "-2.00"},
        {"back Y right button", 1, "0", kBackY, Step::button, 4217, " 1.00"},
        {"millimetres by a tenth", 3, "1", kFrontX, Step::keyUp, kFrontX, " 1.10"},
        {"inches by a hundredth", 2, "0.25", kFrontX, Step::keyDown, kFrontX, " 0.24"},
    };
    const char* const names[] = {"frontX", "frontY", "backX", "backY"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open("sample.ppd", On(c.units, {Str(names[c.field - kFrontX], c.offset)}));
        switch (c.step) {
        case Step::keyUp:
        case Step::keyDown:
            Click(c.control, kControlEntireControl);
            ASSERT_EQ(_TypeText(Window(), c.step == Step::keyUp ? "\x1e" : "\x1f"), noErr);
            break;
        case Step::arrowsUp:
            Click(c.control, kControlUpButtonPart);
            break;
        case Step::arrowsDown:
            Click(c.control, kControlDownButtonPart);
            break;
        case Step::button:
            Click(c.control);
            break;
        }
        EXPECT_EQ(Text(c.field), c.shown);
        EXPECT_EQ(_CountAlerts(), 0u); // the arrows stop at a limit without an alert
    }
}

// A step starts from what was typed into the field, not from the value before it.
TEST_F(ShiftpanePaneTest, ArrowKeyStepsFromTheTypedText) {
    Open("sample.ppd", On(1));
    Type(kFrontX, "20\x1e");
    EXPECT_EQ(Text(kFrontX), "21.00");
    Type(kFrontX, "7\x1f\x1f");
    EXPECT_EQ(Text(kFrontX), " 5.00");
    Leave();
    EXPECT_EQ(TicketEntry(Finish(), "frontX"), " 5.00");

    // The panel is gone; its controls stay in the dialog and no longer lead back to it.
    Click(kFrontX, kControlEntireControl);
    const std::string upThenNine = std::string("\x1e") + "9";
    ASSERT_EQ(_TypeText(Window(), upThenNine.c_str()), noErr);
    EXPECT_EQ(Text(kFrontX), "9 5.00");
    Click(kFrontRight);
    Click(kFrontXArrows, kControlUpButtonPart);
    EXPECT_EQ(Text(kFrontX), "9 5.00");
}

// Held down, an arrow button steps once, then after half a second, then every tenth of a second.
TEST_F(ShiftpanePaneTest, HeldArrowButtonRepeatsOnTheClock) {
    struct {
        double held;
        const char* shown;
    } cases[] = {{0, " 1.00"}, {0.45, " 1.00"}, {0.55, " 2.00"}, {0.75, " 4.00"}, {1.05, " 7.00"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.held);
        Open("sample.ppd", On(1));
        const ItemCount timers = _CountEventLoopTimers();
        Click(kFrontRight, kControlButtonPart, c.held);
        EXPECT_EQ(Text(kFrontX), c.shown);
        EXPECT_EQ(_CountEventLoopTimers(), timers); // gone with the mouse
    }
}

TEST_F(ShiftpanePaneTest, HeldArrowButtonStopsAtTheLimit) {
    Open("sample.ppd", On(1, {Str("frontX", "30")}));
    // Probes on the clock: how many timers are installed 0.55 s and 1.0 s into the click.
    struct Probe {
        ItemCount seen = 0;
        EventLoopTimerRef timer = nullptr;
    } early, late;
    auto probe = [](EventLoopTimerRef, void* data) {
        static_cast<Probe*>(data)->seen = _CountEventLoopTimers();
    };
    ASSERT_EQ(InstallEventLoopTimer(GetMainEventLoop(), 0.55, 0, probe, &early, &early.timer),
              noErr);
    ASSERT_EQ(InstallEventLoopTimer(GetMainEventLoop(), 1.0, 0, probe, &late, &late.timer), noErr);
    const ItemCount probes = _CountEventLoopTimers();
    Click(kFrontRight, kControlButtonPart, 5);
    RemoveEventLoopTimer(early.timer);
    RemoveEventLoopTimer(late.timer);
    EXPECT_EQ(Text(kFrontX), "36.00");
    EXPECT_EQ(early.seen, probes + 1); // repeating
    EXPECT_EQ(late.seen, probes);      // 36 was reached at 0.9 s: the repeat timer removed itself
    EXPECT_EQ(_CountAlerts(), 0u);
    EXPECT_EQ(TicketEntry(Finish(), "frontX"), "36.00");
}

// ---- Units ----

// Conversions start from the exact value behind each field, so that going back and forth does
// not drift by the two decimals shown; points show the PPD's limits as they stand.
TEST_F(ShiftpanePaneTest, UnitChangesConvertFieldsAndRangeBoxes) {
    struct {
        UInt16 units;
        const char* frontX;
        const char* frontY;
        const char* rangeMin;
        const char* rangeMax;
    } steps[] = {
        {3, "25.40", " 1.00", "-50.80", "50.80"}, {2, " 1.00", " 0.04", "-2.00", " 2.00"},
        {3, "25.40", " 1.00", "-50.80", "50.80"}, {1, "72.00", " 2.83", "-144.00", "144.00"},
        {3, "25.40", " 1.00", "-50.80", "50.80"},
    };
    // The offsets of twoinches.ppd reach 144 points each way.
    Open("twoinches.ppd",
         On(1, {Str("frontX", "72"), Str("frontY", "2.834645669"), Str("backY", "0")}));
    EXPECT_EQ(Text(kFrontRangeMin), "-144.00");
    for (const auto& s : steps) {
        SCOPED_TRACE(s.units);
        ChooseUnit(s.units);
        EXPECT_EQ(Text(kFrontX), s.frontX);
        EXPECT_EQ(Text(kFrontY), s.frontY);
        EXPECT_EQ(Text(kBackY), "0"); // zero is left as it is
        EXPECT_EQ(Text(kFrontRangeMin), s.rangeMin);
        EXPECT_EQ(Text(kFrontRangeMin + 1), s.rangeMax);
        EXPECT_EQ(Text(kFrontRangeMin + 2), s.rangeMin);
        EXPECT_EQ(Text(kFrontRangeMin + 3), s.rangeMax);
    }
    EXPECT_EQ(_CountAlerts(), 0u);
    const DialogResult& result = Finish();
    EXPECT_EQ(TicketEntry(result, "Units"), "int 3");
    EXPECT_EQ(TicketEntry(result, "frontX"), "25.40");
    EXPECT_EQ(TicketEntry(result, "frontY"), " 1.00");
}

// ---- Align ----

TEST_F(ShiftpanePaneTest, SwitchingAlignOnAlignsTheBackToTheFront) {
    struct {
        const char* fx;
        const char* fy;
        const char* bx;
        const char* by;
        const char* shown[4]; // front X, front Y, back X, back Y after align
    } cases[] = {
        {"10", "0", "0", "3", {"10", " 3.00", "-10.00", "3"}},
        {"0", "2", "5", "3", {"-5.00", "2", "5", " 2.00"}},
        {"0", "0", "0", "0", {" 0.00", " 0.00", "0", "0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fx) + " " + c.fy + " " + c.bx + " " + c.by);
        Open("sample.ppd", On(1, {Str("frontX", c.fx), Str("frontY", c.fy), Str("backX", c.bx),
                                  Str("backY", c.by)}));
        EXPECT_TRUE(Enabled(kBackX));
        Click(kAlign);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(Text(kFrontX + i), c.shown[i]) << i;
        }
        EXPECT_FALSE(Enabled(kBackX));
        EXPECT_FALSE(Enabled(kBackY));
        const DialogResult& result = Finish();
        EXPECT_EQ(TicketEntry(result, "FrontBackAlign"), "int 1");
        // Aligned, only the front offsets are written.
        std::vector<std::string> heads = RecordHeads(result);
        ASSERT_EQ(heads.size(), 8u);
        EXPECT_NE(heads[6].find("*KWImageFrontX"), std::string::npos);
        EXPECT_NE(heads[7].find("*KWImageFrontY"), std::string::npos);
    }
}

TEST_F(ShiftpanePaneTest, WhileAlignedTheFrontCarriesTheBack) {
    struct {
        const char* name;
        SInt32 field;
        const char* text; // left in the field (Set), or null: stepped up with the arrow key
        SInt32 partner;
        const char* partnerShown;
    } cases[] = {
        {"front X left with a leading blank", kFrontX, " 1.50", kBackX, "-1.50"},
        {"front X left negative", kFrontX, "-1.50", kBackX, "1.50"},
        {"front X left at zero", kFrontX, "0", kBackX, "0"},
        {"front Y left", kFrontY, " 2.00", kBackY, " 2.00"},
        {"front X stepped", kFrontX, nullptr, kBackX, "-11.00"},
        {"front Y stepped", kFrontY, nullptr, kBackY, "11.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open("sample.ppd", On(1, {Int("FrontBackAlign", 1), Str("frontX", "10"),
                                  Str("frontY", "10"), Str("backX", "-10"), Str("backY", "10")}));
        if (c.text != nullptr) {
            Set(c.field, c.text);
        } else {
            Click(c.field, kControlEntireControl);
            ASSERT_EQ(_TypeText(Window(), "\x1e"), noErr);
        }
        EXPECT_EQ(Text(c.partner), c.partnerShown);
    }

    // Back X keeping the focus while align is switched on, then left: front X is its negation.
    Open("sample.ppd", On(1));
    Set(kBackX, " 2.00");
    Click(kBackX, kControlEntireControl);
    Click(kAlign);
    Leave();
    EXPECT_EQ(Text(kFrontX), "-2.00");
    const DialogResult& result = Finish();
    EXPECT_EQ(TicketEntry(result, "frontX"), "-2.00");
    EXPECT_EQ(TicketEntry(result, "backX"), " 2.00");
}

// ---- Defaults, switch ----

TEST_F(ShiftpanePaneTest, DefaultsClearAlignAndRestoreTheDefaultUnitAndOffsets) {
    // The sample PPD's default unit is millimetres, its default offsets 0.
    Open("sample.ppd", On(1, {Int("FrontBackAlign", 1), Str("frontX", "5"), Str("frontY", "-3"),
                              Str("backX", "-5"), Str("backY", "-3")}));
    ASSERT_FALSE(Enabled(kBackX));
    Click(kDefaults);
    EXPECT_EQ(GetControl32BitValue(Control(kAlign)), 0);
    EXPECT_EQ(GetControl32BitValue(Control(kUnits)), 3);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Text(kFrontX + i), "0") << i;
    }
    EXPECT_EQ(Text(kFrontRangeMin), "-12.70");
    EXPECT_EQ(Text(kFrontRangeMin + 1), "12.70");
    EXPECT_TRUE(Enabled(kBackX));
    const DialogResult& result = Finish();
    EXPECT_EQ(TicketEntry(result, "FrontBackAlign"), "int 0");
    EXPECT_EQ(TicketEntry(result, "Units"), "int 3");
    EXPECT_EQ(TicketEntry(result, "backY"), " 0.00");
    EXPECT_EQ(RecordHeads(result), (std::vector<std::string>{
                                       "-9: *KWImageFlag",
                                       "81: %%BeginFeature: *KWImageFlag True",
                                       "-9: *KWImageUnit",
                                       "81: %%BeginFeature: *KWImageUnit MM",
                                       "-9: *KWImageAlign",
                                       "81: %%BeginFeature: *KWImageAlign False",
                                       "81: %%BeginFeature: *KWImageFrontX 0",
                                       "81: %%BeginFeature: *KWImageFrontY 0",
                                       "81: %%BeginFeature: *KWImageBackX 0",
                                       "81: %%BeginFeature: *KWImageBackY 0",
                                   }));
}

TEST_F(ShiftpanePaneTest, SwitchEnablesTheControls) {
    // The sample PPD's switch is off by default: everything but the switch is disabled.
    Open("sample.ppd", {});
    EXPECT_TRUE(IsControlVisible(Control(kEnable)));
    for (SInt32 id : {kFrontX, kBackY, kAlign, kUnits, kDefaults, kFrontRight}) {
        EXPECT_FALSE(Enabled(id)) << id;
    }
    Click(kEnable);
    for (SInt32 id : {kFrontX, kBackY, kAlign, kUnits, kDefaults, kFrontRight}) {
        EXPECT_TRUE(Enabled(id)) << id;
    }
    EXPECT_EQ(TicketEntry(Finish(), "ImageFlag"), "int 1");

    // Without *KWImageFlag there is no switch to show.
    Open("noswitch.ppd", {});
    EXPECT_FALSE(IsControlVisible(Control(kEnable)));
    EXPECT_TRUE(Enabled(kFrontX));
}

// ---- The alert, paste, Print ----

// An alert's responder that plays a second out-of-range entry while the first alert is up.
DialogItemIndex EnterAgainWhileAlertIsUp(AlertType, CFStringRef, CFStringRef, void* data) {
    auto* test = static_cast<WindowRef*>(data);
    ControlID id = {kImSh, kFrontY};
    ControlRef field = nullptr;
    GetControlByID(*test, &id, &field);
    SetKeyboardFocus(*test, field, kControlEditTextPart);
    CFStringRef text = CFSTR("99");
    SetControlData(field, kControlEntireControl, kControlEditTextCFStringTag, sizeof text, &text);
    ClearKeyboardFocus(*test);
    return kAlertStdAlertOKButton;
}

TEST_F(ShiftpanePaneTest, SecondOutOfRangeWhileTheAlertIsUpShowsNoSecondAlert) {
    Open("sample.ppd", On(1));
    WindowRef window = Window();
    _SetAlertResponder(EnterAgainWhileAlertIsUp, &window);
    Type(kFrontX, "40");
    Leave();
    EXPECT_EQ(_CountAlerts(), 1u);
    EXPECT_EQ(Text(kFrontX), "36.00");
    EXPECT_EQ(Text(kFrontY), "36.00"); // corrected all the same
    // With the alert gone, the next one shows again.
    _SetAlertResponder(nullptr, nullptr);
    Type(kBackX, "-99");
    Leave();
    EXPECT_EQ(_CountAlerts(), 2u);
}

TEST_F(ShiftpanePaneTest, PasteTakesANumberWithinTheLimits) {
    struct {
        const char* scrap; // null: nothing on the scrap
        const char* text;
        SInt16 selStart;
        SInt16 selEnd;
        const char* shown;
        ItemCount alerts;
    } cases[] = {
        {"12", "0", 0, 1, "12", 0},
        {"-36", "0", 0, 1, "-36", 0},
        {"5", "10", 1, 2, "15", 0}, // replaces the selection
        {"5", "10", 2, 2, "10", 1}, // 105 is beyond 36
        {"1,5", "0", 0, 1, "0", 1}, // a comma is no more part of a number than when typed
        {"1-2", "0", 0, 1, "0", 1},
        {"abc", "0", 0, 1, "0", 1},
        {"", "0", 0, 1, "0", 1},
        {nullptr, "0", 0, 1, "0", 1},
        {"111111111111111111111111111111", "", 0, 0, "", 1}, // 30 bytes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scrap != nullptr ? c.scrap : "(empty scrap)");
        Open("sample.ppd", On(1));
        ClearCurrentScrap();
        if (c.scrap != nullptr) {
            ScrapRef scrap = nullptr;
            GetCurrentScrap(&scrap);
            PutScrapFlavor(scrap, kScrapFlavorTypeText, kScrapFlavorMaskNone,
                           Size(std::strlen(c.scrap)), c.scrap);
        }
        ControlRef field = Control(kFrontX);
        Click(kFrontX, kControlEntireControl);
        CFStringRef text = CFStringCreateWithCString(nullptr, c.text, kCFStringEncodingUTF8);
        SetControlData(field, kControlEntireControl, kControlEditTextCFStringTag, sizeof text,
                       &text);
        CFRelease(text);
        ControlEditTextSelectionRec selection = {c.selStart, c.selEnd};
        SetControlData(field, kControlEntireControl, kControlEditTextSelectionTag, sizeof selection,
                       &selection);
        EXPECT_EQ(Press(kHICommandPaste), noErr);
        EXPECT_EQ(Text(kFrontX), c.shown);
        EXPECT_EQ(_CountAlerts(), c.alerts);
    }

    // A range box shows its side's X limits and takes a paste within them.
    Open("sample.ppd", On(1));
    ClearCurrentScrap();
    ScrapRef scrap = nullptr;
    GetCurrentScrap(&scrap);
    PutScrapFlavor(scrap, kScrapFlavorTypeText, kScrapFlavorMaskNone, 3, "-40");
    Type(kFrontRangeMin, "");
    EXPECT_EQ(Press(kHICommandPaste), noErr);
    EXPECT_EQ(Text(kFrontRangeMin), "-36.00");
    EXPECT_EQ(_CountAlerts(), 1u);
    ClearCurrentScrap();
    GetCurrentScrap(&scrap);
    PutScrapFlavor(scrap, kScrapFlavorTypeText, kScrapFlavorMaskNone, 2, "-5");
    EXPECT_EQ(Press(kHICommandPaste), noErr);
    EXPECT_EQ(Text(kFrontRangeMin), "-5");

    // Without a focused field a paste is not the pane's.
    Leave();
    EXPECT_EQ(Press(kHICommandPaste), eventNotHandledErr);
    EXPECT_EQ(_CountAlerts(), 1u);
}

TEST_F(ShiftpanePaneTest, PrintDoesNothingWhileAFieldIsInvalid) {
    Open("sample.ppd", On(1));
    Type(kFrontX, "1-2");
    ControlRef print = Control(1, 0x70646568 /* 'pdeh' */);
    ASSERT_EQ(_ClickControl(print, kControlButtonPart, 0), noErr);
    EXPECT_EQ(mDialog->Result().printCommands, 0);
    EXPECT_EQ(_CountAlerts(), 1u);
    EXPECT_EQ(Text(kFrontX), "0");
    ASSERT_EQ(_ClickControl(print, kControlButtonPart, 0), noErr);
    EXPECT_EQ(mDialog->Result().printCommands, 1);
}

// ---- Pictures ----

TEST_F(ShiftpanePaneTest, PagePicturesFollowTheOrientationWithTheArrowsAroundThem) {
    struct {
        SInt32 orientation; // 0: no page format
        const char* prefix;
        SInt16 width;
        SInt16 height;
    } cases[] = {{1, "portrait", 34, 44},
                 {2, "landscape", 44, 34},
                 {3, "portrait", 34, 44},
                 {4, "landscape", 44, 34},
                 {0, "landscape", 44, 34}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        Open("sample.ppd", On(1), c.orientation);
        std::vector<qd::DisplayItem> images;
        for (const qd::DisplayItem& item : qd::displayList(GetWindowPort(Window()))) {
            if (item.op == qd::Op::image) {
                images.push_back(item);
            }
        }
        ASSERT_EQ(images.size(), 2u);
        EXPECT_EQ(images[0].image, std::string(c.prefix) + "_f.png");
        EXPECT_EQ(images[1].image, std::string(c.prefix) + "_b.png");
        EXPECT_EQ(images[0].graphicsMode, 256);
        // The picture control takes the image's size and place; the arrows stand around it.
        Rect picture;
        GetControlBounds(Control(kFrontPicture), &picture);
        EXPECT_TRUE(EqualRect(&picture, &images[0].rect));
        EXPECT_EQ(picture.right - picture.left, c.width);
        EXPECT_EQ(picture.bottom - picture.top, c.height);
        Rect up, down, left, right;
        GetControlBounds(Control(kFrontUp), &up);
        GetControlBounds(Control(kFrontDown), &down);
        GetControlBounds(Control(kFrontLeft), &left);
        GetControlBounds(Control(kFrontRight), &right);
        EXPECT_EQ(up.bottom, picture.top - 3);
        EXPECT_EQ(down.top, picture.bottom + 2);
        EXPECT_EQ(left.right, picture.left - 2);
        EXPECT_EQ(right.left, picture.right + 2);
        EXPECT_EQ(up.left + up.right, picture.left + picture.right);
        EXPECT_EQ(left.top + left.bottom, picture.top + picture.bottom);
    }
}

// ---- The whole plug-in through the host ----

// pdehost's scripted actions edit the pane; the committing Sync writes what they left.
TEST(ShiftpaneScriptTest, ScriptedEditsReachTheTicketAndTheJob) {
    struct {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::pair<const char*, const char*>> ticket;
        std::vector<std::string> offsets; // the records after the switch, unit and align
        size_t alerts;
        int prints;
    } cases[] = {
        {"typed, held, pasted, printed",
         {"--set",   "ImSh:4225=1",    "--set",   "ImSh:4202=1",   "--set",   "ImSh:4203=12.5",
          "--click", "ImSh:4214@0.55", "--set",   "ImSh:4205=-40", "--click", "ImSh:4210:20",
          "--scrap", "3.25",           "--click", "ImSh:4206",     "--type",  "\\b\\b\\b\\b\\b",
          "--press", "past",           "--click", "pdeh:1"},
         {{"ImageFlag", "int 1"},
          {"FrontBackAlign", "int 0"},
          {"Units", "int 1"},
          {"frontX", "12.50"},
          {"frontY", "-2.00"},
          {"backX", "-36.00"},
          {"backY", " 3.25"}},
         {"*KWImageAlign False", "*KWImageFrontX 1250", "*KWImageFrontY -200",
          "*KWImageBackX -3600", "*KWImageBackY 325"},
         1,
         1},
        {"millimetres stepped by keys, aligned",
         {"--set", "ImSh:4225=1", "--set", "ImSh:4203=5", "--click", "ImSh:4203", "--type",
          "\\^\\^", "--set", "ImSh:4201=1", "--set", "ImSh:4204=-2.5"},
         {{"FrontBackAlign", "int 1"},
          {"Units", "int 3"},
          {"frontX", " 5.20"},
          {"frontY", "-2.50"},
          {"backX", "-5.20"},
          {"backY", "-2.50"}},
         {"*KWImageAlign True", "*KWImageFrontX 1474", "*KWImageFrontY -709"},
         0,
         0},
        {"defaults after edits",
         {"--setting", "com.vanta.imageshift.ImageFlag=int:1", "--set", "ImSh:4202=2", "--set",
          "ImSh:4203=0.3", "--set", "ImSh:4201=1", "--click", "ImSh:4223"},
         {{"FrontBackAlign", "int 0"}, {"Units", "int 3"}, {"frontX", " 0.00"}, {"backX", " 0.00"}},
         {"*KWImageAlign False", "*KWImageFrontX 0", "*KWImageFrontY 0", "*KWImageBackX 0",
          "*KWImageBackY 0"},
         0,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.args;
        args.push_back(VYR_SHIFTPANE_BUNDLE);
        HostOptions options;
        std::string error;
        ASSERT_TRUE(pdehost::ParseArguments(args, options, error)) << error;
        DialogResult result;
        _ClearAlertRecords();
        ASSERT_TRUE(pdehost::RunDialog(options, result, error)) << error;
        pdehost::RemoveJobDataFiles(result);
        for (const pdehost::PDECall& action : result.actions) {
            EXPECT_EQ(action.status, noErr) << action.operation;
        }
        for (const auto& [name, value] : c.ticket) {
            EXPECT_EQ(TicketEntry(result, name), value) << name;
        }
        std::vector<std::string> heads = RecordHeads(result);
        ASSERT_EQ(heads.size(), 5 + c.offsets.size());
        EXPECT_EQ(heads[1], "81: %%BeginFeature: *KWImageFlag True");
        for (size_t i = 0; i < c.offsets.size(); ++i) {
            EXPECT_EQ(heads[5 + i], "81: %%BeginFeature: " + c.offsets[i]);
        }
        EXPECT_EQ(result.alerts.size(), c.alerts);
        EXPECT_EQ(result.printCommands, c.prints);
        _ClearAlertRecords();
        ClearCurrentScrap();
    }
}

} // namespace
