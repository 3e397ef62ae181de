// Date and time utilities and the local time zone.
#include "platform/hitoolbox/DateTimeUtils.h"

#include "platform/cf/CFRef.h"
#include "platform/cf/CFTimeZone.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

DateTimeRec Rec(SInt16 y, SInt16 mo, SInt16 d, SInt16 h = 0, SInt16 mi = 0, SInt16 s = 0) {
    return DateTimeRec{y, mo, d, h, mi, s, 0};
}

// Each record must give its seconds since the start of 1904, and those seconds must rebuild every
// field plus a weekday counted from Sunday as 1. 2082844800 is 24107 days of 86400 seconds: 66
// years to 1970 with 17 leap days. 4294967295 is the largest UInt32.
TEST(DateTimeUtils, SecondsAndRecordsConvertBothWays) {
    const struct {
        DateTimeRec date;
        UInt32 seconds;
        SInt16 dayOfWeek;
    } cases[] = {
        {Rec(1904, 1, 1), 0u, 6},
        {Rec(1970, 1, 1), 2082844800u, 5},
        {Rec(2000, 2, 29, 12, 30, 15), 3034672215u, 3},
        {Rec(2040, 2, 6, 6, 28, 15), 4294967295u, 2},
    };
    for (const auto& c : cases) {
        // Starts at 1, not 0, so the 1904 case passes only if zero is actually written.
        UInt32 seconds = 1;
        DateToSeconds(&c.date, &seconds);
        EXPECT_EQ(seconds, c.seconds) << c.date.year;
        DateTimeRec back{};
        SecondsToDate(c.seconds, &back);
        EXPECT_EQ(back.year, c.date.year);
        EXPECT_EQ(back.month, c.date.month);
        EXPECT_EQ(back.day, c.date.day);
        EXPECT_EQ(back.hour, c.date.hour);
        EXPECT_EQ(back.minute, c.date.minute);
        EXPECT_EQ(back.second, c.date.second);
        EXPECT_EQ(back.dayOfWeek, c.dayOfWeek) << c.date.year;
    }
}

// Out-of-range days and months roll over instead of failing: April 31 is May 1, month 13 is
// January of the next year, month 0 is December of the year before.
TEST(DateTimeUtils, FieldsOutOfRangeCarryOver) {
    UInt32 a = 0, b = 0;
    DateTimeRec april31 = Rec(2007, 4, 31), may1 = Rec(2007, 5, 1);
    DateToSeconds(&april31, &a);
    DateToSeconds(&may1, &b);
    EXPECT_EQ(a, b);
    DateTimeRec month13 = Rec(2007, 13, 1), jan2008 = Rec(2008, 1, 1);
    DateToSeconds(&month13, &a);
    DateToSeconds(&jan2008, &b);
    EXPECT_EQ(a, b);
    DateTimeRec month0 = Rec(2008, 0, 1), dec2007 = Rec(2007, 12, 1);
    DateToSeconds(&month0, &a);
    DateToSeconds(&dec2007, &b);
    EXPECT_EQ(a, b);
}

// One second past the UInt32 limit clamps to 4294967295 while LongDateTime keeps 2^32. One second
// before 1904 clamps to 0 but is -1 as a LongDateTime.
TEST(DateTimeUtils, MomentsOutsideThe32BitRangeSaturate) {
    UInt32 seconds = 1;
    DateTimeRec late = Rec(2040, 2, 6, 6, 28, 16);
    DateToSeconds(&late, &seconds);
    EXPECT_EQ(seconds, 4294967295u);
    LongDateTime longSeconds = 0;
    DateToLongDateTime(&late, &longSeconds);
    EXPECT_EQ(longSeconds, 4294967296LL);
    DateTimeRec early = Rec(1903, 12, 31, 23, 59, 59);
    DateToSeconds(&early, &seconds);
    EXPECT_EQ(seconds, 0u);
    DateToLongDateTime(&early, &longSeconds);
    EXPECT_EQ(longSeconds, -1);
}

// CFTimeZoneResetSystem makes the cached system zone read TZ again. Zone and clock are put back
// before the checks. At 12:00 UTC in summer Berlin is UTC+2, hence hour 14.
TEST(DateTimeUtils, TheClockTestsSetGivesLocalTime) {
    const char* old = std::getenv("TZ");
    const std::string saved = old != nullptr ? old : "";
    setenv("TZ", "Europe/Berlin", 1);
    CFTimeZoneResetSystem();
    const SInt64 now = 1216123200; // 2008-07-15 12:00 UTC, 14:00 in Berlin
    SetDateTimeNowForTesting(&now);
    DateTimeRec d{};
    GetTime(&d);
    SetDateTimeNowForTesting(nullptr);
    saved.empty() ? unsetenv("TZ") : setenv("TZ", saved.c_str(), 1);
    CFTimeZoneResetSystem();
    EXPECT_EQ(d.year, 2008);
    EXPECT_EQ(d.month, 7);
    EXPECT_EQ(d.day, 15);
    EXPECT_EQ(d.hour, 14);
    EXPECT_EQ(d.dayOfWeek, 3); // a Tuesday
}

// Names are length-prefixed: byte 0 is the count and the text follows.
TEST(DateTimeUtils, InternationalNames) {
    Handle h = GetIntlResource(1);
    ASSERT_NE(h, nullptr);
    const auto* intl = reinterpret_cast<const Intl1Rec*>(*h);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(intl->months[8] + 1), intl->months[8][0]),
              "September");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(intl->days[0] + 1), intl->days[0][0]),
              "Sunday");
    EXPECT_EQ(GetIntlResource(0), nullptr);
}

// 3061152000 is 35430 days, 97 years with 25 leap days, so it lands on the absolute-time origin.
TEST(DateTimeUtils, SecondsSince1904ToAbsoluteTime) {
    CFAbsoluteTime at = 1;
    ASSERT_EQ(UCConvertSecondsToCFAbsoluteTime(3061152000u, &at), noErr); // 2001-01-01
    EXPECT_EQ(at, 0.0);
    EXPECT_EQ(UCConvertSecondsToCFAbsoluteTime(0, nullptr), paramErr);
}

TEST(CFTimeZone, OffsetsOfTheLocalZoneAtAMoment) {
    const char* old = std::getenv("TZ");
    const std::string saved = old != nullptr ? old : "";
    setenv("TZ", "Europe/Berlin", 1);
    CFTimeZoneResetSystem();
    CFRef<CFTimeZoneRef> zone(CFTimeZoneCopyDefault());
    // Subtracting kCFAbsoluteTimeIntervalSince1970 turns Unix seconds into absolute time; the
    // summer moment is the one used in the clock test.
    const CFAbsoluteTime winter = 1200398400 - kCFAbsoluteTimeIntervalSince1970;
    const CFAbsoluteTime summer = 1216123200 - kCFAbsoluteTimeIntervalSince1970;
    EXPECT_EQ(CFTimeZoneGetSecondsFromGMT(zone.get(), winter), 3600);
    EXPECT_EQ(CFTimeZoneGetSecondsFromGMT(zone.get(), summer), 7200);
    EXPECT_EQ(CFTimeZoneGetSecondsFromGMT(nullptr, summer), 0);
    saved.empty() ? unsetenv("TZ") : setenv("TZ", saved.c_str(), 1);
    CFTimeZoneResetSystem();
}

} // namespace
