// CUtilsMac::GetIntl0Rec: a locale's number, currency, date and time conventions.
#include "voskan/CUtilsMac.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The four-byte field need not be zero-terminated, so strnlen stops at 4.
std::string Text(const char (&field)[4]) {
    return std::string(field, strnlen(field, 4));
}

// Each row lists the conventions expected for one locale. The C locale has no thousands separator
// (0) and no currency symbol, while de_DE uses a trailing currency byte, a century in short dates
// and no morning string. metricSys is 255 in every row.
TEST(CUtilsMacIntl, ConventionsOfTheLocale) {
    const struct {
        const char* locale;
        char decimalPt, thousSep, listSep;
        const char* currency; // Mac Roman
        bool currencyLeads;
        UInt8 dateOrder, shrtDateFmt;
        char dateSep;
        UInt8 timeCycle;
        char timeSep;
        const char* morning;
    } cases[] = {
        {"C", '.', 0, ',', "", true, Intl0Rec::kMDY,
         Intl0Rec::kMonthLeadingZ | Intl0Rec::kDayLeadingZ, '/', Intl0Rec::kTimeCycle24, ':', "AM"},
        // The installed decimal-comma locale (scripts/install-deps).
        {"de_DE.UTF-8", ',', '.', ';', "\xDB", false, Intl0Rec::kDMY,
         Intl0Rec::kCentury | Intl0Rec::kMonthLeadingZ | Intl0Rec::kDayLeadingZ, '.',
         Intl0Rec::kTimeCycle24, ':', ""},
    };
    for (const auto& c : cases) {
        Intl0Rec rec{};
        ASSERT_EQ(CUtilsMac::GetIntl0Rec(rec, c.locale), noErr) << c.locale;
        EXPECT_EQ(rec.decimalPt, c.decimalPt) << c.locale;
        EXPECT_EQ(rec.thousSep, c.thousSep) << c.locale;
        EXPECT_EQ(rec.listSep, c.listSep) << c.locale;
        const char sym[] = {rec.currSym1, rec.currSym2, rec.currSym3, 0};
        EXPECT_STREQ(sym, c.currency) << c.locale;
        EXPECT_EQ((rec.currFmt & Intl0Rec::kCurrSymLead) != 0, c.currencyLeads) << c.locale;
        EXPECT_EQ(rec.dateOrder, c.dateOrder) << c.locale;
        EXPECT_EQ(rec.shrtDateFmt, c.shrtDateFmt) << c.locale;
        EXPECT_EQ(rec.dateSep, c.dateSep) << c.locale;
        EXPECT_EQ(rec.timeCycle, c.timeCycle) << c.locale;
        EXPECT_EQ(rec.timeSep, c.timeSep) << c.locale;
        EXPECT_EQ(Text(rec.mornStr), c.morning) << c.locale;
        EXPECT_EQ(rec.metricSys, 255) << c.locale;
    }
}

// An unknown locale returns paramErr and leaves every field of the record as the caller set it.
TEST(CUtilsMacIntl, UnknownLocaleLeavesTheRecord) {
    Intl0Rec rec{};
    rec.decimalPt = '#';
    EXPECT_EQ(CUtilsMac::GetIntl0Rec(rec, "xx_NOWHERE.UTF-8"), paramErr);
    EXPECT_EQ(rec.decimalPt, '#');
}

} // namespace
