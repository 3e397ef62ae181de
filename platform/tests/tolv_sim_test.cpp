// The simulated vendor servers: server selection, scripted tickets, faults, cancellation, the
// allocation counters and the colour-server calls.
#include "platform/tolv/TolvSim.h"
#include "platform/tolv/tolv10.h"
#include "platform/tolv/tolvvyr_color.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Drives the simulated servers and checks the simulator's side of each call: which server an
// address reaches, how a ticketed call's ticket advances on each check, and how injected faults
// change a call's status, delay it or hang it until it is cancelled. It also checks what the
// allocation, connection, unload and call-log counters show. The fixture resets the simulator
// before each test. Afterwards it disconnects every handle it opened, unloads, clears faults, and
// requires that no allocation or connection is left. Tests that disconnect a handle themselves
// clear mHandles first.
class TolvSim : public ::testing::Test {
protected:
    // Reset comes first and the test-data server folder second, so each test starts from the same
    // simulator state and servers.
    void SetUp() override {
        tolvsim::Reset();
        tolvsim::SetServerFolder(std::string(VYR_TESTDATA) + "/servers");
    }
    // The order matters: handles are disconnected before unloading, because unloading is refused
    // while connections are open (UnloadsOnlyWithoutOpenConnections), and only then are the
    // leftover allocations and connections counted.
    void TearDown() override {
        for (TolvHandle h : mHandles) {
            INIT_disconnectFromServer(h, 0);
        }
        tolvane_unload();
        tolvsim::ClearFaults();
        EXPECT_EQ(tolvsim::OutstandingAllocations(), 0);
        EXPECT_EQ(tolvsim::OpenConnections(), 0);
    }
    // Records each handle it opens so that TearDown disconnects it.
    TolvHandle Connect(const char* address) {
        TolvHandle h = nullptr;
        EXPECT_EQ(INIT_connect(address, nullptr, nullptr, nullptr, nullptr, nullptr, -1, -1, 5, 1,
                               0, &h, nullptr),
                  0);
        mHandles.push_back(h);
        return h;
    }
    // A session opened synchronously by `open`.
    template <typename Open> TolvSession Session(Open open) {
        // The status is checked here but the session is returned either way, so a failed open
        // hands nullptr to the caller.
        TolvSession s = nullptr;
        EXPECT_EQ(open(&s), 0);
        return s;
    }

    std::vector<TolvHandle> mHandles;
};

TEST_F(TolvSim, ServersByAddressAliasAndFolder) {
    TolvHandle h = nullptr;
    EXPECT_EQ(INIT_connect("127.0.0.77", nullptr, nullptr, nullptr, nullptr, nullptr, -1, -1, 5, 1,
                           0, &h, nullptr),
              kTolvErrNoServer);
    EXPECT_EQ(h, nullptr);
    // A server can be reached by a name as well as by an address.
    EXPECT_EQ(INIT_handleIsValid(Connect("Zul-II.test"), 0), 0);

    auto folder = std::filesystem::temp_directory_path() / "tolv-sim-env";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "one.plist")
        << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Addresses</key><array>"
           "<string>127.0.0.77</string></array><key>Jobs</key><integer>9</integer></dict></plist>";
    std::ofstream(folder / "broken.plist") << "<plist><dict><key>Addr";
    // With 1 as its third argument, setenv replaces any earlier value; ServerFolder then reports
    // this folder instead of the one SetUp set.
    setenv("VYR_TOLV_SERVERS", folder.c_str(), 1);
    EXPECT_EQ(tolvsim::ServerFolder(), folder.string());
    EXPECT_EQ(INIT_handleIsValid(Connect("127.0.0.77"), 0), 0);
    TolvHandle other = nullptr;
    EXPECT_EQ(INIT_connect("127.0.0.2", nullptr, nullptr, nullptr, nullptr, nullptr, -1, -1, 5, 1,
                           0, &other, nullptr),
              kTolvErrNoServer)
        << "the variable wins over the folder set by the host";
    // The variable and the folder are removed so later tests read the test-data servers again. A
    // failing EXPECT above does not skip these lines.
    unsetenv("VYR_TOLV_SERVERS");
    std::filesystem::remove_all(folder);
}

TEST_F(TolvSim, TicketsAdvanceOneStepPerCheck) {
    TolvHandle h = Connect("127.0.0.2"); // three steps
    // A ticket comes from tolvane_malloc and ends with NB_destroy; passing one makes the call
    // asynchronous.
    NBTicket t = tolvane_malloc(8);
    int32_t count = -1;
    ASSERT_EQ(DEV_getNumDevices(h, &count, t), 0);
    std::vector<float> seen;
    float percent = 0;
    TolvStatus result = -1;
    // Each NB_checkTicket moves the ticket one of the server's three steps: 33.3, then 66.7, then
    // 100, which ends the loop after three checks.
    while (percent < 100) {
        ASSERT_EQ(NB_checkTicket(t, &percent, nullptr, &result), 0);
        seen.push_back(percent);
    }
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_NEAR(seen[0], 33.3, 0.1);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(count, 1);
    // Blocking on a ticket that has already finished returns its result, 0.
    EXPECT_EQ(NB_block(t), 0);
    EXPECT_EQ(NB_destroy(t), 0);
}

TEST_F(TolvSim, FaultsCountEveryCallOfTheirName) {
    using Faults = std::vector<tolvsim::Fault>;
    using Statuses = std::vector<TolvStatus>;
    // Each fault names a call and a status, and optionally which call of that name fails, counted
    // from 1; without that number every call fails. Calls are counted per name even when another
    // fault answers them, and when two faults match one call the one injected first wins. In the
    // fourth case the every-call -30 hides the -31 on call 4; in the fifth the -31, injected
    // first, takes call 4. A fault on another name leaves these calls alone.
    const struct {
        Faults faults;
        Statuses statuses; // of four calls
    } cases[] = {
        {{{"DEV_getNumDevices", -30, 2}}, {0, -30, 0, 0}},
        {{{"DEV_getNumDevices", -30, 2}, {"DEV_getNumDevices", -31, 3}}, {0, -30, -31, 0}},
        {{{"DEV_getNumDevices", -30, 2}, {"DEV_getNumDevices", -31, 2}}, {0, -30, 0, 0}},
        {{{"DEV_getNumDevices", -30}, {"DEV_getNumDevices", -31, 4}}, {-30, -30, -30, -30}},
        {{{"DEV_getNumDevices", -31, 4}, {"DEV_getNumDevices", -30}}, {-30, -30, -30, -31}},
        {{{"DEV_getNumDevices", -30, 1}, {"JOBM_openSession", -31, 2}}, {-30, 0, 0, 0}},
    };
    TolvHandle h = Connect("127.0.0.2");
    for (const auto& c : cases) {
        tolvsim::ClearFaults();
        for (const tolvsim::Fault& f : c.faults) {
            tolvsim::InjectFault(f);
        }
        int32_t count = 0;
        Statuses statuses;
        for (int i = 0; i < 4; ++i) {
            statuses.push_back(DEV_getNumDevices(h, &count, nullptr));
        }
        // &c - cases is the case's index in the array, which names the failing case.
        EXPECT_EQ(statuses, c.statuses) << "case " << (&c - cases);
    }
}

TEST_F(TolvSim, DelayedCallAnswers) {
    TolvHandle h = Connect("127.0.0.2");
    // The fourth value is a delay in milliseconds (the next test waits at least 300). With status
    // 0 the call still succeeds, only later.
    tolvsim::InjectFault({"DEV_getNumDevices", 0, 0, 5});
    int32_t count = 0;
    EXPECT_EQ(DEV_getNumDevices(h, &count, nullptr), 0);
    EXPECT_EQ(count, 1);
}

TEST_F(TolvSim, DelayedTicketCompletesNoEarlierWhenPolled) {
    TolvHandle h = Connect("127.0.0.2"); // three steps
    tolvsim::InjectFault({"DEV_getNumDevices", 0, 0, 300});
    NBTicket t = tolvane_malloc(8);
    int32_t count = 0;
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(DEV_getNumDevices(h, &count, t), 0);
    float percent = 0;
    TolvStatus result = -1;
    int checks = 0;
    // The cap of 100000 checks stops the loop if the ticket never completes; the 1 ms sleep
    // spreads the checks over the delay.
    while (percent < 100 && checks < 100000) {
        ASSERT_EQ(NB_checkTicket(t, &percent, nullptr, &result), 0);
        ++checks;
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
    // Without the delay, three checks finish this server's tickets, so more than three shows the
    // delay held the ticket back.
    EXPECT_GT(checks, 3);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(count, 1);
    NB_destroy(t);
}

TEST_F(TolvSim, WaitThatEndsEarlyLeavesTheTicketRunning) {
    TolvHandle h = Connect("127.0.0.2"); // three steps
    // This fault makes the first NB_block return 0 before the ticket has finished; the second wait
    // is not affected.
    tolvsim::InjectFault({"NB_block", 0, 1, 0, false, true});
    NBTicket t = tolvane_malloc(8);
    TolvSession s = nullptr;
    ASSERT_EQ(JOBM_openSession(h, &s, t), 0);
    EXPECT_EQ(NB_block(t), 0);
    float percent = 0;
    TolvStatus result = -1;
    ASSERT_EQ(NB_checkTicket(t, &percent, nullptr, &result), 0);
    EXPECT_LT(percent, 100.0f);
    EXPECT_EQ(NB_block(t), 0) << "the second wait lasts to the end";
    ASSERT_EQ(NB_checkTicket(t, &percent, nullptr, &result), 0);
    EXPECT_EQ(percent, 100.0f);
    NB_destroy(t);
    EXPECT_EQ(JOBM_closeSession(s, 0), 0);
}

TEST_F(TolvSim, FaultStatusBecomesTheTicketsResult) {
    TolvHandle h = Connect("127.0.0.2");
    tolvsim::InjectFault({"JOBM_openSession", -44});
    NBTicket t = tolvane_malloc(8);
    TolvSession s = nullptr;
    // With a ticket, the call only starts the work and returns 0; the fault's -44 arrives later as
    // the ticket's result from NB_block.
    EXPECT_EQ(JOBM_openSession(h, &s, t), 0);
    EXPECT_EQ(NB_block(t), -44);
    NB_destroy(t);
}

TEST_F(TolvSim, ListsAreCountedUntilFreedOnce) {
    TolvHandle h = Connect("127.0.0.2");
    char** names = nullptr;
    char** values = nullptr;
    int32_t count = 0;
    long before = tolvsim::OutstandingAllocations();
    // Names and values come back as two lists, each counted as one allocation until it is freed
    // (before + 2). After its count of 2, names holds a null entry.
    ASSERT_EQ(FEAT_getFeatureList(h, &names, &values, &count, nullptr), 0);
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(names[0], "TintSmith");
    EXPECT_STREQ(values[1], "0");
    EXPECT_EQ(names[2], nullptr);
    EXPECT_EQ(tolvsim::OutstandingAllocations(), before + 2);
    tolvane_free(names);
    tolvane_free(values);
    // The second free of values is counted as a bad free and leaves the outstanding count as it
    // was.
    tolvane_free(values);
    EXPECT_EQ(tolvsim::OutstandingAllocations(), before);
    EXPECT_EQ(tolvsim::BadFrees(), 1);
}

TEST_F(TolvSim, ClosedHandlesAndSessionsAreRefused) {
    TolvHandle h = Connect("127.0.0.2");
    TolvSession s = Session([&](TolvSession* out) { return JOBM_openSession(h, out, nullptr); });
    ASSERT_EQ(INIT_disconnectFromServer(h, 0), 0);
    // Cleared so TearDown does not disconnect the handle a second time, which would be refused
    // with kTolvErrBadHandle.
    mHandles.clear();
    int32_t count = 0;
    EXPECT_EQ(DEV_getNumDevices(h, &count, nullptr), kTolvErrBadHandle);
    // A session opened on the handle is refused too once the handle is disconnected, with
    // kTolvErrNotOpen rather than the bad-handle status.
    EXPECT_EQ(JOBM_getNumJobs(s, &count, nullptr), kTolvErrNotOpen);
    EXPECT_EQ(INIT_disconnectFromServer(h, 0), kTolvErrBadHandle);
}

TEST_F(TolvSim, UnloadsOnlyWithoutOpenConnections) {
    TolvHandle h = Connect("127.0.0.2");
    // Refused while a connection is open: the simulator stays loaded, and UnloadCount below shows
    // that the refused call was not counted.
    tolvane_unload();
    EXPECT_TRUE(tolvsim::IsLoaded());
    INIT_disconnectFromServer(h, 0);
    mHandles.clear();
    tolvane_unload();
    EXPECT_FALSE(tolvsim::IsLoaded());
    EXPECT_EQ(tolvsim::UnloadCount(), 1);
}

TEST_F(TolvSim, ColourKeyWalkInServerOrder) {
    TolvHandle h = Connect("127.0.0.2");
    TolvSession s = Session([&](TolvSession* out) {
        return CLDF_openSession(h, "Zul-ii Default", "", "", "", "", 2, out, nullptr);
    });
    std::vector<std::string> walk;
    // setNextKey moves to the next key and returns non-zero when none is left, which ends the
    // walk.
    while (CLDF_setNextKey(s, 0) == 0) {
        char* key = nullptr;
        char* def = nullptr;
        // Every string these calls return belongs to the caller and is freed with tolvane_free;
        // getNextValue returns non-zero after a key's last value.
        ASSERT_EQ(CLDF_getCurrentKey(s, &key, 0), 0);
        ASSERT_EQ(CLDF_getDefaultValue(s, &def, 0), 0);
        walk.push_back(std::string(key) + "=" + def);
        tolvane_free(key);
        tolvane_free(def);
        char* value = nullptr;
        while (CLDF_getNextValue(s, &value, 0) == 0) {
            walk.push_back(value);
            tolvane_free(value);
        }
    }
    // Keys come in the server's order, not sorted, so Zeta comes before Alpha. Each key is
    // recorded as name=default, followed by its values.
    EXPECT_EQ(walk, (std::vector<std::string>{"Zeta=z1", "z1", "z2", "Alpha=a2", "a1", "a2"}));
    EXPECT_NE(CLDF_setNextKey(s, 0), 0) << "the walk stays ended";
    EXPECT_EQ(CLDF_closeSession(s, 0), 0);
    TolvSession none = nullptr;
    // An unknown colour-set name gives kTolvErrNotFound and opens no session.
    EXPECT_EQ(CLDF_openSession(h, "Nope", "", "", "", "", 2, &none, nullptr), kTolvErrNotFound);
}

TEST_F(TolvSim, ColourKeyCallsRefuseANullOutParameter) {
    TolvHandle h = Connect("127.0.0.2");
    TolvSession s = Session([&](TolvSession* out) {
        return CLDF_openSession(h, "Zul-ii Default", "", "", "", "", 2, out, nullptr);
    });
    ASSERT_EQ(CLDF_setNextKey(s, 0), 0);
    // Each call refuses a null out pointer with kTolvErrParam.
    for (auto call : {CLDF_getCurrentKey, CLDF_getDefaultValue, CLDF_getNextValue}) {
        EXPECT_EQ(call(s, nullptr, 0), kTolvErrParam);
    }
    char* value = nullptr;
    ASSERT_EQ(CLDF_getNextValue(s, &value, 0), 0);
    EXPECT_STREQ(value, "z1") << "the refused call took no value";
    tolvane_free(value);
    EXPECT_EQ(CLDF_closeSession(s, 0), 0);
}

TEST_F(TolvSim, ProfilesAndDeviceLinks) {
    TolvHandle h = Connect("127.0.0.2");
    TolvSession s = Session([&](TolvSession* out) {
        return COLR_openSession(h, "Zul-ii Default", "CSET", "GUEST", "en_US", "MacVelmorra", "",
                                out, nullptr);
    });
    char* profile = nullptr;
    // A profile description maps to a profile name; an unknown description gives kTolvErrNotFound.
    ASSERT_EQ(ICCM_mapDescriptionToProfile(s, "Press CMYK", &profile, nullptr), 0);
    EXPECT_STREQ(profile, "prof-press");
    tolvane_free(profile);
    EXPECT_EQ(ICCM_mapDescriptionToProfile(s, "Unknown", &profile, nullptr), kTolvErrNotFound);
    char* name = nullptr;
    ASSERT_EQ(
        ICCM_doesDeviceLinkProfileExist(s, "prof-srgb", "prof-press", 0x7fffffff, &name, nullptr),
        0);
    EXPECT_STREQ(name, "sRGB to Press");
    tolvane_free(name);
    // Device links are looked up in one direction only: from prof-srgb to prof-press there is one,
    // and the reverse is not found.
    EXPECT_EQ(
        ICCM_doesDeviceLinkProfileExist(s, "prof-press", "prof-srgb", 0x7fffffff, &name, nullptr),
        kTolvErrNotFound);
    EXPECT_EQ(COLR_closeSession(s, 0), 0);
}

TEST_F(TolvSim, CallLogShowsArguments) {
    TolvHandle h = Connect("127.0.0.2");
    tolvsim::ClearCallLog();
    INIT_setTimeout(h, 30, 0);
    // The log shows the handle as h and the other arguments as numbers, one entry per call since
    // ClearCallLog.
    EXPECT_EQ(tolvsim::CallLog(), std::vector<std::string>{"INIT_setTimeout(h,30,0)"});
}

// Threaded: the ThreadSanitizer run selects suites named so.
class ThreadedTolvSim : public TolvSim {};

TEST_F(ThreadedTolvSim, HungCallEndsWhenItsHandleIsCancelled) {
    TolvHandle h = Connect("127.0.0.2");
    // The fifth value makes the call hang until it is cancelled; std::async runs the call on its
    // own thread so this one can cancel it.
    tolvsim::InjectFault({"DEV_getNumDevices", 0, 0, 0, true});
    auto call = std::async(std::launch::async, [h] {
        int32_t count = 0;
        return DEV_getNumDevices(h, &count, nullptr);
    });
    // 50 ms with no answer is taken as the hang.
    EXPECT_EQ(call.wait_for(50ms), std::future_status::timeout) << "it hangs";
    // Cancelling the handle ends the hung call with kTolvErrCancelled; the 20 s wait only bounds
    // the test if it does not.
    INIT_cancel(h, 0);
    ASSERT_EQ(call.wait_for(20s), std::future_status::ready);
    EXPECT_EQ(call.get(), kTolvErrCancelled);
}

TEST_F(ThreadedTolvSim, HungTicketEndsWhenCancelled) {
    TolvHandle h = Connect("127.0.0.2");
    // Here the hang is on a ticketed call: the call itself returns 0 and the ticket stays at 0
    // percent.
    tolvsim::InjectFault({"DEV_getPrettyDeviceNameList", 0, 0, 0, true});
    NBTicket t = tolvane_malloc(8);
    char** names = nullptr;
    int32_t count = 0;
    ASSERT_EQ(DEV_getPrettyDeviceNameList(h, &names, &count, t), 0);
    float percent = 0;
    TolvStatus result = 0;
    NB_checkTicket(t, &percent, nullptr, &result);
    EXPECT_EQ(percent, 0.0f) << "a hung ticket does not advance";
    auto wait = std::async(std::launch::async, [t] { return NB_block(t); });
    EXPECT_EQ(wait.wait_for(50ms), std::future_status::timeout);
    // NB_cancel ends the waiting NB_block with kTolvErrCancelled and leaves the same status as the
    // ticket's result, as the later NB_checkTicket shows.
    NB_cancel(t);
    ASSERT_EQ(wait.wait_for(20s), std::future_status::ready);
    EXPECT_EQ(wait.get(), kTolvErrCancelled);
    NB_checkTicket(t, &percent, nullptr, &result);
    EXPECT_EQ(result, kTolvErrCancelled);
    tolvane_free(names);
    NB_destroy(t);
}

} // namespace
