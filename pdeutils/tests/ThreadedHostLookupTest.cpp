// A host-name lookup that its caller can stop waiting for: the resolver here stands for a name
// server that does not answer. The suite's name begins with "Threaded": `make test-tsan` runs it.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "SilentNameServer.h"
#include "pdeutils/HostLookup.h"

namespace {

using namespace std::chrono_literals;

using testsupport::SilentNameServer;

class ThreadedHostLookup : public ::testing::Test {
protected:
    void SetUp() override { SilentNameServer::Silence(); }
    void TearDown() override { SilentNameServer::Release(); } // the helpers end now
};

TEST_F(ThreadedHostLookup, ACancelEndsTheWaitWhileTheResolverStillRuns) {
    HostLookup lookup(SilentNameServer::Resolve);
    std::string address = "unchanged";
    const auto start = std::chrono::steady_clock::now();
    std::thread canceller([&lookup] {
        std::this_thread::sleep_for(100ms);
        lookup.cancel();
    });
    EXPECT_EQ(lookup.resolve("slow.example", 60s, address), HostLookup::Result::kCancelled);
    canceller.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s); // not the minute of the bound
    EXPECT_EQ(address, "unchanged");
    // Cancelled once, the lookup refuses later names at once.
    EXPECT_EQ(lookup.resolve("other.example", 60s, address), HostLookup::Result::kCancelled);
}

TEST_F(ThreadedHostLookup, TheBoundEndsTheWaitAndAnAnswerInTimeIsTaken) {
    {
        HostLookup lookup(SilentNameServer::Resolve);
        std::string address;
        EXPECT_EQ(lookup.resolve("slow.example", 50ms, address), HostLookup::Result::kTimedOut);
    } // the lookup goes while its helper still waits
    SilentNameServer::Release();
    HostLookup lookup(SilentNameServer::Resolve);
    std::string address;
    EXPECT_EQ(lookup.resolve("slow.example", 30s, address), HostLookup::Result::kResolved);
    EXPECT_EQ(address, "10.9.8.7");
}

TEST_F(ThreadedHostLookup, DottedAddressesAreNotLookedUpAndUnknownNamesFail) {
    HostLookup silent(SilentNameServer::Resolve);
    std::string address;
    EXPECT_EQ(silent.resolve("192.168.10.20", 30s, address), HostLookup::Result::kResolved);
    EXPECT_EQ(address, "192.168.10.20");
    EXPECT_EQ(SilentNameServer::CallCount(), 0);
    HostLookup system;
    EXPECT_EQ(system.resolve("no-such-server.invalid", 30s, address),
              HostLookup::Result::kNotResolved);
    EXPECT_EQ(system.resolve("localhost", 30s, address), HostLookup::Result::kResolved);
    EXPECT_EQ(address, "127.0.0.1");
}

} // namespace
