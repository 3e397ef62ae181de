// Runs an outside program the way the panel needs it: from an argument vector (never through a
// shell, so no argument is ever read as a command), in a session of its own without a
// controlling terminal, reading /dev/null, and stopped when it outlives its time limit.
#pragma once

#include <chrono>
#include <string>
#include <vector>

struct CommandResult {
    bool started = false;  // the program could be run at all
    bool timedOut = false; // killed at the time limit
    int exitStatus = -1;   // its exit status when it ended by itself, else -1
    bool Succeeded() const { return started && !timedOut && exitStatus == 0; }
};

// Runs `program` (a path) with `args` (argv[0] is the program's file name) and waits for it, at
// most `limit`.
CommandResult RunExternalCommand(const std::string& program, const std::vector<std::string>& args,
                                 std::chrono::milliseconds limit);
