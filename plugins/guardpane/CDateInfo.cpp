// Calendar stepping over the platform's date utilities.
#include "CDateInfo.h"

#include "platform/cf/CFRef.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Indexed by month 1 to 12 with slot 0 unused, so mDTRec.month indexes it directly; February holds
// 28 and GetLengthOfMonth adds the leap day.
constexpr SInt16 gNumDaysInMonth[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr SInt64 kSecondsPerDay = 86400;

// Returns the contents of international resource 1 read as an Intl1Rec, or null when
// GetIntlResource finds none.
const Intl1Rec* Intl1() {
    Handle h = GetIntlResource(1);
    return h != nullptr ? reinterpret_cast<const Intl1Rec*>(*h) : nullptr;
}

} // namespace

// Takes the current time as a record, then derives mTheDate from it so both members agree.
CDateInfo::CDateInfo() {
    GetTime(&mDTRec);
    FromRecord();
}

CDateInfo::CDateInfo(const DateTimeRec* record) {
    if (record != nullptr) {
        mDTRec = *record;
    }
    DateToSeconds(&mDTRec, &mTheDate);
}

CDateInfo::CDateInfo(UInt32 seconds) : mTheDate(seconds) {
    FromSeconds();
}

CDateInfo::~CDateInfo() = default;

void CDateInfo::FromRecord() {
    DateToSeconds(&mDTRec, &mTheDate);
}

void CDateInfo::FromSeconds() {
    SecondsToDate(mTheDate, &mDTRec);
}

// The year comes from mDTRec, not the argument: 2000 and 2024 are leap years, 1900 is not.
bool CDateInfo::IsLeapYear(int) const {
    const int y = mDTRec.year;
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// Returns 0 for a month outside 1 to 12; February 2024 gives 28 + 1 = 29.
SInt16 CDateInfo::GetLengthOfMonth() const {
    const SInt16 month = mDTRec.month;
    if (month < 1 || month > 12) {
        return 0;
    }
    return gNumDaysInMonth[month] + (month == 2 && IsLeapYear(0) ? 1 : 0);
}

SInt16 CDateInfo::GetFirstWeekdayOfMonth() const {
    DateTimeRec first = mDTRec;
    first.day = 1;
    LongDateTime seconds = 0;
    DateToLongDateTime(&first, &seconds);
    // Floors rather than truncates, so -1 second gives day -1, not 0; the double modulo below then
    // keeps the weekday in 1 to 7 for negative days.
    SInt64 days = seconds / kSecondsPerDay - (seconds % kSecondsPerDay < 0 ? 1 : 0);
    // 1 January 1904 was a Friday (6).
    return static_cast<SInt16>(((days + 5) % 7 + 7) % 7 + 1);
}

void CDateInfo::GetMonthNameAsCStr(char* dest) const {
    if (dest == nullptr) {
        return;
    }
    dest[0] = '\0';
    const Intl1Rec* intl = Intl1();
    if (intl == nullptr || mDTRec.month < 1 || mDTRec.month > 12) {
        return;
    }
    // The name is a length-prefixed string; copying at most 15 bytes plus the terminator fits
    // GetMonthName's 16-byte buffer, which every caller's dest must match.
    const unsigned char* name = intl->months[mDTRec.month - 1];
    const size_t length = std::min<size_t>(name[0], 15);
    std::memcpy(dest, name + 1, length);
    dest[length] = '\0';
}

CFStringRef CDateInfo::GetMonthName() const {
    char name[16];
    GetMonthNameAsCStr(name);
    // The caller owns the returned string; it is empty when no name was found.
    return CFStringCreateWithCString(nullptr, name, kCFStringEncodingMacRoman);
}

// Only mTheDate is recomputed; mDTRec keeps the value exactly as written.
void CDateInfo::SetField(SInt16 DateTimeRec::*field, SInt16 value) {
    mDTRec.*field = value;
    FromRecord();
}

void CDateInfo::SetDay(SInt16 day) {
    SetField(&DateTimeRec::day, day);
}

void CDateInfo::SetMonth(SInt16 month) {
    SetField(&DateTimeRec::month, month);
}

void CDateInfo::SetYear(SInt16 year) {
    SetField(&DateTimeRec::year, year);
}

void CDateInfo::SetHour(SInt16 hour) {
    SetField(&DateTimeRec::hour, hour);
}

void CDateInfo::SetMinute(SInt16 minute) {
    SetField(&DateTimeRec::minute, minute);
}

// Month 12 plus one wraps to January of the next year, and the day is clamped: 31 January 2024
// becomes 29 February. Recomputing seconds and then the record normalises mDTRec.
void CDateInfo::StepMonth(SInt16 step) {
    SInt16 month = static_cast<SInt16>(mDTRec.month + step);
    if (month > 12) {
        month = 1;
        ++mDTRec.year;
    } else if (month < 1) {
        month = 12;
        --mDTRec.year;
    }
    mDTRec.month = month;
    mDTRec.day = std::min(mDTRec.day, GetLengthOfMonth());
    FromRecord();
    FromSeconds();
}

void CDateInfo::PlusMonth() {
    StepMonth(1);
}

void CDateInfo::MinusMonth() {
    StepMonth(-1);
}

void CDateInfo::PlusDay() {
    // At the top of the UInt32 range the date stays put, though the record is still refreshed from
    // the seconds.
    if (mTheDate <= std::numeric_limits<UInt32>::max() - kSecondsPerDay) {
        mTheDate += kSecondsPerDay;
    }
    FromSeconds();
}

void CDateInfo::MinusDay() {
    // Below one day the date stays put instead of wrapping.
    if (mTheDate >= kSecondsPerDay) {
        mTheDate -= kSecondsPerDay;
    }
    FromSeconds();
}

UInt32 CDateInfo::SecondsSince1970() const {
    // Dates before 1970 give 0 instead of wrapping.
    return mTheDate > kSecondsFrom1904To1970 ? mTheDate - kSecondsFrom1904To1970 : 0;
}

UInt32 CDateInfo::SecondsSince1970AsGMT() const {
    CFAbsoluteTime at = 0;
    UCConvertSecondsToCFAbsoluteTime(mTheDate, &at);
    CFRef<CFTimeZoneRef> zone(CFTimeZoneCopyDefault());
    // The local seconds denote a wall-clock time: the offset is the one in force at the moment
    // they name, found from the offset at their number read as GMT (which differs only within
    // hours of a change).
    const CFTimeInterval guess = CFTimeZoneGetSecondsFromGMT(zone.get(), at);
    // The offset is looked up again at the guessed GMT instant; with a +3600 offset the second
    // lookup is at at - 3600.
    const CFTimeInterval offset = CFTimeZoneGetSecondsFromGMT(zone.get(), at - guess);
    const double gmt =
        static_cast<double>(mTheDate) - static_cast<double>(kSecondsFrom1904To1970) - offset;
    // Clamped first, since converting an out-of-range double to UInt32 is undefined.
    return static_cast<UInt32>(std::clamp(gmt, 0.0, 4294967295.0));
}

namespace {

// The 64-bit LongDateTime lets dates outside the UInt32 range be detected instead of wrapping.
bool Fits32BitSeconds(const DateTimeRec& record) {
    LongDateTime seconds = 0;
    DateToLongDateTime(&record, &seconds);
    return seconds >= 0 && seconds <= std::numeric_limits<UInt32>::max();
}

} // namespace

bool CDateInfo::InRange() const {
    return Fits32BitSeconds(mDTRec);
}

// Both the first and last second of the day must fit, so a day that straddles either end of the
// range fails.
bool CDateInfo::DayInRange() const {
    DateTimeRec first = mDTRec;
    first.hour = first.minute = first.second = 0;
    DateTimeRec last = first;
    last.hour = 23;
    last.minute = last.second = 59;
    return Fits32BitSeconds(first) && Fits32BitSeconds(last);
}
