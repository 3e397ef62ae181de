/*
 * Runs a program straight from an argument vector with posix_spawn, with its stdin and stdout on
 * /dev/null and its stderr left as this process's. SpawnSetup owns the spawn attributes and file
 * actions for one call, and releases them on every return path. waitUntil polls waitpid every
 * kPollInterval until the child ends or the limit passes. Past the limit, the child's whole
 * process group is killed and then reaped.
 */
#include "ExternalCommand.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

extern char** environ;

namespace {

constexpr std::chrono::milliseconds kPollInterval{10};

// posix_spawn's attributes and file actions, released on every path.
class SpawnSetup {
public:
    SpawnSetup() {
        posix_spawnattr_init(&attributes);
        // SETSID makes the child the leader of a new session and group whose id is its pid, which
        // is what the kill(-pid) at a timeout relies on. The empty mask and default handlers keep
        // the child from inheriting this process's blocked or ignored signals.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK |
                                                  POSIX_SPAWN_SETSIGDEF);
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &all);
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    posix_spawnattr_t attributes;
    posix_spawn_file_actions_t actions;
};

// Waits for the child up to `limit`; false when it still runs.
bool waitUntil(pid_t pid, std::chrono::milliseconds limit, int* status) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (true) {
        pid_t done = waitpid(pid, status, WNOHANG);
        // A waitpid error other than EINTR also ends the wait, and *status then keeps whatever it
        // held.
        if (done == pid || (done < 0 && errno != EINTR)) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
}

} // namespace

CommandResult RunExternalCommand(const std::string& program, const std::vector<std::string>& args,
                                 std::chrono::milliseconds limit) {
    // argv borrows the strings in args, so args must outlive the spawn; argv[0] comes from args,
    // not from program.
    std::vector<char*> argv;
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    SpawnSetup setup;
    pid_t pid = -1;
    CommandResult result;
    if (posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attributes, argv.data(),
                    environ) != 0) {
        return result;
    }
    result.started = true;
    int status = 0;
    if (!waitUntil(pid, limit, &status)) {
        kill(-pid, SIGKILL); // its whole session
        waitpid(pid, nullptr, 0);
        result.timedOut = true;
        return result;
    }
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}
