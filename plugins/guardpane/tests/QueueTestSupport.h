// A queue of its own for one test on the private scheduler (the tests run in parallel on one
// scheduler), and a counting lpadmin in front of the real one.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ExternalCommand.h"
#include "GuardpaneTestSupport.h"

namespace guardpane_test {

using namespace std::chrono_literals;

inline std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writeScript(const std::string& path, const std::string& body) {
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    chmod(path.c_str(), 0755);
}

// A folder with a counting lpadmin in front of the real one (it also keeps the arguments it was
// given), and a marker path that injected shell text would create.
class Scripts {
public:
    explicit Scripts(const TempHome& home) : dir(home.Path()) {
        realLPAdmin = VYR_CUPS_LPADMIN;
        writeScript(Path("lpadmin"), "echo run >>'" + Path("runs") +
                                         "'\nprintf '%s\\n' \"$@\" >>'" + Path("arguments") +
                                         "'\nexec '" + realLPAdmin + "' \"$@\"");
    }
    std::string Path(const std::string& name) const { return dir + "/" + name; }
    int Runs() const {
        std::string runs = readFile(Path("runs"));
        return static_cast<int>(std::count(runs.begin(), runs.end(), '\n'));
    }
    // The arguments of every run, one a line.
    std::string Arguments() const { return readFile(Path("arguments")); }
    bool MarkerExists() const { return std::filesystem::exists(Path("marker")); }

    std::string dir;
    std::string realLPAdmin;
};

// A queue with the three installable options, for one test.
class TestQueue {
public:
    TestQueue(const std::string& lpadmin, const char* name,
              const char* ppd = "TavrelZulAccessories.ppd")
        : mLPAdmin(lpadmin), mName(name) {
        RunExternalCommand(
            mLPAdmin, {"lpadmin", "-p", mName, "-v", "file:///dev/null", "-P", DataPath(ppd), "-E"},
            20s);
    }
    ~TestQueue() { RunExternalCommand(mLPAdmin, {"lpadmin", "-x", mName}, 20s); }
    const char* Name() const { return mName.c_str(); }

private:
    std::string mLPAdmin, mName;
};

} // namespace guardpane_test
