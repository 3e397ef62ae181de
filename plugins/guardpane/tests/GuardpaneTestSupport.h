// Shared fixtures of Guardpane's tests: a fresh home folder, the fixture PPDs opened by libcups,
// and the private scheduler the CTest fixture started.
#pragma once

#include <cups/cups.h>
#include <cups/ppd.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/cf/CoreFoundation.h"

namespace guardpane_test {

inline std::string DataPath(const char* name) {
    return std::string(VYR_GUARDPANE_TESTDATA) + "/" + name;
}

// HOME is a new empty folder for the test's life.
class TempHome {
public:
    TempHome() {
        char pattern[] = "/tmp/guardpane-home.XXXXXX";
        mPath = mkdtemp(pattern);
        const char* old = std::getenv("HOME");
        mOld = old != nullptr ? old : "";
        setenv("HOME", mPath.c_str(), 1);
    }
    ~TempHome() {
        setenv("HOME", mOld.c_str(), 1);
        std::filesystem::remove_all(mPath);
    }
    const std::string& Path() const { return mPath; }

private:
    std::string mPath;
    std::string mOld;
};

// A fixture PPD opened by libcups with its defaults marked; closed with the object unless taken.
class OpenedPPD {
public:
    explicit OpenedPPD(const char* name) : mPPD(ppdOpenFile(DataPath(name).c_str())) {
        if (mPPD != nullptr) {
            ppdMarkDefaults(mPPD);
        }
    }
    ~OpenedPPD() {
        if (mPPD != nullptr) {
            ppdClose(mPPD);
        }
    }
    ppd_file_t* Get() const { return mPPD; }
    ppd_file_t* Take() {
        ppd_file_t* p = mPPD;
        mPPD = nullptr;
        return p;
    }

private:
    ppd_file_t* mPPD;
};

// The private scheduler: sets CUPS_SERVER from the state file the CTest fixture wrote, or skips
// the test with the reason the scheduler could not start.
inline bool UsePrivateScheduler(std::string& why) {
    const char* state = std::getenv("VYR_CUPSD_STATE");
    if (state == nullptr) {
        why = "VYR_CUPSD_STATE is not set: run the test through ctest, whose fixture starts cupsd";
        return false;
    }
    std::ifstream in(state);
    std::string line, server;
    while (std::getline(in, line)) {
        if (line.rfind("CUPS_SERVER=", 0) == 0) {
            server = line.substr(12);
        } else if (line.rfind("CUPSD_UNAVAILABLE=", 0) == 0) {
            why = "cupsd cannot run here: " + line.substr(18);
            return false;
        }
    }
    if (server.empty()) {
        why = std::string("no scheduler state in ") + state;
        return false;
    }
    setenv("CUPS_SERVER", server.c_str(), 1);
    cupsSetServer(server.c_str());
    return true;
}

#define GUARDPANE_NEED_CUPSD()                                                                     \
    do {                                                                                           \
        std::string why_;                                                                          \
        if (!guardpane_test::UsePrivateScheduler(why_)) {                                          \
            GTEST_SKIP() << why_;                                                                  \
        }                                                                                          \
    } while (0)

} // namespace guardpane_test
