// Event-loop timers on the toolkit's clock, which moves only when the test advances it.
#include "ToolkitTestSupport.h"

#include <cmath>
#include <vector>

using namespace toolkit_test;

namespace {

struct Firings {
    std::vector<double> at; // clock readings relative to the start
    double start = 0;
    int removeAfter = 0; // the timer removes itself at this firing (0: never)
};

void record(EventLoopTimerRef timer, void* data) {
    auto* f = static_cast<Firings*>(data);
    f->at.push_back(GetCurrentEventTime() - f->start);
    if (f->removeAfter != 0 && static_cast<int>(f->at.size()) == f->removeAfter) {
        RemoveEventLoopTimer(timer);
    }
}

class TimersTest : public ToolkitTest {};

} // namespace

TEST_F(TimersTest, FireAtTheirTimesOnTheTestClock) {
    struct Case {
        const char* name;
        double delay, interval, advance;
        int removeAfter;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {"arrow repeat", 0.5, 0.1, 1.0, 0, {0.5, 0.6, 0.7, 0.8, 0.9, 1.0}},
        {"not yet due", 0.5, 0.1, 0.49, 0, {}},
        {"once", 0.25, 0, 2.0, 0, {0.25}},
        {"removes itself", 0.5, 0.1, 5.0, 3, {0.5, 0.6, 0.7}},
        {"due now", 0, 1.0, 0, 0, {0.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Firings f;
        f.start = GetCurrentEventTime();
        f.removeAfter = c.removeAfter;
        EventLoopTimerRef timer = nullptr;
        ASSERT_EQ(
            InstallEventLoopTimer(GetMainEventLoop(), c.delay, c.interval, record, &f, &timer),
            noErr);
        ASSERT_EQ(_AdvanceEventClock(c.advance), noErr);
        ASSERT_EQ(f.at.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_NEAR(f.at[i], c.expected[i], 1e-9) << "firing " << i;
        }
        EXPECT_NEAR(GetCurrentEventTime() - f.start, c.advance, 1e-9);
        if (c.removeAfter == 0) {
            EXPECT_EQ(RemoveEventLoopTimer(timer), noErr);
        }
        EXPECT_EQ(RemoveEventLoopTimer(timer), paramErr); // gone
    }
    EXPECT_EQ(_CountEventLoopTimers(), 0u);
    EXPECT_EQ(_AdvanceEventClock(-1), paramErr);
}

TEST_F(TimersTest, OrderAndRescheduling) {
    std::vector<int> order;
    struct Tag {
        std::vector<int>* order;
        int id;
    } a{&order, 1}, b{&order, 2}, c{&order, 3};
    auto proc = [](EventLoopTimerRef, void* data) {
        auto* t = static_cast<Tag*>(data);
        t->order->push_back(t->id);
    };
    EventLoopTimerRef ta = nullptr, tb = nullptr, tc = nullptr;
    InstallEventLoopTimer(GetMainEventLoop(), 0.2, 0, proc, &a, &ta);
    InstallEventLoopTimer(GetMainEventLoop(), 0.1, 0, proc, &b, &tb);
    InstallEventLoopTimer(GetMainEventLoop(), 0.2, 0, proc, &c, &tc);
    _AdvanceEventClock(0.3);
    EXPECT_EQ(order, (std::vector<int>{2, 1, 3})); // by time, then by installation

    // A one-shot timer that fired is armed again by SetEventLoopTimerNextFireTime; "forever"
    // disarms it.
    order.clear();
    SetEventLoopTimerNextFireTime(ta, 0.1);
    SetEventLoopTimerNextFireTime(tc, 0.05);
    SetEventLoopTimerNextFireTime(tb, 0.05);
    SetEventLoopTimerNextFireTime(tb, kEventDurationForever);
    _AdvanceEventClock(1.0);
    EXPECT_EQ(order, (std::vector<int>{3, 1}));
    for (EventLoopTimerRef t : {ta, tb, tc}) {
        RemoveEventLoopTimer(t);
    }
}

// Holding an arrow button: the click handler starts a repeat timer (first after 0.5 s, then
// every 0.1 s) and removes it when the tracking (the next handler) returns; the action procedure
// steps once at the press. Held for 1.25 s: one step at the press and eight from the timer.
TEST_F(TimersTest, HeldButtonRepeatsWhileTracked) {
    TestWindow w;
    Rect r{0, 0, 20, 20};
    ControlRef arrow = nullptr;
    ASSERT_EQ(CreatePushButtonControl(w, &r, nullptr, &arrow), noErr);
    static int steps;
    steps = 0;
    SetControlAction(arrow, [](ControlRef, ControlPartCode) { ++steps; });
    const EventTypeSpec click{kEventClassControl, kEventControlClick};
    InstallControlEventHandler(
        arrow,
        [](EventHandlerCallRef call, EventRef e, void*) -> OSStatus {
            EventLoopTimerRef repeat = nullptr;
            InstallEventLoopTimer(
                GetMainEventLoop(), 0.5, 0.1, [](EventLoopTimerRef, void*) { ++steps; }, nullptr,
                &repeat);
            OSStatus result = CallNextEventHandler(call, e);
            RemoveEventLoopTimer(repeat);
            return result;
        },
        1, &click, nullptr, nullptr);
    ASSERT_EQ(_ClickControl(arrow, kControlButtonPart, 1.25), noErr);
    EXPECT_EQ(steps, 9);
    EXPECT_EQ(_CountEventLoopTimers(), 0u);
}
