// Guardpane end to end: the bundle driven by the print-dialog host against the private scheduler,
// whose queues carry the fixture PPDs. Checked are the printers it accepts, its summary pairs,
// and after scripted changes in the panes the PPD dictionary, the preferences file and the
// job-information records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CTavrelOptions.h"
#include "GuardpaneTestSupport.h"
#include "pdeutils/tests/AccessListText.h"
#include "platform/cf/CFStringUTF8.h"
#include "platform/hitoolbox/Sound.h"
#include "tools/pdehost/PrintDialog.h"

namespace {

using pdehost::DialogResult;
using pdehost::HostOptions;

class GuardpaneHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/guardpane-host-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        mHome = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(mHome); }

    // The dialog for `queue` with the given extra pdehost arguments; the job-data files it
    // wrote are the caller's to remove.
    DialogResult RunKeepingJobData(const std::string& queue, std::vector<std::string> args = {},
                                   const std::string& home = "") {
        args.insert(args.begin(),
                    {"--printer", queue, "--home", home.empty() ? mHome : home, "--ppd",
                     std::string(VYR_GUARDPANE_TESTDATA) + "/TavrelZul.ppd"});
        args.push_back(mBundle);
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

    std::string Preferences(const std::string& queue) const {
        std::ifstream in(mHome + "/Library/Preferences/com.vanta.Guardpane." + queue + ".plist");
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
        DialogResult result = Run(c.queue, {"--drawing"});
        const pdehost::PanelRun& panel = result.panels[0];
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

// A copy of the bundle whose printer list names no *PCFileName accepts every Tavrel Zul queue,
// the unlisted one too, and still no other printer.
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
    const std::pair<const char*, OSStatus> cases[] = {
        {"Zul", noErr}, {"ZulUnlisted", noErr}, {"ZulTen", -9530}, {"NoShort", -9530}};
    for (const auto& [queue, initialize] : cases) {
        SCOPED_TRACE(queue);
        DialogResult result = Run(queue);
        ASSERT_EQ(result.panels.size(), 1u);
        EXPECT_EQ(result.panels[0].StatusOf("Initialize"), initialize);
        EXPECT_EQ(result.panels[0].initialized, initialize == noErr);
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
    HostOptions options;
    std::string error;
    EXPECT_TRUE(pdehost::ParseArguments(args, options, error)) << error;
    SecurePrintRun run;
    pdehost::PrintDialog dialog(options);
    EXPECT_TRUE(dialog.Setup(error)) << error;
    EXPECT_TRUE(dialog.Load(VYR_GUARDPANE_TEST_BUNDLE, error)) << error;
    dialog.Start();
    const UInt32 beepsBefore = _SysBeepCount();
    EXPECT_TRUE(dialog.ApplyActions(error)) << error;
    run.beeps = _SysBeepCount() - beepsBefore;
    const ControlID id{0x696E666F, 15}; // 'info'
    ControlRef button = nullptr;
    EXPECT_EQ(GetControlByID(dialog.Window(), &id, &button), noErr);
    CFStringRef title = nullptr;
    if (button != nullptr && CopyControlTitleAsCFString(button, &title) == noErr) {
        run.title = CFStringToUTF8(title);
        CFRelease(title);
    }
    dialog.Finish();
    EXPECT_TRUE(dialog.Collect(error)) << error;
    run.result = dialog.Result();
    pdehost::RemoveJobDataFiles(run.result);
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

} // namespace
