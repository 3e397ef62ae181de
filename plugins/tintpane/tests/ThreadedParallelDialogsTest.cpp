// Twenty print dialogs at once (separate pdehost processes) over a saved, enabled server address
// that no server answers: each fetch the dialog asks for fails once, is told once, and switching
// two-way communication off after the alert starts no other fetch, so every dialog ends. The
// suite's name begins with "Threaded": the panel fetches on a worker thread.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TintpaneTestSupport.h"
#include "tools/pdehost/tests/HostTestSupport.h"

namespace {

using pdehost::testsupport::StartHostProcess;
using tintpanetest::SaveServerAddress;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kDialogs = 20;
constexpr auto kBound = 120s; // all twenty together; one dialog takes well under a second

// The report's lines of answers given to the alert of a failed fetch.
std::vector<std::string> AlertLines(const std::string& report) {
    std::vector<std::string> lines;
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("  \"The print server reported an error.\"", 0) == 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

TEST(ThreadedParallelTintpaneDialogs, EachEndsWithOneAlertForItsOneFetch) {
    const fs::path base =
        fs::temp_directory_path() / ("tintpane-parallel-" + std::to_string(getpid()));
    fs::remove_all(base);
    std::vector<pid_t> pids;
    for (int i = 0; i < kDialogs; ++i) {
        const fs::path home = base / ("home" + std::to_string(i));
        SaveServerAddress(home, "127.0.0.250");
        pids.push_back(StartHostProcess(VYR_PDEHOST,
                                        {"--home", home.string(), "--ppd",
                                         VYR_TINTPANE_TESTDATA "/no-expert-popup.ppd", "--wait",
                                         "KWFe@30", "--answer", "ok", VYR_TINTPANE_BUNDLE},
                                        base / ("report" + std::to_string(i))));
        ASSERT_GT(pids.back(), 0);
    }
    const auto deadline = std::chrono::steady_clock::now() + kBound;
    int running = kDialogs;
    std::vector<int> exitCodes(kDialogs, -1);
    while (running > 0 && std::chrono::steady_clock::now() < deadline) {
        for (int i = 0; i < kDialogs; ++i) {
            int status = 0;
            if (pids[i] > 0 && waitpid(pids[i], &status, WNOHANG) == pids[i]) {
                exitCodes[i] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                pids[i] = 0;
                --running;
            }
        }
        std::this_thread::sleep_for(50ms);
    }
    for (pid_t& pid : pids) {
        if (pid > 0) { // a dialog that did not end
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    ASSERT_EQ(running, 0) << "dialogs still running at the bound";
    for (int i = 0; i < kDialogs; ++i) {
        SCOPED_TRACE("dialog " + std::to_string(i));
        std::ifstream in(base / ("report" + std::to_string(i)));
        const std::string report((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(exitCodes[i], 0) << report;
        const std::vector<std::string> alerts = AlertLines(report);
        ASSERT_EQ(alerts.size(), 1u) << report;
        EXPECT_NE(alerts[0].find("--press ok"), std::string::npos) << report;
    }
    fs::remove_all(base);
}

} // namespace
