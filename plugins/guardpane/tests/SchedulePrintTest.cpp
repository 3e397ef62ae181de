// The scheduled-print calendar: the month grid, the clock and the marked day taken back, and the
// dialog played through the host (next month, a day in the past).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CDateInfo.h"
#include "CTavrelOptions.h"
#include "DialogTestSupport.h"
#include "GuardpaneTestSupport.h"
#include "platform/cf/CFStringUTF8.h"
#include "tools/pdehost/PrintDialog.h"

using namespace guardpane_test;

namespace {

// Local time is UTC for these tests.
class UTCZone {
public:
    UTCZone() {
        const char* old = std::getenv("TZ");
        mHad = old != nullptr;
        mOld = mHad ? old : "";
        setenv("TZ", "UTC", 1);
        CFTimeZoneResetSystem();
    }
    ~UTCZone() {
        if (mHad) {
            setenv("TZ", mOld.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        CFTimeZoneResetSystem();
    }

private:
    bool mHad = false;
    std::string mOld;
};

CDateInfo Date(SInt16 year, SInt16 month, SInt16 day, SInt16 hour = 0, SInt16 minute = 0) {
    DateTimeRec r{};
    r.year = year;
    r.month = month;
    r.day = day;
    r.hour = hour;
    r.minute = minute;
    return CDateInfo(&r);
}

std::string Title(ControlRef control) {
    CFStringRef title = nullptr;
    CopyControlTitleAsCFString(control, &title);
    std::string text = CFStringToUTF8(title);
    CFRelease(title);
    return text;
}

using SchedulePrint = DialogTest;

TEST_F(SchedulePrint, MonthGridClockAndMarkedDay) {
    UTCZone utc;
    WindowRef window = nullptr;
    ASSERT_EQ(CTavrelOptions::GetWindowFromNIB(CFSTR("SchedulePrintDlg"), &window), noErr);
    struct Case {
        CDateInfo month, chosen;
        SInt32 first, last, set;
        const char* title;
    } cases[] = {
        {Date(2026, 2, 1), Date(2026, 2, 10, 9, 5), 1, 28, 10, "February 2026"}, // a Sunday
        {Date(2026, 8, 1), Date(2026, 8, 31, 23, 59), 7, 37, 37, "August 2026"}, // a Saturday
        {Date(2026, 8, 1), Date(2026, 9, 3), 7, 37, 0, "August 2026"},           // not shown
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        DateTimeToCalendarDisplay(window, c.month, c.chosen);
        EXPECT_EQ(Shown(window, "sked", 200), c.title);
        for (SInt32 i = 1; i <= 42; ++i) {
            ControlRef button = Control(window, "sked", i);
            const bool inMonth = i >= c.first && i <= c.last;
            EXPECT_EQ(IsControlEnabled(button), inMonth) << i;
            EXPECT_EQ(Title(button), inMonth ? std::to_string(i - c.first + 1) : "") << i;
            EXPECT_EQ(GetControl32BitValue(button), i == c.set ? 1 : 0) << i;
        }
        LongDateRec clock{};
        ASSERT_EQ(GetControlData(Control(window, "sked", 300), 0, kControlClockLongDateTag,
                                 sizeof clock, &clock, nullptr),
                  noErr);
        EXPECT_EQ(clock.hour, c.chosen.Hour());
        EXPECT_EQ(clock.minute, c.chosen.Minute());
    }
    // The clock's time and the marked day go back into the chosen date.
    LongDateRec clock{};
    clock.hour = 14;
    clock.minute = 30;
    SetControlData(Control(window, "sked", 300), 0, kControlClockLongDateTag, sizeof clock, &clock);
    SetControl32BitValue(Control(window, "sked", 21), 1); // 15 August
    CDateInfo chosen = Date(2026, 9, 3);
    CaptureTimeDialogState(window, Date(2026, 8, 1), chosen);
    EXPECT_EQ(chosen.DateAsSeconds(), Date(2026, 8, 15, 14, 30).DateAsSeconds());
    DisposeWindow(window);
}

// The dialog through the host on queue "Zul", with "now" fixed at 10 August 2026 12:00 UTC.
class SchedulePrintHost : public ::testing::Test {
protected:
    void SetUp() override {
        const SInt64 now = 1786363200;
        SetDateTimeNowForTesting(&now);
    }
    void TearDown() override { SetDateTimeNowForTesting(nullptr); }

    pdehost::DialogResult Run(std::vector<std::string> steps) {
        std::vector<std::string> args = {
            "--printer",  "Zul",    "--home",
            mHome.Path(), "--ppd",  std::string(VYR_GUARDPANE_TESTDATA) + "/TavrelZul.ppd",
            "--click",    "file:17"};
        // The File pane first: the tab last selected is remembered across dialogs.
        args.insert(args.end() - 2, {"--set", "tvrh:128=1"});
        args.insert(args.end(), steps.begin(), steps.end());
        args.push_back(VYR_GUARDPANE_TEST_BUNDLE);
        pdehost::HostOptions options;
        std::string error;
        EXPECT_TRUE(pdehost::ParseArguments(args, options, error)) << error;
        pdehost::DialogResult result;
        EXPECT_TRUE(pdehost::RunDialog(options, result, error)) << error;
        pdehost::RemoveJobDataFiles(result);
        return result;
    }
    static std::vector<std::string> PrintTimeRecords(const pdehost::DialogResult& result) {
        std::vector<std::string> lines;
        for (const pdehost::JobDataFile& file : result.jobData) {
            for (const pdehost::JobRecord& r : file.records) {
                if (r.site == kTavrelPrintTimeSite) {
                    lines.push_back(r.bytes);
                }
            }
        }
        return lines;
    }
    UTCZone mUTC;
    TempHome mHome;
};

TEST_F(SchedulePrintHost, NextMonthDayKeepsTheClockTime) {
    GUARDPANE_NEED_CUPSD();
    // September 2026 starts on a Tuesday: the 15th is button 17.
    pdehost::DialogResult result =
        Run({"--answer", "skNx", "--answer", "sked:17=1", "--answer", "skOK"});
    EXPECT_EQ(PrintTimeRecords(result), std::vector<std::string>{"%%VYRPrintTime: 1789473600\n"});
}

// The month buttons' commands change the month and go on to the system: the host reports them
// handled (status 0, no beep), as a press of the buttons that send them.
TEST_F(SchedulePrintHost, TheMonthCommandsAreReportedHandled) {
    GUARDPANE_NEED_CUPSD();
    for (const char* command : {"skNx", "skPv"}) {
        SCOPED_TRACE(command);
        pdehost::DialogResult result = Run({"--answer", command, "--answer", "skCL"});
        ASSERT_EQ(result.dialogs.size(), 2u);
        const std::string line = std::string("\"Schedule Printing\": --press ") + command;
        EXPECT_EQ(result.dialogs[0].operation, line);
        EXPECT_EQ(result.dialogs[0].status, noErr);
        const std::string report = pdehost::FormatReport(pdehost::HostOptions{}, result);
        EXPECT_NE(report.find("  " + line + " -> 0; beeps: 0\n"), std::string::npos) << report;
    }
}

// After moving between months the day clicked is the day scheduled, also when the refilled
// calendar shows the earlier chosen day (August 2026 starts on a Saturday: the 20th is button 26;
// in September the 15th is button 17 and the 25th button 27).
TEST_F(SchedulePrintHost, TheClickedDayIsScheduledAfterChangingMonths) {
    GUARDPANE_NEED_CUPSD();
    struct Case {
        const char* what;
        std::vector<std::string> steps;
        const char* expected;
    } cases[] = {
        {"back to the opening month",
         {"skNx", "skPv", "sked:26=1", "skOK"},
         "%%VYRPrintTime: 1787227200\n"}, // 20 August 12:00
        {"forward to a month with a chosen day",
         {"skNx", "sked:17=1", "skPv", "skNx", "sked:27=1", "skOK"},
         "%%VYRPrintTime: 1790337600\n"}, // 25 September 12:00
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args;
        for (const std::string& step : c.steps) {
            args.insert(args.end(), {"--answer", step});
        }
        EXPECT_EQ(PrintTimeRecords(Run(args)), std::vector<std::string>{c.expected});
    }
}

// A day past early February 2040 does not fit the job's 32-bit time: OK is refused with a
// message (not the "already passed" alert), the dialog stays, and no print time goes with the
// job. February 2040 starts on a Wednesday: button 20 is the 17th.
TEST_F(SchedulePrintHost, ADayTheJobCannotCarryIsRefusedInTheDialog) {
    GUARDPANE_NEED_CUPSD();
    std::vector<std::string> steps;
    for (int i = 0; i < 170; ++i) {
        steps.insert(steps.end(), {"--answer", "skNx"});
    }
    steps.insert(steps.end(), {"--answer", "sked:20=1", "--answer", "skOK", "--answer", "skCL"});
    pdehost::DialogResult result = Run(steps);
    ASSERT_EQ(result.alerts.size(), 1u);
    EXPECT_EQ(result.alerts[0],
              "A job cannot be scheduled that late. Choose a day before 6 February 2040.");
    ASSERT_FALSE(result.dialogs.empty());
    EXPECT_EQ(result.dialogs.back().operation, "\"Schedule Printing\": --press skCL");
    EXPECT_TRUE(PrintTimeRecords(result).empty());
}

TEST_F(SchedulePrintHost, APastDayAsksAndDecliningKeepsTheDialog) {
    GUARDPANE_NEED_CUPSD();
    // July 2026 starts on a Wednesday: the 1st is button 4. The alert is declined, the dialog
    // stays and is cancelled: nothing is scheduled.
    _SetAlertResponder([](AlertType, CFStringRef, CFStringRef,
                          void*) -> DialogItemIndex { return kAlertStdAlertCancelButton; },
                       nullptr);
    pdehost::DialogResult result =
        Run({"--answer", "skPv", "--answer", "sked:4=1", "--answer", "skOK", "--answer", "skCL"});
    _SetAlertResponder(nullptr, nullptr);
    ASSERT_EQ(result.alerts.size(), 1u);
    ASSERT_EQ(result.dialogs.size(), 4u);
    EXPECT_EQ(result.dialogs[3].operation, "\"Schedule Printing\": --press skCL");
    EXPECT_EQ(result.alerts[0], "The time you chose has already passed. Print the job now?");
    EXPECT_TRUE(PrintTimeRecords(result).empty()) << [&] {
        std::string log;
        for (const pdehost::PDECall& d : result.dialogs) {
            log += d.operation + " -> " + std::to_string(d.status) + "\n";
        }
        return log;
    }();
    // Accepting the alert (its default button) schedules the past time.
    pdehost::DialogResult accepted =
        Run({"--answer", "skPv", "--answer", "sked:4=1", "--answer", "skOK"});
    EXPECT_EQ(PrintTimeRecords(accepted), std::vector<std::string>{"%%VYRPrintTime: 1782907200\n"});
}

} // namespace
