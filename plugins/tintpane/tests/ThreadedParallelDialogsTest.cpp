// Twenty print dialogs at once (separate pdehost processes) over a saved, enabled server address
// that no server answers: each fetch the dialog asks for fails once, is told once, and switching
// two-way communication off after the alert starts no other fetch, so every dialog ends. The
// suite's name begins with "Threaded": the panel fetches on a worker thread.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

#include "TintpaneTestSupport.h"

namespace {

using tintpanetest::SaveServerAddress;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kDialogs = 20;
constexpr auto kBound = 120s; // all twenty together; one dialog takes well under a second

// Starts pdehost with the arguments, its output going to `output`.
pid_t StartHost(const std::vector<std::string>& args, const fs::path& output) {
    std::vector<char*> argv;
    std::string program = VYR_PDEHOST;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& arg : copies) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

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
        pids.push_back(StartHost({"--home", home.string(), "--ppd",
                                  VYR_TINTPANE_TESTDATA "/no-expert-popup.ppd", "--wait", "KWFe@30",
                                  "--answer", "ok", VYR_TINTPANE_BUNDLE},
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
