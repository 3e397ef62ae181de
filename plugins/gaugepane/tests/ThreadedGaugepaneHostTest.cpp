// The pdehost program over the Gaugepane bundle: against a simulated server (summary lines, the
// trays and bars it draws) and against an address no server answers (the run ends; the alert is
// answered by the host's script).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/pdehost/tests/HostTestSupport.h"

namespace {

namespace fs = std::filesystem;

// The alert of a server that does not answer, as the report shows it answered.
constexpr const char* kUnreachableAnswered =
    "\"The print server cannot be reached. Two-way communication needs the address of a "
    "server that answers.\": --press ok";

class ThreadedGaugepaneHost : public ::testing::Test {
protected:
    void SetUp() override {
        mHome = pdehost::testsupport::FreshDirectory("gaugepane-host-");
        // The sample PPD without its two display switches: percentages and toner bars.
        std::ifstream in(std::string(VYR_TESTDATA) + "/ppd/sample.ppd");
        std::ofstream out(mHome / "levels.ppd");
        std::string line;
        while (std::getline(in, line)) {
            if (line.find("*KWConsumable") == std::string::npos) {
                out << line << "\n";
            }
        }
    }
    void TearDown() override { fs::remove_all(mHome); }

    // pdehost's report, with the exit status in `status`.
    std::string Run(const std::vector<std::string>& args, int& status) {
        std::string command = std::string(VYR_PDEHOST) + " --home " + mHome.string() + " --ppd " +
                              (mHome / "levels.ppd").string();
        for (const std::string& a : args) {
            command += " '" + a + "'";
        }
        command += " " VYR_GAUGEPANE_BUNDLE " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        std::string report;
        char buffer[4096];
        size_t n = 0;
        while (pipe != nullptr && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            report.append(buffer, n);
        }
        status = pipe != nullptr ? pclose(pipe) : -1;
        return report;
    }
    static bool Has(const std::string& report, const std::string& text) {
        return report.find(text) != std::string::npos;
    }

    fs::path mHome;
};

TEST_F(ThreadedGaugepaneHost, SimulatedServerGivesSummaryAndDrawing) {
    int status = -1;
    std::string report =
        Run({"--answer", "paed:0=127.0.0.7", "--answer", "ok", "--wait", "KWFe@60", "--drawing"},
            status);
    EXPECT_EQ(status, 0) << report;
    EXPECT_TRUE(Has(report, "    Toner Levels: C 80%, M 9%, Y 150%, K 25%\n"
                            "    Tray 1 (Plain):  50%\n"
                            "    Tray 2 (Letterhead):  0%\n"
                            "    Bypass (Transparency):  5%\n"))
        << report;
    EXPECT_TRUE(Has(report, "  --wait KWFe@60 -> 0")) << report;
    // Three tray bars (70 wide) and four toner bars (15 x 78) in the drawing.
    size_t trayBars = 0, tonerBars = 0;
    std::string line;
    std::istringstream lines(report);
    while (std::getline(lines, line)) {
        int top, left, bottom, right;
        if (std::sscanf(line.c_str(), "  frameRect %d,%d,%d,%d", &top, &left, &bottom, &right) ==
            4) {
            trayBars += right - left == 70;
            tonerBars += right - left == 15 && bottom - top == 78;
        }
    }
    EXPECT_EQ(trayBars, 3u) << report;
    EXPECT_EQ(tonerBars, 4u) << report;
    EXPECT_TRUE(Has(report, "image green_status_bubble.png")) << report;
    // The address was stored for the printer.
    std::ifstream list(mHome / "Library/Preferences/VYR.TolvanePrinter.plist");
    std::string text((std::istreambuf_iterator<char>(list)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(Has(text, "127.0.0.7")) << text;
}

// With the address stored, a reinitialising Sync before Open queries once, and the wait ends on
// that query's completion: the lines and bars are there.
TEST_F(ThreadedGaugepaneHost, ReinitialisedPanelIsWaitedForOnce) {
    int status = -1;
    Run({"--answer", "paed:0=127.0.0.7", "--answer", "ok", "--wait", "KWFe@60"}, status);
    std::string report = Run({"--reinit", "--wait", "KWFe@60"}, status);
    EXPECT_EQ(status, 0) << report;
    EXPECT_TRUE(Has(report, "  Sync(reinitialise) -> 0")) << report;
    EXPECT_TRUE(Has(report, "  --wait KWFe@60 -> 0")) << report;
    EXPECT_TRUE(Has(report, "    Toner Levels: C 80%, M 9%, Y 150%, K 25%\n")) << report;
    EXPECT_FALSE(Has(report, "Dialogs answered:")) << report;
}

TEST_F(ThreadedGaugepaneHost, NoServerAtAllEndsWithTheAlertAnswered) {
    int status = -1;
    std::string report = Run({"--answer", "paed:0=10.200.0.1", "--answer", "ok", "--answer", "ok",
                              "--wait", "KWFe@60", "--drawing"},
                             status);
    EXPECT_EQ(status, 0) << report;
    EXPECT_TRUE(Has(report, "  --wait KWFe@60 -> 0")) << report;
    // An address is set: the alert does not say that none is.
    EXPECT_TRUE(Has(report, kUnreachableAnswered)) << report;
    EXPECT_FALSE(Has(report, "configured")) << report;
    EXPECT_TRUE(Has(report, "image greyclear_status_bubble.png")) << report;
    EXPECT_FALSE(Has(report, "Toner Levels")) << report;
}

// --server-fault makes the simulated server fail, hang or answer late for one run; each run ends.
TEST_F(ThreadedGaugepaneHost, ServerFaultsOfOneRun) {
    const struct {
        const char* fault;
        std::vector<const char*> waits;
        std::vector<const char*> shown; // in the report
        bool levels;                    // the toner levels came
    } cases[] = {
        {"INIT_connect=status:-3",
         {"KWFe@60"},
         {"  --wait KWFe@60 -> 0", kUnreachableAnswered},
         false},
        {"DEV_getNumDevices=hang", {"KWFe@0.5"}, {"  --wait KWFe@0.5 -> -9875 (timed out)"}, false},
        {"INIT_connect=delay:1500",
         {"KWFe@0.5", "KWFe@60"},
         {"  --wait KWFe@0.5 -> -9875 (timed out)", "  --wait KWFe@60 -> 0"},
         true},
    };
    for (const auto& c : cases) {
        fs::remove_all(mHome / "Library");
        std::vector<std::string> args = {"--server-fault", c.fault, "--answer", "paed:0=127.0.0.7",
                                         "--answer",       "ok",    "--answer", "ok"};
        for (const char* wait : c.waits) {
            args.insert(args.end(), {"--wait", wait});
        }
        int status = -1;
        std::string report = Run(args, status);
        EXPECT_EQ(status, 0) << c.fault << "\n" << report;
        for (const char* text : c.shown) {
            EXPECT_TRUE(Has(report, text)) << c.fault << ": " << text << "\n" << report;
        }
        EXPECT_EQ(Has(report, "Toner Levels: C 80%"), c.levels) << c.fault << "\n" << report;
    }
}

} // namespace
