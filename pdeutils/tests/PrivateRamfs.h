// A child process with a mount name space of its own in which a folder is a fresh ramfs: a file
// system that takes no access lists, seen by no other process and gone with the child.
#pragma once

#include <sched.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace ramfs_test {

struct RamfsRun {
    bool skipped = false; // no private mount name space can be made here
    int exitCode = -1;    // the child's, -1 when it did not exit
    std::string output;   // what it wrote to stdout and stderr
};

// Runs `body` in the child with `dir` on ramfs; its result is the child's exit code (77 is kept
// for "no name space").
inline RamfsRun RunWithRamfsAt(const std::string& dir, const std::function<int()>& body) {
    int pipeFds[2];
    RamfsRun run;
    if (pipe(pipeFds) != 0) {
        return run;
    }
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeFds[1], 1);
        dup2(pipeFds[1], 2);
        close(pipeFds[0]);
        close(pipeFds[1]);
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("none", dir.c_str(), "ramfs", 0, nullptr) != 0) {
            _exit(77);
        }
        const int code = body();
        std::fflush(nullptr);
        _exit(code);
    }
    close(pipeFds[1]);
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) {
        run.output.append(buffer, size_t(n));
    }
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.skipped = run.exitCode == 77;
    return run;
}

// Runs the program with the arguments (in the caller's name space), its output going to the
// caller's; its exit code, or -1.
inline int RunProgram(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return -1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Prints one line "file <path> mode <octal>" for each file in `dir` whose name begins with
// `prefix`.
inline void PrintFileModes(const std::string& dir, const std::string& prefix) {
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        struct stat st;
        if (name.rfind(prefix, 0) == 0 && lstat(entry.path().c_str(), &st) == 0) {
            std::printf("file %s mode %o\n", entry.path().c_str(), unsigned(st.st_mode & 07777));
        }
    }
}

} // namespace ramfs_test
