// A child process with a mount name space of its own in which a folder is a fresh ramfs: a file
// system that takes no access lists, seen by no other process and gone with the child.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace ramfs_test {

struct RamfsRun {
    bool skipped = false; // no private mount name space can be made here
    int exitCode = -1;    // the child's, -1 when it did not exit
    std::string output;   // what it wrote to stdout and stderr
};

// The source and build trees, which a child running the built programs must still reach when
// they lie below the folder the ramfs hides (a checkout under /tmp).
inline std::vector<std::string> BuiltTrees() {
    return {VYR_SOURCE_DIR, VYR_BINARY_DIR};
}

// In the child, before `dir` is hidden: the kept folders that lie below it, outermost first and
// none below another, each held open by a descriptor. -1 where one cannot be opened.
inline std::vector<std::pair<int, std::string>> HoldFoldersBelow(const std::string& dir,
                                                                 std::vector<std::string> keep) {
    std::sort(keep.begin(), keep.end());
    std::vector<std::pair<int, std::string>> held;
    for (const std::string& path : keep) {
        const bool below = path.rfind(dir + "/", 0) == 0;
        const bool inHeld = !held.empty() && path.rfind(held.back().second + "/", 0) == 0;
        if (below && !inHeld && (held.empty() || held.back().second != path)) {
            held.emplace_back(open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC), path);
        }
    }
    return held;
}

// In the child, once the ramfs is mounted: each held folder bound back at its own place.
inline bool BindHeldFolders(const std::vector<std::pair<int, std::string>>& held) {
    for (const auto& [fd, path] : held) {
        std::error_code error;
        std::filesystem::create_directories(path, error);
        const std::string source = "/proc/self/fd/" + std::to_string(fd);
        if (fd < 0 || error ||
            mount(source.c_str(), path.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0) {
            return false;
        }
    }
    return true;
}

// Runs `body` in the child with `dir` on ramfs, the folders of `keep` that lie below `dir` still
// reachable at their places; its result is the child's exit code (77 is kept for "no name
// space").
inline RamfsRun RunWithRamfsAt(const std::string& dir, const std::function<int()>& body,
                               const std::vector<std::string>& keep = BuiltTrees()) {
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
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            _exit(77);
        }
        const auto held = HoldFoldersBelow(dir, keep);
        if (mount("none", dir.c_str(), "ramfs", 0, nullptr) != 0) {
            _exit(77);
        }
        if (!BindHeldFolders(held)) {
            std::printf("cannot keep the built trees reachable below %s\n", dir.c_str());
            std::fflush(nullptr);
            _exit(1);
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
