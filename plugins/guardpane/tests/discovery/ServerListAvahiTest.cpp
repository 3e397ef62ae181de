// The found-servers list against the private Avahi daemon: services announced with avahi-publish
// are listed with their name and loopback address, and go when withdrawn.
#include "../ServerListSupport.h"
#include "platform/netservices/tests/PrivateAvahi.h"

#include <algorithm>

namespace {

using guardpane_test::ServerListWindow;
// The DNS-SD service type that the tests announce, which the list is expected to browse.
constexpr const char* kType = "_tavrel_remote_ui._tcp";

bool listed(const ServerListWindow& w, const std::string& row) {
    auto rows = w.Table();
    return std::find(rows.begin(), rows.end(), row) != rows.end();
}

// Counts the rows that start with the name and a blank, so "Zul Eastern ..." is not counted for
// "Zul East".
long rowsNamed(const ServerListWindow& w, const std::string& name) {
    auto rows = w.Table();
    return std::count_if(rows.begin(), rows.end(),
                         [&](const std::string& r) { return r.rfind(name + " ", 0) == 0; });
}

TEST(ThreadedServerListAvahi, AnnouncedServersAreListedAndWithdrawnOnesGo) {
    VYR_ATTACH_PRIVATE_AVAHI();
    ServerListWindow w;
    ASSERT_TRUE(w.list.StartBrowsing());
    // East is held by a pointer so that resetting it withdraws that one announcement mid-test,
    // while west lives to the end.
    auto east = std::make_unique<private_avahi::Announcement>("Zul East", kType, 8163);
    private_avahi::Announcement west("Zul West", kType, 8164);
    ASSERT_TRUE(private_avahi::RunLoopUntil([&] {
        return listed(w, "Zul East 127.0.0.1") && listed(w, "Zul West 127.0.0.1");
    })) << testing::PrintToString(w.Table());
    east.reset();
    // Waits until no row of the withdrawn name is left, whatever its address, before checking that
    // the other stays.
    ASSERT_TRUE(private_avahi::RunLoopUntil([&] { return rowsNamed(w, "Zul East") == 0; }));
    EXPECT_TRUE(listed(w, "Zul West 127.0.0.1"));
}

TEST(ThreadedServerListAvahi, AServerAnnouncedAgainIsListedOnce) {
    VYR_ATTACH_PRIVATE_AVAHI();
    ServerListWindow w;
    ASSERT_TRUE(w.list.StartBrowsing());
    {
        private_avahi::Announcement first("Zul Again", kType, 8165);
        // The announcement ends with this scope, which withdraws the service.
        ASSERT_TRUE(private_avahi::RunLoopUntil([&] { return rowsNamed(w, "Zul Again") == 1; }));
    }
    // Waiting for the row to go first makes the second announcement a fresh arrival rather than
    // the same still-listed service.
    ASSERT_TRUE(private_avahi::RunLoopUntil([&] { return rowsNamed(w, "Zul Again") == 0; }));
    private_avahi::Announcement second("Zul Again", kType, 8165);
    ASSERT_TRUE(private_avahi::RunLoopUntil([&] { return rowsNamed(w, "Zul Again") == 1; }));
    // Later notices of the same service (a second browser's start, cache refreshes) add nothing.
    ServerListWindow other;
    ASSERT_TRUE(other.list.StartBrowsing());
    ASSERT_TRUE(private_avahi::RunLoopUntil([&] { return rowsNamed(other, "Zul Again") == 1; }));
    EXPECT_EQ(rowsNamed(w, "Zul Again"), 1);
    EXPECT_EQ(w.Table(), (std::vector<std::string>{"Zul Again 127.0.0.1"}));
}

} // namespace
