/*
 * Support code for the client's tests. TestBundle builds a bundle from the test data folder.
 * TolvTest resets the simulator, options and bundle before each test and checks for leaks and open
 * connections after it. CallNames and InOrder let tests check the order of logged calls.
 */
#include "velmorra/tests/VelmorraTestSupport.h"

#include "platform/cf/CFRef.h"

#include <algorithm>

CFBundleRef TestBundle(const char* name) {
    std::string path = std::string(VYR_TESTDATA) + "/velmorra/" + name;
    CFRef<CFURLRef> url(CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>(path.c_str()), path.size(), true));
    CFRef<CFBundleRef> bundle(CFBundleCreate(nullptr, url.get()));
    return bundle.get(); // the registry keeps the bundle for the process
}

void TolvTest::SetUp() {
    tolvsim::Reset();
    tolvsim::SetServerFolder(std::string(VYR_TESTDATA) + "/servers");
    // The shared client options are reset so that one test's settings cannot leak into the next.
    ClientOptions() = VelmorraOptions{};
    SetTestBundle(nullptr);
}

void TolvTest::TearDown() {
    EXPECT_EQ(tolvsim::OutstandingAllocations(), 0);
    EXPECT_EQ(tolvsim::BadFrees(), 0);
    EXPECT_EQ(tolvsim::OpenConnections(), 0);
    tolvsim::ClearFaults();
}

std::vector<std::string> CallNames() {
    std::vector<std::string> names;
    for (const std::string& line : tolvsim::CallLog()) {
        // A line without "(" gives npos to substr, so the whole line is kept as the name.
        names.push_back(line.substr(0, line.find('(')));
    }
    return names;
}

bool InOrder(const std::vector<std::string>& log, const std::vector<std::string>& names) {
    auto at = log.begin();
    for (const std::string& name : names) {
        at = std::find(at, log.end(), name);
        if (at == log.end()) {
            return false;
        }
        // The search resumes after the match, so a name listed twice must be logged twice.
        ++at;
    }
    return true;
}
