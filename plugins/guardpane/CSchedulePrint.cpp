// The File pane's scheduled-print calendar: a modal dialog with a month of day buttons, a clock
// for the time, and next and previous month; the chosen moment becomes the print time.
#include "CDateInfo.h"
#include "CTavrelOptions.h"
#include "EventCommand.h"
#include "GuardpaneAlert.h"
#include "voskan/CUtilsPB.h"

#include <cstdio>

namespace {

constexpr OSType kScheduleSig = 0x736B6564; // 'sked'
constexpr SInt32 kMonthTitle = 200;
constexpr SInt32 kClock = 300;
constexpr SInt32 kDayButtons = 42;
constexpr UInt32 kScheduleCancel = 0x736B434C; // 'skCL'
constexpr UInt32 kScheduleDay = 0x736B4479;    // 'skDy'
constexpr UInt32 kScheduleNext = 0x736B4E78;   // 'skNx'
constexpr UInt32 kSchedulePrev = 0x736B5076;   // 'skPv'
constexpr UInt32 kScheduleOK = 0x736B4F4B;     // 'skOK'
constexpr UInt32 kPastTolerance = 60;          // seconds

struct ScheduleDialog {
    CTavrelOptions* panel = nullptr;
    WindowRef window = nullptr;
    SInt32 markedIndex = 0;
    CDateInfo shownMonth;
    CDateInfo chosen;
};

ControlRef Day(WindowRef window, SInt32 index) {
    return CUtilsPB::GetControlRef(kScheduleSig, index, window, nullptr);
}

void SetTitle(ControlRef control, const char* text) {
    CFRef<CFStringRef> title(CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8));
    SetControlTitleWithCFString(control, title.get());
}

} // namespace

void DateTimeToCalendarDisplay(WindowRef window, const CDateInfo& shownMonth,
                               const CDateInfo& chosen) {
    char month[64] = "";
    shownMonth.GetMonthNameAsCStr(month);
    char title[96];
    std::snprintf(title, sizeof title, "%s %d", month, shownMonth.Year());
    if (ControlRef text = CUtilsPB::GetControlRef(kScheduleSig, kMonthTitle, window, nullptr)) {
        CFRef<CFStringRef> cf(CFStringCreateWithCString(nullptr, title, kCFStringEncodingUTF8));
        CFStringRef value = cf.get();
        SetControlData(text, kControlEntireControl, kControlStaticTextCFStringTag, sizeof value,
                       &value);
    }
    const SInt32 first = shownMonth.GetFirstWeekdayOfMonth();
    const SInt32 length = shownMonth.GetLengthOfMonth();
    const bool sameMonth =
        chosen.Year() == shownMonth.Year() && chosen.Month() == shownMonth.Month();
    for (SInt32 i = 1; i <= kDayButtons; ++i) {
        ControlRef button = Day(window, i);
        if (button == nullptr) {
            continue;
        }
        SetControl32BitValue(button, 0);
        if (i >= first && i < first + length) {
            char number[8];
            std::snprintf(number, sizeof number, "%d", int(i - first + 1));
            SetTitle(button, number);
            EnableControl(button);
            if (sameMonth && chosen.Day() + first - 1 == i) {
                SetControl32BitValue(button, 1);
            }
        } else {
            SetTitle(button, "");
            DisableControl(button);
        }
    }
    if (ControlRef clock = CUtilsPB::GetControlRef(kScheduleSig, kClock, window, nullptr)) {
        LongDateRec date{};
        date.year = chosen.Year();
        date.month = chosen.Month();
        date.day = chosen.Day();
        date.hour = chosen.Hour();
        date.minute = chosen.Minute();
        SetControlData(clock, kControlEntireControl, kControlClockLongDateTag, sizeof date, &date);
    }
}

void CaptureTimeDialogState(WindowRef window, const CDateInfo& shownMonth, CDateInfo& chosen) {
    LongDateRec date{};
    ControlRef clock = CUtilsPB::GetControlRef(kScheduleSig, kClock, window, nullptr);
    if (clock != nullptr && GetControlData(clock, kControlEntireControl, kControlClockLongDateTag,
                                           sizeof date, &date, nullptr) == noErr) {
        chosen.SetHour(date.hour);
        chosen.SetMinute(date.minute);
    }
    const SInt32 first = shownMonth.GetFirstWeekdayOfMonth();
    const SInt32 last = first + shownMonth.GetLengthOfMonth() - 1;
    for (SInt32 i = first; i <= last; ++i) {
        ControlRef button = Day(window, i);
        if (button != nullptr && GetControl32BitValue(button) == 1) {
            chosen.SetDay(1); // a day that every month has, while the month changes
            chosen.SetYear(shownMonth.Year());
            chosen.SetMonth(shownMonth.Month());
            chosen.SetDay(SInt16(i - first + 1));
            return;
        }
    }
}

// True when the user accepts a time in the past; an alert that cannot be shown accepts nothing.
bool DoPastTimeDialog(WindowRef /*window*/) {
    return AskGuardpaneUser(CFSTR("PastPrintTime"));
}

namespace {

// The set day button other than the marked one (the day just clicked), 0 when there is none.
SInt32 NewlySetDay(const ScheduleDialog& d) {
    for (SInt32 i = 1; i <= kDayButtons; ++i) {
        ControlRef button = Day(d.window, i);
        if (i != d.markedIndex && button != nullptr && GetControl32BitValue(button) == 1) {
            return i;
        }
    }
    return 0;
}

// Marks the newly set day and clears every other day button, so that one day is chosen.
void MarkDay(ScheduleDialog& d) {
    const SInt32 day = NewlySetDay(d);
    if (day == 0) {
        return;
    }
    for (SInt32 i = 1; i <= kDayButtons; ++i) {
        if (ControlRef button = Day(d.window, i); button != nullptr && i != day) {
            SetControl32BitValue(button, 0);
        }
    }
    d.markedIndex = day;
}

// The refilled calendar marks the chosen day again when the new month shows it, as opening does.
void StepMonth(ScheduleDialog& d, bool forward) {
    CaptureTimeDialogState(d.window, d.shownMonth, d.chosen);
    if (forward) {
        d.shownMonth.PlusMonth();
    } else {
        d.shownMonth.MinusMonth();
    }
    d.markedIndex = 0;
    DateTimeToCalendarDisplay(d.window, d.shownMonth, d.chosen);
    MarkDay(d);
}

bool IsPast(const CDateInfo& date) {
    const CDateInfo now;
    return SInt64(date.DateAsSeconds()) + kPastTolerance < SInt64(now.DateAsSeconds());
}

// A day the job cannot carry whole (6 February 2040 and later) is refused here, and the dialog
// stays open.
void Schedule(ScheduleDialog& d) {
    CaptureTimeDialogState(d.window, d.shownMonth, d.chosen);
    if (d.chosen.DayInRange() && IsPast(d.chosen) && !DoPastTimeDialog(d.window)) {
        return; // stay in the dialog
    }
    if (!d.panel->SetPrintTime(d.chosen)) {
        TellGuardpaneUser(CFSTR("UnsendablePrintTime"));
        return;
    }
    QuitAppModalLoopForWindow(d.window);
}

OSStatus SchedulePrintingEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
    auto& d = *static_cast<ScheduleDialog*>(userData);
    switch (CommandOf(event)) {
    case kScheduleCancel:
        QuitAppModalLoopForWindow(d.window);
        return noErr;
    case kScheduleDay:
        MarkDay(d);
        return eventNotHandledErr;
    case kScheduleNext:
    case kSchedulePrev:
        StepMonth(d, CommandOf(event) == kScheduleNext);
        return eventNotHandledErr;
    case kScheduleOK:
        Schedule(d);
        return noErr;
    default:
        return eventNotHandledErr;
    }
}

} // namespace

SInt16 CTavrelOptions::DoSchedulePrint() {
    WindowRef window = nullptr;
    if (GetWindowFromNIB(CFSTR("SchedulePrintDlg"), &window) != noErr) {
        return 1;
    }
    ScheduleDialog d;
    d.panel = this;
    d.window = window;
    if (mData.printTime != 0) {
        d.shownMonth = CDateInfo(mData.printTime);
        d.chosen = CDateInfo(mData.printTime);
    } else {
        d.chosen = CDateInfo();
        d.shownMonth = CDateInfo();
        d.shownMonth.SetHour(0);
        d.shownMonth.SetMinute(0);
    }
    d.shownMonth.SetDay(1);
    DateTimeToCalendarDisplay(window, d.shownMonth, d.chosen);
    MarkDay(d);
    const EventTypeSpec spec{kEventClassCommand, kEventCommandProcess};
    InstallWindowEventHandler(window, SchedulePrintingEventHandler, 1, &spec, &d, nullptr);
    ShowWindow(window);
    RunAppModalLoopForWindow(window);
    DisposeWindow(window);
    return 1;
}
