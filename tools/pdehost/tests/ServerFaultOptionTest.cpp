// --server-fault: what the option takes and refuses, and that a run's faults end with the run.
#include <gtest/gtest.h>

#include "platform/tolv/TolvSim.h"
#include "platform/tolv/tolv10.h"
#include "tools/pdehost/HostOptions.h"
#include "tools/pdehost/ServerFaultOption.h"

#include <string>
#include <vector>

namespace {

// Each row pairs a fault text with the fields it should parse into; fields the text does not
// mention are expected to be zero or false.
TEST(ServerFaultOption, FaultsAreParsed) {
    struct {
        const char* text;
        const char* call;
        TolvStatus status;
        int nth;
        int delayMs;
        bool hang;
        // Defaults to false, so only the last row, the one that uses early, has to name it.
        bool early = false;
    } cases[] = {
        {"INIT_connect=hang", "INIT_connect", 0, 0, 0, true},
        {"FEAT_getFeatureList=delay:2500", "FEAT_getFeatureList", 0, 0, 2500, false},
        {"NB_checkTicket=status:-66@3", "NB_checkTicket", -66, 3, 0, false},
        {"CLDF_openSession=delay:10,status:-5", "CLDF_openSession", -5, 0, 10, false},
        {"DEV_getNumDevices=status:32767@1", "DEV_getNumDevices", 32767, 1, 0, false},
        {"NB_block=early@2", "NB_block", 0, 2, 0, false, true},
    };
    for (const auto& c : cases) {
        tolvsim::Fault fault;
        std::string error;
        // ASSERT ends the whole test at the first text that fails to parse; the text and the
        // parser's error are printed.
        ASSERT_TRUE(pdehost::ParseServerFault(c.text, fault, error)) << c.text << ": " << error;
        EXPECT_EQ(fault.call, c.call) << c.text;
        EXPECT_EQ(fault.status, c.status) << c.text;
        EXPECT_EQ(fault.nth, c.nth) << c.text;
        EXPECT_EQ(fault.delayMs, c.delayMs) << c.text;
        EXPECT_EQ(fault.hang, c.hang) << c.text;
        EXPECT_EQ(fault.early, c.early) << c.text;
    }
}

// Each bad text must be refused, and its error must contain the given reason.
TEST(ServerFaultOption, BadFaultsAreRefusedWithTheReason) {
    struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"INIT_connect", "CALL=FAULT"},
        {"=hang", "CALL=FAULT"},
        {"INIT_connect=", "unknown fault"},
        {"INIT_connect=slow", "unknown fault"},
        {"INIT_connect=hang:5", "is not hang"},
        {"NB_block=early:1", "is not early"},
        {"INIT_connect=delay", "is not delay:MS"},
        {"INIT_connect=delay:-1", "is not delay:MS"},
        {"INIT_connect=delay:600001", "is not delay:MS"},
        {"INIT_connect=status:0", "non-zero status"},
        {"INIT_connect=status:40000", "non-zero status"},
        {"INIT_connect=status:x", "non-zero status"},
        {"INIT_connect=hang,", "unknown fault"},
        {"INIT_connect=hang@0", "a number from 1"},
        {"INIT_connect=hang@", "a number from 1"},
        {"INIT_connect=hang@2x", "a number from 1"},
    };
    for (const auto& c : cases) {
        tolvsim::Fault fault;
        std::string error;
        EXPECT_FALSE(pdehost::ParseServerFault(c.text, fault, error)) << c.text;
        // Only a substring is checked, so the reason can sit anywhere inside a longer message.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << ": " << error;
    }
}

TEST(ServerFaultOption, OptionIsRepeatableAndDocumented) {
    pdehost::HostOptions options;
    std::string error;
    // Two --server-fault options are given before the bundle, and both must be kept.
    ASSERT_TRUE(pdehost::ParseArguments({"--server-fault", "INIT_connect=hang", "--server-fault",
                                         "NB_block=status:-9@2", "A.plugin"},
                                        options, error))
        << error;
    ASSERT_EQ(options.serverFaults.size(), 2u);
    // The faults stay in command-line order, so the second one given is at index 1.
    EXPECT_EQ(options.serverFaults[1].call, "NB_block");
    // One malformed fault makes the whole argument list fail to parse.
    EXPECT_FALSE(pdehost::ParseArguments({"--server-fault", "x", "A.plugin"}, options, error));
    EXPECT_NE(pdehost::HelpText().find("--server-fault CALL=FAULT"), std::string::npos);
}

TEST(ServerFaultOption, FaultsLastAsLongAsTheRun) {
    tolvsim::Reset();
    tolvsim::SetServerFolder(std::string(VYR_TESTDATA) + "/servers");
    // Each call connects and then disconnects, so every call is a fresh INIT_connect.
    auto connect = [] {
        TolvHandle h = nullptr;
        TolvStatus status = INIT_connect("127.0.0.2", nullptr, nullptr, nullptr, nullptr, nullptr,
                                         -1, -1, 5, 1, 0, &h, nullptr);
        INIT_disconnectFromServer(h, 0);
        return status;
    };
    {
        // In this trace the fault with no count answers the first connect (-5), and the one
        // counted 2 answers the second (-3).
        pdehost::ServerFaultsForRun run({{"INIT_connect", -3, 2}, {"INIT_connect", -5}});
        EXPECT_EQ(connect(), -5);
        EXPECT_EQ(connect(), -3);
    }
    // Once the ServerFaultsForRun is destroyed, the run's faults are gone and connecting succeeds.
    EXPECT_EQ(connect(), 0) << "the run's faults end with it";
    tolvsim::InjectFault({"INIT_connect", -4});
    { pdehost::ServerFaultsForRun run({}); }
    EXPECT_EQ(connect(), -4) << "a run without faults leaves the test's own";
    // Clears faults, unloads the library and resets the server folder so later tests start clean.
    tolvsim::ClearFaults();
    tolvane_unload();
    tolvsim::SetServerFolder("");
}

} // namespace
