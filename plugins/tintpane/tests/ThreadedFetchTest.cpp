// The expert features fetched on a worker thread against the simulated servers: the progress
// events and the completion reach the window in order, each failure gives its error code, and a
// hung server is cancelled when the fetch is. The suite's name begins with "Threaded": `make
// test-tsan` runs it under ThreadSanitizer.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "TintpaneTestSupport.h"
#include "pdeutils/HostLookup.h"
#include "pdeutils/UI_ChasingArrows.h"
#include "pdeutils/tests/SilentNameServer.h"
#include "pdeutils/tests/ThreadCreationFails.h"
#include "platform/hitoolbox/Carbon.h"
#include "platform/hitoolbox/HeadlessHost.h"
#include "platform/tolv/TolvSim.h"
#include "plugins/tintpane/ExpertColorFeatures.h"
#include "plugins/tintpane/TintsmithBIDIItemList.h"
#include "plugins/tintpane/TintsmithErrorCodes.h"
#include "plugins/tintpane/TintsmithProgressHandler.h"

namespace {

using namespace tintpanetest;
using testsupport::SilentNameServer;
using testsupport::ThreadCreationFails;

// The name server of these tests: it knows no name (no lookup leaves the machine).
bool NoNameResolves(const char*, char*, size_t) {
    return false;
}

class ThreadedTintsmithFetch : public ::testing::Test {
protected:
    void SetUp() override {
        tolvsim::Reset();
        Rect bounds{100, 100, 400, 625};
        ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &bounds, &mWindow), noErr);
        mHandler = std::make_unique<TintsmithProgressHandler>(mWindow, nullptr);
        static const EventTypeSpec kEvents[] = {
            {TintsmithProgressHandler::kEventClass, kProgressEventKind},
            {kEventClassCommand, kEventCommandProcess}};
        InstallWindowEventHandler(mWindow, Record, 2, kEvents, this, &mRecorder);
        mPPD = Parse("sample.ppd");
        mFeatures = std::make_unique<ExpertColorFeatures>(mPPD.get(), false, nullptr, true, false,
                                                          mHandler.get());
        mFeatures->setAsyncMode(true);
        mFeatures->setHostResolver(NoNameResolves);
    }
    void TearDown() override {
        mFeatures.reset();
        _PumpEvents(); // what a cancelled worker posted goes to this window, not a later test
        RemoveEventHandler(mRecorder);
        mHandler.reset();
        DisposeWindow(mWindow);
        tolvsim::Reset();
    }
    // Each event the window gets, as "start 4", "update 1", ..., "error 6", "KWFe"; passed on.
    static OSStatus Record(EventHandlerCallRef, EventRef event, void* self) {
        auto* test = static_cast<ThreadedTintsmithFetch*>(self);
        HICommand command{};
        GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command,
                          nullptr, &command);
        if (GetEventClass(event) == kEventClassCommand) {
            const bool current = test->mHandler->isCurrent(event);
            test->mEvents.push_back(command.commandID != kCompletionCommand ? "other"
                                    : current                               ? "KWFe"
                                                                            : "stale KWFe");
            if (command.commandID == kCompletionCommand && current) {
                test->mFeatures->completeFetch();
            }
            return eventNotHandledErr;
        }
        UInt32 step = 0, error = 0;
        GetEventParameter(event, kProgressParamStep, typeUInt32, nullptr, sizeof step, nullptr,
                          &step);
        GetEventParameter(event, kProgressParamError, typeUInt32, nullptr, sizeof error, nullptr,
                          &error);
        static const char* const kNames[] = {"start", "end", "update", "error"};
        std::string text = kNames[command.attributes - kProgressStart];
        text += " " + std::to_string(command.attributes == kProgressError ? error : step);
        test->mEvents.push_back(text);
        return eventNotHandledErr;
    }
    // The process's threads.
    static size_t Threads() {
        return size_t(std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                    std::filesystem::directory_iterator()));
    }
    // The process's threads once no thread is ending (a name lookup's helper, detached, ends
    // shortly after its lookup is released).
    static size_t SettledThreads() {
        size_t count = Threads();
        for (int i = 0; i < 40; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const size_t now = Threads();
            if (now == count) {
                break;
            }
            count = now;
        }
        return count;
    }
    // Lets the silent name server answer until no lookup's helper is left (bounded: 20 s).
    static void SettleLookups() {
        SilentNameServer::Release();
        for (int i = 0; i < 400 && HostLookup::OutstandingCount() > 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_EQ(HostLookup::OutstandingCount(), 0u);
    }
    // Fetches from `server` and waits (bounded) for the completion.
    void Fetch(const char* server) {
        mFeatures->updateTintsmithSettings(nullptr, true, server, true);
        for (int i = 0; i < 200 && mFeatures->isFetching(); ++i) {
            _WaitForEvents(0.05);
        }
        ASSERT_FALSE(mFeatures->isFetching()) << server;
    }

    WindowRef mWindow = nullptr;
    EventHandlerRef mRecorder = nullptr;
    std::unique_ptr<TintsmithProgressHandler> mHandler;
    std::unique_ptr<VYRPPD> mPPD;
    std::unique_ptr<ExpertColorFeatures> mFeatures;
    std::vector<std::string> mEvents;
};

TEST_F(ThreadedTintsmithFetch, ServerFeaturesArriveWithEveryStepThenTheCompletion) {
    Fetch("127.0.0.2");
    const std::vector<std::string> expected = {"start 4",  "update 1", "update 2", "update 3",
                                               "update 4", "update 4", "end 5",    "KWFe"};
    EXPECT_EQ(mEvents, expected);
    ASSERT_TRUE(mFeatures->isValid());
    EXPECT_EQ(mFeatures->getTintsmithErr(), kTintsmithNoErr);
    auto* list = dynamic_cast<TintsmithBIDIItemList*>(mFeatures->getExpertColorFeatures());
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list->getDeviceName(), "Tavrel Zul-ii 9000");
    EXPECT_EQ(list->count(), 2u); // RGB source and spot colours
    EXPECT_NE(Popup(*mPPD, "*KWRGBOverrideBidi"), nullptr);
    EXPECT_NE(list->ppdControl(1), nullptr); // the PPD's own RGB source
}

TEST_F(ThreadedTintsmithFetch, ASecondFetchReconcilesTheServerPopups) {
    Fetch("127.0.0.2");
    PPDXPopupControl* made = Popup(*mPPD, "*KWRGBOverrideBidi");
    made->SetValue(2);
    Fetch("127.0.0.2");
    EXPECT_EQ(Popup(*mPPD, "*KWRGBOverrideBidi"), made); // rebuilt, not made again
    EXPECT_EQ(made->GetValue(), 2);                      // a choice still offered stays
    EXPECT_TRUE(mFeatures->isValid());
}

TEST_F(ThreadedTintsmithFetch, EachFailureEndsWithItsErrorAndKeepsTheLastFeatures) {
    struct Case {
        const char* server;
        UInt32 error;
        const char* failingCall; // a call of the server that fails, or none
    };
    const Case cases[] = {
        {"127.0.0.6", kTintsmithNotSupportedErr, nullptr}, // features without the colour feature
        {"no-such-server.invalid", kTintsmithHostNotFoundErr, nullptr},
        {"127.0.0.250", kTintsmithConnErr, nullptr},       // no server answers there
        {"127.0.0.4", kTintsmithNotSupportedErr, nullptr}, // the colour feature not switched on
        {"127.0.0.5", kTintsmithDeviceErr, nullptr},       // no features at all goes on; no devices
        // A feature list the server could not give is no sign of the colour feature.
        {"127.0.0.2", kTintsmithNotSupportedErr, "FEAT_getFeatureList"},
    };
    TintsmithPPDItemList* complete = mFeatures->getExpertColorFeatures();
    ASSERT_NE(complete, nullptr); // the PPD's own, read at once
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        mEvents.clear();
        tolvsim::ClearFaults();
        if (c.failingCall != nullptr) {
            tolvsim::InjectFault({c.failingCall, -50, 0, 0, false});
        }
        Fetch(c.server);
        EXPECT_EQ(mFeatures->getTintsmithErr(), c.error);
        EXPECT_EQ(mFeatures->getExpertColorFeatures(), complete);
        ASSERT_FALSE(mEvents.empty());
        EXPECT_EQ(mEvents.back(), "KWFe");
        EXPECT_NE(std::find(mEvents.begin(), mEvents.end(), "error " + std::to_string(c.error)),
                  mEvents.end());
    }
}

TEST_F(ThreadedTintsmithFetch, TheLastCompleteListStaysUntilTheNextFetchHasCompleted) {
    TintsmithPPDItemList* before = mFeatures->getExpertColorFeatures();
    ASSERT_NE(before, nullptr);
    tolvsim::InjectFault({"INIT_connect", 0, 1, 300, false}); // a slow server
    mFeatures->updateTintsmithSettings(nullptr, true, "127.0.0.2", true);
    EXPECT_TRUE(mFeatures->isFetching());
    EXPECT_EQ(mFeatures->getExpertColorFeatures(), before); // what the job gets meanwhile
    EXPECT_TRUE(mFeatures->isValid());
    for (int i = 0; i < 200 && mFeatures->isFetching(); ++i) {
        _WaitForEvents(0.05);
    }
    ASSERT_FALSE(mFeatures->isFetching());
    EXPECT_NE(dynamic_cast<TintsmithBIDIItemList*>(mFeatures->getExpertColorFeatures()), nullptr);
}

TEST_F(ThreadedTintsmithFetch, AServerThatDoesNotAnswerWithinTheBoundIsUnreachable) {
    struct Case {
        const char* call; // the call that hangs
        const char* server;
    };
    const Case cases[] = {{"INIT_connect", "127.0.0.2"}, {"FEAT_getFeatureList", "127.0.0.2"}};
    TintsmithPPDItemList* complete = mFeatures->getExpertColorFeatures();
    mFeatures->setFetchBound(std::chrono::milliseconds(300));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        mEvents.clear();
        tolvsim::ClearFaults();
        tolvsim::InjectFault({c.call, 0, 0, 0, true});
        const auto start = std::chrono::steady_clock::now();
        Fetch(c.server);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
        EXPECT_EQ(mFeatures->getTintsmithErr(), kTintsmithConnErr);
        EXPECT_EQ(mFeatures->getExpertColorFeatures(), complete);
        EXPECT_NE(std::find(mEvents.begin(), mEvents.end(), "error 4"), mEvents.end());
        ASSERT_FALSE(mEvents.empty());
        EXPECT_EQ(mEvents.back(), "KWFe");
    }
}

TEST_F(ThreadedTintsmithFetch, AHungServerIsCancelledWithTheFetch) {
    tolvsim::InjectFault({"INIT_connect", 0, 0, 0, true});
    mFeatures->updateTintsmithSettings(nullptr, true, "127.0.0.2", true);
    _WaitForEvents(0.1);
    EXPECT_TRUE(mFeatures->isFetching());
    const auto start = std::chrono::steady_clock::now();
    mFeatures->cancelExpertColorFeaturesAsync(); // returns only once the worker is joined
    // Generous for a loaded machine, far below a hang.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_FALSE(mFeatures->isFetching());
    EXPECT_TRUE(mFeatures->isValid()); // the PPD's own features stay
    _PumpEvents();
    EXPECT_EQ(std::count(mEvents.begin(), mEvents.end(), "KWFe"), 0); // stale: not current
}

TEST_F(ThreadedTintsmithFetch, OneFetchPerSourceAndAnotherSourceReplacesTheRunningOne) {
    tolvsim::InjectFault({"INIT_connect", 0, 0, 0, true}); // the server hangs
    mFeatures->updateTintsmithSettings(nullptr, true, "127.0.0.2", true);
    for (int i = 0; i < 200 && tolvsim::CallsNamed("INIT_connect").empty(); ++i) {
        _WaitForEvents(0.05); // until the worker waits on the server
    }
    // The same server asked again while the worker is inside the connect: no second fetch.
    mFeatures->updateTintsmithSettings(nullptr, true, "127.0.0.2", true);
    _WaitForEvents(0.2);
    EXPECT_TRUE(tolvsim::CallsNamed("INIT_cancel").empty());
    // Switching the server off ends the hung fetch at once and reads the PPD's own features.
    mFeatures->updateTintsmithSettings(nullptr, false, nullptr, true);
    for (int i = 0; i < 200 && mFeatures->isFetching(); ++i) {
        _WaitForEvents(0.05);
    }
    ASSERT_TRUE(mFeatures->isValid());
    EXPECT_EQ(dynamic_cast<TintsmithBIDIItemList*>(mFeatures->getExpertColorFeatures()), nullptr);
    EXPECT_EQ(mFeatures->getTintsmithErr(), kTintsmithNoErr);
    EXPECT_EQ(tolvsim::CallsNamed("INIT_connect").size(), 1u);
    EXPECT_EQ(std::count(mEvents.begin(), mEvents.end(), "KWFe"), 1)
        << testing::PrintToString(mEvents);
}

// A server's list stands for that server only: a failed fetch from another server leaves the
// PPD's own features, and switching two-way off takes them at once, before its completion.
TEST_F(ThreadedTintsmithFetch, AServersListStandsOnlyForThatServer) {
    auto serverList = [this] {
        return dynamic_cast<TintsmithBIDIItemList*>(mFeatures->getExpertColorFeatures());
    };
    Fetch("127.0.0.2");
    ASSERT_NE(serverList(), nullptr);
    tolvsim::InjectFault({"INIT_connect", -1, 1, 0, false});
    Fetch("127.0.0.2"); // the same server failing: its list stays
    EXPECT_EQ(mFeatures->getTintsmithErr(), kTintsmithConnErr);
    EXPECT_NE(serverList(), nullptr);
    Fetch("127.0.0.250"); // another server failing
    EXPECT_EQ(mFeatures->getTintsmithErr(), kTintsmithConnErr);
    EXPECT_EQ(serverList(), nullptr);
    EXPECT_TRUE(mFeatures->isValid());
    Fetch("127.0.0.2");
    ASSERT_NE(serverList(), nullptr);
    mFeatures->updateTintsmithSettings(nullptr, false, nullptr, true);
    EXPECT_TRUE(mFeatures->isFetching());
    EXPECT_EQ(serverList(), nullptr);
    EXPECT_TRUE(mFeatures->isValid());
}

// A thread that cannot be created (the worker, the fetch's bound, the name's lookup) ends the
// fetch with its error, reported to the window, never an abort.
TEST_F(ThreadedTintsmithFetch, AThreadThatCannotBeCreatedEndsTheFetchWithItsError) {
    struct Case {
        const char* thread;
        bool async;
        const char* server;
    };
    const Case cases[] = {
        {"worker", true, "127.0.0.2"},
        {"bound", false, "127.0.0.2"},
        {"lookup", false, "colour-server.example"},
    };
    TintsmithPPDItemList* complete = mFeatures->getExpertColorFeatures();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.thread);
        mEvents.clear();
        mFeatures->setAsyncMode(c.async);
        {
            ThreadCreationFails failing;
            ASSERT_TRUE(failing.Set());
            if (std::string(c.thread) == "lookup") {
                TintsmithBIDIItemList list(mPPD.get(), c.server, mHandler.get(), NoNameResolves);
                EXPECT_EQ(list.fetch(), kTintsmithMemoryErr);
            } else {
                mFeatures->updateTintsmithSettings(nullptr, true, c.server, true);
                EXPECT_EQ(mFeatures->getTintsmithErr(), kTintsmithMemoryErr);
                EXPECT_FALSE(mFeatures->isFetching());
                EXPECT_EQ(mFeatures->getExpertColorFeatures(), complete);
            }
        }
        _PumpEvents();
        EXPECT_NE(std::find(mEvents.begin(), mEvents.end(), "error 20"), mEvents.end())
            << testing::PrintToString(mEvents);
        if (c.async) {
            ASSERT_FALSE(mEvents.empty());
            EXPECT_EQ(mEvents.back(), "KWFe"); // the pane hears of it as of any failed fetch
        }
    }
}

TEST_F(ThreadedTintsmithFetch, ProgressOfAWorkerGivenUpMovesNoArrows) {
    ControlRef arrows = mHandler->arrows()->arrows();
    ASSERT_NE(arrows, nullptr);
    mHandler->startProgress(kProgressConnecting); // posted, then the worker is given up
    mHandler->user_cancel();
    mHandler->reset();
    _PumpEvents();
    EXPECT_FALSE(IsControlVisible(arrows));
    mHandler->startProgress(kProgressConnecting); // the current worker's
    _PumpEvents();
    EXPECT_TRUE(IsControlVisible(arrows));
}

TEST_F(ThreadedTintsmithFetch, ASilentNameServerHoldsNeitherTheCancelNorTheFetch) {
    SilentNameServer::Silence();
    mFeatures->setHostResolver(SilentNameServer::Resolve);
    mFeatures->updateTintsmithSettings(nullptr, true, "colour-server.example", true);
    _WaitForEvents(0.1);
    auto start = std::chrono::steady_clock::now();
    mFeatures->cancelExpertColorFeaturesAsync(); // joins the worker while the name is looked up
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
    // Left alone, the fetch ends at its bound: the server is unreachable.
    mFeatures->setFetchBound(std::chrono::milliseconds(300));
    start = std::chrono::steady_clock::now();
    Fetch("colour-server.example");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
    EXPECT_EQ(mFeatures->getTintsmithErr(), kTintsmithConnErr);
    SilentNameServer::Release(); // the lookups' helpers end
}

// A server name whose lookup is refused because too many are under way (a name server keeping
// them all waiting) is an unreachable server to the pane, not an unknown name.
TEST_F(ThreadedTintsmithFetch, ALookupRefusedAsOneTooManyIsAnUnreachableServer) {
    SettleLookups();
    SilentNameServer::Silence();
    for (size_t n = 0; n < HostLookup::kMaxOutstanding; ++n) {
        HostLookup waiting(SilentNameServer::Resolve);
        std::string address;
        ASSERT_EQ(waiting.resolve("waiting" + std::to_string(n) + ".example",
                                  std::chrono::milliseconds(5), address),
                  HostLookup::Result::kTimedOut);
    }
    mFeatures->setHostResolver(SilentNameServer::Resolve);
    Fetch("colour-server.example");
    EXPECT_EQ(mFeatures->getTintsmithErr(), kTintsmithConnErr);
    EXPECT_NE(std::find(mEvents.begin(), mEvents.end(), "error 4"), mEvents.end())
        << testing::PrintToString(mEvents);
    ASSERT_FALSE(mEvents.empty());
    EXPECT_EQ(mEvents.back(), "KWFe");
    SettleLookups();
}

TEST_F(ThreadedTintsmithFetch, TheDataGoingBeforeThePaneJoinsTheWorker) {
    // A thread made and joined first: a sanitizer's own helper thread, started with the first
    // thread, is then in the count.
    std::thread([] {}).join();
    const size_t threads = SettledThreads();
    tolvsim::InjectFault({"INIT_connect", 0, 0, 0, true});
    mFeatures->updateTintsmithSettings(nullptr, true, "127.0.0.2", true);
    for (int i = 0; i < 400 && tolvsim::CallsNamed("INIT_connect").empty(); ++i) {
        _WaitForEvents(0.05);
    }
    ASSERT_EQ(tolvsim::CallsNamed("INIT_connect").size(), 1u); // the worker hangs in it
    ASSERT_GT(Threads(), threads);
    mFeatures.reset(); // cancels and joins the hung worker before the list it fills goes
    // Joined: the worker (and the fetch's bound) are gone and have let go of the server by the
    // time the data is.
    EXPECT_EQ(Threads(), threads);
    EXPECT_EQ(tolvsim::CallsNamed("INIT_cancel").size(), 1u);
    EXPECT_EQ(tolvsim::OpenConnections(), 0);
    EXPECT_EQ(tolvsim::OutstandingAllocations(), 0);
}

} // namespace
