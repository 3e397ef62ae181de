// Modal loops answered by a scripted responder or by other threads, and recorded alerts.
#include "ToolkitTestSupport.h"

#include <chrono>
#include <thread>

using namespace toolkit_test;

namespace {

// A dialog's command handler: OK and Cancel end its modal loop with the command as result.
struct Dialog {
    WindowRef window = nullptr;
    UInt32 result = 0;
};

// Any command other than OK or Cancel returns eventNotHandledErr, so it passes on to later
// handlers instead of being swallowed. Only these two record a result and end the loop.
OSStatus dialogCommands(EventHandlerCallRef, EventRef e, void* data) {
    auto* d = static_cast<Dialog*>(data);
    HICommand command{};
    // The HICommand is read from the event's direct object into a zero-initialised struct, so a
    // commandID of 0 lands in the not-handled branch.
    GetEventParameter(e, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr,
                      &command);
    if (command.commandID != kHICommandOK && command.commandID != kHICommandCancel) {
        return eventNotHandledErr;
    }
    // The result is stored before the quit, so it is already set by the time
    // RunAppModalLoopForWindow returns to the test.
    d->result = command.commandID;
    QuitAppModalLoopForWindow(d->window);
    return noErr;
}

// Only kEventCommandProcess is registered, with the Dialog as user data. The handler writes
// through that pointer, so the Dialog must outlive the window. No handler ref is kept, so the
// handler goes away only with the window.
void installDialogHandler(Dialog& d) {
    const EventTypeSpec spec{kEventClassCommand, kEventCommandProcess};
    InstallWindowEventHandler(d.window, dialogCommands, 1, &spec, &d, nullptr);
}

class ThreadedModal : public ToolkitTest {
protected:
    // The nib is loaded straight from its plist file by URL, without opening the fixture bundle.
    void SetUp() override {
        CFRef<CFURLRef> url =
            fileURL(fixturePath("Fixture.plugin/Contents/Resources/Sample.nib.plist"));
        ASSERT_EQ(_CreateNibReferenceWithURL(url.get(), &nib_), noErr);
    }
    void TearDown() override {
        // The nib is disposed first, then the base TearDown runs.
        DisposeNibReference(nib_);
        ToolkitTest::TearDown();
    }
    IBNibRef nib_ = nullptr;
};

} // namespace

// The responder plays the user: it clicks a button of the window the loop runs for.
TEST_F(ThreadedModal, ResponderAnswersTheLoop) {
    // Each case pairs a button's signature with the command ID that Dialog::result must hold once
    // that button is clicked.
    struct Case {
        const char* name;
        OSType button;
        UInt32 expected;
    };
    // "ok  " carries two trailing spaces to make four characters. Both signatures must match
    // buttons in the nib's Dialog window.
    const Case cases[] = {{"OK", fourCC("ok  "), kHICommandOK},
                          {"Cancel", fourCC("canc"), kHICommandCancel}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dialog d;
        ASSERT_EQ(CreateWindowFromNib(nib_, cf("Dialog").get(), &d.window), noErr);
        installDialogHandler(d);
        // The Script lives on the stack for one iteration and reaches the responder through its
        // refcon. Its call count lets the test check how often the loop asked.
        struct Script {
            OSType button;
            int calls = 0;
        } script{c.button};
        _SetModalResponder(
            [](WindowRef window, void* refcon) -> Boolean {
                auto* s = static_cast<Script*>(refcon);
                ++s->calls;
                _ClickControl(controlByID(window, s->button, 0), kControlButtonPart, 0);
                return true;
            },
            &script);
        // The window is shown before its loop runs.
        ShowWindow(d.window);
        EXPECT_EQ(RunAppModalLoopForWindow(d.window), noErr);
        EXPECT_EQ(d.result, c.expected);
        // A single call means the first click already ended the loop.
        EXPECT_EQ(script.calls, 1);
        DisposeWindow(d.window);
    }
}

// Without a responder the loop waits for other threads: a worker's posted command ends it.
TEST_F(ThreadedModal, WorkerEndsTheLoopThroughTheQueue) {
    Dialog d;
    ASSERT_EQ(CreateWindowFromNib(nib_, cf("Sheet").get(), &d.window), noErr);
    installDialogHandler(d);
    TestWindow parent;
    // The same dialog handler serves a sheet shown over a test window instead of a free-standing
    // dialog.
    ASSERT_EQ(ShowSheetWindow(d.window, parent), noErr);
    // The target is fetched on the main thread before the worker starts, and captured by value.
    EventTargetRef target = GetWindowEventTarget(d.window);
    std::thread worker([target] {
        // The delay makes it likely that the main thread is already waiting inside the modal loop
        // when the command is posted.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EventRef e = nullptr;
        CreateEvent(nullptr, kEventClassCommand, kEventCommandProcess, 0, 0, &e);
        HICommand command{0, kHICommandOK, {nullptr, 0}};
        SetEventParameter(e, kEventParamDirectObject, typeHICommand, sizeof command, &command);
        // kEventParamPostTarget sends the queued event to the sheet's own target, where
        // dialogCommands is installed, rather than to the application.
        SetEventParameter(e, kEventParamPostTarget, typeEventTargetRef, sizeof target, &target);
        // The event is posted to the main queue from the worker thread. The queue keeps its own
        // reference, so the worker releases its reference right after posting.
        PostEventToQueue(GetMainEventQueue(), e, kEventPriorityHigh);
        ReleaseEvent(e);
    });
    EXPECT_EQ(RunAppModalLoopForWindow(d.window), noErr);
    // The worker is joined before the checks and before the window it targets is disposed.
    worker.join();
    EXPECT_EQ(d.result, kHICommandOK);
    DisposeWindow(d.window);
}

TEST_F(ThreadedModal, NothingArrivesWithinTheIdleLimit) {
    TestWindow w;
    // With this limit set and no responder or poster, nothing ends the loop, so it gives up with
    // eventLoopTimedOutErr.
    _SetModalIdleLimit(0.05);
    EXPECT_EQ(RunAppModalLoopForWindow(w), eventLoopTimedOutErr);
    EXPECT_EQ(QuitAppModalLoopForWindow(w), errInvalidWindowRef); // no loop runs for it
}

TEST_F(ThreadedModal, AlertsAreRecordedAndAnswered) {
    // cancelButton and otherButton decide which extra buttons the alert gets. answer is what the
    // responder returns, and expected is the item the alert must report.
    struct Case {
        const char* name;
        bool cancelButton;
        bool otherButton;
        DialogItemIndex answer; // the responder's
        DialogItemIndex expected;
    };
    // An answer of 0 picks the default OK button. Asking for Cancel on an alert without one also
    // falls back to OK, as the third case shows.
    const Case cases[] = {
        {"default", false, false, 0, kAlertStdAlertOKButton},
        {"cancel", true, false, kAlertStdAlertCancelButton, kAlertStdAlertCancelButton},
        {"cancel it does not have", false, false, kAlertStdAlertCancelButton,
         kAlertStdAlertOKButton},
        {"other", true, true, kAlertStdAlertOtherButton, kAlertStdAlertOtherButton},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _ClearAlertRecords();
        // The variable is static because a captureless lambda cannot reach a local. It is
        // reassigned each iteration before the alert runs.
        static DialogItemIndex answer;
        answer = c.answer;
        _SetAlertResponder([](AlertType, CFStringRef, CFStringRef, void*) { return answer; },
                           nullptr);
        AlertStdCFStringAlertParamRec param;
        ASSERT_EQ(GetStandardAlertDefaultParams(&param, kStdCFStringAlertVersionOne), noErr);
        // A null cancelText leaves the alert without a cancel button.
        param.cancelText = c.cancelButton ? kAlertDefaultCancelText : nullptr;
        // later is kept alive through RunStandardAlert so the pointer stored in param stays valid.
        CFRef<CFStringRef> later = cf("Later");
        param.otherText = c.otherButton ? later.get() : nullptr;
        DialogRef alert = nullptr;
        ASSERT_EQ(CreateStandardAlert(kAlertCautionAlert,
                                      cf("Shiftpane: Value is out of range.").get(), nullptr,
                                      &param, &alert),
                  noErr);
        DialogItemIndex hit = 0;
        ASSERT_EQ(RunStandardAlert(alert, nullptr, &hit), noErr);
        EXPECT_EQ(hit, c.expected);
        // The records were cleared at the top of this iteration, so the only record is this alert.
        ASSERT_EQ(_CountAlerts(), 1u);
        AlertType type = -1;
        CFStringRef message = nullptr, explanation = nullptr;
        DialogItemIndex recorded = 0;
        // The record holds the type, message, explanation and the item returned. The message is a
        // copy that the test releases, and the explanation stays null because none was given.
        ASSERT_EQ(_CopyAlertRecord(0, &type, &message, &explanation, &recorded), noErr);
        EXPECT_EQ(type, kAlertCautionAlert);
        EXPECT_EQ(text(message), "Shiftpane: Value is out of range.");
        EXPECT_EQ(explanation, nullptr);
        EXPECT_EQ(recorded, c.expected);
        CFRelease(message);
    }

    // The length-prefixed form, and an alert raised while another is up (recorded in order).
    _ClearAlertRecords();
    // The responder raises a second alert while answering the first. The first is recorded at
    // index 0 and the nested one at index 1, so records follow the order in which alerts were
    // raised, not answered.
    _SetAlertResponder(
        [](AlertType, CFStringRef message, CFStringRef, void*) -> DialogItemIndex {
            if (text(message) == "first") {
                // In this form the leading byte gives the number of characters that follow: 6 for
                // "second".
                StandardAlert(kAlertNoteAlert,
                              (const unsigned char*)"\x06"
                                                    "second",
                              nullptr, nullptr, nullptr);
            }
            // Returning 0 picks the default button, which is why hit comes back as OK.
            return 0;
        },
        nullptr);
    SInt16 hit = 0;
    EXPECT_EQ(StandardAlert(kAlertStopAlert,
                            (const unsigned char*)"\x05"
                                                  "first",
                            (const unsigned char*)"\x04"
                                                  "why?",
                            nullptr, &hit),
              noErr);
    EXPECT_EQ(hit, kAlertStdAlertOKButton);
    ASSERT_EQ(_CountAlerts(), 2u);
    CFStringRef second = nullptr, explanation = nullptr;
    // Null out-parameters skip fields. Index 1 is the nested alert and index 0 the outer one,
    // which has the explanation.
    _CopyAlertRecord(1, nullptr, &second, nullptr, nullptr);
    _CopyAlertRecord(0, nullptr, nullptr, &explanation, nullptr);
    EXPECT_EQ(text(second), "second");
    EXPECT_EQ(text(explanation), "why?");
    CFRelease(second);
    CFRelease(explanation);
    // Index 2 lies past the two records, so the copy fails with paramErr.
    EXPECT_EQ(_CopyAlertRecord(2, nullptr, nullptr, nullptr, nullptr), paramErr);
}
