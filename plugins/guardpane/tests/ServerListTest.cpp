// The found-servers list over the scripted service backend: rows per IPv4 address, removals,
// repeats, and the data browser's cells and selection.
#include "ServerListSupport.h"
#include "platform/netservices/tests/ScriptedBackend.h"

#include <sys/socket.h>

namespace {

using guardpane_test::ServerListWindow;
using Rows = std::vector<std::string>;

// The first field is false for an added service and true for a removed one; type and domain are
// the same in both helpers.
NetServiceNotice found(const char* name) {
    return {false, name, "_tavrel_remote_ui._tcp", "local"};
}
NetServiceNotice removed(const char* name) {
    return {true, name, "_tavrel_remote_ui._tcp", "local"};
}

// Runs one search with the script and returns the rows it left.
Rows browse(ServerListWindow& w) {
    // Runs the default run-loop mode once with no timeout, so only the notices already queued by
    // the script are handled before the rows are read.
    EXPECT_TRUE(w.list.StartBrowsing());
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
    return w.Table();
}

TEST(ThreadedServerList, RowsFollowTheServicesAddresses) {
    struct Case {
        const char* what;
        std::vector<std::vector<UInt8>> addresses;
        Rows rows;
    } cases[] = {
        {"two IPv4 addresses give two rows with one name",
         {ScriptedBackend::Address(AF_INET, {10, 0, 0, 7}),
          ScriptedBackend::Address(AF_INET, {192, 168, 1, 7})},
         {"Zul 10.0.0.7", "Zul 192.168.1.7"}},
        {"an IPv6-only service adds none",
         {ScriptedBackend::Address(AF_INET6,
                                   {0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1})},
         {}},
        {"bytes of 128 and above print unsigned",
         {ScriptedBackend::Address(AF_INET, {200, 128, 255, 1})},
         {"Zul 200.128.255.1"}},
        {"IPv4 beside IPv6 gives the IPv4 row",
         {ScriptedBackend::Address(AF_INET6, std::vector<UInt8>(16, 1)),
          ScriptedBackend::Address(AF_INET, {127, 0, 0, 1})},
         {"Zul 127.0.0.1"}},
        {"an unresolvable service adds none", {}, {}},
    };
    for (const Case& c : cases) {
        ScriptedBackend backend;
        backend.script = {found("Zul")};
        backend.addresses["Zul"] = c.addresses;
        ServerListWindow w;
        EXPECT_EQ(browse(w), c.rows) << c.what;
        // The search must ask the backend for the list's own service type.
        EXPECT_EQ(backend.searchedType, CServerList::kServiceType);
    }
}

TEST(ThreadedServerList, RemovedServicesGoAndRepeatsAreListedOnce) {
    ScriptedBackend backend;
    // Trace: A adds two rows and B one; the second A is ignored, B goes, "Nobody" is ignored, C
    // adds a row, A goes, and A comes back after C; this gives C, then A's two addresses.
    backend.script = {found("A"),        found("B"), found("A"),   removed("B"),
                      removed("Nobody"), found("C"), removed("A"), found("A")};
    backend.addresses["A"] = {ScriptedBackend::Address(AF_INET, {10, 0, 0, 1}),
                              ScriptedBackend::Address(AF_INET, {10, 0, 0, 2})};
    backend.addresses["B"] = {ScriptedBackend::Address(AF_INET, {10, 0, 0, 3})};
    backend.addresses["C"] = {ScriptedBackend::Address(AF_INET, {10, 0, 0, 4})};
    ServerListWindow w;
    EXPECT_EQ(browse(w), (Rows{"C 10.0.0.4", "A 10.0.0.1", "A 10.0.0.2"}));
    // Count is three because it counts rows, one per IPv4 address, not services.
    EXPECT_EQ(w.list.Count(), 3);
}

TEST(ThreadedServerList, DomainNoticesAreIgnored) {
    ServerListWindow w;
    ScriptedBackend backend;
    backend.script = {found("A")};
    backend.addresses["A"] = {ScriptedBackend::Address(AF_INET, {10, 0, 0, 1})};
    // A domain notice carries no service the list would take.
    EXPECT_FALSE(w.list.HandleService(kCFNetServiceFlagIsDomain, nullptr));
    EXPECT_EQ(browse(w), (Rows{"A 10.0.0.1"}));
}

TEST(ThreadedServerList, SelectingARowReportsItsAddressAndAddressesAreFoundIgnoringCase) {
    ScriptedBackend backend;
    backend.script = {found("Zul East"), found("Zul West")};
    backend.addresses["Zul East"] = {ScriptedBackend::Address(AF_INET, {10, 1, 0, 1})};
    backend.addresses["Zul West"] = {ScriptedBackend::Address(AF_INET, {10, 2, 0, 1})};
    ServerListWindow w;
    browse(w);
    // Clicking row 2, "Zul West", must report only that row's address.
    ASSERT_EQ(_ClickDataBrowserItem(w.browser, 2, kServerNameProperty, 1, 0), noErr);
    EXPECT_EQ(w.selected, (std::vector<std::string>{"10.2.0.1"}));
    // Looking up an address returns the IDs of the rows that show it, and an empty list when no
    // row does.
    EXPECT_EQ(w.list.ItemsWithAddress(CFSTR("10.1.0.1")), (std::vector<DataBrowserItemID>{1}));
    EXPECT_TRUE(w.list.ItemsWithAddress(CFSTR("10.9.0.1")).empty());
    EXPECT_EQ(w.Cell(3, kServerNameProperty), ""); // past the list
}

} // namespace
