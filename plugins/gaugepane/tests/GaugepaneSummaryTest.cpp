// Gaugepane's summary lines from its data object: the colorant line, then one line per tray;
// "N/A" before any data; each panel keeps its own place in a summary.
#include "plugins/gaugepane/tests/GaugepaneTestSupport.h"

#include "pdeutils/PDEBundle.h"
#include "pdeutils/PDEIdentity.h"
#include "plugins/gaugepane/PDEData.h"
#include "plugins/gaugepane/UI_PrinterInfo.h"

namespace {

using namespace gaugepane_test;

using Line = std::pair<std::string, std::string>;

PrinterInfoResult Result(int trays, int toners) {
    static const char* const kToners[] = {"C", "M", "Y", "K"};
    PrinterInfoResult result;
    result.connected = true;
    for (int i = 0; i < trays; ++i) {
        CFRef<CFStringRef> name(CFStringCreateWithCString(
            nullptr, ("Tray " + std::to_string(i + 1)).c_str(), kCFStringEncodingUTF8));
        result.trays[size_t(i)] =
            std::make_unique<PDE_TrayInfo>(name.get(), CFSTR("Plain"), i + 1, 10 * (i + 1));
    }
    for (int i = 0; i < toners; ++i) {
        CFRef<CFStringRef> name(
            CFStringCreateWithCString(nullptr, kToners[i], kCFStringEncodingUTF8));
        result.toners[size_t(i)] = std::make_unique<PDE_TonerInfo>(name.get(), 20 + i, 33);
    }
    result.trayCount = trays;
    result.tonerCount = toners;
    return result;
}

class GaugepaneSummary : public GaugepaneDialog {
protected:
    void SetUp() override {
        GaugepaneDialog::SetUp();
        Open(); // the dialog's session names the printer
        // This program's copy of the support library reads the loaded bundle's strings.
        PDEBundle::InitBundle(GetBundleRef());
    }
    // A data object with a display holding the result.
    struct Panel {
        std::unique_ptr<PDEData> data;
        std::unique_ptr<UI_PrinterInfo> display;
    };
    Panel MakePanel(int trays, int toners) {
        Panel panel;
        panel.data = std::make_unique<PDEData>(mDialog->Session(), nullptr, nullptr);
        EXPECT_TRUE(panel.data->Valid());
        panel.display = std::make_unique<UI_PrinterInfo>(nullptr, false, false, panel.data.get());
        panel.display->SetResult(Result(trays, toners));
        panel.data->SetPrinterInfo(panel.display.get());
        return panel;
    }
    // One call: the line, or ("", "") with `gave` false.
    static Line Next(PDEData& data, bool& gave, bool& more) {
        CFRef<CFMutableStringRef> title(CFStringCreateMutable(nullptr, 0));
        CFRef<CFMutableStringRef> value(CFStringCreateMutable(nullptr, 0));
        gave = data.GetSummaryLine(title.get(), value.get(), more);
        return {CFStringToUTF8(title.get()), CFStringToUTF8(value.get())};
    }
    static std::vector<Line> All(PDEData& data) {
        std::vector<Line> lines;
        bool gave = true, more = true;
        while (lines.size() < 20) {
            Line line = Next(data, gave, more);
            if (!gave) {
                break;
            }
            lines.push_back(line);
        }
        return lines;
    }
};

TEST_F(GaugepaneSummary, ColorantLineThenOneLinePerTray) {
    Panel panel = MakePanel(3, 4);
    EXPECT_EQ(All(*panel.data), (std::vector<Line>{{"Toner Levels", "C 20%, M 21%, Y 22%, K 23%"},
                                                   {"Tray 1 (Plain)", " 10%"},
                                                   {"Tray 2 (Plain)", " 20%"},
                                                   {"Tray 3 (Plain)", " 30%"}}));
    // The summary starts again from the colorant line.
    EXPECT_EQ(All(*panel.data).size(), 4u);
}

TEST_F(GaugepaneSummary, BeforeAnyDataNoLineAndNotAvailable) {
    Panel panel = MakePanel(0, 0);
    bool gave = true, more = false;
    EXPECT_EQ(Next(*panel.data, gave, more), (Line{"N/A", "N/A"}));
    EXPECT_FALSE(gave);
    EXPECT_TRUE(more);
    // Without a display at all, the same.
    panel.data->SetPrinterInfo(nullptr);
    EXPECT_EQ(Next(*panel.data, gave, more), (Line{"N/A", "N/A"}));
    EXPECT_FALSE(gave);
}

// Two dialogs asking for their summaries at once, line by line in turn: each gets its own.
TEST_F(GaugepaneSummary, EachPanelKeepsItsOwnPlace) {
    Panel first = MakePanel(2, 1);
    Panel second = MakePanel(1, 0);
    bool gave = false, more = false;
    EXPECT_EQ(Next(*first.data, gave, more), (Line{"Toner Levels", "C 20%"}));
    EXPECT_EQ(Next(*second.data, gave, more), (Line{"Tray 1 (Plain)", " 10%"}));
    EXPECT_EQ(Next(*first.data, gave, more), (Line{"Tray 1 (Plain)", " 10%"}));
    EXPECT_EQ(Next(*second.data, gave, more), (Line{"", ""}));
    EXPECT_FALSE(gave);
    EXPECT_FALSE(more);
    EXPECT_EQ(Next(*first.data, gave, more), (Line{"Tray 2 (Plain)", " 20%"}));
    EXPECT_TRUE(gave);
}

} // namespace
