// Session life cycle: synchronous and asynchronous opens, completion and failures.
#include "velmorra/AsyncTicket.h"
#include "velmorra/Attributes.h"
#include "velmorra/JobManagement.h"
#include "velmorra/Localization.h"
#include "velmorra/Velmorra.h"
#include "velmorra/tests/VelmorraTestSupport.h"

#include <functional>
#include <memory>

class SessionTest : public TolvTest {
protected:
    void SetUp() override {
        TolvTest::SetUp();
        mClient = std::make_unique<Velmorra>("127.0.0.2", 0);
        // An ASSERT failure in SetUp ends the test before its body runs.
        ASSERT_TRUE(mClient->ConnectToServer(false));
    }
    void TearDown() override {
        mClient.reset();
        TolvTest::TearDown();
    }

    std::unique_ptr<Velmorra> mClient;
};

TEST_F(SessionTest, AsynchronousOpenCompletesThroughIsDone) {
    JobManagement jobs(mClient.get());
    std::unique_ptr<AsyncTicket> ticket(jobs.OpenSessionAsync());
    ASSERT_NE(ticket, nullptr);
    // The state is Opening until IsDone sees the ticket finish.
    EXPECT_EQ(jobs.GetState(), SessionBasedClass::kStateOpening);
    float percent = 0;
    int32_t error = -1;
    int checks = 0;
    while (!jobs.IsDone(&percent, &error)) {
        ++checks;
        EXPECT_FALSE(jobs.IsOpen());
    }
    // Two false answers, then the third check completes the open.
    EXPECT_EQ(checks, 2); // the server takes three checks
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(jobs.IsOpen());
    EXPECT_EQ(jobs.GetState(), SessionBasedClass::kStateIdle);
    // After completion IsDone keeps answering true with 100 percent.
    EXPECT_TRUE(jobs.IsDone(&percent, &error));
    EXPECT_EQ(percent, 100.0f);
    EXPECT_EQ(jobs.GetJobCount(), 3);
}

TEST_F(SessionTest, FailedAsynchronousOpenIsNotOpen) {
    // An error from the open call itself comes out of IsDone, and the session stays closed.
    tolvsim::InjectFault({"JOBM_openSession", -15});
    JobManagement jobs(mClient.get());
    std::unique_ptr<AsyncTicket> ticket(jobs.OpenSessionAsync());
    float percent = 0;
    int32_t error = 0;
    while (!jobs.IsDone(&percent, &error)) {
    }
    EXPECT_EQ(error, -15);
    EXPECT_FALSE(jobs.IsOpen());
}

TEST_F(SessionTest, FailingCheckEndsTheOpenWithItsError) {
    JobManagement jobs(mClient.get());
    std::unique_ptr<AsyncTicket> ticket(jobs.OpenSessionAsync());
    // The fault hits the first check, which ends the open at once with −66 and 0 percent. The
    // state returns to idle without the session opening.
    tolvsim::InjectFault({"NB_checkTicket", -66});
    float percent = 0;
    int32_t error = 0;
    EXPECT_TRUE(jobs.IsDone(&percent, &error));
    EXPECT_EQ(error, -66);
    EXPECT_EQ(percent, 0.0f);
    EXPECT_FALSE(jobs.IsOpen());
    EXPECT_EQ(jobs.GetState(), SessionBasedClass::kStateIdle);
}

TEST_F(SessionTest, SynchronousOpenBlocksOnItsTicket) {
    Attributes attributes(mClient.get());
    EXPECT_EQ(attributes.OpenSession(), 0);
    EXPECT_TRUE(attributes.IsOpen());
    // A synchronous open starts the call, blocks on its ticket, checks the result and destroys the
    // ticket, in that order. Closing makes exactly one close call.
    EXPECT_TRUE(
        InOrder(CallNames(), {"ATTR_openSession", "NB_block", "NB_checkTicket", "NB_destroy"}));
    EXPECT_EQ(attributes.CloseSession(), 0);
    EXPECT_FALSE(attributes.IsOpen());
    EXPECT_EQ(tolvsim::CallsNamed("ATTR_closeSession").size(), 1u);
}

TEST_F(SessionTest, OpenCallRefusedGivesNoTicket) {
    Velmorra unconnected("127.0.0.2", 0);
    Attributes attributes(&unconnected);
    // With no connection, the open call is refused, no ticket is made and the error is kept. The
    // synchronous open turns that into −1.
    EXPECT_EQ(attributes.OpenSessionAsync(), nullptr);
    EXPECT_EQ(attributes.GetLastError(), kTolvErrBadHandle);
    EXPECT_EQ(attributes.OpenSession(), -1);
}

TEST_F(SessionTest, WaitEndedEarlyReportsFailureNotZero) {
    tolvsim::InjectFault({"ATTR_openSession", 0, 0, 0, true}); // the ticket never completes
    Attributes attributes(mClient.get());
    std::unique_ptr<AsyncTicket> ticket(attributes.OpenSessionAsync());
    // Cancelling a ticket that never completes makes the wait and the stored result both
    // kTolvErrCancelled.
    ticket->Cancel();
    EXPECT_EQ(ticket->BlockUntilDone(), kTolvErrCancelled);
    EXPECT_EQ(ticket->GetLastResult(), kTolvErrCancelled);
    EXPECT_FALSE(attributes.IsOpen());
}

TEST_F(SessionTest, TicketOutlivingItsSessionIsDisowned) {
    auto jobs = std::make_unique<JobManagement>(mClient.get());
    std::unique_ptr<AsyncTicket> ticket(jobs->OpenSessionAsync());
    // The session is destroyed before its ticket, yet the ticket still completes with 0.
    jobs.reset();
    EXPECT_EQ(ticket->BlockUntilDone(), 0);
}

TEST_F(SessionTest, WaitThatEndsBeforeItsTicketReportsFailure) {
    // NB_block returns 0 with the ticket still running: the open has not completed.
    const struct {
        const char* name;
        std::function<TolvStatus(Velmorra*)> open;
    } cases[] = {
        {"attributes", [](Velmorra* v) { return Attributes(v).OpenSession(); }},
        {"jobs", [](Velmorra* v) { return JobManagement(v).OpenSession(); }},
        {"localisation", [](Velmorra* v) { return Localization(v).OpenSession(0); }},
    };
    for (const auto& c : cases) {
        // Only the first wait returns early, so each row's second open, on a new session object,
        // waits to the end and succeeds.
        tolvsim::InjectFault({"NB_block", 0, 1, 0, false, true});
        EXPECT_EQ(c.open(mClient.get()), kTolvErrCancelled) << c.name;
        EXPECT_EQ(c.open(mClient.get()), 0) << c.name << ": a wait to the end";
        tolvsim::ClearFaults();
    }
    // The same early return, seen through a ticket the test holds: the result is cancelled, not 0,
    // and the session stays closed.
    tolvsim::InjectFault({"NB_block", 0, 0, 0, false, true});
    Attributes attributes(mClient.get());
    std::unique_ptr<AsyncTicket> ticket(attributes.OpenSessionAsync());
    EXPECT_EQ(ticket->BlockUntilDone(), kTolvErrCancelled);
    EXPECT_EQ(ticket->GetLastResult(), kTolvErrCancelled);
    EXPECT_FALSE(attributes.IsOpen());
}

TEST_F(SessionTest, IsDoneTakesNullOutParameters) {
    JobManagement jobs(mClient.get());
    // An idle session counts as done, even with both outputs null.
    EXPECT_TRUE(jobs.IsDone(nullptr, nullptr)) << "idle";
    std::unique_ptr<AsyncTicket> ticket(jobs.OpenSessionAsync());
    int32_t error = -1;
    EXPECT_FALSE(jobs.IsDone(nullptr, &error));
    float percent = 0;
    EXPECT_FALSE(jobs.IsDone(&percent, nullptr));
    // Two of the server's three checks have passed: 2/3 × 100 ≈ 66.7 percent.
    EXPECT_NEAR(percent, 66.7, 0.1);
    EXPECT_TRUE(jobs.IsDone(nullptr, nullptr));
    EXPECT_TRUE(jobs.IsOpen());

    EXPECT_TRUE(mClient->IsDone(nullptr)) << "no connect pending";
    Velmorra pending("127.0.0.2", 0);
    ASSERT_TRUE(pending.ConnectToServer(true));
    int checks = 0;
    // The bound of 10 stops the loop if the connect never finishes; the connect needs two false
    // polls.
    while (!pending.IsDone(nullptr) && checks < 10) {
        ++checks;
    }
    EXPECT_EQ(checks, 2);
    EXPECT_TRUE(pending.IsConnected());
}
