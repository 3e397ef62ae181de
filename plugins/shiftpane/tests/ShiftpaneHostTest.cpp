// Shiftpane end to end: the bundle loaded and driven by the print-dialog host on a printer with
// the given PPD, starting from saved print settings; checked are the ticket entries, the exact
// job records and the summary lines.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "plugins/shiftpane/tests/ShiftpaneTestSupport.h"
#include "tools/pdehost/PrintDialog.h"

namespace {

using namespace shiftpane_test;
using pdehost::DialogResult;
using pdehost::HostOptions;
using pdehost::HostSetting;
using pdehost::JobDataFile;
using pdehost::JobRecord;

class ShiftpaneHostTest : public ::testing::Test {
protected:
    DialogResult Run(const std::string& ppd, std::vector<HostSetting> settings,
                     std::vector<std::string> extra = {}) {
        HostOptions options;
        options.bundles = {VYR_SHIFTPANE_BUNDLE};
        options.ppd = Fixture(ppd);
        options.settings = std::move(settings);
        std::string error;
        if (!extra.empty()) {
            std::vector<std::string> args = extra;
            args.push_back(VYR_SHIFTPANE_BUNDLE);
            HostOptions parsed;
            EXPECT_TRUE(pdehost::ParseArguments(args, parsed, error)) << error;
            parsed.ppd = options.ppd;
            parsed.settings = options.settings;
            options = parsed;
        }
        DialogResult result;
        EXPECT_TRUE(pdehost::RunDialog(options, result, error)) << error;
        EXPECT_EQ(result.panels.size(), 1u);
        pdehost::RemoveJobDataFiles(result); // their records are in the result
        return result;
    }
};

// Inches, switched on, not aligned, offsets 1.50, 0, -0.25, 0.
std::vector<HostSetting> WorkedExample() {
    return {Int("ImageFlag", 1), Int("FrontBackAlign", 0), Int("Units", 2),  Str("frontX", "1.50"),
            Str("frontY", "0"),  Str("backX", "-0.25"),    Str("backY", "0")};
}

// On a printer whose offsets reach two inches each way.
TEST_F(ShiftpaneHostTest, WorkedExampleTicketRecordsAndSummary) {
    DialogResult result = Run("twoinches.ppd", WorkedExample());
    const pdehost::PanelRun& panel = result.panels[0];
    EXPECT_EQ(panel.StatusOf("Initialize"), noErr);
    EXPECT_EQ(panel.StatusOf("Sync"), noErr);

    std::vector<std::string> expected = {
        "-9: *KWImageFlag",
        "81: " + Feature("*KWImageFlag", "True", "userdict /VKImageShift true put"),
        "-9: *KWImageUnit",
        "81: " + Feature("*KWImageUnit", "Inches", "userdict /VKShiftUnit (Inches) put"),
        "-9: *KWImageAlign",
        "81: " + Feature("*KWImageAlign", "False", "userdict /VKShiftAlign false put"),
        "81: " + Feature("*KWImageFrontX", "10800", "userdict /VKFrontX 10800 put"),
        "81: " + Feature("*KWImageFrontY", "0", "userdict /VKFrontY 0 put"),
        "81: " + Feature("*KWImageBackX", "-1800", "userdict /VKBackX -1800 put"),
        "81: " + Feature("*KWImageBackY", "0", "userdict /VKBackY 0 put"),
    };
    EXPECT_EQ(Records(result), expected);

    CFDictionaryRef ticket = Ticket(result);
    ASSERT_NE(ticket, nullptr);
    EXPECT_EQ(TicketText(ticket, "ImageFlag"), "int 1");
    EXPECT_EQ(TicketText(ticket, "FrontBackAlign"), "int 0");
    EXPECT_EQ(TicketText(ticket, "Units"), "int 2");
    // The pane commits its fields through the model's clamping setters, as "%5.2f" writes them.
    EXPECT_EQ(TicketText(ticket, "frontX"), " 1.50");
    EXPECT_EQ(TicketText(ticket, "frontY"), " 0.00");
    EXPECT_EQ(TicketText(ticket, "backX"), "-0.25");
    EXPECT_EQ(TicketText(ticket, "backY"), " 0.00");
    // The parsed PPD's state is kept under the bundle identifier.
    EXPECT_NE(CFDictionaryGetValue(ticket, CFSTR("com.vanta.print.pde.Shiftpane")), nullptr);
    CFRelease(ticket);

    std::vector<std::pair<std::string, std::string>> summary = {
        {"Enable Image Shift", "Yes"},       {"Front X Offset", " 1.50  Inches"},
        {"Front Y Offset", " 0.00  Inches"}, {"Back X Offset", "-0.25  Inches"},
        {"Back Y Offset", " 0.00  Inches"},  {"Align front and back images", "No"},
    };
    EXPECT_EQ(panel.summary, summary);
}

struct VariantCase {
    const char* name;
    std::vector<HostSetting> settings;
    std::vector<std::string> heads;
};

class ShiftpaneVariantTest : public ShiftpaneHostTest,
                             public ::testing::WithParamInterface<VariantCase> {};

TEST_P(ShiftpaneVariantTest, RecordsWritten) {
    const VariantCase& c = GetParam();
    EXPECT_EQ(RecordHeads(Run("sample.ppd", c.settings)), c.heads);
}

INSTANTIATE_TEST_SUITE_P(
    Sample, ShiftpaneVariantTest,
    ::testing::Values(
        // Aligned: only the front offsets follow the align record.
        VariantCase{"aligned",
                    {Int("ImageFlag", 1), Int("FrontBackAlign", 1), Int("Units", 1),
                     Str("frontX", "2"), Str("frontY", "-3")},
                    {"-9: *KWImageFlag", "81: %%BeginFeature: *KWImageFlag True",
                     "-9: *KWImageUnit", "81: %%BeginFeature: *KWImageUnit Points",
                     "-9: *KWImageAlign", "81: %%BeginFeature: *KWImageAlign True",
                     "81: %%BeginFeature: *KWImageFrontX 200",
                     "81: %%BeginFeature: *KWImageFrontY -300"}},
        // Switched off: the switch and the unit, nothing else.
        VariantCase{"off",
                    {Int("ImageFlag", 0), Int("Units", 3), Str("frontX", "5")},
                    {"-9: *KWImageFlag", "81: %%BeginFeature: *KWImageFlag False",
                     "-9: *KWImageUnit", "81: %%BeginFeature: *KWImageUnit MM"}},
        // The sample PPD's defaults: switched off, millimetres.
        VariantCase{"defaults",
                    {},
                    {"-9: *KWImageFlag", "81: %%BeginFeature: *KWImageFlag False",
                     "-9: *KWImageUnit", "81: %%BeginFeature: *KWImageUnit MM"}},
        // Rounding in the job: half away from zero for negative offsets as for positive.
        VariantCase{
            "rounding",
            {Int("ImageFlag", 1), Int("Units", 1), Str("frontX", "-1.234"), Str("frontY", "1.235"),
             Str("backX", "-1.235")},
            {"-9: *KWImageFlag", "81: %%BeginFeature: *KWImageFlag True", "-9: *KWImageUnit",
             "81: %%BeginFeature: *KWImageUnit Points", "-9: *KWImageAlign",
             "81: %%BeginFeature: *KWImageAlign False", "81: %%BeginFeature: *KWImageFrontX -123",
             "81: %%BeginFeature: *KWImageFrontY 124", "81: %%BeginFeature: *KWImageBackX -124",
             "81: %%BeginFeature: *KWImageBackY 0"}},
        // The sample PPD's offsets reach 36 points: 1.50 inches is written as that limit.
        VariantCase{
            "beyond the limits",
            {Int("ImageFlag", 1), Int("Units", 2), Str("frontX", "1.50"), Str("backY", "-0.25")},
            {"-9: *KWImageFlag", "81: %%BeginFeature: *KWImageFlag True", "-9: *KWImageUnit",
             "81: %%BeginFeature: *KWImageUnit Inches", "-9: *KWImageAlign",
             "81: %%BeginFeature: *KWImageAlign False", "81: %%BeginFeature: *KWImageFrontX 3600",
             "81: %%BeginFeature: *KWImageFrontY 0", "81: %%BeginFeature: *KWImageBackX 0",
             "81: %%BeginFeature: *KWImageBackY -1800"}},
        // A stored unit code that is no unit is refused: the PPD's millimetres stay.
        VariantCase{"bad unit code",
                    {Int("ImageFlag", 0), Int("Units", 7)},
                    {"-9: *KWImageFlag", "81: %%BeginFeature: *KWImageFlag False",
                     "-9: *KWImageUnit", "81: %%BeginFeature: *KWImageUnit MM"}}),
    [](const ::testing::TestParamInfo<VariantCase>& info) {
        std::string name = info.param.name;
        for (char& c : name) {
            if (c == ' ') {
                c = '_';
            }
        }
        return name;
    });

TEST_F(ShiftpaneHostTest, UnitOptionIsChosenByKeywordWhereverThePPDListsIt) {
    // layout.ppd lists the units as Inches, MM, Points.
    struct {
        SInt32 units;
        const char* option;
    } cases[] = {{1, "Points"}, {2, "Inches"}, {3, "MM"}};
    for (const auto& c : cases) {
        auto heads = RecordHeads(Run("layout.ppd", {Int("ImageFlag", 0), Int("Units", c.units)}));
        ASSERT_EQ(heads.size(), 4u);
        EXPECT_EQ(heads[3], std::string("81: %%BeginFeature: *KWImageUnit ") + c.option);
    }
}

TEST_F(ShiftpaneHostTest, WithoutSwitchUnitOrAlignAllFourOffsetsAreWritten) {
    DialogResult result =
        Run("noswitch.ppd", {Int("ImageFlag", 0), Str("frontX", "1"), Str("backY", "-1")});
    EXPECT_EQ(RecordHeads(result), (std::vector<std::string>{
                                       "81: %%BeginFeature: *KWImageFrontX 100",
                                       "81: %%BeginFeature: *KWImageFrontY 0",
                                       "81: %%BeginFeature: *KWImageBackX 0",
                                       "81: %%BeginFeature: *KWImageBackY -100",
                                   }));
    ASSERT_FALSE(result.panels[0].summary.empty());
    EXPECT_EQ(result.panels[0].summary.front().first, "Front X Offset");
}

TEST_F(ShiftpaneHostTest, PPDWithoutTheOffsetGroupGetsNoPanel) {
    DialogResult result = Run("threeoffsets.ppd", WorkedExample());
    const pdehost::PanelRun& panel = result.panels[0];
    EXPECT_EQ(panel.StatusOf("Initialize"), 1);
    EXPECT_FALSE(panel.initialized);
    EXPECT_EQ(panel.StatusOf("Terminate"), noErr);
    EXPECT_EQ(JobData(result), nullptr);
}

TEST_F(ShiftpaneHostTest, ReinitialisingAndRepeatedSyncsGiveTheSameJob) {
    DialogResult once = Run("twoinches.ppd", WorkedExample());
    DialogResult again = Run("twoinches.ppd", WorkedExample(), {"--reinit", "--syncs", "3"});
    EXPECT_EQ(again.panels[0].StatusOf("Sync(reinitialise)"), noErr);
    EXPECT_EQ(Records(again), Records(once));
    EXPECT_EQ(again.panels[0].summary, once.panels[0].summary);
}

// A commit saves the parsed PPD's state; a reinitialising Sync then rebuilds the model from it
// (the pane keeps working with the new model) and the next commit writes the same job.
TEST_F(ShiftpaneHostTest, ReinitialiseFromSavedPPDState) {
    HostOptions options;
    options.ppd = Fixture("twoinches.ppd");
    options.settings = WorkedExample();
    options.syncCount = 0;
    pdehost::PrintDialog dialog(options);
    std::string error;
    ASSERT_TRUE(dialog.Setup(error)) << error;
    ASSERT_TRUE(dialog.Load(VYR_SHIFTPANE_BUNDLE, error)) << error;
    dialog.Start();
    pdehost::PanelRun& panel = dialog.Result().panels[0];
    ASSERT_TRUE(panel.initialized);
    PlugInIntfVTable* table = panel.intf->vtable;
    EXPECT_EQ(table->Sync(panel.context, dialog.Session(), false), noErr);
    dialog.NoteJobDataFiles();
    CFDataRef saved = nullptr;
    EXPECT_EQ(
        PMTicketGetCFData(dialog.PrintSettings(), CFSTR("com.vanta.print.pde.Shiftpane"), &saved),
        noErr);
    EXPECT_EQ(table->Sync(panel.context, dialog.Session(), true), noErr);
    EXPECT_EQ(table->Open(panel.context), noErr);
    EXPECT_EQ(table->Sync(panel.context, dialog.Session(), false), noErr);
    EXPECT_EQ(table->Sync(nullptr, dialog.Session(), false), -9530);
    EXPECT_EQ(table->Sync(panel.context, nullptr, false), -30879);
    dialog.NoteJobDataFiles();
    dialog.Finish();
    ASSERT_TRUE(dialog.Collect(error)) << error;
    pdehost::RemoveJobDataFiles(dialog.Result());
    EXPECT_EQ(Records(dialog.Result()), Records(Run("twoinches.ppd", WorkedExample())));
}

// A panel whose pane cannot be built, and one whose commit cannot write its ticket entries, let
// go of pane, data and PPD together, and go on answering without them.
TEST_F(ShiftpaneHostTest, FailedSetUpAndFailedCommitLeaveNoModelBehind) {
    HostOptions options;
    options.ppd = Fixture("twoinches.ppd");
    options.settings = WorkedExample();
    pdehost::PrintDialog dialog(options);
    std::string error;
    ASSERT_TRUE(dialog.Setup(error)) << error;
    ASSERT_TRUE(dialog.Load(VYR_SHIFTPANE_BUNDLE, error)) << error;
    PlugInIntf* intf = dialog.Result().panels[0].intf;
    PlugInIntfVTable* table = intf->vtable;
    ASSERT_EQ(table->Retain(intf), noErr);
    PMPDEContext context = nullptr;
    OSType creator = 0;
    CFStringRef kind = nullptr;
    CFStringRef title = nullptr;
    UInt32 width = 0, height = 0;
    ASSERT_EQ(table->Prologue(&context, &creator, &kind, &title, &width, &height), noErr);
    CFRelease(kind);
    PMPrintSession session = dialog.Session();

    auto lines = [&]() {
        CFArrayRef titles = nullptr;
        CFArrayRef values = nullptr;
        EXPECT_EQ(table->GetSummaryText(context, &titles, &values), noErr);
        CFIndex count = titles != nullptr ? CFArrayGetCount(titles) : 0;
        EXPECT_EQ(titles == nullptr, values == nullptr);
        if (titles != nullptr) {
            CFRelease(titles);
            CFRelease(values);
        }
        return count;
    };

    // No user pane: no pane, so no panel at all.
    PMPDEFlags flags = 0;
    EXPECT_EQ(table->Initialize(context, &flags, nullptr, nullptr, session), 1);
    EXPECT_EQ(lines(), 0);
    EXPECT_EQ(table->Sync(context, session, false), noErr); // nothing to commit

    // With a user pane the panel is built.
    ControlRef pane = nullptr;
    Rect bounds = {20, 40, 220, 565};
    ASSERT_EQ(CreateUserPaneControl(dialog.Window(), &bounds, kControlSupportsEmbedding, &pane),
              noErr);
    EXPECT_EQ(table->Initialize(context, &flags, nullptr, pane, session), noErr);
    EXPECT_EQ(lines(), 6);

    // An entry locked by someone else: the commit fails with the ticket's status and the
    // model goes.
    CFStringRef key = CFSTR("com.vanta.imageshift.Units");
    ASSERT_EQ(PMTicketSetSInt32(dialog.PrintSettings(), CFSTR("other"), key, 2, true), noErr);
    EXPECT_EQ(table->Sync(context, session, false), kPMItemIsLocked);
    dialog.NoteJobDataFiles();
    EXPECT_EQ(lines(), 0);
    EXPECT_EQ(table->Sync(context, session, false), noErr);

    // A reinitialising Sync builds it again.
    EXPECT_EQ(table->Sync(context, session, true), noErr);
    EXPECT_EQ(lines(), 6);
    EXPECT_EQ(table->Open(context), noErr);
    EXPECT_EQ(table->Close(context), noErr);
    EXPECT_EQ(table->Terminate(context, noErr), noErr);
    dialog.NoteJobDataFiles();
    pdehost::RemoveJobDataFiles(dialog.Result());
    auto release = table->Release;
    PlugInIntf* copy = intf;
    EXPECT_EQ(release(&copy), noErr);
    copy = intf;
    EXPECT_EQ(release(&copy), noErr);
}

} // namespace
