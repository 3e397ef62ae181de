// Gaugepane in the print dialog: the refresh's worker thread against the simulated servers, what
// the display shows and draws, the summary, the server-address dialog and a server that cannot
// be reached or hangs. Every suite runs a worker thread, so its name begins with "Threaded".
#include "plugins/gaugepane/tests/GaugepaneTestSupport.h"

#include "plugins/gaugepane/UI_PrinterInfo.h"

#include <algorithm>

namespace {

using namespace gaugepane_test;

constexpr OSType kTraY = 0x54726159, kTonR = 0x546F6E52, kStat = 0x53746174;
constexpr UInt32 kRefresh = 0x63557064; // 'cUpd'

using Lines = std::vector<std::pair<std::string, std::string>>;

class ThreadedGaugepane : public GaugepaneDialog {
protected:
    // The sample PPD without either display switch: percentages and toner bars.
    std::string PlainPPD() {
        return SamplePPDWithout(mHome, {"KWConsumableHideToner", "KWConsumableBinPaperLevel"});
    }
    void Refreshed(const char* address, const std::string& ppd) {
        StoreAddress(address);
        Open(ppd);
        ASSERT_TRUE(WaitForCompletion());
    }
    std::vector<qd::DisplayItem> Painted(int width) const {
        std::vector<qd::DisplayItem> found;
        for (const auto& item : Drawing()) {
            if (item.op == qd::Op::paintRect && item.rect.right - item.rect.left == width) {
                found.push_back(item);
            }
        }
        return found;
    }
    std::vector<qd::DisplayItem> Framed(int width, int height) const {
        std::vector<qd::DisplayItem> found;
        for (const auto& item : Drawing()) {
            if (item.op == qd::Op::frameRect && item.rect.right - item.rect.left == width &&
                (height == 0 || item.rect.bottom - item.rect.top == height)) {
                found.push_back(item);
            }
        }
        return found;
    }
    // Redraws the display as the result pane's draw procedure does.
    void Redraw() {
        ClearDrawing();
        Draw1Control(Control(0x52657355 /* 'ResU' */, 1000));
    }
    // Waits (bounded: 20 s) until `count` connects were made: the worker is hung in the last.
    static bool ConnectsWaiting(size_t count) {
        for (int i = 0; i < 400 && tolvsim::CallsNamed("INIT_connect").size() < count; ++i) {
            usleep(50000);
        }
        return tolvsim::CallsNamed("INIT_connect").size() == count;
    }
    OSStatus Press(UInt32 commandID) {
        return pdehost::testsupport::PressCommand(Window(), commandID);
    }
};

// ---- Summary ----

TEST_F(ThreadedGaugepane, ThreeTraysAndFourColorantsGiveFourSummaryLines) {
    Refreshed("127.0.0.7", PlainPPD());
    EXPECT_EQ(Summary(), (Lines{{"Toner Levels", "C 80%, M 9%, Y 150%, K 25%"},
                                {"Tray 1 (Plain)", " 50%"},
                                {"Tray 2 (Letterhead)", " 0%"},
                                {"Bypass (Transparency)", " 5%"}}));
}

// Seven trays and no colorant: no colorant line, but every tray's line.
TEST_F(ThreadedGaugepane, TraysWithoutColorantsStillGetTheirLines) {
    Refreshed("127.0.0.8", PlainPPD());
    Lines lines = Summary();
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], (std::pair<std::string, std::string>{"Tray 1 (Plain)", " 37%"}));
    EXPECT_EQ(lines[6].first, "Tray 7 (Plain)");
}

// ---- Labels, icons, status ----

TEST_F(ThreadedGaugepane, LabelsShowLevelsNamesAndShortNames) {
    Refreshed("127.0.0.7", PlainPPD());
    const char* trayNames[] = {"Tray 1 (Plain)", "Tray 2 (Letterhead)", "Bypass (Transparency)"};
    const char* trayLevels[] = {"50%", "0%", " 5%"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Label(130 + i), trayNames[i]);
        EXPECT_EQ(Label(150 + i), trayLevels[i]);
        EXPECT_TRUE(Visible(0, 130 + i) && Visible(0, 150 + i));
    }
    EXPECT_FALSE(Visible(0, 133));
    const char* levels[] = {"80", "9", "150", "25"};
    const char* names[] = {"C", "M", "Y", "K"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Label(200 + i), levels[i]);
        EXPECT_EQ(Label(500 + i), names[i]);
    }
    EXPECT_FALSE(Visible(0, 204));
    EXPECT_FALSE(Visible(kStat, 1004));
    // Connected without an error text: the green icon and the server's status.
    EXPECT_EQ(Label(1002, kStat), "Ready to print");
    EXPECT_TRUE(Visible(kStat, 3));
    EXPECT_FALSE(Visible(kStat, 0) || Visible(kStat, 1) || Visible(kStat, 2));
}

TEST_F(ThreadedGaugepane, AnErrorTextShowsTheRedIconInRed) {
    Refreshed("127.0.0.8", PlainPPD());
    EXPECT_EQ(Label(1002, kStat), "Paper jam in tray 2");
    EXPECT_TRUE(Visible(kStat, 0));
    EXPECT_FALSE(Visible(kStat, 3));
    ControlFontStyleRec style{};
    GetControlData(Control(kStat, 1002), kControlEntireControl, kControlFontStyleTag, sizeof style,
                   &style, nullptr);
    EXPECT_EQ(style.foreColor.red, 65535);
    EXPECT_EQ(style.foreColor.green, 0);
}

// With "*KWConsumableBinPaperLevel" a tray reads "Paper Loaded" or "Tray Empty", the bars move
// 53 pixels right and the level labels grow by as much; with "*KWConsumableHideToner" a notice
// stands centred where the bars were.
TEST_F(ThreadedGaugepane, PPDSwitchesGiveTextLevelsAndTheNoticeInsteadOfBars) {
    Refreshed("127.0.0.7", ""); // the sample PPD has both
    EXPECT_EQ(Label(150), "Paper Loaded");
    EXPECT_EQ(Label(151), "Tray Empty");
    EXPECT_EQ(Label(152), "Paper Loaded");
    Rect level = Bounds(0, 150);
    Rect name = Bounds(0, 130);
    EXPECT_EQ(level.right - level.left, 46 + 53);
    Rect area = Bounds(kTraY, 1000);
    Rect toner = Bounds(kTonR, 1000);
    EXPECT_EQ(name.left, level.left + 161 + 53);
    EXPECT_EQ(area.left, level.left + 48 + 53);

    EXPECT_TRUE(Visible(kStat, 1004));
    Rect notice = Bounds(kStat, 1004);
    const int drawLeft = toner.left + 2;
    EXPECT_EQ(notice.left - drawLeft, toner.right - notice.right);
    EXPECT_EQ(notice.top, toner.top);
    Redraw();
    EXPECT_TRUE(Framed(15, 78).empty());
    EXPECT_FALSE(Visible(0, 200));
}

// The labels are drawn in the small system font: tray names and colorant labels at its own
// size, tray levels at 11 points on this system version.
TEST_F(ThreadedGaugepane, LabelsAreDrawnInTheSmallSystemFont) {
    Refreshed("127.0.0.7", PlainPPD());
    Redraw();
    const std::vector<qd::DisplayItem> drawing = Drawing();
    for (const char* label : {"Tray 1 (Plain)", "50%", " 5%", "80", "C"}) {
        auto drawn = std::find_if(drawing.begin(), drawing.end(), [&](const auto& item) {
            return item.op == qd::Op::text && item.text == label;
        });
        ASSERT_NE(drawn, drawing.end()) << label;
        EXPECT_EQ(drawn->font, kControlFontSmallSystemFont) << label;
        EXPECT_EQ(drawn->size, 11) << label;
    }
}

// ---- Geometry ----

struct RowCase {
    const char* server;
    int trays;
    int rowHeight, gap, boxHeight, raise;
};

TEST_F(ThreadedGaugepane, TrayRowsFollowTheAreaSevenNormalEightCompact) {
    const RowCase cases[] = {{"127.0.0.8", 7, 17, 10, 15, 0}, {"127.0.0.9", 8, 14, 8, 12, 6}};
    std::string ppd = PlainPPD();
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.server);
        Refreshed(c.server, ppd);
        Redraw();
        const Rect area = Bounds(kTraY, 1000);
        const int top = area.top - c.raise;
        std::vector<qd::DisplayItem> boxes = Painted(105);
        std::vector<qd::DisplayItem> bars = Framed(70, 0);
        ASSERT_EQ(boxes.size(), size_t(c.trays));
        ASSERT_EQ(bars.size(), size_t(c.trays));
        for (int i = 0; i < c.trays; ++i) {
            const int rowBottom = top + c.rowHeight + i * (c.rowHeight + c.gap);
            EXPECT_EQ(boxes[i].rect.left, area.left + 2);
            EXPECT_EQ(boxes[i].rect.bottom, rowBottom + 3) << i;
            EXPECT_EQ(boxes[i].rect.bottom - boxes[i].rect.top, c.boxHeight);
            EXPECT_EQ(bars[i].rect.bottom, rowBottom);
            EXPECT_EQ(bars[i].rect.bottom - bars[i].rect.top, c.rowHeight + 3);
        }
        // Labels: at the row top recorded from the window, raised 5 x i + 15 when compact.
        for (int i = 0; i < c.trays; ++i) {
            const int raised = c.trays > 7 ? 5 * i + 15 : 0;
            EXPECT_EQ(Bounds(0, 130 + i).top, area.top + 27 * i - raised) << i;
            EXPECT_EQ(Bounds(0, 150 + i).top, Bounds(0, 130 + i).top);
        }
        // Tray 3 of the servers is at 11%: not red; tray 1 at 37%.
        EXPECT_EQ(boxes[0].color.red, 0);
        Finish();
    }
}

TEST_F(ThreadedGaugepane, TheTenthTraysNumberIsDrawnAsTwoCharacters) {
    Refreshed("127.0.0.10", PlainPPD());
    Redraw();
    const Rect area = Bounds(kTraY, 1000);
    std::vector<std::pair<std::string, int>> texts;
    for (const auto& item : Drawing()) {
        if (item.op == qd::Op::text && item.size == 10 && item.face == bold) {
            texts.push_back({item.text, item.from.h - (area.left + 2)});
        }
    }
    ASSERT_EQ(texts.size(), 11u);
    EXPECT_EQ(texts[0], (std::pair<std::string, int>{"1", 95}));
    EXPECT_EQ(texts[9], (std::pair<std::string, int>{"1", 89}));
    EXPECT_EQ(texts[10], (std::pair<std::string, int>{"0", 95}));
}

// Bars stand on the toner area, 25 pixels apart; a level above 100 fills its bar and no more; a
// level of 10 or less has a red background and a red label.
TEST_F(ThreadedGaugepane, TonerBarsStayInsideTheirBoxes) {
    Refreshed("127.0.0.7", PlainPPD());
    Redraw();
    const Rect toner = Bounds(kTonR, 1000);
    std::vector<qd::DisplayItem> frames = Framed(15, 78);
    ASSERT_EQ(frames.size(), 4u);
    for (size_t i = 0; i < frames.size(); ++i) {
        const Rect& f = frames[i].rect;
        EXPECT_EQ(f.left, toner.left + 2 + 25 * int(i));
        EXPECT_EQ(f.bottom, toner.bottom - 10);
        for (const auto& part : Painted(11)) {
            if (part.rect.left == f.left + 2) {
                EXPECT_GE(part.rect.top, f.top + 1) << i;
                EXPECT_LE(part.rect.bottom, f.bottom - 1) << i;
            }
        }
    }
    // M at 9: red background (inside 13 wide) and a red label.
    bool redInside = false;
    for (const auto& item : Painted(13)) {
        redInside = redInside || (item.rect.left == frames[1].rect.left + 1 && item.color.red > 0 &&
                                  item.color.green == 0 && item.color.blue == 0);
    }
    EXPECT_TRUE(redInside);
    ControlFontStyleRec style{};
    GetControlData(Control(0, 201), kControlEntireControl, kControlFontStyleTag, sizeof style,
                   &style, nullptr);
    EXPECT_EQ(style.foreColor.red, 65535);
}

// ---- Addresses and servers that fail ----

TEST_F(ThreadedGaugepane, NoAddressOpensTheServerAddressDialogAndKeepsTheTwoWayFlag) {
    StoreAddress("", true); // another panel switched two-way on for the printer
    Open(PlainPPD(), {"paed:0=127.0.0.7", "ok"});
    ASSERT_TRUE(WaitForCompletion());
    const DialogResult& result = Finish();
    ASSERT_GE(result.dialogs.size(), 1u);
    EXPECT_NE(result.dialogs[0].operation.find("paed:0=127.0.0.7"), std::string::npos);
    EXPECT_EQ(result.panels.at(0).summary.size(), 4u);
    bool twoWay = false;
    EXPECT_EQ(StoredAddress(&twoWay), "127.0.0.7");
    EXPECT_TRUE(twoWay);
}

// A reinitialising Sync shows the new pane, and the Open after it shows it again: the pane
// asks once (for an address here; a stored one would be queried once), not twice.
TEST_F(ThreadedGaugepane, AReinitialisedPaneAsksOnce) {
    mReinitialize = true;
    Open(PlainPPD());
    const DialogResult& result = Finish();
    EXPECT_EQ(result.panels.at(0).StatusOf("Sync(reinitialise)"), noErr);
    ASSERT_EQ(result.dialogs.size(), 1u);
    EXPECT_NE(result.dialogs[0].operation.find("(no answer left)"), std::string::npos);
}

// Events of the worker in the order the window receives them.
struct Recorder {
    std::vector<std::string> events;
    static OSStatus Record(EventHandlerCallRef, EventRef event, void* userData) {
        HICommand command{};
        GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command,
                          nullptr, &command);
        auto* self = static_cast<Recorder*>(userData);
        if (GetEventClass(event) == kEventClassCommand) {
            if (command.commandID == kCompletionCommand) {
                self->events.push_back("KWFe");
            }
            return eventNotHandledErr;
        }
        UInt32 step = 99, error = 99;
        GetEventParameter(event, kProgressParamStep, typeUInt32, nullptr, sizeof step, nullptr,
                          &step);
        std::string line = std::to_string(command.attributes) + " step " + std::to_string(step);
        if (GetEventParameter(event, kProgressParamError, typeUInt32, nullptr, sizeof error,
                              nullptr, &error) == noErr) {
            line += " kerc " + std::to_string(error);
        }
        self->events.push_back(line);
        return eventNotHandledErr;
    }
};

TEST_F(ThreadedGaugepane, UnreachableServerReportsAnErrorBeepsOnceAndTellsTheUser) {
    StoreAddress("10.200.0.1"); // no simulated server answers it
    // The connect fails only after a while, so the worker cannot finish before the recorder
    // below is in place, however busy the machine is.
    tolvsim::Fault slow;
    slow.call = "INIT_connect";
    slow.delayMs = 300;
    tolvsim::InjectFault(slow);
    const UInt32 beeps = _SysBeepCount();
    const ItemCount reportsBefore = _CountDispatchedCommands(kProgressCommand);
    Open(PlainPPD());
    // The start can be dispatched while the dialog opens, before the recorder exists; everything
    // after it waits for the slow connect.
    const ItemCount early = _CountDispatchedCommands(kProgressCommand) - reportsBefore;
    Recorder recorder;
    static const EventTypeSpec kEvents[] = {{0x4B575049, kProgressEventKind},
                                            {kEventClassCommand, kEventCommandProcess}};
    EventHandlerRef handler = nullptr;
    ASSERT_EQ(
        InstallWindowEventHandler(Window(), Recorder::Record, 2, kEvents, &recorder, &handler),
        noErr);
    ASSERT_TRUE(WaitForCompletion());
    RemoveEventHandler(handler);
    std::vector<std::string> expected = {"100 step 1", "103 step 0 kerc 0", "102 step 5",
                                         "101 step 0", "KWFe"};
    ASSERT_LE(early, 1u);
    expected.erase(expected.begin(), expected.begin() + early);
    EXPECT_EQ(recorder.events, expected);
    EXPECT_EQ(_CountDispatchedCommands(kProgressCommand) - reportsBefore, 4u);
    EXPECT_EQ(_SysBeepCount(), beeps + 1);
    EXPECT_TRUE(Visible(kStat, 1));
    EXPECT_FALSE(Visible(0, 130) || Visible(0, 200));
    const DialogResult& result = Finish();
    ASSERT_EQ(result.dialogs.size(), 1u); // the alert, closed by the host
    EXPECT_TRUE(result.panels.at(0).summary.empty());
    EXPECT_EQ(tolvsim::OpenConnections(), 0);
}

// A hung server: a refresh and closing the dialog cancel the query instead of waiting for it.
TEST_F(ThreadedGaugepane, HungServerBlocksNeitherRefreshNorClose) {
    tolvsim::Fault hang;
    hang.call = "INIT_connect";
    hang.hang = true;
    tolvsim::InjectFault(hang);
    StoreAddress("127.0.0.7");
    Open(PlainPPD());
    ASSERT_TRUE(ConnectsWaiting(1));
    EXPECT_EQ(Press(kRefresh), eventNotHandledErr); // passed on after its action
    ASSERT_TRUE(ConnectsWaiting(2));
    _PumpEvents();
    const DialogResult& result = Finish();
    EXPECT_TRUE(result.panels.at(0).summary.empty());
    EXPECT_TRUE(result.dialogs.empty()); // a cancelled query reports nothing
    EXPECT_EQ(tolvsim::OpenConnections(), 0);
    EXPECT_EQ(tolvsim::CallsNamed("INIT_connect").size(), 2u);
}

// Refresh clears the display and asks again; the new result replaces the old.
TEST_F(ThreadedGaugepane, RefreshAsksAgain) {
    Refreshed("127.0.0.7", PlainPPD());
    EXPECT_TRUE(IsControlEnabled(Control(kRefresh, 1000)));
    tolvsim::ClearCallLog();
    Press(kRefresh);
    EXPECT_FALSE(IsControlEnabled(Control(kRefresh, 1000)));
    EXPECT_FALSE(Visible(0, 130));
    ASSERT_TRUE(WaitForCompletion());
    EXPECT_EQ(tolvsim::CallsNamed("INIT_connect").size(), 1u);
    EXPECT_EQ(Label(130), "Tray 1 (Plain)");
    EXPECT_TRUE(IsControlEnabled(Control(kRefresh, 1000)));
}

// The unreachable-server alert says to press OK to enter an address: OK opens the server-address
// dialog, and the address entered there is queried and stored.
TEST_F(ThreadedGaugepane, OKInTheUnreachableServerAlertAsksForAnAddress) {
    StoreAddress("10.200.0.1"); // no simulated server answers it
    Open(PlainPPD(), {"ok", "paed:0=127.0.0.7", "ok"});
    for (int i = 0; i < 3 && Label(130) != "Tray 1 (Plain)"; ++i) {
        ASSERT_TRUE(WaitForCompletion());
    }
    EXPECT_EQ(Label(130), "Tray 1 (Plain)");
    const DialogResult& result = Finish();
    ASSERT_EQ(result.dialogs.size(), 3u);
    EXPECT_EQ(result.dialogs[0].operation,
              "\"The print server cannot be reached. Two-way communication needs the address "
              "of a server that answers.\": --press ok");
    EXPECT_NE(result.dialogs[1].operation.find("--set paed:0=127.0.0.7"), std::string::npos);
    EXPECT_EQ(result.panels.at(0).summary.size(), 4u);
    EXPECT_EQ(StoredAddress(), "127.0.0.7");
}

// The user of the server-address dialog while a held query is let go: the query fails while the
// dialog is open, the unreachable-server alert's OK asks for the address again (a 'conf' run by
// the dialog's own modal loop), then an address is entered.
class UserWhileTheQueryFails {
public:
    UserWhileTheQueryFails() { _SetModalResponder(Respond, this); }
    ~UserWhileTheQueryFails() { _SetModalResponder(nullptr, nullptr); }
    std::vector<std::string> seen; // "dialog" or "alert", one per answer

private:
    static Boolean Respond(WindowRef window, void* self) {
        return static_cast<UserWhileTheQueryFails*>(self)->Answer(window);
    }
    bool Answer(WindowRef window) {
        ControlID fieldID{0x70616564 /* 'paed' */, 0};
        ControlRef field = nullptr;
        GetControlByID(window, &fieldID, &field);
        seen.push_back(field != nullptr ? "dialog" : "alert");
        if (field == nullptr || mTyped) {
            return PressCommand(window, 0x6F6B2020 /* 'ok  ' */);
        }
        if (!mReleased) {
            mReleased = true;
            tolvsim::ReleaseHeld();
            // Until the failed query's report is in the queue (bounded: 20 s).
            for (int i = 0; i < 400 && GetNumEventsInQueue(GetMainEventQueue()) == 0; ++i) {
                usleep(50000);
            }
            return true;
        }
        mTyped = true;
        CFStringRef text = CFSTR("127.0.0.7");
        SetControlData(field, kControlEntireControl, kControlEditTextCFStringTag, sizeof text,
                       &text);
        return true;
    }
    static bool PressCommand(WindowRef window, UInt32 commandID) {
        pdehost::testsupport::PressCommand(window, commandID);
        return true;
    }
    bool mReleased = false;
    bool mTyped = false;
};

// The query fails while the server-address dialog is open: the alert's request for the address
// joins the open dialog, which is answered once and never freed under its own wait (ASan:
// heap-use-after-free before).
TEST_F(ThreadedGaugepane, AQueryFailingWhileTheAddressDialogIsOpenJoinsIt) {
    StoreAddress("10.200.0.1"); // no simulated server answers it
    tolvsim::Fault held;
    held.call = "INIT_connect";
    held.held = true;
    tolvsim::InjectFault(held);
    Open(PlainPPD());
    ASSERT_TRUE(ConnectsWaiting(1));
    {
        UserWhileTheQueryFails user;
        Press(0x636F6E66 /* 'conf' */);
        EXPECT_EQ(user.seen, (std::vector<std::string>{"dialog", "alert", "dialog", "dialog"}));
    }
    ASSERT_TRUE(WaitForCompletion());
    ASSERT_TRUE(WaitForCompletion()); // the query of the address entered
    EXPECT_EQ(StoredAddress(), "127.0.0.7");
    EXPECT_EQ(Label(130), "Tray 1 (Plain)");
}

// ---- Differences from the shared panel template ----

// The PPD is parsed afresh each time: a PPD state saved in the ticket (here from the same file
// before its display switches were removed) is not restored.
TEST_F(ThreadedGaugepane, PPDIsParsedAfreshNotRestoredFromTheTicket) {
    StoreAddress("127.0.0.7");
    std::string ppd = SamplePPDWithout(mHome, {});
    Open(ppd);
    ASSERT_TRUE(WaitForCompletion());
    EXPECT_EQ(Label(150), "Paper Loaded");
    const std::string ticket = Finish().ticketXML;
    EXPECT_NE(ticket.find("com.vanta.print.pde.Gaugepane"), std::string::npos); // the saved state
    const fs::path settings = mHome / "settings.plist";
    std::ofstream(settings) << ticket;

    ASSERT_EQ(SamplePPDWithout(mHome, {"KWConsumableHideToner", "KWConsumableBinPaperLevel"}), ppd);
    Open(ppd, {}, settings.string());
    ASSERT_TRUE(WaitForCompletion());
    EXPECT_EQ(Label(150), "50%");
    EXPECT_FALSE(Visible(kStat, 1004));
}

// A printer Gaugepane does not serve gets no panel; the print settings keep whatever job-data
// entry they have (Gaugepane writes none of its own).
TEST_F(ThreadedGaugepane, UnsupportedPrinterOnlyFailsInitialize) {
    pdehost::HostSetting entry;
    entry.key = "VYR.PSData.com.vanta.print.pde.Gaugepane";
    entry.text = "/tmp/VYRJob-earlier";
    Open(std::string(VYR_TESTDATA) + "/ppd/forms.ppd", {}, "", {entry});
    const DialogResult& result = Finish();
    EXPECT_EQ(result.panels.at(0).StatusOf("Initialize"), 1);
    EXPECT_FALSE(result.panels.at(0).initialized);
    EXPECT_NE(result.ticketXML.find("VYR.PSData.com.vanta.print.pde.Gaugepane"), std::string::npos)
        << result.ticketXML;
}

} // namespace
