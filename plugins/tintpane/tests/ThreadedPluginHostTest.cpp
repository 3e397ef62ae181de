// The whole plug-in through the host: the print modes with and without a colour server, the
// expert dialog's OK and Cancel and the custom RGB dialog, the job's expert records while a slow
// or hung server is asked, and the reinitialised dialog. The fetch runs on a worker thread, so
// the suite's name begins with "Threaded" (`make test-tsan` runs it).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/tolv/TolvSim.h"
#include "tools/pdehost/tests/HostTestSupport.h"

#include "TintpaneTestSupport.h"

namespace {

using tintpanetest::SaveServerAddress;

namespace fs = std::filesystem;
using pdehost::DialogResult;

constexpr UInt32 kCompletion = 0x4B574665; // 'KWFe'

// Choosing the colour server 127.0.0.2 through the address pane, and waiting for its features.
const std::vector<std::string> kWithServer = {
    "--set", "bidi:0=1", "--answer", "paed:0=127.0.0.2", "--answer", "ok", "--wait", "KWFe"};

class ThreadedTintpaneHost : public pdehost::testsupport::HostHomeTest {
protected:
    ThreadedTintpaneHost() : HostHomeTest("tintpane-home-") {}
    void TearDown() override {
        tolvsim::ClearFaults();
        tolvsim::SetServerFolder(""); // a run given --servers leaves its folder behind
        HostHomeTest::TearDown();
    }
    // Runs the dialog over Tintpane after its first fetch, with a fresh home of its own.
    DialogResult Run(std::vector<std::string> args) { return RunFrom({"--wait", "KWFe"}, args); }
    // Runs the dialog over Tintpane from the start, with a fresh home of its own (holding the
    // server address when given).
    DialogResult RunFrom(const std::vector<std::string>& start, std::vector<std::string> args,
                         const std::string& server = "") {
        fs::remove_all(mHome);
        fs::create_directories(mHome);
        if (!server.empty()) {
            SaveServerAddress(mHome, server);
        }
        args.insert(args.begin(), start.begin(), start.end());
        return RunAgain(args);
    }
    // Runs the dialog over Tintpane from the start, in the home the last run left.
    DialogResult RunAgain(std::vector<std::string> args) {
        args.insert(args.begin(), {"--home", mHome.string()});
        args.push_back(VYR_TINTPANE_BUNDLE);
        pdehost::HostOptions options;
        DialogResult result = pdehost::testsupport::RunHostDialog(args, options);
        pdehost::RemoveJobDataFiles(result);
        return result;
    }
    // Where a run hands its print settings (--ticket-out) for a later run (--settings).
    std::string TicketFile() const { return mHome.string() + "-ticket.plist"; }
    static std::string Summary(const DialogResult& result, const std::string& title) {
        return pdehost::testsupport::SummaryLine(result, title);
    }
    // The records of `site` whose bytes begin with `prefix`.
    static std::vector<std::string> Records(const DialogResult& result, SInt32 site,
                                            const std::string& prefix = "") {
        std::vector<std::string> found;
        for (const auto& file : result.jobData) {
            for (const auto& record : file.records) {
                if (record.site == site && record.bytes.rfind(prefix, 0) == 0) {
                    found.push_back(record.bytes);
                }
            }
        }
        return found;
    }
    static std::string Feature(const std::string& keyword, const std::string& option,
                               const std::string& code) {
        return "%%BeginFeature: " + keyword + " " + option + "\n" + code + "\n%%EndFeature\n";
    }
    // Every job record, site and bytes.
    static std::vector<std::pair<SInt32, std::string>> AllRecords(const DialogResult& result) {
        std::vector<std::pair<SInt32, std::string>> all;
        for (const auto& file : result.jobData) {
            for (const auto& record : file.records) {
                all.emplace_back(record.site, record.bytes);
            }
        }
        return all;
    }
    // The answers given to the alert of a failed fetch.
    static size_t Alerts(const DialogResult& result) {
        return std::count_if(result.dialogs.begin(), result.dialogs.end(), [](const auto& d) {
            return d.operation.rfind("\"The print server reported an error.\"", 0) == 0;
        });
    }
    static bool TicketHasMode(const DialogResult& result, int mode) {
        return result.ticketXML.find("<key>com.vanta.print.pde.Tintpane.ColorMode</key>\n\t"
                                     "<integer>" +
                                     std::to_string(mode) + "</integer>") != std::string::npos;
    }
};

TEST_F(ThreadedTintpaneHost, PrintModesWithAndWithoutAColourServer) {
    struct Mode {
        const char* radio; // the radio's --set, null for the mode the PPD starts in
        const char* title;
        int value;
        const char* colorMode; // the colour-mode option that prints
    };
    const Mode modes[] = {
        {nullptr, "Standard Color", 1, "CMYK"},
        {"sRd1:303=1", "Grayscale", 3, "Grayscale"},
        {"sRd1:302=1", "Expert Color", 2, "CMYK"}, // expert prints with CMYK, keeps value 2
    };
    for (bool server : {false, true}) {
        for (const Mode& mode : modes) {
            SCOPED_TRACE(std::string(mode.title) + (server ? " with server" : " without server"));
            std::vector<std::string> args = server ? kWithServer : std::vector<std::string>{};
            if (mode.radio != nullptr) {
                args.insert(args.end(), {"--set", mode.radio});
            }
            DialogResult result = Run(args);
            ASSERT_TRUE(result.panels.at(0).initialized);
            EXPECT_EQ(Summary(result, "Print Mode"), mode.title);
            EXPECT_TRUE(TicketHasMode(result, mode.value));
            EXPECT_EQ(Records(result, 70, "%%BeginFeature: *KWColorMode ").size(), 1u);
            EXPECT_EQ(Records(result, 70,
                              "%%BeginFeature: *KWColorMode " + std::string(mode.colorMode) + "\n")
                          .size(),
                      1u);
            const std::vector<std::string> keywords = Records(result, -9);
            EXPECT_EQ(keywords.at(0), "*KWColorMode");
            if (server) {
                EXPECT_EQ(Summary(result, "*KWSpotColors"), "On");
                EXPECT_EQ(Records(result, 70, "%%BeginFeature: *KWSpotColors").at(0),
                          Feature("*KWSpotColors", "On", "userdict /VKSpotColors true put"));
                EXPECT_EQ(std::count(keywords.begin(), keywords.end(), "*KWRGBSep"), 0);
            } else {
                EXPECT_EQ(Summary(result, "Spot Color Matching"), "On");
                EXPECT_EQ(std::count(keywords.begin(), keywords.end(), "*KWRGBSep"), 1);
                EXPECT_EQ(keywords.size(), 14u); // mode, two pane features, eleven expert
            }
        }
    }
}

TEST_F(ThreadedTintpaneHost, ExpertDialogOKKeepsAndCancelRestoresEveryFeature) {
    const std::vector<std::string> changes = {"--answer", "JXSE:201=3", "--answer", "JXSE:207=2",
                                              "--answer", "JXSE:208=1", "--answer", "JXSE:210=3"};
    const std::vector<std::pair<std::string, std::string>> before = Run({}).panels.at(0).summary;
    for (const char* button : {"ok", "not!"}) {
        std::vector<std::string> args = {"--click", "Cntl:108"};
        args.insert(args.end(), changes.begin(), changes.end());
        args.insert(args.end(), {"--answer", button});
        DialogResult result = Run(args);
        ASSERT_EQ(result.dialogs.size(), 5u) << button;
        EXPECT_EQ(Summary(result, "Print Mode"), "Expert Color");
        if (std::string(button) == "ok") {
            EXPECT_EQ(Summary(result, "RGB Source"), "None");
            EXPECT_EQ(Summary(result, "Spot Color Matching"), "Off");
            EXPECT_EQ(Summary(result, "Pure Black Text/Graphics"), "On");
            EXPECT_EQ(Summary(result, "RGB Gamma"), "2.2");
            // RGB source none disables RGB separation: it sends nothing.
            EXPECT_TRUE(Records(result, 70, "%%BeginFeature: *KWRGBSep").empty());
        } else {
            std::vector<std::pair<std::string, std::string>> after = result.panels.at(0).summary;
            after.at(0) = before.at(0); // the print mode changed: the dialog selects expert
            EXPECT_EQ(after, before);
            EXPECT_EQ(Records(result, 70, "%%BeginFeature: *KWRGBSep").size(), 1u);
        }
    }
}

TEST_F(ThreadedTintpaneHost, AnUnreachableServerIsToldAndThePPDsFeaturesFollow) {
    // No colour server answers at 127.0.0.250: the alert tells why and clears the two-way switch,
    // and the job keeps the PPD's own expert features; clearing the switch fetches nothing.
    DialogResult result = Run({"--set", "bidi:0=1", "--answer", "paed:0=127.0.0.250", "--answer",
                               "ok", "--answer", "ok", "--wait", "KWFe"});
    ASSERT_EQ(result.dialogs.size(), 3u);
    EXPECT_EQ(Alerts(result), 1u);
    EXPECT_EQ(result.dialogs.at(2).operation,
              "\"The print server reported an error.\": --press ok");
    EXPECT_EQ(Summary(result, "Spot Color Matching"), "On");
    EXPECT_EQ(Records(result, -9).size(), 14u);
}

TEST_F(ThreadedTintpaneHost, CustomRGBCancelRestoresTheValuesOfItsOwnOpening) {
    // OTHER opens the custom RGB dialog: 2.2 is kept with OK. Away and back to OTHER opens it
    // again; there 1.0 is chosen and cancelled, which puts back 2.2, not the values the dialog
    // had when it was made.
    DialogResult result = Run({"--ppd",    VYR_TINTPANE_TESTDATA "/other-rgb.ppd",
                               "--click",  "Cntl:108",
                               "--answer", "JXSE:201=4",
                               "--answer", "RGBs:201=3",
                               "--answer", "ok",
                               "--answer", "JXSE:201=1",
                               "--answer", "JXSE:201=4",
                               "--answer", "RGBs:201=1",
                               "--answer", "RGBs:202=3",
                               "--answer", "not!",
                               "--answer", "ok"});
    ASSERT_EQ(result.dialogs.size(), 9u);
    EXPECT_EQ(result.dialogs.at(1).operation.substr(0, 14), "\"Custom RGB\": ");
    EXPECT_EQ(Summary(result, "RGB Source"), "Other");
    EXPECT_EQ(Summary(result, "RGB Gamma"), "2.2");
    EXPECT_EQ(Summary(result, "RGB White Point"), "6500 K");
}

// The job gets the PPD's expert features (fourteen keyword records) while the first fetch runs,
// and the server's once it has completed; a slow server changes only when that is.
TEST_F(ThreadedTintpaneHost, TheJobHasItsExpertRecordsWhileAndAfterTheFetch) {
    struct Case {
        const char* what;
        bool wait;   // for the first fetch's completion
        int delayMs; // of the server's connect; -1: no server
        bool serverRecords;
    };
    const Case cases[] = {
        {"no server, no wait", false, -1, false},
        {"no server, waiting", true, -1, false},
        {"slow server, no wait", false, 1500, false},
        {"slow server, waiting", true, 1500, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tolvsim::ClearFaults();
        if (c.delayMs > 0) {
            tolvsim::InjectFault({"INIT_connect", 0, 0, c.delayMs, false});
        }
        const std::vector<std::string> start =
            c.wait ? std::vector<std::string>{"--wait", "KWFe"} : std::vector<std::string>{};
        DialogResult result = RunFrom(start, {}, c.delayMs >= 0 ? "127.0.0.2" : "");
        const std::vector<std::string> keywords = Records(result, -9);
        EXPECT_TRUE(result.dialogs.empty());
        if (c.serverRecords) {
            EXPECT_EQ(Records(result, 70, "%%BeginFeature: *KWSpotColors").at(0),
                      Feature("*KWSpotColors", "On", "userdict /VKSpotColors true put"));
            EXPECT_EQ(std::count(keywords.begin(), keywords.end(), "*KWRGBSep"), 0);
        } else {
            EXPECT_EQ(keywords.size(), 14u); // mode, two pane features, eleven expert
            EXPECT_EQ(Records(result, 70, "%%BeginFeature: *KWRGBSep").size(), 1u);
        }
    }
}

// A server that never answers: the fetch ends at its bound, the alert tells the server is
// unreachable, and the job keeps the expert records it had.
TEST_F(ThreadedTintpaneHost, AHungServerEndsAtTheBoundWithTheAlert) {
    tolvsim::InjectFault({"INIT_connect", 0, 0, 0, true});
    const auto start = std::chrono::steady_clock::now();
    DialogResult result = RunFrom({"--wait", "KWFe@60", "--answer", "ok"}, {}, "127.0.0.2");
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::seconds(9));
    EXPECT_LT(took, std::chrono::seconds(50));
    EXPECT_EQ(Alerts(result), 1u);
    EXPECT_EQ(Records(result, -9).size(), 14u);
}

// While a hung server is asked, the two-way box still switches it off: the fetch from the PPD
// follows at once, without an alert.
TEST_F(ThreadedTintpaneHost, TheTwoWayBoxSwitchesAHungServerOff) {
    tolvsim::InjectFault({"INIT_connect", 0, 0, 0, true});
    const auto start = std::chrono::steady_clock::now();
    DialogResult result = RunFrom({}, {"--set", "bidi:0=0", "--wait", "KWFe@8"}, "127.0.0.2");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
    EXPECT_EQ(Alerts(result), 0u);
    const auto& actions = result.actions;
    ASSERT_FALSE(actions.empty());
    EXPECT_EQ(actions.back().status, noErr); // the completion came
    EXPECT_EQ(Records(result, -9).size(), 14u);
}

TEST_F(ThreadedTintpaneHost, ExpertDialogOKWithoutAChangeLeavesTheJobAsItWas) {
    const auto before = AllRecords(Run({}));
    DialogResult result = Run({"--click", "Cntl:108", "--answer", "ok"});
    ASSERT_EQ(result.dialogs.size(), 1u);
    EXPECT_EQ(Summary(result, "Print Mode"), "Expert Color");
    EXPECT_EQ(AllRecords(result), before); // expert colour prints with CMYK as standard does
}

TEST_F(ThreadedTintpaneHost, CancelOfTheExpertDialogOpensNoOtherDialog) {
    // The RGB source OTHER is kept with OK; then another source and Cancel: the dialog puts
    // OTHER back without opening the custom RGB dialog again.
    DialogResult result =
        Run({"--ppd", VYR_TINTPANE_TESTDATA "/other-rgb.ppd", "--click", "Cntl:108", "--answer",
             "JXSE:201=4", "--answer", "ok", "--answer", "ok", "--click", "Cntl:108", "--answer",
             "JXSE:201=1", "--answer", "not!"});
    ASSERT_EQ(result.dialogs.size(), 5u) << testing::PrintToString(result.dialogs.size());
    EXPECT_EQ(result.dialogs.at(1).operation.substr(0, 14), "\"Custom RGB\": ");
    EXPECT_NE(result.dialogs.at(4).operation.find("--press not!"), std::string::npos);
    EXPECT_EQ(Summary(result, "RGB Source"), "Other");
}

// A reinitialising Sync rebuilds the pane in place of the old one: the Settings button found by
// its identifier is the new pane's, and one fetch serves both the rebuild and Open.
TEST_F(ThreadedTintpaneHost, AReinitialisedDialogHasOnePaneAndOneFetch) {
    tolvsim::ClearCallLog();
    DialogResult result =
        RunFrom({"--reinit", "--wait", "KWFe"},
                {"--wait", "KWFe@2", "--click", "Cntl:108", "--answer", "ok"}, "127.0.0.2");
    ASSERT_EQ(result.dialogs.size(), 1u);
    EXPECT_EQ(Summary(result, "Print Mode"), "Expert Color");
    EXPECT_EQ(tolvsim::CallsNamed("INIT_connect").size(), 1u);
    ASSERT_GE(result.actions.size(), 2u);
    EXPECT_EQ(result.actions.at(1).status, eventLoopTimedOutErr) // no second completion
        << result.actions.at(1).operation;
    EXPECT_EQ(Summary(result, "*KWSpotColors"), "On"); // the server's features
}

// The choices saved for the colour server go to the job while a slow or hung server is still
// asked, as the dialog that saved them sent them.
TEST_F(ThreadedTintpaneHost, SavedServerChoicesGoToTheJobUntilTheFetchEnds) {
    const DialogResult saving =
        RunFrom({"--wait", "KWFe"},
                {"--click", "Cntl:108", "--answer", "JXSE:201=2", "--answer", "JXSE:207=2",
                 "--answer", "ok", "--ticket-out", TicketFile()},
                "127.0.0.2");
    const auto saved = AllRecords(saving);
    ASSERT_EQ(Records(saving, 70, "%%BeginFeature: *KWRGBOverride NONE\n").size(), 1u);
    ASSERT_EQ(Records(saving, 70, "%%BeginFeature: *KWSpotColors Off\n").size(), 1u);
    for (const char* fault : {"delay:1500", "hang"}) {
        SCOPED_TRACE(fault);
        const DialogResult restored = RunAgain({"--settings", TicketFile(), "--server-fault",
                                                std::string("FEAT_getFeatureList=") + fault});
        EXPECT_EQ(AllRecords(restored), saved);
    }
    fs::remove(TicketFile());
}

// A failed fetch leaves two-way communication off and the job with what a dialog opened with that
// saved state sends: the PPD's own features, not a server's, whether the fetch was for another
// server or for the one whose list was shown.
TEST_F(ThreadedTintpaneHost, AFailedFetchLeavesThePPDsFeaturesAsAFreshDialogHas) {
    struct Case {
        const char* what;
        const char* address; // entered after the features of 127.0.0.2 came
        const char* fault;   // of this run's servers
    };
    const Case cases[] = {
        {"another server", "127.0.0.250", nullptr},
        {"the same server", "127.0.0.2", "INIT_connect=status:-1@2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {
            "--click",  "conf:0", "--answer",     "paed:0=" + std::string(c.address),
            "--answer", "ok",     "--wait",       "KWFe@20",
            "--answer", "ok",     "--ticket-out", TicketFile()};
        if (c.fault != nullptr) {
            args.insert(args.begin(), {"--server-fault", c.fault});
        }
        const DialogResult failed = RunFrom({"--wait", "KWFe"}, args, "127.0.0.2");
        EXPECT_EQ(Alerts(failed), 1u);
        EXPECT_EQ(Records(failed, -9).size(), 14u);
        // The summary, as the expert dialog, shows the PPD's features.
        EXPECT_EQ(Summary(failed, "Spot Color Matching"), "On");
        const DialogResult fresh = RunAgain({"--settings", TicketFile(), "--wait", "KWFe"});
        EXPECT_EQ(Alerts(fresh), 0u); // two-way was saved off
        EXPECT_EQ(AllRecords(failed), AllRecords(fresh));
    }
    fs::remove(TicketFile());
}

// Which expert features take part follows from the values alone: the dialog that chose them and
// a dialog restored from its settings send the same records.
TEST_F(ThreadedTintpaneHost, TheSameSettingsGiveTheSameJobRestoredOrNot) {
    struct Case {
        const char* what;
        std::vector<std::string> answers; // in the expert dialog
        const char* absent;               // the feature that takes no part
    };
    const Case cases[] = {
        {"RGB source none", {"--answer", "JXSE:201=3", "--answer", "ok"}, "*KWRGBSep"},
        {"Defaults", {"--answer", "rvrt", "--answer", "ok"}, "*KWSimSpeed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {"--click", "Cntl:108"};
        args.insert(args.end(), c.answers.begin(), c.answers.end());
        args.insert(args.end(), {"--ticket-out", TicketFile()});
        const DialogResult saving = Run(args);
        EXPECT_TRUE(Records(saving, 70, std::string("%%BeginFeature: ") + c.absent).empty());
        for (const auto& start : {std::vector<std::string>{}, {"--wait", "KWFe"}}) {
            std::vector<std::string> again = {"--settings", TicketFile()};
            again.insert(again.end(), start.begin(), start.end());
            EXPECT_EQ(AllRecords(RunAgain(again)), AllRecords(saving)) << start.size();
        }
    }
    // A dialog that never opened the expert dialog sends what Defaults sends.
    const DialogResult untouched = Run({});
    EXPECT_TRUE(Records(untouched, 70, "%%BeginFeature: *KWSimSpeed").empty());
    fs::remove(TicketFile());
}

// Only a change the user makes opens the custom RGB dialog: Cancel putting back a saved RGB source
// "Other" (whose custom values were cancelled, so none is requested) opens nothing.
TEST_F(ThreadedTintpaneHost, CustomRGBOpensOnlyOnAUserChange) {
    const std::string ppd = VYR_TINTPANE_TESTDATA "/other-rgb.ppd";
    const DialogResult saving =
        Run({"--ppd", ppd, "--click", "Cntl:108", "--answer", "JXSE:201=4", "--answer", "not!",
             "--answer", "ok", "--ticket-out", TicketFile()});
    ASSERT_EQ(saving.dialogs.size(), 3u);
    EXPECT_EQ(saving.dialogs.at(1).operation, "\"Custom RGB\": --press not!");
    const DialogResult restored =
        RunAgain({"--ppd", ppd, "--settings", TicketFile(), "--wait", "KWFe", "--click", "Cntl:108",
                  "--answer", "JXSE:201=1", "--answer", "not!"});
    ASSERT_EQ(restored.dialogs.size(), 2u);
    EXPECT_EQ(restored.dialogs.at(1).operation, "\"Expert Color Settings\": --press not!");
    EXPECT_EQ(Summary(restored, "RGB Source"), "Other");
    fs::remove(TicketFile());
}

// Cancel puts back the custom RGB request with the RGB source: choosing "Other" again, while it is
// chosen and its custom values kept, opens nothing.
TEST_F(ThreadedTintpaneHost, CancelPutsBackTheCustomRGBRequest) {
    DialogResult result = Run({"--ppd",    VYR_TINTPANE_TESTDATA "/other-rgb.ppd",
                               "--click",  "Cntl:108",
                               "--answer", "JXSE:201=4",
                               "--answer", "ok", // custom RGB
                               "--answer", "ok",
                               "--click",  "Cntl:108",
                               "--answer", "JXSE:201=1",
                               "--answer", "not!",
                               "--click",  "Cntl:108",
                               "--answer", "JXSE:201=4",
                               "--answer", "ok"});
    const auto customRGB =
        std::count_if(result.dialogs.begin(), result.dialogs.end(),
                      [](const auto& d) { return d.operation.rfind("\"Custom RGB\"", 0) == 0; });
    EXPECT_EQ(customRGB, 1);
    ASSERT_EQ(result.dialogs.size(), 7u);
    EXPECT_EQ(result.dialogs.back().operation, "\"Expert Color Settings\": --press ok");
}

// The pane asks the server when it is first shown; shown again (the user back from another pane)
// it keeps the features it has.
TEST_F(ThreadedTintpaneHost, ThePaneFetchesOnItsFirstShowOnly) {
    fs::remove_all(mHome);
    fs::create_directories(mHome);
    SaveServerAddress(mHome, "127.0.0.2");
    tolvsim::ClearCallLog();
    pdehost::HostOptions options;
    options.home = mHome.string();
    pdehost::PrintDialog dialog(options);
    std::string error;
    ASSERT_TRUE(dialog.Setup(error)) << error;
    ASSERT_TRUE(dialog.Load(VYR_TINTPANE_BUNDLE, error)) << error;
    const ItemCount before = _CountDispatchedCommands(kCompletion);
    dialog.Start();
    for (int i = 0; i < 400 && _CountDispatchedCommands(kCompletion) == before; ++i) {
        _WaitForEvents(0.05);
    }
    ASSERT_EQ(_CountDispatchedCommands(kCompletion), before + 1);
    pdehost::PanelRun& panel = dialog.Result().panels.at(0);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(panel.intf->vtable->Close(panel.context), noErr);
        EXPECT_EQ(panel.intf->vtable->Open(panel.context), noErr);
        _WaitForEvents(0.2);
    }
    EXPECT_EQ(tolvsim::CallsNamed("INIT_connect").size(), 1u);
    EXPECT_EQ(_CountDispatchedCommands(kCompletion), before + 1);
    const DialogResult& result = pdehost::testsupport::FinishDialog(dialog);
    EXPECT_EQ(Summary(result, "*KWSpotColors"), "On"); // the server's features
}

// A server whose two-way check boxes offer neither on/off spelling: the box picks by position,
// the second option for pure black (the first is off), the first for simulation speed.
TEST_F(ThreadedTintpaneHost, ServerCheckBoxesWithoutOnOffSpellingsPickByPosition) {
    const fs::path servers = mHome.parent_path() / (mHome.filename().string() + "-servers");
    fs::create_directories(servers);
    std::ifstream in(std::string(VYR_TESTDATA) + "/servers/zul-ii-9000.plist");
    std::string server((std::istreambuf_iterator<char>(in)), {});
    const size_t otherSet = server.find("<key>Zul-ii Default</key>");
    const size_t end = server.rfind("</array>", otherSet);
    ASSERT_NE(end, std::string::npos);
    auto setting = [](const char* key, const char* first, const char* second, const char* dflt) {
        return std::string("<dict><key>Key</key><string>") + key + "</string><key>Default</key>" +
               "<string>" + dflt + "</string><key>Values</key><array><string>" + first +
               "</string><string>" + second + "</string></array></dict>";
    };
    server.insert(end, setting("*KWPureBlack", "Fine", "Coarse", "Fine") +
                           setting("*KWSimSpeed", "Quick2", "Slow2", "Slow2"));
    std::ofstream(servers / "zul-ii-9000.plist") << server;
    std::vector<std::string> args = {"--servers", servers.string()};
    args.insert(args.end(), kWithServer.begin(), kWithServer.end());
    args.insert(args.end(), {"--click", "Cntl:108", "--answer", "JXSE:208=1", "--answer",
                             "JXSE:206=1", "--answer", "ok"});
    DialogResult result = Run(args);
    fs::remove_all(servers);
    ASSERT_EQ(result.dialogs.size(), 5u);
    EXPECT_EQ(Summary(result, "*KWPureBlack"), "Coarse");
    EXPECT_EQ(Summary(result, "*KWSimSpeed"), "Quick2");
}

} // namespace
