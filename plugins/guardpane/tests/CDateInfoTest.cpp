// Calendar dates: stepping months and days, weekdays, leap years and the seconds since 1970.
#include "CDateInfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/cf/CFRef.h"
#include "platform/cf/CFStringUTF8.h"

namespace {

// Builds a record with the seconds and the last field left at zero, so every case names only the
// calendar day and, where it matters, the time; hour and minute default to midnight.
DateTimeRec Date(SInt16 year, SInt16 month, SInt16 day, SInt16 hour = 0, SInt16 minute = 0) {
    return DateTimeRec{year, month, day, hour, minute, 0, 0};
}

// The process's time zone for the test's life.
class ZoneFixture : public ::testing::Test {
protected:
    // CFTimeZoneResetSystem drops the system zone CoreFoundation has already read, so the new TZ
    // takes effect for the next conversion; without it the zone from an earlier case would still
    // be used.
    void UseZone(const char* zone) {
        setenv("TZ", zone, 1);
        CFTimeZoneResetSystem();
    }
    // Puts TZ back as SetUp found it and resets the cached zone again, so a later test does not
    // inherit this test's zone. An originally empty TZ is stored as "" and therefore comes back
    // unset.
    void TearDown() override {
        if (mOld.empty()) {
            unsetenv("TZ");
        } else {
            setenv("TZ", mOld.c_str(), 1);
        }
        CFTimeZoneResetSystem();
    }
    // Runs before any test body, so mOld holds the variable as it was before UseZone changed it.
    void SetUp() override {
        const char* old = std::getenv("TZ");
        mOld = old != nullptr ? old : "";
    }

private:
    // The TZ value at SetUp, or "" when TZ was not set.
    std::string mOld;
};

// One month step and the date it must land on.
struct MonthStep {
    const char* name;
    DateTimeRec from;
    int step; // +1 PlusMonth, -1 MinusMonth
    SInt16 year, month, day;
};

class MonthSteps : public ::testing::TestWithParam<MonthStep> {};

// The day is clamped to the length of the new month. For example, 31 January 2008 plus one month
// has no 31 February, so it lands on 29 February because 2008 is a leap year; in 2007 the same
// step gives the 28th.
TEST_P(MonthSteps, LimitTheDayToTheNewMonth) {
    const MonthStep& c = GetParam();
    DateTimeRec from = c.from;
    CDateInfo date(&from);
    c.step > 0 ? date.PlusMonth() : date.MinusMonth();
    EXPECT_EQ(date.Year(), c.year);
    EXPECT_EQ(date.Month(), c.month);
    EXPECT_EQ(date.Day(), c.day);
    // Seconds and record agree after the step.
    EXPECT_EQ(CDateInfo(date.DateAsSeconds()).Day(), c.day);
}

// Each case is named by its own name field, such as Jan2008Plus, so the names must stay unique and
// usable as test names.
INSTANTIATE_TEST_SUITE_P(
    Calendar, MonthSteps,
    ::testing::Values(MonthStep{"Dec2007Plus", Date(2007, 12, 31), +1, 2008, 1, 31},
                      MonthStep{"Jan2008Plus", Date(2008, 1, 31), +1, 2008, 2, 29},
                      MonthStep{"Jan2007Plus", Date(2007, 1, 31), +1, 2007, 2, 28},
                      MonthStep{"Jan2008Minus", Date(2008, 1, 1), -1, 2007, 12, 1},
                      MonthStep{"Mar2007Minus", Date(2007, 3, 31), -1, 2007, 2, 28},
                      MonthStep{"Mar2008Minus", Date(2008, 3, 31), -1, 2008, 2, 29}),
    [](const ::testing::TestParamInfo<MonthStep>& info) { return info.param.name; });

// 2000 is divisible by 400 and so is a leap year, 1900 is divisible by 100 but not 400 and so is
// not, and 2008 is divisible by 4.
TEST(CDateInfo, LeapYearsFollowTheGregorianRule) {
    const struct {
        SInt16 year;
        SInt16 february;
    } cases[] = {{2000, 29}, {1900, 28}, {2007, 28}, {2008, 29}};
    for (const auto& c : cases) {
        DateTimeRec d = Date(c.year, 2, 1);
        EXPECT_EQ(CDateInfo(&d).GetLengthOfMonth(), c.february) << c.year;
    }
}

// The cases count weekdays from 1 for Sunday to 7 for Saturday, so a Saturday gives 7 and a Monday
// gives 2.
TEST(CDateInfo, WeekdaysOfFirstDaysAndRecords) {
    const struct {
        DateTimeRec date;
        SInt16 firstWeekday; // of the month
        SInt16 dayOfWeek;    // of the date itself, from its seconds
    } cases[] = {
        {Date(2007, 9, 17), 7, 2},  // 1 September 2007 a Saturday; the 17th a Monday
        {Date(2008, 2, 29), 6, 6},  // 1 February 2008 a Friday; the 29th a Friday
        {Date(1904, 1, 1), 6, 6},   // the first day of the seconds
        {Date(2040, 2, 6), 4, 2},   // 1 February 2040 a Wednesday; the 6th a Monday
        {Date(1969, 12, 31), 2, 4}, // 1 December 1969 a Monday; the 31st a Wednesday
    };
    for (const auto& c : cases) {
        DateTimeRec d = c.date;
        CDateInfo date(&d);
        EXPECT_EQ(date.GetFirstWeekdayOfMonth(), c.firstWeekday) << d.year << "-" << d.month;
        // The weekday is read from an object rebuilt from the seconds, not from the record, whose
        // own weekday field was left at zero by Date.
        EXPECT_EQ(CDateInfo(date.DateAsSeconds()).DayOfWeek(), c.dayOfWeek) << d.year;
    }
}

// SetDay stores 31 into April as given and does not normalise the record. Only the seconds
// computed from it roll over, so 31 April read back from those seconds is 1 May.
TEST(CDateInfo, SettersRecomputeTheSecondsWithoutNormalisingTheRecord) {
    DateTimeRec d = Date(2007, 4, 1);
    CDateInfo date(&d);
    date.SetDay(31);
    EXPECT_EQ(date.Day(), 31);
    EXPECT_EQ(date.Month(), 4);
    const CDateInfo fromSeconds(date.DateAsSeconds());
    EXPECT_EQ(fromSeconds.Month(), 5);
    EXPECT_EQ(fromSeconds.Day(), 1);
}

// Each step is exactly 86400 seconds. From 13:45 on 28 February 2008 the steps pass through 29
// February to 1 March, and two steps back return to the starting seconds with the time of day
// intact.
TEST(CDateInfo, DaysStepBy86400Seconds) {
    DateTimeRec d = Date(2008, 2, 28, 13, 45);
    CDateInfo date(&d);
    const UInt32 start = date.DateAsSeconds();
    date.PlusDay();
    EXPECT_EQ(date.DateAsSeconds(), start + 86400);
    EXPECT_EQ(date.Day(), 29);
    date.PlusDay();
    EXPECT_EQ(date.Month(), 3);
    EXPECT_EQ(date.Day(), 1);
    date.MinusDay();
    date.MinusDay();
    EXPECT_EQ(date.DateAsSeconds(), start);
    EXPECT_EQ(date.Hour(), 13);
    EXPECT_EQ(date.Minute(), 45);
}

TEST(CDateInfo, MonthNames) {
    DateTimeRec d = Date(2007, 9, 1);
    CDateInfo date(&d);
    // 16 bytes hold "September" and its terminator, which take 10.
    char name[16];
    date.GetMonthNameAsCStr(name);
    EXPECT_STREQ(name, "September");
    CFRef<CFStringRef> cfName(date.GetMonthName());
    EXPECT_EQ(CFStringToUTF8(cfName.get()), "September");
}

// The clock is replaced only for the constructor and restored before the expectations run, so a
// failing check cannot leave the fake time in place. TZ=UTC makes the local fields equal the UTC
// instant: 1199145600 + 12300 seconds.
TEST(CDateInfo, NowComesFromTheClock) {
    const SInt64 now = 1199145600 + 3 * 3600 + 25 * 60; // 2008-01-01 03:25 UTC
    setenv("TZ", "UTC", 1);
    CFTimeZoneResetSystem();
    SetDateTimeNowForTesting(&now);
    CDateInfo date;
    SetDateTimeNowForTesting(nullptr);
    // This test is not in ZoneFixture, so it unsets TZ itself.
    unsetenv("TZ");
    CFTimeZoneResetSystem();
    EXPECT_EQ(date.Year(), 2008);
    EXPECT_EQ(date.Month(), 1);
    EXPECT_EQ(date.Day(), 1);
    EXPECT_EQ(date.Hour(), 3);
    EXPECT_EQ(date.Minute(), 25);
    EXPECT_EQ(date.SecondsSince1970(), 1199145600u + 3 * 3600 + 25 * 60);
}

using SecondsSince1970 = ZoneFixture;

// SecondsSince1970 is clamped at zero. One minute before the epoch would be -60 seconds, and it is
// reported as 0, not as a huge unsigned value.
TEST_F(SecondsSince1970, StartOfTheEpochIsZeroAndEarlierDatesDoNotWrap) {
    DateTimeRec epoch = Date(1970, 1, 1);
    EXPECT_EQ(CDateInfo(&epoch).SecondsSince1970(), 0u);
    DateTimeRec before = Date(1969, 12, 31, 23, 59);
    EXPECT_EQ(CDateInfo(&before).SecondsSince1970(), 0u);
    DateTimeRec early = Date(1910, 6, 1);
    EXPECT_EQ(CDateInfo(&early).SecondsSince1970(), 0u);
}

// GMT equals local time minus the zone offset. For example, 12:00 on 15 January in Berlin at +1 is
// 11:00 GMT, which is 1200398400 - 3600; New York at -5 adds 18000.
TEST_F(SecondsSince1970, AsGMTSubtractsTheZoneOffsetOfThatMoment) {
    const struct {
        const char* zone;
        DateTimeRec local;
        UInt32 gmt;
    } cases[] = {
        {"UTC", Date(2008, 1, 15, 12, 0), 1200398400u},
        {"Europe/Berlin", Date(2008, 1, 15, 12, 0), 1200398400u - 3600},     // winter, +1
        {"Europe/Berlin", Date(2008, 7, 15, 12, 0), 1216123200u - 7200},     // summer, +2
        {"America/New_York", Date(2008, 1, 15, 12, 0), 1200398400u + 18000}, // -5
        // Within hours of a change: the offset in force at the local time, not at the moment
        // its number would denote in GMT.
        {"Europe/Berlin", Date(2008, 3, 30, 1, 30), 1206837000u},    // still +1
        {"America/New_York", Date(2008, 11, 2, 3, 30), 1225614600u}, // already -5
    };
    for (const auto& c : cases) {
        // Each case sets its own zone; the fixture's TearDown restores the original one.
        UseZone(c.zone);
        DateTimeRec d = c.local;
        EXPECT_EQ(CDateInfo(&d).SecondsSince1970AsGMT(), c.gmt) << c.zone;
    }
}

// In Berlin at +1, 00:30 local on 1 January 1970 is -1800 seconds GMT, which is clamped to 0. In
// New York the offset goes the other way, so 20:00 plus 5 hours stays positive at 3600.
TEST_F(SecondsSince1970, AsGMTIsZeroWhenTheOffsetMakesItNegative) {
    UseZone("Europe/Berlin");
    DateTimeRec justAfter = Date(1970, 1, 1, 0, 30); // 23:30 GMT the day before
    EXPECT_EQ(CDateInfo(&justAfter).SecondsSince1970AsGMT(), 0u);
    DateTimeRec before = Date(1965, 5, 1);
    EXPECT_EQ(CDateInfo(&before).SecondsSince1970AsGMT(), 0u);
    UseZone("America/New_York");
    // 20:00 local on 31 December 1969 is 01:00 GMT on 1 January 1970.
    DateTimeRec evening = Date(1969, 12, 31, 20, 0);
    EXPECT_EQ(CDateInfo(&evening).SecondsSince1970AsGMT(), 3600u);
}

// 06:28 on 6 February 2040 still fits in the unsigned 32-bit seconds of this clock, while 06:29
// does not. 31 December 1903 falls before the first day of the seconds, so it is also out of
// range.
TEST(CDateInfo, KnowsWhenItsRecordLiesOutsideThe32BitSeconds) {
    DateTimeRec last = Date(2040, 2, 6, 6, 28);
    EXPECT_TRUE(CDateInfo(&last).InRange());
    DateTimeRec past = Date(2040, 2, 6, 6, 29);
    CDateInfo beyond(&past);
    EXPECT_FALSE(beyond.InRange());
    EXPECT_EQ(beyond.DateAsSeconds(), 4294967295u); // saturated, never wrapped into the past
    DateTimeRec early = Date(1903, 12, 31);
    EXPECT_FALSE(CDateInfo(&early).InRange());
}

} // namespace
