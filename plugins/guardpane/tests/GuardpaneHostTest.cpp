// Guardpane end to end: the bundle driven by the print-dialog host against the private scheduler,
// whose queues carry the fixture PPDs. Checked are the printers it accepts, its summary pairs,
// and after scripted changes in the panes the PPD dictionary, the preferences file and the
// job-information records.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "CTavrelOptions.h"
#include "GuardpaneTestSupport.h"
#include "pdeutils/JobDataFile.h"
#include "pdeutils/tests/AccessListText.h"
#include "pdeutils/tests/PrivateRamfs.h"
#include "platform/cf/CFStringUTF8.h"
#include "platform/hitoolbox/Gestalt.h"
#include "platform/hitoolbox/Sound.h"
#include "tools/pdehost/PrintDialog.h"
#include "tools/pdehost/tests/HostTestSupport.h"

namespace {

using pdehost::DialogResult;
using pdehost::HostOptions;

// The dialog played step by step, so that a test can look at the window before the panel goes
// (`inspect`) and after it went (`afterwards`, the window still open).
struct HostRun {
    DialogResult result;
    UInt32 beeps = 0;
};

HostRun Drive(const std::vector<std::string>& args,
              const std::function<void(WindowRef)>& inspect = nullptr,
              const std::function<void(WindowRef)>& afterwards = nullptr) {
    HostOptions options;
    std::string error;
    EXPECT_TRUE(pdehost::ParseArguments(args, options, error)) << error;
    HostRun run;
    pdehost::PrintDialog dialog(options);
    EXPECT_TRUE(dialog.Setup(error)) << error;
    EXPECT_TRUE(dialog.Load(options.bundles.at(0), error)) << error;
    dialog.Start();
    const UInt32 beepsBefore = _SysBeepCount();
    EXPECT_TRUE(dialog.ApplyActions(error)) << error;
    run.beeps = _SysBeepCount() - beepsBefore;
    if (inspect) {
        inspect(dialog.Window());
    }
    dialog.Finish();
    if (afterwards) {
        afterwards(dialog.Window());
    }
    EXPECT_TRUE(dialog.Collect(error)) << error;
    run.result = dialog.Result();
    pdehost::RemoveJobDataFiles(run.result);
    return run;
}

ControlRef Find(WindowRef window, OSType signature, SInt32 number) {
    const ControlID id{signature, number};
    ControlRef control = nullptr;
    GetControlByID(window, &id, &control);
    return control;
}

std::string FieldText(WindowRef window, OSType signature, SInt32 number) {
    CFStringRef text = nullptr;
    ControlRef field = Find(window, signature, number);
    if (field == nullptr ||
        GetControlData(field, kControlEntireControl, kControlEditTextCFStringTag, sizeof text,
                       &text, nullptr) != noErr) {
        return "(none)";
    }
    std::string utf8 = CFStringToUTF8(text);
    CFRelease(text);
    return utf8;
}

constexpr OSType kInfo = 0x696E666F; // 'info'

class GuardpaneHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/guardpane-host-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        mHome = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(mHome); }

    // The pdehost arguments for `queue` with the given extra ones.
    std::vector<std::string> Args(const std::string& queue, std::vector<std::string> args = {},
                                  const std::string& home = "") const {
        args.insert(args.begin(),
                    {"--printer", queue, "--home", home.empty() ? mHome : home, "--ppd",
                     std::string(VYR_GUARDPANE_TESTDATA) + "/TavrelZul.ppd"});
        args.push_back(mBundle);
        return args;
    }

    // The dialog for `queue` with the given extra pdehost arguments; the job-data files it
    // wrote are the caller's to remove.
    DialogResult RunKeepingJobData(const std::string& queue, std::vector<std::string> args = {},
                                   const std::string& home = "") {
        args = Args(queue, std::move(args), home);
        HostOptions options;
        std::string error;
        EXPECT_TRUE(pdehost::ParseArguments(args, options, error)) << error;
        DialogResult result;
        EXPECT_TRUE(pdehost::RunDialog(options, result, error)) << error;
        EXPECT_EQ(result.panels.size(), 1u);
        return result;
    }

    // The same, with the job-data files removed.
    DialogResult Run(const std::string& queue, std::vector<std::string> args = {},
                     const std::string& home = "") {
        DialogResult result = RunKeepingJobData(queue, std::move(args), home);
        pdehost::RemoveJobDataFiles(result);
        return result;
    }

    // The entry `key` of the ticket's PPD dictionary ("" when absent).
    static std::string PPDEntry(const DialogResult& result, const std::string& key) {
        const std::string& xml = result.ticketXML;
        const std::string tag = "<key>" + key + "</key>";
        size_t at = xml.find(tag);
        if (at == std::string::npos) {
            return "";
        }
        size_t open = xml.find("<string>", at);
        size_t close = xml.find("</string>", open);
        return xml.substr(open + 8, close - open - 8);
    }

    std::string Preferences(const std::string& queue, const std::string& home = "") const {
        std::ifstream in((home.empty() ? mHome : home) +
                         "/Library/Preferences/com.vanta.Guardpane." + queue + ".plist");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::string mHome;
    std::string mBundle = VYR_GUARDPANE_TEST_BUNDLE; // the plug-in the dialog loads
};

// Which queues the panel accepts, by their PPD's short nickname and *PCFileName.
TEST_F(GuardpaneHostTest, AcceptsOnlyListedTavrelZulQueues) {
    GUARDPANE_NEED_CUPSD();
    struct Case {
        const char* queue;
        OSStatus initialize;
        bool secureAccess; // the server-address field is shown
    } cases[] = {
        {"Zul", noErr, false},         // "Tavrel Zul-ii 9000"
        {"ZulSA", noErr, true},        // ends in "SA"
        {"ZulBare", noErr, false},     // the bare 13 characters
        {"ZulTen", -9530, false},      // "Tavrel Zul": its first 10 characters only
        {"NoShort", -9530, false},     // no short nickname
        {"ZulUnlisted", -9530, false}, // *PCFileName not in the printer list
        {"NoSuchQueue", -9530, false}, // no queue with that printer-info
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.queue);
        bool addressShown = false;
        // The Info pane shown, where the panel has one.
        std::vector<std::string> args;
        if (c.initialize == noErr) {
            args = {"--set", "tvrh:128=6"};
        }
        DialogResult result = Drive(Args(c.queue, args), [&](WindowRef w) {
                                  ControlRef address = Find(w, kInfo, 14);
                                  addressShown = address != nullptr && IsControlVisible(address);
                              }).result;
        ASSERT_EQ(result.panels.size(), 1u);
        const pdehost::PanelRun& panel = result.panels[0];
        EXPECT_EQ(addressShown, c.secureAccess);
        EXPECT_EQ(panel.StatusOf("Initialize"), c.initialize);
        EXPECT_EQ(panel.initialized, c.initialize == noErr);
        if (c.initialize == noErr) {
            EXPECT_EQ(panel.creator, 0x74767258u); // 'tvrX'
            EXPECT_EQ(panel.kind, "com.vanta.print.pde.TavrelOptions");
            EXPECT_EQ(panel.title, "Job Options");
            EXPECT_EQ(panel.maxWidth, 600u);
            EXPECT_EQ(panel.maxHeight, 575u);
        }
    }
}

// pdehost's report for `args`, from a process of its own.
std::string RunHostProcess(const std::vector<std::string>& args, const std::string& report) {
    const pid_t pid = pdehost::testsupport::StartHostProcess(VYR_PDEHOST, args, report);
    if (pid > 0) {
        waitpid(pid, nullptr, 0);
    }
    std::ifstream in(report);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A copy of the bundle whose printer list names no *PCFileName accepts every Tavrel Zul queue,
// the unlisted one too, and still no other printer. The copy has the bundle's identifier, which
// a process knows one bundle by: each dialog runs in a pdehost process of its own.
TEST_F(GuardpaneHostTest, AnEmptyPrinterListAcceptsEveryTavrelZulQueue) {
    GUARDPANE_NEED_CUPSD();
    namespace fs = std::filesystem;
    mBundle = mHome + "/Guardpane.plugin";
    fs::copy(VYR_GUARDPANE_TEST_BUNDLE, mBundle, fs::copy_options::recursive);
    const fs::path list = fs::path(mBundle) / "Contents" / "PrinterList.plist";
    ASSERT_TRUE(fs::exists(list));
    std::ofstream(list, std::ios::trunc)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
           "\t<key>PCFILENAME</key>\n\t<array/>\n</dict>\n</plist>\n";
    const std::pair<const char*, const char*> cases[] = {{"Zul", "Initialize -> 0\n"},
                                                         {"ZulUnlisted", "Initialize -> 0\n"},
                                                         {"ZulTen", "Initialize -> -9530"},
                                                         {"NoShort", "Initialize -> -9530"}};
    for (const auto& [queue, initialize] : cases) {
        SCOPED_TRACE(queue);
        const std::string report =
            RunHostProcess(Args(queue, {}, mHome), mHome + "/report-" + queue + ".txt");
        EXPECT_NE(report.find(initialize), std::string::npos) << report;
        // The host leaves the job-data file for the filter.
        const std::regex jobData("/tmp/Vanta\\.temp[0-9]+");
        for (std::sregex_iterator m(report.begin(), report.end(), jobData), end; m != end; ++m) {
            fs::remove(m->str());
        }
    }
}

TEST_F(GuardpaneHostTest, SummaryHasItsThreeFixedPairs) {
    GUARDPANE_NEED_CUPSD();
    DialogResult result = Run("Zul");
    std::vector<std::pair<std::string, std::string>> expected = {
        {" Print Selected Text Only", " Nope, Print All Text"},
        {" Title 2", "Line 2"},
        {" Title 3", "Line 3"}};
    EXPECT_EQ(result.panels[0].summary, expected);
}

// Changes in four panes reach the PPD dictionary, the preferences and the job information.
TEST_F(GuardpaneHostTest, SyncWritesDictionaryPreferencesAndJobInformation) {
    GUARDPANE_NEED_CUPSD();
    DialogResult result =
        Run("Zul", {"--set", "tvrh:128=1",    "--set", "file:12=1",    "--set", "tvrh:128=2",
                    "--set", "page:10=2",     "--set", "tvrh:128=5",   "--set", "xtra:23=1",
                    "--set", "tvrh:128=4",    "--set", "qual:3=1",     "--set", "tvrh:128=6",
                    "--set", "info:10=Alice", "--set", "info:11=pw12", "--set", "info:12=A note",
                    "--set", "info:13=4711"});
    const pdehost::PanelRun& panel = result.panels[0];
    EXPECT_EQ(panel.StatusOf("Sync"), noErr);
    EXPECT_EQ(PPDEntry(result, "KWSP_Processing"), "ProcessHold");
    EXPECT_EQ(PPDEntry(result, "KWDuplex"), "LongEdge");
    EXPECT_EQ(PPDEntry(result, "KWSP_Mirror"), "True");
    EXPECT_EQ(PPDEntry(result, "KWTrapping"), "True");

    const std::string prefs = Preferences("Zul");
    for (const char* entry :
         {"<key>KWSP_Processing</key>", "<key>KWSP_Mirror</key>", "<string>Alice</string>",
          "<string>A note</string>", "<string>4711</string>"}) {
        EXPECT_NE(prefs.find(entry), std::string::npos) << entry;
    }
    EXPECT_EQ(prefs.find("pw12"), std::string::npos) << "the password is stored scrambled";

    ASSERT_EQ(result.jobData.size(), 1u);
    EXPECT_EQ(result.jobData[0].key, "VYR.PSData.Tavrel");
    std::vector<std::string> lines;
    for (const pdehost::JobRecord& r : result.jobData[0].records) {
        lines.push_back(std::to_string(r.site) + ": " + r.bytes);
    }
    char scrambled[16] = "pw12";
    ASSERT_TRUE(CTavrelOptions::EncryptUserPassword(scrambled, sizeof scrambled));
    std::vector<std::string> expected = {
        "30: %%TAVREL: DocOwner Alice\n", std::string("30: %%TAVREL: Password ") + scrambled + "\n",
        "30: %%TAVREL: DocComment A note\n", "30: %%TAVREL: AccountNumber 4711\n",
        "30: %%TAVREL: SecurePassword \n"};
    EXPECT_EQ(lines, expected);
}

// The preferences a dialog saved are what the next dialog for the queue shows.
TEST_F(GuardpaneHostTest, TheNextDialogShowsTheSavedValues) {
    GUARDPANE_NEED_CUPSD();
    Run("Zul", {"--set", "tvrh:128=2", "--set", "page:10=3", "--set", "info:10=Bob"});
    DialogResult again = Run("Zul");
    EXPECT_EQ(PPDEntry(again, "KWDuplex"), "ShortEdge");
    ASSERT_EQ(again.jobData.size(), 1u);
    EXPECT_EQ(again.jobData[0].records[0].bytes, "%%TAVREL: DocOwner Bob\n");
}

TEST_F(GuardpaneHostTest, OpenOnASheetLeavesTheWindowWhereItIs) {
    GUARDPANE_NEED_CUPSD();
    DialogResult sheet = Run("Zul", {"--sheet"});
    EXPECT_EQ(sheet.panels[0].StatusOf("Open"), noErr);
    EXPECT_TRUE(sheet.windowMoves.empty());
    DialogResult free = Run("Zul");
    ASSERT_FALSE(free.windowMoves.empty());
    EXPECT_EQ(free.windowMoves.back().second, 63);
}

// The Output and Page rules after the user's changes (tab 2 Page, tab 3 Output), as the
// dictionary shows them. "ZulFin" has a booklet-and-fold finisher installed, "Zul" none.
TEST_F(GuardpaneHostTest, FinishingAndPageRules) {
    GUARDPANE_NEED_CUPSD();
    struct Case {
        const char* what;
        const char* queue;
        std::vector<std::string> sets;
        std::vector<std::pair<const char*, const char*>> entries;
    } cases[] = {
        {"folding with a Z tri-fold may go to bin 6",
         "ZulFin",
         {"tvrh:128=3", "outp:29=4", "outp:27=3", "outp:10=6"},
         {{"KWSP_FinishingType", "Folding"}, {"KWFold", "TriFoldZ"}, {"KWOutputBin", "Bin6"}}},
        {"without a finisher folding and bin 6 fall back",
         "Zul",
         {"tvrh:128=3", "outp:29=4", "outp:27=3", "outp:10=6"},
         {{"KWSP_FinishingType", "None"}, {"KWOutputBin", "TopBin"}}},
        {"without a finisher a booklet falls back to none",
         "Zul",
         {"tvrh:128=3", "outp:29=3"},
         {{"KWSP_FinishingType", "None"}}},
        {"punching on the left resets a lower-right staple",
         "ZulFin",
         {"tvrh:128=3", "outp:29=2", "outp:14=2", "outp:15=1", "outp:11=5"},
         {{"KWSP_FinishingType", "StaplePunch"},
          {"KWStapler", "False"},
          {"KWPunchHoleType", "2Even"},
          {"KWPunchEdge", "Left"}}},
        {"punching on the left keeps a staple at the upper left",
         "ZulFin",
         {"tvrh:128=3", "outp:29=2", "outp:14=2", "outp:15=1", "outp:11=2"},
         {{"KWStapler", "1UpLeftS"}, {"KWPunchEdge", "Left"}}},
        {"stapling turns face-up off and collation on",
         "ZulFin",
         {"tvrh:128=2", "page:14=1", "page:15=0", "tvrh:128=3", "outp:29=2", "outp:11=2",
          "tvrh:128=2", "page:18=1"},
         {{"KWStapler", "1UpLeftS"}, {"KWFaceDown", "True"}, {"KWCollate", "True"}}},
        {"no more stapling gives face-up and collation back",
         "ZulFin",
         {"tvrh:128=2", "page:14=1", "page:15=0", "tvrh:128=3", "outp:29=2", "outp:11=2",
          "tvrh:128=2", "page:18=1", "tvrh:128=3", "outp:11=1", "tvrh:128=2", "page:18=0"},
         {{"KWStapler", "False"}, {"KWFaceDown", "False"}, {"KWCollate", "False"}}},
        {"imposition 1 keeps a section size of 2 (4 pages)",
         "Zul",
         {"tvrh:128=2", "page:18=1", "page:19=1", "page:20=2", "page:18=1"},
         {{"KWSP_SS_SecSize", "4"}}},
        {"imposition 2 moves a section size of 2 to 4 (16 pages)",
         "Zul",
         {"tvrh:128=2", "page:18=1", "page:19=1", "page:20=2", "page:19=2"},
         {{"KWSP_SS_SecSize", "16"}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A home of its own: no case starts from what an earlier one saved.
        const std::string home = mHome + "/" + std::to_string(++n);
        std::filesystem::create_directory(home);
        std::vector<std::string> args;
        for (const std::string& set : c.sets) {
            args.insert(args.end(), {"--set", set});
        }
        DialogResult result = Run(c.queue, args, home);
        for (auto [key, value] : c.entries) {
            EXPECT_EQ(PPDEntry(result, key), value) << key;
        }
    }
}

// The Output pane's finishing icons in the window's drawing: each image control shows the picture
// of its current value in its bounds (12 staple, 16 punch, 18 fasten, 30 fold; 999 repeats the
// staple), the landscape set when the landscape button is on; a hidden pane draws none.
TEST_F(GuardpaneHostTest, FinishingIconsAreDrawnInTheirBounds) {
    GUARDPANE_NEED_CUPSD();
    constexpr const char* kStaple = "40,400,104,464";
    constexpr const char* kPunch = "110,400,174,464";
    constexpr const char* kFasten = "180,400,244,464";
    constexpr const char* kFold = "250,400,314,464";
    constexpr const char* kView = "320,400,384,464";
    struct Case {
        const char* what;
        const char* queue;
        std::vector<std::string> sets;
        std::vector<std::pair<const char*, const char*>> images; // (picture, bounds)
    } cases[] = {
        {"no finisher: the pictures of no finishing",
         "Zul",
         {"tvrh:128=3", "outp:29=2", "outp:11=2"},
         {{"StapleNone.png", kStaple},
          {"Punch_None.png", kPunch},
          {"BookletFoldStaple.png", kFasten},
          {"Fold_None.png", kFold},
          {"StapleNone.png", kView}}},
        {"a staple at the upper left, portrait",
         "ZulFin",
         {"tvrh:128=3", "outp:29=2", "outp:11=2"},
         {{"StapleSingleTopLeft.png", kStaple},
          {"Punch_None.png", kPunch},
          {"StapleSingleTopLeft.png", kView}}},
        {"landscape staple and two holes on the left",
         "ZulFin",
         {"tvrh:128=3", "outp:21=1", "outp:29=2", "outp:14=2", "outp:15=1", "outp:11=2"},
         {{"StapleSingleTopLeft_Landscape.png", kStaple},
          {"Punch_2Hole70_Left_Landscape.png", kPunch},
          {"StapleSingleTopLeft_Landscape.png", kView}}},
        {"four holes at the top, portrait",
         "ZulFin",
         {"tvrh:128=3", "outp:29=2", "outp:14=4", "outp:15=3"},
         {{"Punch_4Hole_Top.png", kPunch}}},
        {"a Z tri-fold",
         "ZulFin",
         {"tvrh:128=3", "outp:29=4", "outp:27=3"},
         {{"Fold_TriFoldZ.png", kFold}}},
        {"a booklet folded without staples",
         "ZulFin",
         {"tvrh:128=3", "outp:29=3", "outp:17=2"},
         {{"BookletFold.png", kFasten}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string home = mHome + "/" + std::to_string(++n);
        std::filesystem::create_directory(home);
        std::vector<std::string> args = {"--drawing"};
        for (const std::string& set : c.sets) {
            args.insert(args.end(), {"--set", set});
        }
        DialogResult result = Run(c.queue, args, home);
        for (auto [image, bounds] : c.images) {
            const std::string line = std::string("image ") + image + " in " + bounds;
            EXPECT_NE(std::find(result.drawing.begin(), result.drawing.end(), line),
                      result.drawing.end())
                << line;
        }
    }
    // Another tab shown: the Output pane is hidden and draws no icon.
    DialogResult page = Run("ZulFin", {"--drawing", "--set", "tvrh:128=2"});
    for (const std::string& line : page.drawing) {
        EXPECT_EQ(line.rfind("image ", 0), std::string::npos) << line;
    }
}

// The secure-print button's title after the scripted clicks and answers, and the dialog's result.
struct SecurePrintRun {
    std::string title;
    UInt32 beeps = 0;
    DialogResult result;
};

SecurePrintRun RunSecurePrint(const std::string& home, std::vector<std::string> steps) {
    std::vector<std::string> args = {
        "--printer", "Zul",       "--home",
        home,        "--ppd",     std::string(VYR_GUARDPANE_TESTDATA) + "/TavrelZul.ppd",
        "--set",     "tvrh:128=6"};
    args.insert(args.end(), steps.begin(), steps.end());
    args.push_back(VYR_GUARDPANE_TEST_BUNDLE);
    SecurePrintRun run;
    HostRun host = Drive(args, [&](WindowRef w) {
        CFStringRef title = nullptr;
        ControlRef button = Find(w, kInfo, 15);
        if (button != nullptr && CopyControlTitleAsCFString(button, &title) == noErr) {
            run.title = CFStringToUTF8(title);
            CFRelease(title);
        }
    });
    run.beeps = host.beeps;
    run.result = host.result;
    return run;
}

std::string SecurePasswordRecord(const DialogResult& result) {
    if (result.jobData.empty() || result.jobData[0].records.size() < 5) {
        return "(none)";
    }
    return result.jobData[0].records[4].bytes;
}

std::string Scrambled(const char* password) {
    char text[80];
    std::snprintf(text, sizeof text, "%s", password);
    EXPECT_TRUE(CTavrelOptions::EncryptUserPassword(text, sizeof text));
    return std::string("%%TAVREL: SecurePassword ") + text + "\n";
}

TEST_F(GuardpaneHostTest, SecurePrintPasswordDialog) {
    GUARDPANE_NEED_CUPSD();
    // Two matching entries set the password and retitle the button.
    SecurePrintRun match = RunSecurePrint(mHome, {"--click", "info:15", "--answer", "secp:10=abc9",
                                                  "--answer", "secp:11=abc9", "--answer", "spOK"});
    EXPECT_EQ(match.title, "Disable...");
    EXPECT_EQ(SecurePasswordRecord(match.result), Scrambled("abc9"));

    // A mismatch shows the error sheet with a beep, clears the password and keeps the dialog,
    // which Cancel then ends without a password.
    SecurePrintRun mismatch = RunSecurePrint(
        mHome, {"--click", "info:15", "--answer", "secp:10=abc9", "--answer", "secp:11=abc8",
                "--answer", "spOK", "--answer", "erOK", "--answer", "spCL"});
    EXPECT_EQ(mismatch.title, "Enable...");
    EXPECT_EQ(mismatch.beeps, 1u);
    ASSERT_EQ(mismatch.result.dialogs.size(), 5u);
    EXPECT_EQ(mismatch.result.dialogs[3].operation, "\"Passwords Differ\": --press erOK");
    EXPECT_EQ(mismatch.result.dialogs[4].operation, "\"Secure Print\": --press spCL");
    EXPECT_EQ(SecurePasswordRecord(mismatch.result), "%%TAVREL: SecurePassword \n");

    // Cancel stores nothing; a second click with a password set clears it without a dialog.
    SecurePrintRun cancel = RunSecurePrint(mHome, {"--click", "info:15", "--answer", "secp:10=abc9",
                                                   "--answer", "secp:11=abc9", "--answer", "spCL"});
    EXPECT_EQ(cancel.title, "Enable...");
    EXPECT_EQ(SecurePasswordRecord(cancel.result), "%%TAVREL: SecurePassword \n");
    SecurePrintRun toggled =
        RunSecurePrint(mHome, {"--click", "info:15", "--answer", "secp:10=abc9", "--answer",
                               "secp:11=abc9", "--answer", "spOK", "--click", "info:15"});
    EXPECT_EQ(toggled.title, "Enable...");
    EXPECT_EQ(toggled.result.dialogs.size(), 3u);
    EXPECT_EQ(SecurePasswordRecord(toggled.result), "%%TAVREL: SecurePassword \n");

    // Two equal entries the scrambler cannot carry are refused with a message (they do not
    // differ), and the dialog stays open.
    SecurePrintRun refused =
        RunSecurePrint(mHome, {"--click", "info:15", "--answer", "secp:10=ab;c", "--answer",
                               "secp:11=ab;c", "--answer", "spOK", "--answer", "spCL"});
    EXPECT_EQ(refused.result.alerts,
              std::vector<std::string>{"A password holds letters (A-Z, a-z) and digits only. The "
                                       "password was not taken."});
    ASSERT_EQ(refused.result.dialogs.size(), 4u);
    EXPECT_EQ(refused.result.dialogs[3].operation, "\"Secure Print\": --press spCL");
    EXPECT_EQ(SecurePasswordRecord(refused.result), "%%TAVREL: SecurePassword \n");

    // A paste into the dialog's first field.
    SecurePrintRun pasted =
        RunSecurePrint(mHome, {"--scrap", "Secret7", "--click", "info:15", "--answer", "past",
                               "--answer", "secp:11=Secret7", "--answer", "spOK"});
    EXPECT_EQ(pasted.title, "Disable...");
    EXPECT_EQ(SecurePasswordRecord(pasted.result), Scrambled("Secret7"));
}

// Three committing Syncs with a job password and a secure-print password: one job-data file of
// the panel is left, readable by its owner and the spooler's user only, its records as before.
TEST_F(GuardpaneHostTest, ThreeSyncsLeaveOneJobDataFileForOwnerAndSpoolerOnly) {
    GUARDPANE_NEED_CUPSD();
    DialogResult result = RunKeepingJobData(
        "Zul", {"--set", "tvrh:128=6", "--set", "info:11=pw12", "--click", "info:15", "--answer",
                "secp:10=abc9", "--answer", "secp:11=abc9", "--answer", "spOK", "--syncs", "3"});
    ASSERT_EQ(result.jobData.size(), 1u);
    const std::string path = result.jobData[0].path;
    std::vector<std::string> left;
    for (const std::string& file : result.jobDataWritten) {
        if (std::filesystem::exists(file)) {
            left.push_back(file);
        }
    }
    EXPECT_GE(result.jobDataWritten.size(), 3u);
    EXPECT_EQ(left, std::vector<std::string>{path});
    EXPECT_EQ(AccessListText(path), "user::rw-\nuser:lp:r--\ngroup::---\nmask::r--\nother::---\n");
    char password[16] = "pw12";
    ASSERT_TRUE(CTavrelOptions::EncryptUserPassword(password, sizeof password));
    ASSERT_EQ(result.jobData[0].records.size(), 5u);
    EXPECT_EQ(result.jobData[0].records[1].bytes,
              std::string("%%TAVREL: Password ") + password + "\n");
    EXPECT_EQ(SecurePasswordRecord(result), Scrambled("abc9"));
    pdehost::RemoveJobDataFiles(result);
}

// /tmp on a file system without access lists (ramfs, in a private mount name space). With a job
// password or a secure-print password the records cannot be kept from other users: no job-data
// file is written, Sync fails and the user is told why. Without one they are written readable by
// everyone, and the user is told that.
TEST_F(GuardpaneHostTest, WithoutAccessListsOnlyJobDataWithoutPasswordIsWrittenAndTheUserIsTold) {
    GUARDPANE_NEED_CUPSD();
    const char* const kNotSent =
        "The job was not sent: its passwords would be readable by every user of this computer.";
    struct Case {
        const char* what;
        std::vector<std::string> args;
        OSStatus sync;
        const char* alert;
        const char* files; // the job-data files left, as PrintFileModes shows them
    } const cases[] = {
        {"a job password", {"--set", "info:11=pw12"}, kJobDataNotPrivateErr, kNotSent, ""},
        {"a secure-print password only",
         {"--click", "info:15", "--answer", "secp:10=abc9", "--answer", "secp:11=abc9", "--answer",
          "spOK"},
         kJobDataNotPrivateErr,
         kNotSent,
         ""},
        {"no password",
         {},
         noErr,
         "The print job's settings can be read by every user of this computer.",
         "file /tmp/Vanta\\.temp[0-9]+ mode 644\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> extra = {"--set", "tvrh:128=6", "--ticket-out",
                                          "/tmp/ticket.plist"};
        extra.insert(extra.end(), c.args.begin(), c.args.end());
        std::vector<std::string> args = Args("Zul", extra, "/tmp/home");
        args.insert(args.begin(), VYR_PDEHOST);
        const ramfs_test::RamfsRun run = ramfs_test::RunWithRamfsAt("/tmp", [&args] {
            mkdir("/tmp/home", 0700);
            const int code = ramfs_test::RunProgram(args);
            std::printf("== files\n");
            std::fflush(stdout);
            ramfs_test::PrintFileModes("/tmp", "Vanta.temp");
            return code;
        });
        if (run.skipped) {
            GTEST_SKIP() << "no private mount name space here";
        }
        EXPECT_NE(run.output.find("  Sync -> " + std::to_string(c.sync) + "\n"), std::string::npos)
            << run.output;
        EXPECT_NE(run.output.find(std::string("\nAlerts:\n  ") + c.alert + "\n\n"),
                  std::string::npos)
            << run.output;
        EXPECT_TRUE(
            std::regex_search(run.output, std::regex(std::string("== files\n") + c.files + "$")))
            << run.output;
    }
}

// Keys typed into the Info pane's fields: each field keeps to its limit, editing keys still work
// at the limit, and the password field takes letters and digits only (each refusal beeps).
TEST_F(GuardpaneHostTest, InfoFieldKeyFilters) {
    GUARDPANE_NEED_CUPSD();
    struct Case {
        const char* field; // clicked first, so that it has the focus
        const char* keys;
        int record; // the job-information record that shows the field
        const char* expected;
        UInt32 beeps;
    } cases[] = {
        {"info:10", "abcdefghijklmnopqrstuvwxyz01", 0,
         "%%TAVREL: DocOwner abcdefghijklmnopqrstuvwx\n", 4},
        {"info:10", "abcdefghijklmnopqrstuvwx\\b\\<Z", 0,
         "%%TAVREL: DocOwner abcdefghijklmnopqrstuvZw\n", 0},
        {"info:13", "1234567890123456789012345678901234", 3,
         "%%TAVREL: AccountNumber 12345678901234567890123456789012\n", 2},
        {"info:12", "x,y", 2, "%%TAVREL: DocComment x<2C>y\n", 0},
        {"info:11", "ab!c 123456789", 1, "", 6},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        const std::string home = mHome + "/" + std::to_string(++n);
        std::filesystem::create_directory(home);
        const UInt32 before = _SysBeepCount();
        DialogResult result =
            Run("Zul", {"--set", "tvrh:128=6", "--click", c.field, "--type", c.keys}, home);
        EXPECT_EQ(_SysBeepCount() - before, c.beeps);
        ASSERT_EQ(result.jobData.size(), 1u);
        const std::string& record = result.jobData[0].records[size_t(c.record)].bytes;
        if (c.record == 1) {
            char scrambled[32] = "abc12345";
            ASSERT_TRUE(CTavrelOptions::EncryptUserPassword(scrambled, sizeof scrambled));
            EXPECT_EQ(record, std::string("%%TAVREL: Password ") + scrambled + "\n");
        } else {
            EXPECT_EQ(record, c.expected);
        }
    }
}

std::string Repeated(const std::string& text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i) {
        result += text;
    }
    return result;
}

// A field's limit counts the bytes its record holds (UTF-8), so what the field shows is what the
// job and the next dialog get: typing stops at the limit, each refused key beeps, and the
// action's line says how often. 200 "é" (2 bytes each) fill the comment's 254 bytes with 127.
TEST_F(GuardpaneHostTest, TypedTextStopsWhereTheRecordIsFull) {
    GUARDPANE_NEED_CUPSD();
    const std::string e = "\xC3\xA9";             // é
    const std::string smile = "\xF0\x9F\x98\x80"; // U+1F600, two UTF-16 units
    struct Case {
        const char* field;
        std::string typed, kept;
        int record; // the job-information record of the field
        const char* keyword;
        UInt32 beeps;
    } cases[] = {
        {"info:12", Repeated(e, 200), Repeated(e, 127), 2, "DocComment", 73},
        {"info:12", Repeated(smile, 100), Repeated(smile, 63), 2, "DocComment", 37},
        {"info:10", Repeated(e, 30), Repeated(e, 12), 0, "DocOwner", 18},
        {"info:13", "a" + Repeated(smile, 9), "a" + Repeated(smile, 7), 3, "AccountNumber", 2},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.keyword + " " + std::to_string(n));
        const std::string home = mHome + "/" + std::to_string(++n);
        std::filesystem::create_directory(home);
        const SInt32 number = std::stoi(std::string(c.field).substr(5));
        std::string shown;
        HostRun typed =
            Drive(Args("Zul", {"--set", "tvrh:128=6", "--click", c.field, "--type", c.typed}, home),
                  [&](WindowRef w) { shown = FieldText(w, kInfo, number); });
        EXPECT_EQ(shown, c.kept);
        ASSERT_EQ(typed.result.actions.size(), 3u);
        EXPECT_EQ(typed.result.actions[2].beeps, c.beeps);
        const std::string report = pdehost::FormatReport(HostOptions{}, typed.result);
        EXPECT_NE(report.find(" -> 0; beeps: " + std::to_string(c.beeps) + "\n"), std::string::npos)
            << report;
        ASSERT_EQ(typed.result.jobData.size(), 1u);
        EXPECT_EQ(typed.result.jobData[0].records[size_t(c.record)].bytes,
                  std::string("%%TAVREL: ") + c.keyword + " " + c.kept + "\n");
        std::string next;
        Drive(Args("Zul", {"--set", "tvrh:128=6"}, home),
              [&](WindowRef w) { next = FieldText(w, kInfo, number); });
        EXPECT_EQ(next, c.kept) << "the next dialog";
    }
}

// A text put into a field past its key filter and longer than the field's limit is not cut to
// fit when the panel reads it: it is refused whole, the user is told, and the record keeps its
// value (here the 200 "é" would have been 127 in the job).
TEST_F(GuardpaneHostTest, AFieldHoldingMoreThanItsLimitIsNotCut) {
    GUARDPANE_NEED_CUPSD();
    DialogResult result =
        Run("Zul", {"--set", "tvrh:128=6", "--set", "info:12=" + Repeated("\xC3\xA9", 200)});
    EXPECT_EQ(result.alerts, std::vector<std::string>{"The text is longer than the field holds. "
                                                      "It was not taken."});
    ASSERT_EQ(result.jobData.size(), 1u);
    EXPECT_EQ(result.jobData[0].records[2].bytes, "%%TAVREL: DocComment \n");
}

// A paste longer than a visible field keeps what fits, whole characters from its start, in place
// of the selection: one beep and no message, the field shows what was kept (the owner keeps 24 of
// 30 characters, the comment 127 of 128 "é", the account number's paste gives way to the text
// after the caret). A password field refuses such a paste whole and says so, for the user cannot
// see what a cut one would hold: the Info pane's 8 letters and the secure-print password's 32.
TEST_F(GuardpaneHostTest, APasteLongerThanItsFieldKeepsWhatFitsButAPasswordIsRefused) {
    GUARDPANE_NEED_CUPSD();
    const char* const kTooLong = "The text is longer than the field holds. It was not pasted.";
    const std::string thirty = "abcdefghijklmnopqrstuvwxyz1234";
    std::string owner, comment, account;
    HostRun run = Drive(
        Args("Zul",
             {"--set",   "tvrh:128=6", "--click", "info:11", "--scrap", "abcd1234x",
              "--press", "past",       "--click", "info:10", "--scrap", thirty,
              "--press", "past",       "--click", "info:12", "--scrap", Repeated("\xC3\xA9", 128),
              "--press", "past",       "--click", "info:13", "--type",  "4711-0042\\<\\<\\<\\<\\<",
              "--scrap", thirty,       "--press", "past"}),
        [&](WindowRef w) {
            owner = FieldText(w, kInfo, 10);
            comment = FieldText(w, kInfo, 12);
            account = FieldText(w, kInfo, 13);
        });
    const std::string keptAccount = "4711" + thirty.substr(0, 23) + "-0042";
    EXPECT_EQ(owner, thirty.substr(0, 24));
    EXPECT_EQ(comment, Repeated("\xC3\xA9", 127));
    EXPECT_EQ(account, keptAccount);
    EXPECT_EQ(run.result.alerts, std::vector<std::string>{kTooLong});
    ASSERT_EQ(run.result.actions.size(), 14u);
    for (size_t paste : {3u, 6u, 9u, 13u}) {
        EXPECT_EQ(run.result.actions[paste].beeps, 1u) << "action " << paste;
    }
    const std::string report = pdehost::FormatReport(HostOptions{}, run.result);
    EXPECT_NE(report.find("--press past -> 0; beeps: 1\n"), std::string::npos) << report;
    ASSERT_EQ(run.result.jobData.size(), 1u);
    const auto& records = run.result.jobData[0].records;
    EXPECT_EQ(records[0].bytes, "%%TAVREL: DocOwner " + thirty.substr(0, 24) + "\n");
    EXPECT_EQ(records[1].bytes, "%%TAVREL: Password \n");
    EXPECT_EQ(records[2].bytes, "%%TAVREL: DocComment " + Repeated("\xC3\xA9", 127) + "\n");
    EXPECT_EQ(records[3].bytes, "%%TAVREL: AccountNumber " + keptAccount + "\n");

    SecurePrintRun secure =
        RunSecurePrint(mHome, {"--scrap", std::string(33, 'a'), "--click", "info:15", "--answer",
                               "past", "--answer", "spCL"});
    EXPECT_EQ(secure.result.alerts, std::vector<std::string>{kTooLong});
    EXPECT_EQ(secure.title, "Enable...");
    EXPECT_EQ(SecurePasswordRecord(secure.result), "%%TAVREL: SecurePassword \n");
}

// A stored text was valid when it was stored: one longer than its field's limit (an owner of 20
// "é", 40 bytes, for a limit of 24) is shown, sent with the job and kept in the preferences as it
// stands, and no alert says otherwise. One longer than the 255 bytes a job option holds is cut
// at a character's end, a password that long is not taken (a cut one cannot be seen), and the
// user is told once, however often the dialog reads the preferences; the job and the
// preferences get what the field shows.
TEST_F(GuardpaneHostTest, AStoredTextIsTakenAsItStands) {
    GUARDPANE_NEED_CUPSD();
    const std::string e = "\xC3\xA9"; // é
    // 300 letters scrambled: two scrambled halves of 150, a whole number of key rounds each.
    char half[2 * 150 + 1] = {};
    std::fill_n(half, 150, 'a');
    ASSERT_TRUE(CTavrelOptions::EncryptUserPassword(half, sizeof half));
    struct Case {
        const char* key;
        std::string stored, kept;
        SInt32 field;
        int record;
        const char* keyword;
        std::vector<std::string> alerts;
    } const cases[] = {
        {"TavrelInfo_OwnerText", Repeated(e, 20), Repeated(e, 20), 10, 0, "DocOwner", {}},
        {"TavrelInfo_CommentText",
         Repeated(e, 130),
         Repeated(e, 127),
         12,
         2,
         "DocComment",
         {"A saved text was longer than the 255 bytes a job option holds. It was cut to fit."}},
        {"TavrelInfo_PasswordText",
         std::string(half) + half,
         "",
         11,
         1,
         "Password",
         {"The saved password cannot be read back: it is damaged or longer than the 255 bytes a "
          "job option holds. It was not taken."}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const std::string home = mHome + "/" + std::to_string(++n);
        std::filesystem::create_directories(home + "/Library/Preferences");
        std::ofstream(home + "/Library/Preferences/com.vanta.Guardpane.Zul.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>"
            << c.key << "</key><string>" << c.stored << "</string></dict></plist>\n";
        std::string shown;
        HostRun run = Drive(Args("Zul", {"--set", "tvrh:128=6"}, home),
                            [&](WindowRef w) { shown = FieldText(w, kInfo, c.field); });
        EXPECT_EQ(run.result.alerts, c.alerts);
        EXPECT_EQ(shown, c.kept);
        ASSERT_EQ(run.result.jobData.size(), 1u);
        EXPECT_EQ(run.result.jobData[0].records[size_t(c.record)].bytes,
                  std::string("%%TAVREL: ") + c.keyword + " " + c.kept + "\n");
        const std::string prefs = Preferences("Zul", home);
        EXPECT_NE(prefs.find("<string>" + c.kept + "</string>"), std::string::npos) << prefs;
        if (c.kept != c.stored) {
            EXPECT_EQ(prefs.find(c.stored), std::string::npos) << prefs;
        }
    }
}

// The Quality pane's gloss control gives the two values the dictionary knows: 2 is gloss.
TEST_F(GuardpaneHostTest, GlossIsSwitchedOnAndOffInTheQualityPane) {
    GUARDPANE_NEED_CUPSD();
    const std::pair<const char*, const char*> cases[] = {{"qual:34=2", "True"},
                                                         {"qual:34=1", "False"}};
    int n = 0;
    for (const auto& [set, gloss] : cases) {
        SCOPED_TRACE(set);
        const std::string home = mHome + "/" + std::to_string(++n);
        std::filesystem::create_directory(home);
        DialogResult result = Run("Zul", {"--set", "tvrh:128=4", "--set", set}, home);
        EXPECT_EQ(PPDEntry(result, "KWSP_GlossPrint"), gloss);
    }
}

// The server address stored for the printer in the per-user printer address list is what the
// secure-access Info pane shows, and what its preferences keep.
TEST_F(GuardpaneHostTest, TheStoredServerAddressShowsInTheInfoPane) {
    GUARDPANE_NEED_CUPSD();
    const std::string folder = mHome + "/Library/Preferences";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/VYR.TolvanePrinter.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><array>"
           "<string>ZulSA</string><string>10.1.2.3</string><true/></array></plist>\n";
    std::string shown;
    Drive(Args("ZulSA", {"--set", "tvrh:128=6"}),
          [&](WindowRef w) { shown = FieldText(w, kInfo, 14); });
    EXPECT_EQ(shown, "10.1.2.3");
    EXPECT_NE(Preferences("ZulSA").find("<string>10.1.2.3</string>"), std::string::npos);
}

// On systems after 10.4 the default button's handler is installed for the simulated hit: it goes
// with the panel at Terminate, so a later hit finds no handler of a freed panel (ASan).
TEST_F(GuardpaneHostTest, TheDefaultButtonHandlerGoesWithThePanelOnLaterSystems) {
    GUARDPANE_NEED_CUPSD();
    ASSERT_EQ(SetGestaltValue(gestaltSystemVersionMinor, 5), noErr);
    OSStatus hit = noErr;
    Drive(Args("Zul"), nullptr, [&](WindowRef w) {
        ControlRef button = nullptr;
        ASSERT_EQ(GetWindowDefaultButton(w, &button), noErr);
        EventRef event = nullptr;
        ASSERT_EQ(CreateEvent(nullptr, kEventClassControl, kEventControlSimulateHit, 0,
                              kEventAttributeUserEvent, &event),
                  noErr);
        SetEventParameter(event, kEventParamDirectObject, typeControlRef, sizeof button, &button);
        hit = SendEventToEventTarget(event, GetControlEventTarget(button));
        ReleaseEvent(event);
    });
    SetGestaltValue(gestaltSystemVersionMinor, 4);
    EXPECT_EQ(hit, noErr); // the toolkit's own handling of the hit
}

// Pastes follow the fields' filters: the password field takes letters and digits only (a refused
// paste changes nothing and says why), and no field takes what the preferences cannot keep.
TEST_F(GuardpaneHostTest, PastesFollowTheFieldsFilters) {
    GUARDPANE_NEED_CUPSD();
    HostRun run =
        Drive(Args("Zul", {"--set", "tvrh:128=6", "--click", "info:11", "--scrap", "ab;cd",
                           "--press", "past", "--scrap", "Secret7", "--press", "past", "--click",
                           "info:10", "--scrap", "Ann\xEF\xBF\xBF", "--press", "past"}));
    const std::vector<std::string> alerts = {
        "A password holds letters (A-Z, a-z) and digits only. The text was not pasted.",
        "The text holds characters that cannot be kept (control characters or U+FFFF). It was "
        "not pasted."};
    EXPECT_EQ(run.result.alerts, alerts);
    EXPECT_EQ(run.beeps, 2u);
    ASSERT_EQ(run.result.jobData.size(), 1u);
    const auto& records = run.result.jobData[0].records;
    char scrambled[32] = "Secret7";
    ASSERT_TRUE(CTavrelOptions::EncryptUserPassword(scrambled, sizeof scrambled));
    EXPECT_EQ(records[0].bytes, "%%TAVREL: DocOwner \n");
    EXPECT_EQ(records[1].bytes, std::string("%%TAVREL: Password ") + scrambled + "\n");
}

// Texts put into the Info fields that the record cannot keep are not taken, and the user is told:
// a password the scrambler cannot carry is never sent empty, and an owner the preferences cannot
// store does not cost the dialog's other choices. Typing such a character is refused with a beep.
TEST_F(GuardpaneHostTest, InfoTextsTheRecordCannotKeepAreRefused) {
    GUARDPANE_NEED_CUPSD();
    DialogResult set =
        Run("Zul", {"--set", "tvrh:128=2", "--set", "page:10=2", "--set", "tvrh:128=6", "--set",
                    "info:10=Ann\xEF\xBF\xBF", "--set", "info:11=ab;cd", "--set",
                    "info:13=47\x01"
                    "11"});
    EXPECT_EQ(set.panels[0].StatusOf("Sync"), noErr);
    EXPECT_EQ(set.alerts.size(), 3u);
    ASSERT_EQ(set.jobData.size(), 1u);
    EXPECT_EQ(set.jobData[0].records[0].bytes, "%%TAVREL: DocOwner \n");
    EXPECT_EQ(set.jobData[0].records[1].bytes, "%%TAVREL: Password \n");
    EXPECT_EQ(set.jobData[0].records[3].bytes, "%%TAVREL: AccountNumber \n");
    DialogResult next = Run("Zul");
    EXPECT_EQ(PPDEntry(next, "KWDuplex"), "LongEdge") << "the other choices were saved";

    const std::string home = mHome + "/typed";
    std::filesystem::create_directory(home);
    HostRun typed = Drive(Args("Zul",
                               {"--set", "tvrh:128=6", "--click", "info:10", "--type",
                                "A\xEF\xBF\xBF"
                                "B"},
                               home));
    EXPECT_EQ(typed.beeps, 1u);
    ASSERT_EQ(typed.result.jobData.size(), 1u);
    EXPECT_EQ(typed.result.jobData[0].records[0].bytes, "%%TAVREL: DocOwner AB\n");
}

// Preferences that cannot be written (here the folder cannot be made) are reported to the user,
// and Sync does not report success.
TEST_F(GuardpaneHostTest, PreferencesThatCannotBeWrittenAreReported) {
    GUARDPANE_NEED_CUPSD();
    std::ofstream(mHome + "/Library") << "not a folder";
    DialogResult result = Run("Zul", {"--set", "tvrh:128=2", "--set", "page:10=2"});
    EXPECT_EQ(result.panels[0].StatusOf("Sync"), kTavrelPreferencesNotSaved);
    ASSERT_FALSE(result.alerts.empty());
    EXPECT_EQ(result.alerts.back(), "Your choices could not be saved for the next print dialog: "
                                    "the preferences file cannot be written.");
    EXPECT_EQ(PPDEntry(result, "KWDuplex"), "LongEdge") << "the job still gets the choices";
}

} // namespace
