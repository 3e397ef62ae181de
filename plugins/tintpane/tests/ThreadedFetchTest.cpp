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
#include <vector>

#include "TintpaneTestSupport.h"
#include "platform/hitoolbox/Carbon.h"
#include "platform/hitoolbox/HeadlessHost.h"
#include "platform/tolv/TolvSim.h"
#include "plugins/tintpane/ExpertColorFeatures.h"
#include "plugins/tintpane/TintsmithBIDIItemList.h"
#include "plugins/tintpane/TintsmithErrorCodes.h"
#include "plugins/tintpane/TintsmithProgressHandler.h"

namespace {

using namespace tintpanetest;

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

TEST_F(ThreadedTintsmithFetch, EachFailureEndsWithItsErrorAndNoFeatures) {
    struct Case {
        const char* server;
        UInt32 error;
    };
    const Case cases[] = {
        {"127.0.0.6", kTintsmithNotSupportedErr}, // features without the colour feature
        {"no-such-server.invalid", kTintsmithHostNotFoundErr},
        {"127.0.0.250", kTintsmithConnErr},       // no server answers there
        {"127.0.0.4", kTintsmithNotSupportedErr}, // the colour feature not switched on
        {"127.0.0.5", kTintsmithDeviceErr},       // no features at all goes on; no devices
    };
    for (const Case& c : cases) {
        mEvents.clear();
        Fetch(c.server);
        EXPECT_EQ(mFeatures->getTintsmithErr(), c.error) << c.server;
        EXPECT_FALSE(mFeatures->isValid()) << c.server;
        ASSERT_FALSE(mEvents.empty());
        EXPECT_EQ(mEvents.back(), "KWFe") << c.server;
        EXPECT_NE(std::find(mEvents.begin(), mEvents.end(), "error " + std::to_string(c.error)),
                  mEvents.end())
            << c.server;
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
    EXPECT_FALSE(mFeatures->isValid());
    _PumpEvents();
    EXPECT_EQ(std::count(mEvents.begin(), mEvents.end(), "KWFe"), 0); // stale: not current
}

TEST_F(ThreadedTintsmithFetch, ARefreshAskedForDuringAFetchFollowsIt) {
    tolvsim::InjectFault({"INIT_connect", 0, 1, 200, false});
    mFeatures->updateTintsmithSettings(nullptr, true, "127.0.0.2", true);
    EXPECT_EQ(mFeatures->getExpertColorFeatures(), nullptr); // nothing while the worker runs
    mFeatures->updateTintsmithSettings(nullptr, false, nullptr, true); // the PPD's own, later
    for (int i = 0; i < 200 && mFeatures->isFetching(); ++i) {
        _WaitForEvents(0.05);
    }
    ASSERT_TRUE(mFeatures->isValid());
    EXPECT_EQ(dynamic_cast<TintsmithBIDIItemList*>(mFeatures->getExpertColorFeatures()), nullptr);
    EXPECT_EQ(std::count(mEvents.begin(), mEvents.end(), "KWFe"), 2)
        << testing::PrintToString(mEvents);
}

TEST_F(ThreadedTintsmithFetch, TheDataGoingBeforeThePaneJoinsTheWorker) {
    tolvsim::InjectFault({"INIT_connect", 0, 0, 0, true});
    mFeatures->updateTintsmithSettings(nullptr, true, "127.0.0.2", true);
    for (int i = 0; i < 400 && tolvsim::CallsNamed("INIT_connect").empty(); ++i) {
        _WaitForEvents(0.05);
    }
    ASSERT_EQ(tolvsim::CallsNamed("INIT_connect").size(), 1u); // the worker hangs in it
    const size_t threads = Threads();
    mFeatures.reset(); // cancels and joins the hung worker before the list it fills goes
    // Joined: the worker is gone and has let go of the server by the time the data is.
    EXPECT_EQ(Threads(), threads - 1);
    EXPECT_EQ(tolvsim::CallsNamed("INIT_cancel").size(), 1u);
    EXPECT_EQ(tolvsim::OpenConnections(), 0);
    EXPECT_EQ(tolvsim::OutstandingAllocations(), 0);
}

} // namespace
