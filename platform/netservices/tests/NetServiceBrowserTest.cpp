// The service browser against the private Avahi daemon, and its delivery and resolution through
// a scripted backend.
#include "platform/cf/CFData.h"
#include "platform/cf/CFRef.h"
#include "platform/cf/CFStringUTF8.h"
#include "platform/netservices/CFNetServices.h"
#include "platform/netservices/NetServicesBackend.h"

#include "PrivateAvahi.h"
#include "ScriptedBackend.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const char* kType = "_tavrel_remote_ui._tcp.";

struct Notice {
    CFOptionFlags flags;
    std::string name, type, domain;
    std::vector<std::vector<UInt8>> addresses;
};

// Records every notice, resolving the found ones as the panel does.
void record(CFNetServiceBrowserRef, CFOptionFlags flags, CFTypeRef service, CFStreamError*,
            void* info) {
    auto* notices = static_cast<std::vector<Notice>*>(info);
    auto s = (CFNetServiceRef)service;
    Notice n{flags,
             CFStringToUTF8(CFNetServiceGetName(s)),
             CFStringToUTF8(CFNetServiceGetType(s)),
             CFStringToUTF8(CFNetServiceGetDomain(s)),
             {}};
    if ((flags & kCFNetServiceFlagRemove) == 0 && CFNetServiceResolveWithTimeout(s, 5, nullptr)) {
        CFArrayRef addressing = CFNetServiceGetAddressing(s);
        for (CFIndex i = 0; i < CFArrayGetCount(addressing); ++i) {
            auto data = (CFDataRef)CFArrayGetValueAtIndex(addressing, i);
            const UInt8* bytes = CFDataGetBytePtr(data);
            n.addresses.emplace_back(bytes, bytes + CFDataGetLength(data));
        }
    }
    notices->push_back(n);
}

class Browsing {
public:
    Browsing() {
        CFNetServiceClientContext context{0, &notices, nullptr, nullptr, nullptr};
        browser.reset(CFNetServiceBrowserCreate(kCFAllocatorDefault, record, &context));
        CFNetServiceBrowserScheduleWithRunLoop(browser.get(), CFRunLoopGetCurrent(),
                                               kCFRunLoopCommonModes);
    }
    ~Browsing() {
        CFNetServiceBrowserStopSearch(browser.get(), nullptr);
        CFNetServiceBrowserUnscheduleFromRunLoop(browser.get(), CFRunLoopGetCurrent(),
                                                 kCFRunLoopCommonModes);
    }
    bool Search() {
        CFStreamError error{};
        CFRef<CFStringRef> type(CFStringCreateWithCString(nullptr, kType, kCFStringEncodingUTF8));
        return CFNetServiceBrowserSearchForServices(browser.get(), CFSTR(""), type.get(), &error);
    }
    const Notice* Find(const std::string& name, bool removed) const {
        for (const Notice& n : notices) {
            if (n.name == name && ((n.flags & kCFNetServiceFlagRemove) != 0) == removed) {
                return &n;
            }
        }
        return nullptr;
    }
    bool WaitFor(const std::string& name, bool removed) {
        return private_avahi::RunLoopUntil([&] { return Find(name, removed) != nullptr; });
    }

    std::vector<Notice> notices;
    CFRef<CFNetServiceBrowserRef> browser;
};

// libdbus reads the system bus's address once per process, at its first connection: the private
// daemon's bus is made this program's bus before any test runs, whichever test comes first.
const std::string gNoPrivateDaemon = private_avahi::Attach();

// Set in the environment of a test run again in a child process (RunThisTestAlone).
constexpr const char* kChildMark = "VYR_NETSERVICES_TEST_CHILD";

struct Child {
    int status = -1;    // the exit status; -1 when it could not run or did not exit
    std::string output; // its standard output and error
};

// Whether the environment entry "NAME=value" sets a name one of `entries` sets.
bool NamedIn(const std::string& entry, const std::vector<std::string>& entries) {
    const std::string name = entry.substr(0, entry.find('=') + 1);
    for (const std::string& e : entries) {
        if (e.compare(0, name.size(), name) == 0) {
            return true;
        }
    }
    return false;
}

// Runs the current test alone in a new process of this program, with `extra` added to the
// environment, and keeps what it writes.
Child RunThisTestAlone(std::vector<std::string> extra) {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter =
        std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    extra.push_back(std::string(kChildMark) + "=1");
    std::vector<char*> env;
    for (char** e = environ; *e != nullptr; ++e) {
        if (!NamedIn(*e, extra)) {
            env.push_back(*e);
        }
    }
    for (std::string& e : extra) {
        env.push_back(e.data());
    }
    env.push_back(nullptr);
    char self[] = "/proc/self/exe";
    std::vector<char*> argv = {self, const_cast<char*>(filter.c_str()), nullptr};

    Child child;
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        return child;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, self, &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    char buffer[4096];
    for (ssize_t n; spawned == 0 && (n = read(out[0], buffer, sizeof buffer)) > 0;) {
        child.output.append(buffer, static_cast<size_t>(n));
    }
    close(out[0]);
    int status = 0;
    if (spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
        child.status = WEXITSTATUS(status);
    }
    return child;
}

const NetServiceSocketAddress4& asIPv4(const std::vector<UInt8>& bytes) {
    return *reinterpret_cast<const NetServiceSocketAddress4*>(bytes.data());
}

TEST(ThreadedNetServiceBrowser, AnAnnouncedServiceIsFoundAndResolvesToItsLoopbackAddress) {
    VYR_ATTACH_PRIVATE_AVAHI();
    private_avahi::Announcement zul("Zul Alpha", "_tavrel_remote_ui._tcp", 8163);
    Browsing browsing;
    ASSERT_TRUE(browsing.Search());
    ASSERT_TRUE(browsing.WaitFor("Zul Alpha", false));
    const Notice& found = *browsing.Find("Zul Alpha", false);
    EXPECT_EQ(found.type, "_tavrel_remote_ui._tcp");
    EXPECT_EQ(found.domain, "local");
    ASSERT_EQ(found.addresses.size(), 1u);
    ASSERT_EQ(found.addresses[0].size(), 16u);
    const NetServiceSocketAddress4& address = asIPv4(found.addresses[0]);
    EXPECT_EQ(address.length, 16);
    EXPECT_EQ(address.family, AF_INET);
    EXPECT_EQ(ntohs(address.port), 8163);
    EXPECT_EQ(std::vector<int>(address.addr, address.addr + 4), (std::vector<int>{127, 0, 0, 1}));
}

TEST(ThreadedNetServiceBrowser, AWithdrawnServiceIsReportedRemovedOnce) {
    VYR_ATTACH_PRIVATE_AVAHI();
    private_avahi::Announcement zul("Zul Beta", "_tavrel_remote_ui._tcp", 8164);
    Browsing browsing;
    ASSERT_TRUE(browsing.Search());
    ASSERT_TRUE(browsing.WaitFor("Zul Beta", false));
    zul.Withdraw();
    ASSERT_TRUE(browsing.WaitFor("Zul Beta", true));
    int sightings = 0;
    for (const Notice& n : browsing.notices) {
        sightings += n.name == "Zul Beta" ? 1 : 0;
    }
    EXPECT_EQ(sightings, 2); // found once, removed once
}

TEST(ThreadedNetServiceBrowser, ASecondSearchWhileOneRunsIsRefused) {
    Browsing browsing;
    ASSERT_TRUE(browsing.Search());
    CFStreamError error{};
    EXPECT_FALSE(CFNetServiceBrowserSearchForServices(browsing.browser.get(), CFSTR(""),
                                                      CFSTR("_x._tcp."), &error));
    EXPECT_EQ(error.error, kCFNetServicesErrorInProgress);
}

// What the child process of the next test does: two searches on a bus where no daemon listens.
void SearchWithoutADaemon() {
    Browsing first, second;
    EXPECT_TRUE(first.Search());
    EXPECT_TRUE(second.Search());
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.1, false);
    EXPECT_TRUE(first.notices.empty());
    EXPECT_TRUE(second.notices.empty());
}

// The system bus is fixed at a process's first connection, so the search without a daemon runs
// in a process of its own: this program again, running only this test, with a bus no daemon
// listens on and no private daemon to attach.
TEST(ThreadedNetServiceBrowser, WithoutADaemonASearchFindsNothingAndSaysSoOnce) {
    if (std::getenv(kChildMark) != nullptr) {
        SearchWithoutADaemon();
        return;
    }
    const Child child =
        RunThisTestAlone({"DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent/vyr-no-bus",
                          "VYR_AVAHI_STATE=/nonexistent/vyr-avahi.env"});
    EXPECT_EQ(child.status, 0) << child.output;
    const std::string& said = child.output;
    EXPECT_NE(said.find("no Avahi daemon"), std::string::npos) << said;
    EXPECT_EQ(said.find("no Avahi daemon"), said.rfind("no Avahi daemon")) << said;
}

TEST(ThreadedNetServiceBrowser, NoticesFromAnotherThreadArriveOnTheRunLoopInOrder) {
    ScriptedBackend backend;
    backend.script = {{false, "A", "_t._tcp", "local"},
                      {false, "B", "_t._tcp", "local"},
                      {true, "A", "_t._tcp", "local"}};
    backend.addresses["B"] = {ScriptedBackend::Address(AF_INET, {10, 0, 0, 1})};
    Browsing browsing;
    ASSERT_TRUE(browsing.Search());
    EXPECT_TRUE(browsing.notices.empty()); // nothing before the loop runs
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
    EXPECT_EQ(backend.searchedType, kType);
    ASSERT_EQ(browsing.notices.size(), 3u);
    EXPECT_EQ(browsing.notices[0].name, "A");
    EXPECT_TRUE(browsing.notices[0].addresses.empty()); // unresolvable
    EXPECT_EQ(browsing.notices[1].addresses.size(), 1u);
    EXPECT_EQ(browsing.notices[2].flags, kCFNetServiceFlagRemove);
}

TEST(ThreadedNetServiceBrowser, AnInvalidatedBrowserDeliversNothingMore) {
    ScriptedBackend backend;
    backend.script = {{false, "A", "_t._tcp", "local"}};
    Browsing browsing;
    ASSERT_TRUE(browsing.Search());
    CFNetServiceBrowserInvalidate(browsing.browser.get());
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
    EXPECT_TRUE(browsing.notices.empty());
}

} // namespace
