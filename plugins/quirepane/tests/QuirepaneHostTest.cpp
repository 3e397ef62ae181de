// Quirepane end to end: the bundle driven by the print-dialog host, the mixed-media setup made
// by scripted actions in the Mixed Media window and its sheets; checked are the ticket
// dictionary, the exact job record and the summary lines.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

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
// linked covers on plain paper; chapters 5,9 finished separately; OK.
const std::vector<std::string> kDefineEverything = {
    "--click", "Cntl:110",    "--in",    "Mixed Media",    "--click", "MMui:303",
    "--in",    "Page Range",  "--set",   "MMui:343=1-3,7", "--set",   "MMui:34201=2",
    "--press", "save",        "--press", "clos",           "--in",    "Mixed Media",
    "--click", "MMui:304",    "--in",    "Insert Blank",   "--set",   "MMui:352=3",
    "--set",   "MMui:351=2",  "--press", "save",           "--press", "clos",
    "--in",    "Mixed Media", "--click", "MMui:302",       "--in",    "Cover Media",
    "--set",   "MMui:320=1",  "--set",   "MMui:32301=1",   "--press", "save",
    "--in",    "Mixed Media", "--set",   "MMui:300=5,9",   "--set",   "MMui:301=1",
    "--press", "ok  ",
};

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
