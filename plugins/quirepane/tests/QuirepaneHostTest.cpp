// Quirepane end to end: the bundle driven by the print-dialog host, the mixed-media setup made
// by scripted actions in the Mixed Media window and its sheets; checked are the ticket
// dictionary, the exact job record and the summary lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/hitoolbox/Sound.h"

#include "plugins/quirepane/tests/QuirepaneTestSupport.h"
#include "tools/pdehost/PrintDialog.h"

namespace {

using namespace quirepane_test;
using pdehost::DialogResult;

// Runs the dialog with these arguments on the fixture PPD.
DialogResult RunHost(const std::string& ppd, std::vector<std::string> args, bool ranOk = true) {
    args.insert(args.begin(), {"--ppd", Fixture(ppd), VYR_QUIREPANE_BUNDLE});
    pdehost::HostOptions options;
    std::string error;
    EXPECT_TRUE(pdehost::ParseArguments(args, options, error)) << error;
    DialogResult result;
    EXPECT_EQ(pdehost::RunDialog(options, result, error), ranOk) << error;
    pdehost::RemoveJobDataFiles(result);
    return result;
}

std::string Record81(const DialogResult& result) {
    for (const pdehost::JobDataFile& file : result.jobData) {
        for (const pdehost::JobRecord& record : file.records) {
            if (record.site == 81) {
                return record.bytes;
            }
        }
    }
    return "(no record at site 81)";
}

// Define; a page range 1-3,7 on heavy paper (saved, then closed); a blank after the last page;
// linked covers on plain paper; chapters 5,9 finished separately; OK. The extra actions go into
// the page-range sheet before its pages are typed, after its Save, and into the blank sheet
// before its position is chosen.
std::vector<std::string> Define(const std::vector<std::string>& rangeFirst = {},
                                const std::vector<std::string>& rangeAfter = {},
                                const std::vector<std::string>& blankFirst = {}) {
    std::vector<std::string> args = {"--click", "Cntl:110", "--in", "Mixed Media",
                                     "--click", "MMui:303", "--in", "Page Range"};
    args.insert(args.end(), rangeFirst.begin(), rangeFirst.end());
    args.insert(args.end(),
                {"--set", "MMui:343=1-3,7", "--set", "MMui:34201=2", "--press", "save"});
    args.insert(args.end(), rangeAfter.begin(), rangeAfter.end());
    args.insert(args.end(), {"--press", "clos", "--in", "Mixed Media", "--click", "MMui:304",
                             "--in", "Insert Blank"});
    args.insert(args.end(), blankFirst.begin(), blankFirst.end());
    args.insert(args.end(),
                {"--set",   "MMui:352=3",  "--set",   "MMui:351=2",  "--press", "save",
                 "--press", "clos",        "--in",    "Mixed Media", "--click", "MMui:302",
                 "--in",    "Cover Media", "--set",   "MMui:320=1",  "--set",   "MMui:32301=1",
                 "--press", "save",        "--in",    "Mixed Media", "--set",   "MMui:300=5,9",
                 "--set",   "MMui:301=1",  "--press", "ok  "});
    return args;
}

const std::vector<std::string> kDefineEverything = Define();

TEST(QuirepaneHostTest, EntriesMadeInTheWindowReachTheTicketTheJobAndTheSummary) {
    DialogResult result = RunHost("mixed.ppd", kDefineEverything);
    ASSERT_EQ(result.panels.size(), 1u);
    const pdehost::PanelRun& panel = result.panels[0];
    EXPECT_EQ(panel.StatusOf("Initialize"), noErr);
    EXPECT_EQ(panel.StatusOf("Sync"), noErr);
    for (const pdehost::PDECall& action : result.actions) {
        EXPECT_EQ(action.status, noErr) << action.operation;
    }
    EXPECT_EQ(Record81(result), "%%BeginFeature: *SubsetFinishing True\n%%EndFeature\n"
                                "%%BeginFeature: *Chapters 5,9\n%%EndFeature\n"
                                "%%BeginFeature: *RangeNum0 1-3,7\n%%EndFeature\n"
                                "%%BeginFeature: *RangeProp0_0 KWMediaType:Heavy\n%%EndFeature\n"
                                "%%BeginFeature: *RangeNum1 -1^\n%%EndFeature\n"
                                "%%BeginFeature: *RangeProp1_0 KWMMInsType:Blank\n%%EndFeature\n"
                                "%%BeginFeature: *RangeNum2 1\n%%EndFeature\n"
                                "%%BeginFeature: *RangeProp2_1 KWMediaType:Plain\n%%EndFeature\n"
                                "%%BeginFeature: *RangeProp2_3 KWMMCover:Both\n%%EndFeature\n"
                                "%%BeginFeature: *RangeNum3 -1\n%%EndFeature\n"
                                "%%BeginFeature: *RangeProp3_1 KWMediaType:Plain\n%%EndFeature\n"
                                "%%BeginFeature: *RangeProp3_3 KWMMCover:Both\n%%EndFeature\n");
    const std::string& ticket = result.ticketXML;
    for (const char* expected : {
             "<key>com.vanta.print.pde.Quirepane.MixedMediaKey</key>",
             "<key>SaveNum0.NumDataModels</key>\n\t\t<string>4</string>",
             "<key>SaveNum0.0.PageRangeString</key>\n\t\t<string>1-3,7</string>",
             "<key>SaveNum0.0.ControlValue.*KWMediaType</key>\n\t\t<string>2</string>",
             "<key>SaveNum0.0.ControlValue.*KWPunch</key>\n\t\t<string>-1</string>",
             "<key>SaveNum0.1.BlankPageNumber</key>\n\t\t<string>-1</string>",
             "<key>SaveNum0.1.blankWhere</key>\n\t\t<string>2</string>",
             "<key>SaveNum0.2.isFrontCover</key>\n\t\t<string>1</string>",
             "<key>SaveNum0.3.isFrontCover</key>\n\t\t<string>0</string>",
             "<key>SaveNum0.ChapterString</key>\n\t\t<string>5,9</string>",
             "<key>SaveNum0.FinishSeperately</key>\n\t\t<string>1</string>",
         }) {
        EXPECT_NE(ticket.find(expected), std::string::npos) << expected;
    }
    ASSERT_GE(panel.summary.size(), 3u);
    EXPECT_EQ(panel.summary[0], (std::pair<std::string, std::string>("Media Type", "Plain Paper")));
    EXPECT_EQ(panel.summary[1],
              (std::pair<std::string, std::string>("Paper Source", "Auto Select")));
    EXPECT_EQ(panel.summary[2], (std::pair<std::string, std::string>("Page Size", "US Letter")));
}

// Cancel in the Mixed Media window puts back the setup cached by Define: the page range saved
// meanwhile is gone, and the job carries no entry.
TEST(QuirepaneHostTest, CancelInTheWindowLeavesTheSetupAsItWas) {
    DialogResult result =
        RunHost("mixed.ppd", {"--click", "Cntl:110", "--in", "Mixed Media", "--click", "MMui:303",
                              "--in", "Page Range", "--set", "MMui:343=2", "--press", "save",
                              "--in", "Mixed Media", "--press", "not!"});
    EXPECT_EQ(Record81(result), "%%BeginFeature: *SubsetFinishing False\n%%EndFeature\n"
                                "%%BeginFeature: *Chapters \n%%EndFeature\n");
    EXPECT_NE(result.ticketXML.find("<key>SaveNum0.NumDataModels</key>\n\t\t<string>0</string>"),
              std::string::npos);
}

// Pages a sheet refuses are never saved: a setup made after a refusal gives the job exactly what
// the same setup gives without it, and each refusal beeps.
TEST(QuirepaneHostTest, RefusedPagesLeaveTheSetupAsWithoutThem) {
    const std::string expected = Record81(RunHost("mixed.ppd", kDefineEverything));
    ASSERT_NE(expected.find("*RangeNum0 1-3,7\n"), std::string::npos) << expected;
    auto refuse = [](const char* field, const char* text) {
        return std::vector<std::string>{"--set", std::string(field) + "=" + text, "--press",
                                        "save"};
    };
    const struct {
        const char* what;
        std::vector<std::string> args;
    } cases[] = {
        {"5-", Define(refuse("MMui:343", "5-"))},
        {"0", Define(refuse("MMui:343", "0"))},
        {"7-5", Define({}, refuse("MMui:343", "7-5"))},
        {"abc", Define({}, {}, refuse("MMui:353", "abc"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const UInt32 beeps = _SysBeepCount();
        DialogResult result = RunHost("mixed.ppd", c.args);
        EXPECT_EQ(_SysBeepCount(), beeps + 1);
        EXPECT_EQ(Record81(result), expected);
    }
}

using SettingsItems = std::vector<std::pair<std::string, std::string>>;

// A settings file for --settings: the mixed-media dictionary with these items (keys after
// "SaveNum0."), all strings. Its path.
std::string WriteSettings(const std::string& name, const SettingsItems& items) {
    const std::string path = ::testing::TempDir() + "/" + name + ".plist";
    std::ofstream out(path);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
           "<key>com.vanta.print.pde.Quirepane.MixedMediaKey</key>\n<dict>\n";
    for (const auto& [key, value] : items) {
        out << "<key>SaveNum0." << key << "</key><string>" << value << "</string>\n";
    }
    out << "</dict>\n</dict>\n</plist>\n";
    return path;
}

// The job record of a run with the settings, as Initialize restores them and as a
// reinitialising Sync restores them again.
void ExpectRecordFromSettings(const std::string& settings, const std::string& record) {
    for (bool reinit : {false, true}) {
        std::vector<std::string> args = {"--settings", settings};
        if (reinit) {
            args.push_back("--reinit");
        }
        DialogResult result = RunHost("mixed.ppd", args);
        EXPECT_EQ(Record81(result), record) << reinit;
    }
}

const char* const kNoSetup = "%%BeginFeature: *SubsetFinishing False\n%%EndFeature\n"
                             "%%BeginFeature: *Chapters \n%%EndFeature\n";

// Saved settings whose entry claims 2147483647 pages and ranges: Initialize (and the
// reinitialising Sync) restore the entry's two at once.
TEST(QuirepaneHostTest, AHugePageCountInTheSettingsRestoresTheRealPages) {
    const std::string settings =
        WriteSettings("quirepane-huge-count", {
                                                  {"NumDataModels", "1"},
                                                  {"0.Type", "PageRangeModel"},
                                                  {"0.PageRangeArraySize", "2147483647"},
                                                  {"0.PageRangeStart.0", "1"},
                                                  {"0.PageRangeEnd.0", "3"},
                                                  {"0.PageRangeStart.1", "7"},
                                                  {"0.PageRangeEnd.1", "-5"},
                                              });
    ExpectRecordFromSettings(settings, std::string(kNoSetup) +
                                           "%%BeginFeature: *RangeNum0 1-3,7\n%%EndFeature\n");
    std::remove(settings.c_str());
}

// Saved blank pages go to the job as the blank sheet stores them: " 5" before the page as "^5",
// "007" after it as "7^"; a blank without page is not kept.
TEST(QuirepaneHostTest, SavedBlankPagesGoOutAsPlainPageNumbers) {
    const std::string settings =
        WriteSettings("quirepane-blank-pages", {
                                                   {"NumDataModels", "3"},
                                                   {"0.Type", "Blank"},
                                                   {"0.BlankPageNumber", " 5"},
                                                   {"0.blankWhere", "1"},
                                                   {"1.Type", "Blank"},
                                                   {"1.blankWhere", "1"},
                                                   {"2.Type", "Blank"},
                                                   {"2.BlankPageNumber", "007"},
                                                   {"2.blankWhere", "2"},
                                               });
    ExpectRecordFromSettings(settings,
                             std::string(kNoSetup) +
                                 "%%BeginFeature: *RangeNum0 ^5\n%%EndFeature\n"
                                 "%%BeginFeature: *RangeProp0_0 KWMMInsType:Blank\n%%EndFeature\n"
                                 "%%BeginFeature: *RangeNum1 7^\n%%EndFeature\n"
                                 "%%BeginFeature: *RangeProp1_0 KWMMInsType:Blank\n%%EndFeature\n");
    std::remove(settings.c_str());
}

// Saved settings of `count` blank sheets before page 5.
SettingsItems SavedBlanks(int32_t count) {
    SettingsItems items = {{"NumDataModels", std::to_string(count)}};
    for (int32_t k = 0; k < count; ++k) {
        const std::string n = std::to_string(k);
        items.insert(
            items.end(),
            {{n + ".Type", "Blank"}, {n + ".BlankPageNumber", "5"}, {n + ".blankWhere", "1"}});
    }
    return items;
}

// Saved settings of more entries than a setup keeps are cut to kMMMostEntries, and the user is
// told so once per restore that cuts them: at Initialize and at the reinitialising Sync, not at
// the Cancel that puts back what Define cached.
TEST(QuirepaneHostTest, ARestoreThatCutsTheSetupIsTold) {
    const std::string settings =
        WriteSettings("quirepane-past-the-bound", SavedBlanks(kMMMostEntries + 5));
    DialogResult result =
        RunHost("mixed.ppd", {"--settings", settings, "--reinit", "--click", "Cntl:110", "--in",
                              "Mixed Media", "--press", "not!"});
    EXPECT_EQ(result.alerts, std::vector<std::string>(2, CutSetupAlert(kMMMostEntries)));
    const std::string record = Record81(result);
    const std::string last = "*RangeNum" + std::to_string(kMMMostEntries - 1) + " ^5\n";
    EXPECT_NE(record.find(last), std::string::npos) << record.size() << " bytes";
    EXPECT_EQ(record.find("*RangeNum" + std::to_string(kMMMostEntries) + " "), std::string::npos)
        << record.size() << " bytes";
    std::remove(settings.c_str());
}

// The windows a run leaves open, by title.
std::vector<std::string> OpenWindows(const DialogResult& result) {
    std::vector<std::string> titles;
    for (const pdehost::WindowDrawing& window : result.windowDrawings) {
        titles.push_back(window.title);
    }
    return titles;
}

// Cancel while a sheet is open closes the sheet and the window, and drops what the sheet saved.
TEST(QuirepaneHostTest, CancelWithASheetOpenClosesBoth) {
    const std::vector<std::string> open = {
        "--click",    "Cntl:110", "--in",       "Mixed Media", "--click", "MMui:303", "--in",
        "Page Range", "--set",    "MMui:343=2", "--press",     "save",    "--drawing"};
    EXPECT_EQ(OpenWindows(RunHost("mixed.ppd", open)),
              (std::vector<std::string>{"\"Mixed Media\"", "\"Page Range\""}));
    std::vector<std::string> cancel = open;
    cancel.insert(cancel.end(), {"--in", "Mixed Media", "--press", "not!"});
    DialogResult result = RunHost("mixed.ppd", cancel);
    EXPECT_TRUE(OpenWindows(result).empty());
    EXPECT_EQ(Record81(result), "%%BeginFeature: *SubsetFinishing False\n%%EndFeature\n"
                                "%%BeginFeature: *Chapters \n%%EndFeature\n");
}

// The list draws its own cells: the default row in italics, the selected row in black on the
// highlight, and text too wide for its column cut with an ellipsis.
TEST(QuirepaneHostTest, TheListDrawsItsRows) {
    DialogResult result = RunHost(
        "mixed.ppd",
        {"--click", "Cntl:110", "--in", "Mixed Media", "--click", "MMui:303", "--in", "Page Range",
         "--set", "MMui:343=1,2,3,4,5,6,7,8,9,10,11,12,13,14", "--press", "save", "--press", "clos",
         "--in", "Mixed Media", "--row", "MMui:307=1", "--drawing"});
    ASSERT_EQ(OpenWindows(result), (std::vector<std::string>{"\"Mixed Media\""}));
    const std::vector<std::string>& lines = result.windowDrawings[0].lines;
    auto find = [&lines](const std::string& start) {
        return std::find_if(lines.begin(), lines.end(),
                            [&start](const std::string& l) { return l.rfind(start, 0) == 0; });
    };
    auto body = find("text \"Body\" at ");
    ASSERT_NE(body, lines.end());
    EXPECT_TRUE(body->ends_with(" italic")) << *body;
    auto pages = find("text \"1,2,");
    ASSERT_NE(pages, lines.end());
    EXPECT_NE(pages->find("\\xE2\\x80\\xA6\" at "), std::string::npos) << *pages;
    EXPECT_TRUE(pages->ends_with(" #000000")) << *pages; // readable on the highlight
    // The highlight lies under the selected row's text, not under the default row's.
    auto baseline = [](const std::string& text) {
        int h = 0, v = 0;
        std::sscanf(text.c_str() + text.find("\" at ") + 5, "%d,%d", &h, &v);
        return v;
    };
    int highlights = 0;
    for (const std::string& line : lines) {
        int top = 0, left = 0, bottom = 0, right = 0;
        if (line.ends_with(" #3875d7") &&
            std::sscanf(line.c_str(), "paintRect %d,%d,%d,%d", &top, &left, &bottom, &right) == 4) {
            ++highlights;
            EXPECT_TRUE(top < baseline(*pages) && baseline(*pages) <= bottom) << line;
            EXPECT_FALSE(top < baseline(*body) && baseline(*body) <= bottom) << line;
        }
    }
    EXPECT_GT(highlights, 0);
}

// Settings that refuse the setup (its key locked by another client) do not stop the job: Sync
// succeeds and the job still gets its record.
TEST(QuirepaneHostTest, LockedSettingsStillGiveTheJobItsRecord) {
    pdehost::HostOptions options;
    std::string error;
    ASSERT_TRUE(pdehost::ParseArguments({"--ppd", Fixture("mixed.ppd"), VYR_QUIREPANE_BUNDLE},
                                        options, error))
        << error;
    pdehost::PrintDialog dialog(options);
    ASSERT_TRUE(dialog.Setup(error)) << error;
    ASSERT_TRUE(dialog.Load(VYR_QUIREPANE_BUNDLE, error)) << error;
    dialog.Start();
    CFRef<CFMutableDictionaryRef> other(CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    ASSERT_EQ(PMTicketSetItem(dialog.PrintSettings(), CFSTR("other"),
                              CFSTR("com.vanta.print.pde.Quirepane.MixedMediaKey"), other.get(),
                              true),
              noErr);
    dialog.Finish();
    ASSERT_TRUE(dialog.Collect(error)) << error;
    const DialogResult& result = dialog.Result();
    pdehost::RemoveJobDataFiles(result);
    EXPECT_EQ(result.panels[0].StatusOf("Sync"), noErr);
    EXPECT_EQ(Record81(result), "%%BeginFeature: *SubsetFinishing False\n%%EndFeature\n"
                                "%%BeginFeature: *Chapters \n%%EndFeature\n");
}

// Each Define caches afresh: a Cancel after a second Define keeps what the first one's OK kept.
TEST(QuirepaneHostTest, EachDefineCachesAfresh) {
    DialogResult result =
        RunHost("mixed.ppd",
                {"--click",  "Cntl:110",    "--in",        "Mixed Media", "--click",     "MMui:303",
                 "--in",     "Page Range",  "--set",       "MMui:343=2",  "--press",     "save",
                 "--in",     "Mixed Media", "--press",     "ok  ",        "--in-dialog", "--click",
                 "Cntl:110", "--in",        "Mixed Media", "--press",     "not!"});
    EXPECT_NE(Record81(result).find("*RangeNum0 2\n"), std::string::npos);
}

// A popup of the pane changes the whole job's media at once.
TEST(QuirepaneHostTest, TheAllPagesPopupsSetThePrintersOptions) {
    DialogResult result = RunHost("mixed.ppd", {"--set", "Cntl:103=2", "--set", "Cntl:101=2"});
    ASSERT_GE(result.panels[0].summary.size(), 3u);
    EXPECT_EQ(result.panels[0].summary[0].second, "Heavy Paper");
    EXPECT_EQ(result.panels[0].summary[2].second, "A4");
}

// Without one of the three all-pages options the panel is not built: Initialize fails, nothing
// is written for the job, and there are no summary lines.
TEST(QuirepaneHostTest, APPDWithoutAnAllPagesOptionGivesNoPanel) {
    DialogResult result = RunHost("noslot.ppd", {});
    const pdehost::PanelRun& panel = result.panels[0];
    EXPECT_EQ(panel.StatusOf("Initialize"), 1);
    EXPECT_TRUE(panel.summary.empty());
    EXPECT_TRUE(result.jobData.empty());
    EXPECT_EQ(result.ticketXML.find("MixedMediaKey"), std::string::npos);
    // The pane has no controls the user could reach.
    RunHost("noslot.ppd", {"--click", "Cntl:110"}, false);
}

// OK while a sheet is open: the sheet closes before the window, and the saved entry stays.
TEST(QuirepaneHostTest, OKWhileASheetIsOpenClosesTheSheetFirst) {
    DialogResult result =
        RunHost("mixed.ppd", {"--click", "Cntl:110", "--in", "Mixed Media", "--click", "MMui:303",
                              "--in", "Page Range", "--set", "MMui:343=4", "--press", "save",
                              "--in", "Mixed Media", "--press", "ok  "});
    EXPECT_NE(Record81(result).find("*RangeNum0 4\n"), std::string::npos);
    // Neither the window nor the sheet is left.
    RunHost("mixed.ppd",
            {"--click", "Cntl:110", "--in", "Mixed Media", "--click", "MMui:303", "--press", "ok  ",
             "--in", "Page Range", "--press", "clos"},
            false);
}

} // namespace
