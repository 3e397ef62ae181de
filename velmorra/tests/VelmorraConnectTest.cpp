// Connecting, time-outs, object getters, asynchronous connects and unloading.
#include "velmorra/Localization.h"
#include "velmorra/ServerFeatures.h"
#include "velmorra/ServerInfo.h"
#include "velmorra/Velmorra.h"
#include "velmorra/tests/VelmorraTestSupport.h"

#include <memory>

using tolvsim::CallsNamed;

// Each test runs under TolvTest, so it starts from a reset simulator and must end with no
// allocation left, no bad free and no open connection.
class VelmorraConnect : public TolvTest {};

TEST_F(VelmorraConnect, SynchronousConnectByAddressOrAlias) {
    // A dotted address, a host name and an alias must each connect. Each client is destroyed at
    // the end of its iteration, so the open count stays at 1 instead of growing.
    for (const char* address : {"127.0.0.2", "zul-ii.test", "ZUL-II"}) {
        Velmorra v(address, 0);
        EXPECT_TRUE(v.ConnectToServer(false)) << address;
        EXPECT_TRUE(v.IsConnected());
        EXPECT_EQ(tolvsim::OpenConnections(), 1);
    }
    // Only the first logged connect is checked, and it carries the dotted address of the first
    // iteration.
    EXPECT_EQ(CallsNamed("INIT_connect").front(), "INIT_connect(127.0.0.2,0,-1,-1,5,1,0,p,0)");
}

// An address with no simulated server fails with kTolvErrNoServer. After that failure none of the
// getters builds an object.
TEST_F(VelmorraConnect, FailedConnectLeavesEveryGetterNull) {
    Velmorra v("127.0.0.99", 0);
    EXPECT_FALSE(v.ConnectToServer(false));
    EXPECT_EQ(v.GetLastError(), kTolvErrNoServer);
    EXPECT_EQ(v.GetFeaturesObject(), nullptr);
    EXPECT_EQ(v.GetServerInfoObject(), nullptr);
    EXPECT_EQ(v.GetLocalizationObject(), nullptr);
    EXPECT_EQ(v.GetLanguages(), nullptr);
}

// A default-constructed client has no server name, so the connect fails before the interface is
// called at all.
TEST_F(VelmorraConnect, NoServerNameDoesNotConnect) {
    Velmorra v;
    EXPECT_FALSE(v.ConnectToServer(false));
    EXPECT_TRUE(CallsNamed("INIT_connect").empty());
}

// Timeouts of 0 and -5 must never reach INIT_setTimeout, while 30 is passed on once as given.
TEST_F(VelmorraConnect, TimeoutIsAppliedOnlyWhenPositive) {
    struct Case {
        int32_t timeout;
        std::vector<std::string> calls;
    } cases[] = {{0, {}}, {-5, {}}, {30, {"INIT_setTimeout(h,30,0)"}}};
    for (const Case& c : cases) {
        // The log is cleared for each case, so each comparison sees only that case's calls.
        tolvsim::ClearCallLog();
        {
            // The inner block destroys the client before the log is read, so every case ends
            // disconnected.
            Velmorra v("127.0.0.2", c.timeout);
            ASSERT_TRUE(v.ConnectToServer(false));
        }
        EXPECT_EQ(CallsNamed("INIT_setTimeout"), c.calls) << c.timeout;
    }
}

// A timeout set before connecting returns 0 and calls nothing, but the connect then applies it
// (12). Once connected, a new value (7) is passed on at once.
TEST_F(VelmorraConnect, SetServerTimeoutPassesOnOnlyWhenConnected) {
    Velmorra v("127.0.0.2", 0);
    EXPECT_EQ(v.SetServerTimeout(12), 0);
    EXPECT_TRUE(CallsNamed("INIT_setTimeout").empty());
    ASSERT_TRUE(v.ConnectToServer(false));
    EXPECT_EQ(CallsNamed("INIT_setTimeout"), std::vector<std::string>{"INIT_setTimeout(h,12,0)"});
    EXPECT_EQ(v.SetServerTimeout(7), 0);
    EXPECT_EQ(CallsNamed("INIT_setTimeout").back(), "INIT_setTimeout(h,7,0)");
}

// Objects are created lazily, only after a connection. Repeated calls return the same pointer
// rather than a new object.
TEST_F(VelmorraConnect, GettersCreateNothingBeforeConnectAndOneObjectAfter) {
    Velmorra v("127.0.0.2", 0);
    EXPECT_EQ(v.GetFeaturesObject(), nullptr);
    ASSERT_TRUE(v.ConnectToServer(false));
    ServerFeatures* f = v.GetFeaturesObject();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(v.GetFeaturesObject(), f);
    EXPECT_EQ(v.GetServerInfoObject(), v.GetServerInfoObject());
    EXPECT_EQ(v.GetLocalizationObject(), v.GetLocalizationObject());
}

// The asynchronous connect reports success as soon as it starts. It completes on the third IsDone,
// and only then applies the stored timeout.
TEST_F(VelmorraConnect, AsynchronousConnectCompletesByScriptedSteps) {
    Velmorra v("127.0.0.2", 30);
    ASSERT_TRUE(v.ConnectToServer(true));
    EXPECT_EQ(CallsNamed("INIT_connect").front(), "INIT_connect(127.0.0.2,trpc,-1,-1,10,1,1,p,t)");
    float percent = 0;
    EXPECT_FALSE(v.IsDone(&percent)); // the server takes three checks
    // One of three checks done gives 1/3 × 100 ≈ 33.3 percent.
    EXPECT_NEAR(percent, 33.3, 0.1);
    EXPECT_FALSE(v.IsDone(&percent));
    EXPECT_FALSE(v.IsConnected());
    EXPECT_TRUE(v.IsDone(&percent));
    EXPECT_TRUE(v.IsConnected());
    EXPECT_EQ(CallsNamed("INIT_setTimeout"), std::vector<std::string>{"INIT_setTimeout(h,30,0)"});
    // A further IsDone after completion stays true at 100 percent and applies no second timeout.
    EXPECT_TRUE(v.IsDone(&percent));
    EXPECT_EQ(percent, 100.0f);
}

// The asynchronous start succeeds both for a missing server and for an injected INIT_connect error
// of -42; both failures only show once IsDone ends.
TEST_F(VelmorraConnect, FailedAsynchronousConnectIsNotConnected) {
    for (const char* address : {"127.0.0.99", "127.0.0.2"}) {
        // Faults are cleared each round, so the injected fault belongs only to the second address.
        tolvsim::ClearFaults();
        if (std::string(address) == "127.0.0.2") {
            tolvsim::InjectFault({"INIT_connect", -42});
        }
        Velmorra v(address, 0);
        ASSERT_TRUE(v.ConnectToServer(true)) << "the connect starts";
        float percent = 0;
        // This loop relies on IsDone eventually returning true; it would spin forever otherwise.
        while (!v.IsDone(&percent)) {
        }
        EXPECT_FALSE(v.IsConnected()) << address;
        EXPECT_NE(v.GetLastError(), 0);
        EXPECT_EQ(v.GetFeaturesObject(), nullptr);
    }
}

// percent starts at 50 so that its reset to 0 proves IsDone writes it. The ticket error ends the
// connect on the first check, and -77 becomes the last error.
TEST_F(VelmorraConnect, FailingTicketCheckEndsTheConnectWithItsError) {
    tolvsim::InjectFault({"NB_checkTicket", -77});
    Velmorra v("127.0.0.2", 0);
    ASSERT_TRUE(v.ConnectToServer(true));
    float percent = 50;
    EXPECT_TRUE(v.IsDone(&percent));
    EXPECT_EQ(percent, 0.0f);
    EXPECT_FALSE(v.IsConnected());
    EXPECT_EQ(v.GetLastError(), -77);
    EXPECT_EQ(CallsNamed("NB_checkTicket").size(), 1u);
}

// The log is cleared after the start, so only the destructor's calls are checked. They must come
// in the order cancel, disconnect, unload, with the unload last.
TEST_F(VelmorraConnect, DestroyingDuringPendingConnectCancelsThenDisconnectsThenUnloads) {
    {
        Velmorra v("127.0.0.2", 0);
        ASSERT_TRUE(v.ConnectToServer(true));
        tolvsim::ClearCallLog();
    }
    EXPECT_TRUE(InOrder(CallNames(), {"NB_cancel", "INIT_disconnectFromServer", "tolvane_unload"}));
    EXPECT_EQ(tolvsim::CallLog().back(), "tolvane_unload()");
    EXPECT_FALSE(tolvsim::IsLoaded());
}

// Both clients share one load of the library: closing the first leaves it loaded, and it unloads
// exactly once after the second closes.
TEST_F(VelmorraConnect, TwoClientsUnloadOnceAfterTheSecondCloses) {
    auto first = std::make_unique<Velmorra>("127.0.0.2", 0);
    auto second = std::make_unique<Velmorra>("127.0.0.3", 0);
    ASSERT_TRUE(first->ConnectToServer(false));
    ASSERT_TRUE(second->ConnectToServer(false));
    first.reset();
    EXPECT_TRUE(tolvsim::IsLoaded());
    EXPECT_EQ(tolvsim::UnloadCount(), 0);
    second.reset();
    EXPECT_FALSE(tolvsim::IsLoaded());
    EXPECT_EQ(tolvsim::UnloadCount(), 1);
}

// Connecting again to another server disconnects the held connection first, so only one stays
// open. A server-info object is then available again.
TEST_F(VelmorraConnect, ReconnectingClosesTheConnectionHeld) {
    Velmorra v("127.0.0.2", 0);
    ASSERT_TRUE(v.ConnectToServer(false));
    ServerInfo* info = v.GetServerInfoObject();
    ASSERT_NE(info, nullptr);
    v.SetTargetServer("127.0.0.3");
    ASSERT_TRUE(v.ConnectToServer(false));
    EXPECT_EQ(tolvsim::OpenConnections(), 1);
    EXPECT_EQ(CallsNamed("INIT_disconnectFromServer").size(), 1u);
    ASSERT_NE(v.GetServerInfoObject(), nullptr);
    EXPECT_EQ(v.GetServerInfoObject()->GetNumDevices(), 1);
}

// The language list holds four entries and the encoding list three. Setting a language or encoding
// returns 0 and shows through the localization object.
TEST_F(VelmorraConnect, LanguagesAndEncodingsThroughTheLocalisation) {
    Velmorra v("127.0.0.2", 0);
    ASSERT_TRUE(v.ConnectToServer(false));
    CFArrayRef languages = v.GetLanguages();
    ASSERT_NE(languages, nullptr);
    EXPECT_EQ(CFArrayGetCount(languages), 4); // the default, then the server's three
    EXPECT_EQ(CFArrayGetCount(v.GetEncodings()), 3);
    EXPECT_EQ(v.SetLanguage("fr_FR"), 0);
    EXPECT_STREQ(v.GetLocalizationObject()->GetCurrentLocale(), "fr_FR");
    EXPECT_EQ(v.SetEncoding("ISO-8859-1"), 0);
    EXPECT_STREQ(v.GetLocalizationObject()->GetCurrentEncoding(), "ISO-8859-1");
}
