// A host-name lookup that its caller can stop waiting for: the resolver here stands for a name
// server that does not answer. The suite's name begins with "Threaded": `make test-tsan` runs it.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "SilentNameServer.h"
#include "ThreadCreationFails.h"
#include "pdeutils/HostLookup.h"

namespace {

using namespace std::chrono_literals;

using testsupport::SilentNameServer;
using testsupport::ThreadCreationFails;

bool NoNameResolves(const char*, char*, size_t) {
    return false;
}

class ThreadedHostLookup : public ::testing::Test {
protected:
    void SetUp() override {
        SettleHelpers();
        SilentNameServer::Silence();
    }
    void TearDown() override { SettleHelpers(); }
    // Lets the silent name server answer until no earlier lookup's helper is left.
    static void SettleHelpers() {
        SilentNameServer::Release();
        for (int i = 0; i < 400 && HostLookup::OutstandingCount() > 0; ++i) {
            std::this_thread::sleep_for(50ms);
        }
        ASSERT_EQ(HostLookup::OutstandingCount(), 0u);
    }
    // The name server's calls once `count` helpers have reached it (bounded: 20 s); a helper
    // started is not yet in the resolver.
    static int CallsReaching(int count) {
        for (int i = 0; i < 400 && SilentNameServer::CallCount() < count; ++i) {
            std::this_thread::sleep_for(50ms);
        }
        return SilentNameServer::CallCount();
    }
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
    HostLookup unknown(NoNameResolves);
    EXPECT_EQ(unknown.resolve("no-such-server.invalid", 30s, address),
              HostLookup::Result::kNotResolved);
    HostLookup system; // the host's own name: answered by the hosts file, not a name server
    EXPECT_EQ(system.resolve("localhost", 30s, address), HostLookup::Result::kResolved);
    EXPECT_EQ(address, "127.0.0.1");
}

// Abandoned lookups leave at most one helper per name: a request for a name still looked up joins
// that lookup. Beyond the cap on names looked up at once, a lookup fails at once.
TEST_F(ThreadedHostLookup, HelpersAreOnePerNameAndBoundedInAll) {
    for (int i = 0; i < 30; ++i) { // a box switched on and off while the name server is silent
        HostLookup lookup(SilentNameServer::Resolve);
        std::string address;
        EXPECT_EQ(lookup.resolve("slow.example", 5ms, address), HostLookup::Result::kTimedOut);
    }
    EXPECT_EQ(CallsReaching(1), 1);
    EXPECT_EQ(HostLookup::OutstandingCount(), 1u);
    for (size_t n = 1; n < HostLookup::kMaxOutstanding; ++n) {
        HostLookup lookup(SilentNameServer::Resolve);
        std::string address;
        EXPECT_EQ(lookup.resolve("slow" + std::to_string(n) + ".example", 5ms, address),
                  HostLookup::Result::kTimedOut);
    }
    EXPECT_EQ(HostLookup::OutstandingCount(), HostLookup::kMaxOutstanding);
    HostLookup beyond(SilentNameServer::Resolve);
    std::string address;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(beyond.resolve("one-more.example", 60s, address), HostLookup::Result::kTooMany);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s); // at once, not at the bound
    EXPECT_EQ(CallsReaching(int(HostLookup::kMaxOutstanding)), int(HostLookup::kMaxOutstanding));
    // A joined lookup takes the answer of the lookup it joined.
    std::thread answer([] {
        std::this_thread::sleep_for(100ms);
        SilentNameServer::Release();
    });
    HostLookup joining(SilentNameServer::Resolve);
    EXPECT_EQ(joining.resolve("slow.example", 30s, address), HostLookup::Result::kResolved);
    answer.join();
    EXPECT_EQ(address, "10.9.8.7");
}

// A helper thread that cannot be created ends the lookup with that reason, never an abort.
TEST_F(ThreadedHostLookup, AHelperThatCannotBeCreatedFailsTheLookup) {
    HostLookup lookup(SilentNameServer::Resolve);
    std::string address = "unchanged";
    {
        ThreadCreationFails failing;
        ASSERT_TRUE(failing.Set());
        EXPECT_EQ(lookup.resolve("slow.example", 30s, address), HostLookup::Result::kNoThread);
    }
    EXPECT_EQ(address, "unchanged");
    EXPECT_EQ(HostLookup::OutstandingCount(), 0u);
    EXPECT_EQ(SilentNameServer::CallCount(), 0);
}

} // namespace
