// The query of one refresh, run here on the test's thread: what it reads from a simulated
// server, where it stops, and that the connection is closed on every path.
#include <gtest/gtest.h>

#include "platform/cf/CFStringUTF8.h"
#include "platform/tolv/TolvSim.h"
#include "plugins/gaugepane/PrinterInfoThread.h"
#include "plugins/gaugepane/UI_PrinterInfo.h"

#include <string>

namespace {

class GaugepaneQuery : public ::testing::Test {
protected:
    void SetUp() override { tolvsim::Reset(); }
    void TearDown() override {
        tolvsim::ClearFaults();
        EXPECT_EQ(tolvsim::OpenConnections(), 0);
        EXPECT_EQ(tolvsim::OutstandingAllocations(), 0);
    }
    PrinterInfoResult Query(const char* host) {
        PrinterInfoResult result;
        QueryConnection connection;
        UI_PrinterInfo::QueryVelmorra(host, result, connection, nullptr);
        return result;
    }
};

TEST_F(GaugepaneQuery, ReadsMessagesTraysAndColorantsOfTheLoadedDevice) {
    PrinterInfoResult result = Query("127.0.0.7");
    EXPECT_TRUE(result.connected);
    EXPECT_STREQ(result.status, "Ready to print");
    EXPECT_STREQ(result.error, "");
    ASSERT_EQ(result.trayCount, 3);
    EXPECT_EQ(CFStringToUTF8(result.trays[2]->GetTrayName()), "Bypass");
    EXPECT_EQ(result.trays[2]->GetNumber(), 3);
    ASSERT_EQ(result.tonerCount, 4);
    EXPECT_EQ(result.toners[2]->GetLevel(), 150);
    EXPECT_EQ(result.toners[3]->GetColorIntensity(), 33);
}

// Only a failed fetch of the device's data ends the query early: connected, nothing read.
TEST_F(GaugepaneQuery, FailedDeviceFetchStopsBeforeReading) {
    tolvsim::Fault fault;
    fault.call = "ATTR_openSession";
    fault.status = -5;
    tolvsim::InjectFault(fault);
    PrinterInfoResult result = Query("127.0.0.7");
    EXPECT_TRUE(result.connected);
    EXPECT_EQ(result.trayCount, 0);
    EXPECT_EQ(result.tonerCount, 0);
    EXPECT_FALSE(tolvsim::CallsNamed("ATTR_openSession").empty());
    EXPECT_TRUE(tolvsim::CallsNamed("DEV_getMessages").empty());
}

TEST_F(GaugepaneQuery, UnreachableServerIsNotConnected) {
    PrinterInfoResult result = Query("10.200.0.1");
    EXPECT_FALSE(result.connected);
    EXPECT_EQ(result.trayCount + result.tonerCount, 0);
}

// A query cancelled before it connects makes no connection.
TEST_F(GaugepaneQuery, CancelledQueryDoesNotConnect) {
    PrinterInfoResult result;
    QueryConnection connection;
    connection.Cancel();
    UI_PrinterInfo::QueryVelmorra("127.0.0.7", result, connection, nullptr);
    EXPECT_FALSE(result.connected);
    EXPECT_TRUE(tolvsim::CallsNamed("INIT_connect").empty());
}

} // namespace
