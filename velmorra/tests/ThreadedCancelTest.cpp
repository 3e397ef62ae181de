// Calls made on a panel's behalf end when the panel cancels them from another thread. The suite
// names start with "Threaded" so that the ThreadSanitizer run picks them up.
#include "velmorra/AsyncTicket.h"
#include "velmorra/Attributes.h"
#include "velmorra/Localization.h"
#include "velmorra/ServerInfo.h"
#include "velmorra/Velmorra.h"
#include "velmorra/tests/VelmorraTestSupport.h"

#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Bound within which a cancelled call must return; generous for loaded machines, far below a hang.
constexpr auto kBound = 20s;

// Runs `call` on a worker, lets it start waiting, cancels `client` from this thread and returns
// the call's result, failing when the call does not end within the bound.
template <typename Call> auto CancelWhileRunning(Velmorra& client, Call call) {
    auto result = std::async(std::launch::async, call);
    while (tolvsim::CallLog().empty()) {
        std::this_thread::yield();
    }
    std::this_thread::sleep_for(20ms);
    client.Cancel();
    EXPECT_EQ(result.wait_for(kBound), std::future_status::ready) << "the call did not end";
    return result.get();
}

} // namespace

class ThreadedVelmorraCancel : public TolvTest {};

TEST_F(ThreadedVelmorraCancel, HungSynchronousConnect) {
    tolvsim::InjectFault({"INIT_connect", 0, 0, 0, true});
    tolvsim::ClearCallLog();
    Velmorra v("127.0.0.2", 0);
    bool connected = CancelWhileRunning(v, [&] { return v.ConnectToServer(false); });
    EXPECT_FALSE(connected);
    EXPECT_EQ(v.GetLastError(), kTolvErrCancelled);
    EXPECT_FALSE(v.ConnectToServer(false)) << "a cancelled client stays cancelled";
}

TEST_F(ThreadedVelmorraCancel, HungAttributeRead) {
    Velmorra v("127.0.0.2", 0);
    ASSERT_TRUE(v.ConnectToServer(false));
    Attributes attributes(&v);
    ASSERT_EQ(attributes.OpenSession(), 0);
    tolvsim::InjectFault({"ATTR_getAttributeValues", 0, 0, 0, true});
    tolvsim::ClearCallLog();
    std::string value;
    TolvStatus status = CancelWhileRunning(
        v, [&] { return attributes.GetAttributeValue("vidInputNumOfTrays", 0, &value); });
    EXPECT_EQ(status, kTolvErrCancelled);
}

TEST_F(ThreadedVelmorraCancel, HungTicketOfASynchronousOpen) {
    Velmorra v("127.0.0.2", 0);
    ASSERT_TRUE(v.ConnectToServer(false));
    Localization* l = v.GetLocalizationObject();
    tolvsim::InjectFault({"LOCL_openSession", 0, 0, 0, true});
    tolvsim::ClearCallLog();
    TolvStatus status = CancelWhileRunning(v, [&] { return l->OpenSession(0); });
    EXPECT_EQ(status, kTolvErrCancelled);
    EXPECT_FALSE(l->IsOpen());
}

TEST_F(ThreadedVelmorraCancel, DelayedPrettyNamesEndEarly) {
    Velmorra v("127.0.0.2", 0);
    ASSERT_TRUE(v.ConnectToServer(false));
    ServerInfo* info = v.GetServerInfoObject();
    tolvsim::InjectFault({"DEV_getPrettyDeviceNameList", 0, 0, 600000, false});
    tolvsim::ClearCallLog();
    bool ok = CancelWhileRunning(v, [&] { return info->GetPrettyNames(); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(info->GetLastError(), kTolvErrCancelled);
}

TEST_F(ThreadedVelmorraCancel, PendingAsynchronousConnect) {
    tolvsim::InjectFault({"INIT_connect", 0, 0, 0, true});
    Velmorra v("127.0.0.2", 0);
    ASSERT_TRUE(v.ConnectToServer(true));
    std::thread canceller([&] { v.Cancel(); });
    canceller.join();
    float percent = 0;
    EXPECT_TRUE(v.IsDone(&percent));
    EXPECT_FALSE(v.IsConnected());
    EXPECT_EQ(v.GetLastError(), kTolvErrCancelled);
}

TEST_F(ThreadedVelmorraCancel, ClientsOnSeveralThreadsShareOneCount) {
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([] {
            for (int n = 0; n < 20; ++n) {
                Velmorra v(n % 2 ? "127.0.0.2" : "127.0.0.3", 0);
                EXPECT_TRUE(v.ConnectToServer(false));
                EXPECT_EQ(v.GetServerInfoObject()->GetNumDevices(), 1);
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_EQ(tolvsim::OpenConnections(), 0);
    EXPECT_FALSE(tolvsim::IsLoaded());
}
