// What the tests that run plug-ins through the host share: a fresh home directory for each test
// (the dialog points HOME at it, so the fixture puts HOME back afterwards), one run of the
// dialog, the summary lines a panel reports, a command sent to the dialog's window, the end
// of a dialog a test drives step by step and pdehost started as a process of its own.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/hitoolbox/Carbon.h"
#include "tools/pdehost/HostOptions.h"
#include "tools/pdehost/PrintDialog.h"

extern char** environ;

namespace pdehost::testsupport {

// An empty directory under the temporary directory, named after `prefix` and this process.
inline std::filesystem::path FreshDirectory(const std::string& prefix) {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / (prefix + std::to_string(getpid()));
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path;
}

// The value of the first panel's summary line titled `title`.
inline std::string SummaryLine(const DialogResult& result, const std::string& title) {
    for (const auto& [t, value] : result.panels.at(0).summary) {
        if (t == title) {
            return value;
        }
    }
    return "(no line " + title + ")";
}

// Parses the arguments and runs the dialog, expecting both to succeed.
inline DialogResult RunHostDialog(const std::vector<std::string>& args, HostOptions& options) {
    std::string error;
    DialogResult result;
    EXPECT_TRUE(ParseArguments(args, options, error)) << error;
    EXPECT_TRUE(RunDialog(options, result, error)) << error;
    return result;
}

// Sends the command to the window as a menu or button would, with the handlers' status.
inline OSStatus PressCommand(WindowRef window, UInt32 commandID) {
    HICommand command{};
    command.commandID = commandID;
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassCommand, kEventCommandProcess, 0, kEventAttributeNone, &event);
    SetEventParameter(event, kEventParamDirectObject, typeHICommand, sizeof command, &command);
    OSStatus status = SendEventToEventTarget(event, GetWindowEventTarget(window));
    ReleaseEvent(event);
    return status;
}

// The committing Sync and the rest of the dialog; the job-data files it wrote are removed.
inline const DialogResult& FinishDialog(PrintDialog& dialog) {
    dialog.Finish();
    std::string error;
    EXPECT_TRUE(dialog.Collect(error)) << error;
    RemoveJobDataFiles(dialog.Result());
    return dialog.Result();
}

// Starts the host program `program` with the arguments, its output and errors going to
// `output`; the process id, or -1 when it could not start.
inline pid_t StartHostProcess(const std::string& program, const std::vector<std::string>& args,
                              const std::string& output) {
    std::vector<std::string> copies = args;
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (std::string& arg : copies) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// A test with a home directory of its own, named after `prefix`; HOME is restored afterwards.
class HostHomeTest : public ::testing::Test {
protected:
    explicit HostHomeTest(std::string prefix) : mPrefix(std::move(prefix)) {}
    void SetUp() override {
        mHome = FreshDirectory(mPrefix);
        if (const char* home = std::getenv("HOME")) {
            mOldHome = home;
        }
    }
    void TearDown() override {
        setenv("HOME", mOldHome.c_str(), 1);
        std::filesystem::remove_all(mHome);
    }

    std::string mPrefix;
    std::filesystem::path mHome;
    std::string mOldHome;
};

} // namespace pdehost::testsupport
