// The host with a panel that runs a worker thread and shows dialogs (Workpane): scripted answers
// to the server-address dialog and to alerts, waiting for the worker's completion, a home of its
// own for the per-user address list, and the pane's drawing. The suite's name begins with
// "Threaded": `make test-tsan` runs it under ThreadSanitizer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/hitoolbox/HeadlessHost.h"
#include "tools/pdehost/tests/HostTestSupport.h"

namespace {

namespace fs = std::filesystem;
using pdehost::DialogResult;
using pdehost::HostOptions;

class ThreadedWorkpane : public pdehost::testsupport::HostHomeTest {
protected:
    ThreadedWorkpane() : HostHomeTest("workpane-home-") {}
    // Runs the dialog over Workpane with the arguments (options, no bundle) and a home of its own.
    DialogResult Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--home", mHome.string()});
        args.push_back(VYR_WORKPANE_BUNDLE);
        HostOptions options;
        DialogResult result = pdehost::testsupport::RunHostDialog(args, options);
        mReport = pdehost::FormatReport(options, result);
        return result;
    }
    static std::string Summary(const DialogResult& result, const std::string& title) {
        return pdehost::testsupport::SummaryLine(result, title);
    }
    std::string AddressList() const {
        std::ifstream in(mHome / "Library/Preferences/VYR.TolvanePrinter.plist");
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::string mReport;
};

// No address yet: the pane asks for one, the answer is stored in the home's address list and the
// worker's completion is waited for.
TEST_F(ThreadedWorkpane, AnsweredAddressStartsTheWorkerAndIsStored) {
    DialogResult result = Run({"--answer", "paed:0=10.9.8.7", "--answer", "ok", "--wait", "KWFe"});
    EXPECT_EQ(Summary(result, "Address"), "10.9.8.7");
    EXPECT_EQ(Summary(result, "Completions"), "1");
    EXPECT_EQ(Summary(result, "Reports"), "3"); // start, update, end
    EXPECT_EQ(Summary(result, "Status"), "done, 8 characters");
    ASSERT_EQ(result.actions.size(), 1u);
    EXPECT_EQ(result.actions[0].status, noErr);
    ASSERT_EQ(result.dialogs.size(), 2u);
    EXPECT_EQ(result.dialogs[0].operation, "\"Two-Way Communication\": --set paed:0=10.9.8.7");
    EXPECT_NE(AddressList().find("<string>10.9.8.7</string>"), std::string::npos);
    EXPECT_NE(mReport.find("Dialogs answered:"), std::string::npos);

    // The next dialog finds the address in the same home; switching two-way on stores the flag,
    // and the run after that starts the worker at once, without a dialog.
    result = Run({"--set", "bidi:0=1"});
    EXPECT_TRUE(result.dialogs.empty());
    EXPECT_EQ(Summary(result, "Two-way"), "on");
    result = Run({"--wait", "KWFe@30"});
    EXPECT_TRUE(result.dialogs.empty());
    EXPECT_EQ(Summary(result, "Completions"), "1");
}

// Without answers the host cancels the dialog; a wait for a worker that never starts runs out.
TEST_F(ThreadedWorkpane, UnansweredDialogIsCancelledAndWaitRunsOut) {
    DialogResult result = Run({"--wait", "KWFe@0.2"});
    ASSERT_EQ(result.dialogs.size(), 1u);
    EXPECT_EQ(result.dialogs[0].operation,
              "\"Two-Way Communication\": --click the cancel button not! (no answer left)");
    EXPECT_EQ(Summary(result, "Address"), "");
    EXPECT_EQ(Summary(result, "Completions"), "0");
    ASSERT_EQ(result.actions.size(), 1u);
    EXPECT_EQ(result.actions[0].status, eventLoopTimedOutErr);
    EXPECT_NE(mReport.find("(timed out)"), std::string::npos);
}

// With no answer left the host clicks the dialog's own Cancel button, then its default button,
// whatever commands they send; the dialog closes at once instead of waiting out the modal loop.
TEST_F(ThreadedWorkpane, UnansweredDialogIsClosedByItsOwnButtons) {
    _SetModalIdleLimit(2); // a dialog left waiting fails the test soon
    const struct {
        const char* press;
        const char* closedBy;
        const char* lastAnswer;
    } cases[] = {
        {"askQ", "wkCL", "--click the cancel button wkCL (no answer left)"},
        {"askD", "wkOK", "--click the default button wkOK (no answer left)"}, // Stop disabled
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.press);
        DialogResult result =
            Run({"--answer", "paed:0=10.9.8.7", "--answer", "ok", "--press", c.press});
        EXPECT_EQ(Summary(result, "Question"), c.closedBy);
        ASSERT_FALSE(result.dialogs.empty());
        EXPECT_EQ(result.dialogs.back().operation,
                  std::string("\"Workpane Question\": ") + c.lastAnswer);
        EXPECT_EQ(result.dialogs.back().status, noErr);
    }
    _SetModalIdleLimit(30);
}

// A worker cancelled for a newer one posts no completion: the wait ends on the completion of
// the worker that is current. The first worker here waits until it is cancelled.
TEST_F(ThreadedWorkpane, WaitEndsOnTheCurrentWorkersCompletion) {
    Run({"--answer", "paed:0=hang.example", "--answer", "ok", "--set", "bidi:0=1"});
    DialogResult result = Run({"--click", "conf:0", "--answer", "paed:0=10.9.8.7", "--answer", "ok",
                               "--wait", "KWFe@30"});
    ASSERT_EQ(result.actions.size(), 2u);
    EXPECT_EQ(result.actions[1].status, noErr);
    EXPECT_EQ(Summary(result, "Completions"), "1");
    EXPECT_EQ(Summary(result, "Stale completions"), "0");
    EXPECT_EQ(Summary(result, "Status"), "done, 8 characters");
}

// Answers go to the dialog or alert that waits, in order: the invalid-address alert over the
// dialog takes the second answer, and its Cancel closes the dialog as cancelled.
TEST_F(ThreadedWorkpane, AnswersReachNestedAlertsInOrder) {
    DialogResult result =
        Run({"--answer", "paed:0=bad_name", "--answer", "ok", "--answer", "not!"});
    ASSERT_EQ(result.dialogs.size(), 3u);
    EXPECT_EQ(result.dialogs[2].operation,
              "\"The address is not valid. Use letters, digits, hyphens and dots only.\": "
              "--press not!");
    EXPECT_EQ(Summary(result, "Address"), "");
    EXPECT_TRUE(AddressList().empty());
}

TEST_F(ThreadedWorkpane, AlertAnswerAndDrawing) {
    DialogResult result = Run({"--answer", "paed:0=srv", "--answer", "ok", "--wait", "KWFe",
                               "--press", "tell", "--answer", "not!", "--drawing"});
    EXPECT_EQ(Summary(result, "Alert"), "not!");
    ASSERT_EQ(result.dialogs.size(), 3u);
    EXPECT_EQ(result.dialogs[2].operation, "\"Workpane asks\": --press not!");
    ASSERT_FALSE(result.drawing.empty());
    EXPECT_NE(mReport.find("text \"Status: done, 3 characters\" at "), std::string::npos)
        << mReport;
}

} // namespace
