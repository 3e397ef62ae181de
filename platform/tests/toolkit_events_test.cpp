// Carbon events: typed parameters, handler chains, propagation and the standard handler.
#include "ToolkitTestSupport.h"

#include <string>
#include <vector>

using namespace toolkit_test;

namespace {

// Every test sends or posts this event class and kind.
constexpr EventTypeSpec kTestEvent{fourCC("test"), 1};

// A handler that records its name and answers with a fixed result.
struct Recorder {
    // The log is shared by all recorders of one test, so their order of entries shows the order of
    // dispatch.
    std::vector<std::string>* log;
    std::string name;
    OSStatus result;
    // When true, the handler runs the rest of the chain first and then logs that result. It still
    // returns its own fixed result.
    bool callNext = false;
};

// Logs the recorder's name on entry and returns r->result whatever the rest of the chain returned.
// The callNext path is what lets a handler outlast the handlers after it.
OSStatus recordingHandler(EventHandlerCallRef call, EventRef event, void* data) {
    auto* r = static_cast<Recorder*>(data);
    r->log->push_back(r->name);
    if (r->callNext) {
        OSStatus next = CallNextEventHandler(call, event);
        r->log->push_back(r->name + " after next: " + std::to_string(next));
    }
    return r->result;
}

// Creates the test event with zero time and flags. Each caller releases it with ReleaseEvent.
EventRef newTestEvent() {
    EventRef e = nullptr;
    EXPECT_EQ(CreateEvent(nullptr, kTestEvent.eventClass, kTestEvent.eventKind, 0, 0, &e), noErr);
    return e;
}

class EventsTest : public ToolkitTest {};

} // namespace

// The chain runs control (newest handler first), its container, the window, the application;
// -9874 passes on, anything else ends the dispatch with that result.
TEST_F(EventsTest, HandlerChainPassesOnOnlyNotHandled) {
    struct Case {
        const char* name;
        OSStatus paneNew, paneOld, window, app;
        std::vector<std::string> expectedLog;
        OSStatus expected;
    };
    // eventNotHandledErr is the only result that passes the event on.
    const OSStatus no = eventNotHandledErr;
    const Case cases[] = {
        {"all decline", no, no, no, no, {"field", "pane new", "pane old", "window", "app"}, no},
        {"newest consumes", noErr, no, no, no, {"field", "pane new"}, noErr},
        {"older sees it", no, noErr, no, no, {"field", "pane new", "pane old"}, noErr},
        {"error ends it",
         no,
         no,
         paramErr,
         no,
         {"field", "pane new", "pane old", "window"},
         paramErr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWindow w;
        Rect r{0, 0, 100, 100};
        ControlRef pane = nullptr, field = nullptr;
        ASSERT_EQ(CreateUserPaneControl(w, &r, kControlSupportsEmbedding, &pane), noErr);
        ASSERT_EQ(CreateEditUnicodeTextControl(w, &r, nullptr, false, nullptr, &field), noErr);
        ASSERT_EQ(EmbedControl(field, pane), noErr);

        std::vector<std::string> log;
        // The field's recorder always declines, so each case reaches the pane and what happens
        // next depends on the case's values.
        Recorder fieldR{&log, "field", no}, paneOld{&log, "pane old", c.paneOld},
            paneNew{&log, "pane new", c.paneNew}, windowR{&log, "window", c.window},
            appR{&log, "app", c.app};
        EventHandlerRef appHandler = nullptr;
        InstallControlEventHandler(field, recordingHandler, 1, &kTestEvent, &fieldR, nullptr);
        InstallControlEventHandler(pane, recordingHandler, 1, &kTestEvent, &paneOld, nullptr);
        // Installed after "pane old", so it runs before it, as the expected logs show.
        InstallControlEventHandler(pane, recordingHandler, 1, &kTestEvent, &paneNew, nullptr);
        InstallWindowEventHandler(w, recordingHandler, 1, &kTestEvent, &windowR, nullptr);
        // Only the application handler's ref is kept. It is removed at the end of each case,
        // because appR and log are locals of this iteration and must not be reached by the next
        // case's dispatch.
        InstallApplicationEventHandler(recordingHandler, 1, &kTestEvent, &appR, &appHandler);

        EventRef e = newTestEvent();
        EXPECT_EQ(SendEventToEventTarget(e, GetControlEventTarget(field)), c.expected);
        EXPECT_EQ(log, c.expectedLog);
        ReleaseEvent(e);
        RemoveEventHandler(appHandler);
    }
}

// A handler that calls the rest of the chain first ends the dispatch with its own result; the
// handlers after it run once.
TEST_F(EventsTest, CallNextEventHandlerRunsTheRestOnce) {
    TestWindow w;
    std::vector<std::string> log;
    Recorder later{&log, "later", eventNotHandledErr};
    // Installed after "later", so it runs first. With callNext set it logs "later", then its own
    // line carrying later's result.
    Recorder first{&log, "first", eventNotHandledErr, true};
    InstallWindowEventHandler(w, recordingHandler, 1, &kTestEvent, &later, nullptr);
    InstallWindowEventHandler(w, recordingHandler, 1, &kTestEvent, &first, nullptr);
    EventRef e = newTestEvent();
    EXPECT_EQ(SendEventToEventTarget(e, GetWindowEventTarget(w)), eventNotHandledErr);
    // -9874 is eventNotHandledErr, the result returned by "later". The overall result is first's
    // own eventNotHandledErr.
    EXPECT_EQ(log, (std::vector<std::string>{"first", "later", "first after next: -9874"}));
    ReleaseEvent(e);
}

// A handler may dispose of the control the event is travelling through, or remove handlers
// further down; the rest of the chain goes on without them.
TEST_F(EventsTest, DisposalAndRemovalDuringDispatch) {
    TestWindow w;
    Rect r{0, 0, 20, 20};
    ControlRef button = nullptr;
    ASSERT_EQ(CreatePushButtonControl(w, &r, nullptr, &button), noErr);
    std::vector<std::string> log;
    Recorder older{&log, "older on button", eventNotHandledErr};
    Recorder windowR{&log, "window", eventNotHandledErr};
    InstallControlEventHandler(button, recordingHandler, 1, &kTestEvent, &older, nullptr);
    InstallWindowEventHandler(w, recordingHandler, 1, &kTestEvent, &windowR, nullptr);
    struct Disposer {
        std::vector<std::string>* log;
        ControlRef button;
    } disposer{&log, button};
    // Installed last on the button, so it runs first. It disposes the button, and the button's
    // older handler never runs, but the window still gets the event.
    InstallControlEventHandler(
        button,
        [](EventHandlerCallRef, EventRef, void* data) -> OSStatus {
            auto* d = static_cast<Disposer*>(data);
            d->log->push_back("disposer");
            DisposeControl(d->button);
            return eventNotHandledErr;
        },
        1, &kTestEvent, &disposer, nullptr);

    EventRef e = newTestEvent();
    EXPECT_EQ(SendEventToEventTarget(e, GetControlEventTarget(button)), eventNotHandledErr);
    EXPECT_EQ(log, (std::vector<std::string>{"disposer", "window"}));
    EXPECT_FALSE(IsValidControlHandle(button));

    // Removing a handler that already went with its control is refused, not followed.
    EventHandlerRef gone = nullptr;
    ControlRef other = nullptr;
    ASSERT_EQ(CreatePushButtonControl(w, &r, nullptr, &other), noErr);
    // gone receives the handler ref, which then outlives the control it was installed on.
    InstallControlEventHandler(other, recordingHandler, 1, &kTestEvent, &older, &gone);
    DisposeControl(other);
    EXPECT_EQ(RemoveEventHandler(gone), paramErr);
    ReleaseEvent(e);
}

TEST_F(EventsTest, TypedParameters) {
    EventRef e = newTestEvent();
    // The value stored as a UInt32, which each case either reads back or leaves out untouched.
    UInt32 code = 102;
    ASSERT_EQ(SetEventParameter(e, fourCC("kcod"), typeUInt32, sizeof code, &code), noErr);

    struct Case {
        const char* name;
        EventParamName param;
        EventParamType type;
        ByteCount bufferSize;
        OSStatus expected;
    };
    const Case cases[] = {
        {"exact type", fourCC("kcod"), typeUInt32, sizeof(UInt32), noErr},
        {"wildcard", fourCC("kcod"), typeWildCard, sizeof(UInt32), noErr},
        {"other type", fourCC("kcod"), typeSInt16, sizeof(UInt32), errAECoercionFail},
        {"short buffer", fourCC("kcod"), typeUInt32, 2, paramErr},
        {"missing", fourCC("kerc"), typeUInt32, sizeof(UInt32), eventParameterNotFoundErr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UInt32 out = 7;
        EventParamType actualType = 0;
        ByteCount actualSize = 0;
        EXPECT_EQ(
            GetEventParameter(e, c.param, c.type, &actualType, c.bufferSize, &actualSize, &out),
            c.expected);
        // On any failure the output keeps its old value 7.
        EXPECT_EQ(out, c.expected == noErr ? 102u : 7u);
        // A buffer that is too short still reports the stored type and size, so a caller can learn
        // the size it needs. A missing parameter or failed coercion reports neither.
        if (c.expected == noErr || c.expected == paramErr) {
            EXPECT_EQ(actualType, typeUInt32);
            EXPECT_EQ(actualSize, sizeof(UInt32));
        }
    }

    // A caption given as a CFString lives as long as the event holds it.
    CFStringRef caption = CFStringCreateWithCString(nullptr, "Connecting", kCFStringEncodingUTF8);
    ASSERT_EQ(SetEventParameter(e, fourCC("kstr"), typeCFStringRef, sizeof caption, &caption),
              noErr);
    // One reference comes from the create call and one is held by the event. The copy adds a
    // third, and releasing both events leaves only the caller's.
    EXPECT_EQ(CFGetRetainCount(caption), 2);
    EventRef copy = CopyEvent(e);
    EXPECT_EQ(CFGetRetainCount(caption), 3);
    ReleaseEvent(e);
    ReleaseEvent(copy);
    EXPECT_EQ(CFGetRetainCount(caption), 1);
    CFRelease(caption);
}

// The standard handler of a click tracks the control; a handler that runs it first with
// CallNextEventHandler sees the result, and the hit's standard handler sends the command.
TEST_F(EventsTest, StandardHandlerTracksAndSendsCommand) {
    TestWindow w;
    Rect r{0, 0, 20, 100};
    ControlRef box = nullptr;
    // The check box starts at value 0, so a tracked click turns it to 1.
    ASSERT_EQ(CreateCheckBoxControl(w, &r, nullptr, 0, true, &box), noErr);
    SetControlCommandID(box, fourCC("algn"));

    struct Seen {
        SInt32 valueAfterTracking = -1;
        UInt32 command = 0;
        int hits = 0;
    } seen;
    const EventTypeSpec click{kEventClassControl, kEventControlClick};
    InstallControlEventHandler(
        box,
        [](EventHandlerCallRef call, EventRef e, void* data) -> OSStatus {
            // The standard click handler runs first, so the value read afterwards is the value
            // after tracking.
            OSStatus result = CallNextEventHandler(call, e);
            ControlRef c = nullptr;
            GetEventParameter(e, kEventParamDirectObject, typeControlRef, nullptr, sizeof c,
                              nullptr, &c);
            static_cast<Seen*>(data)->valueAfterTracking = GetControl32BitValue(c);
            return result;
        },
        1, &click, &seen, nullptr);
    const EventTypeSpec hit{kEventClassControl, kEventControlHit};
    InstallWindowEventHandler(
        w,
        [](EventHandlerCallRef, EventRef, void* data) -> OSStatus {
            // This handler declines, so the standard hit handler still runs and sends the command
            // below.
            ++static_cast<Seen*>(data)->hits;
            return eventNotHandledErr;
        },
        1, &hit, &seen, nullptr);
    const EventTypeSpec command{kEventClassCommand, kEventCommandProcess};
    InstallWindowEventHandler(
        w,
        [](EventHandlerCallRef, EventRef e, void* data) -> OSStatus {
            HICommand cmd{};
            GetEventParameter(e, kEventParamDirectObject, typeHICommand, nullptr, sizeof cmd,
                              nullptr, &cmd);
            static_cast<Seen*>(data)->command = cmd.commandID;
            return noErr;
        },
        1, &command, &seen, nullptr);

    ASSERT_EQ(_ClickControl(box, kControlCheckBoxPart, 0), noErr);
    EXPECT_EQ(seen.valueAfterTracking, 1);
    EXPECT_EQ(seen.hits, 1);
    EXPECT_EQ(seen.command, fourCC("algn"));
}

// A posted event holds its post target: after the window goes, the event is dropped, not
// delivered to freed memory.
TEST_F(EventsTest, PostedEventForADisposedWindowIsDropped) {
    // Lives outside the block so it can be checked after the window is gone.
    int delivered = 0;
    {
        TestWindow w;
        InstallWindowEventHandler(
            w,
            [](EventHandlerCallRef, EventRef, void* data) -> OSStatus {
                ++*static_cast<int*>(data);
                return noErr;
            },
            1, &kTestEvent, &delivered, nullptr);
        EventRef e = newTestEvent();
        EventTargetRef target = GetWindowEventTarget(w);
        // The post target is stored in the event, so the queue later dispatches to a window that
        // by then no longer exists.
        SetEventParameter(e, kEventParamPostTarget, typeEventTargetRef, sizeof target, &target);
        ASSERT_EQ(PostEventToQueue(GetMainEventQueue(), e, kEventPriorityHigh), noErr);
        // An event already in the queue cannot be posted a second time.
        EXPECT_EQ(PostEventToQueue(GetMainEventQueue(), e, kEventPriorityHigh),
                  eventAlreadyPostedErr);
        // Only this test's reference is dropped here. The event stays queued while the window is
        // disposed at the end of the block.
        ReleaseEvent(e);
    }
    // The pump reports the one queued event, yet the handler never ran.
    EXPECT_EQ(_PumpEvents(), 1u);
    EXPECT_EQ(delivered, 0);
}
