// The private Avahi daemon the "avahi" CTest fixture starts (scripts/private-avahi), seen from a
// test: its bus is made the system bus of this process, services are announced with
// avahi-publish, and the run loop is run until a condition holds (bounded).
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "platform/cf/CFRunLoop.h"

extern char** environ;

namespace private_avahi {

// The state file's assignments (values without quoting: the script writes plain paths).
inline std::map<std::string, std::string> ReadState() {
    std::map<std::string, std::string> values;
    const char* path = std::getenv("VYR_AVAHI_STATE");
#ifdef VYR_AVAHI_STATE_FILE
    path = path != nullptr ? path : VYR_AVAHI_STATE_FILE;
#endif
    std::ifstream in(path != nullptr ? path : "");
    std::string line;
    while (std::getline(in, line)) {
        auto eq = line.find('=');
        if (eq != std::string::npos) {
            values[line.substr(0, eq)] = line.substr(eq + 1);
        }
    }
    return values;
}

// Empty when the daemon runs (and its bus is now this process's system bus); else why not.
inline std::string Attach() {
    auto state = ReadState();
    if (state.count("AVAHI_UNAVAILABLE") != 0) {
        return state["AVAHI_UNAVAILABLE"];
    }
    if (state.count("DBUS_SYSTEM_BUS_ADDRESS") == 0) {
        return "no private Avahi daemon (run through ctest: the avahi fixture starts it)";
    }
    setenv("DBUS_SYSTEM_BUS_ADDRESS", state["DBUS_SYSTEM_BUS_ADDRESS"].c_str(), 1);
    return "";
}

// One avahi-publish process announcing a service while it lives.
class Announcement {
public:
    Announcement(const std::string& name, const std::string& type, int port) {
        std::string portText = std::to_string(port);
        const char* argv[] = {"avahi-publish",  "-s",   name.c_str(), type.c_str(),
                              portText.c_str(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&mPid, "avahi-publish", &actions, nullptr, const_cast<char**>(argv),
                         environ) != 0) {
            mPid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Announcement() { Withdraw(); }
    Announcement(const Announcement&) = delete;
    Announcement& operator=(const Announcement&) = delete;

    bool Running() const { return mPid > 0; }
    void Withdraw() {
        if (mPid > 0) {
            kill(mPid, SIGTERM);
            waitpid(mPid, nullptr, 0);
            mPid = -1;
        }
    }

private:
    pid_t mPid = -1;
};

// Runs the current run loop until `done` holds or 15 seconds passed; whether it holds.
inline bool RunLoopUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 300 && !done(); ++i) {
        CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.05, true);
    }
    return done();
}

} // namespace private_avahi

#define VYR_ATTACH_PRIVATE_AVAHI()                                                                 \
    do {                                                                                           \
        std::string why = private_avahi::Attach();                                                 \
        if (!why.empty()) {                                                                        \
            GTEST_SKIP() << why;                                                                   \
        }                                                                                          \
    } while (0)
