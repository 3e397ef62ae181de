// A calendar moment for scheduled printing: seconds since 00:00 on 1 January 1904 (local time)
// and the same moment as a date record, stepped by days and months.
#pragma once

#include "platform/cf/CoreFoundation.h"
#include "platform/hitoolbox/DateTimeUtils.h"

class CDateInfo {
public:
    // Now (local time).
    CDateInfo();
    // The record as given (not normalised); the seconds computed from it.
    explicit CDateInfo(const DateTimeRec* record);
    explicit CDateInfo(UInt32 seconds);
    virtual ~CDateInfo();

    virtual UInt32 DateAsSeconds() const { return mTheDate; }
    // 1 Sunday to 7 Saturday, of day 1 of the record's month.
    virtual SInt16 GetFirstWeekdayOfMonth() const;
    virtual SInt16 GetLengthOfMonth() const;
    // The month's name, zero-terminated, into dest (at least 16 bytes).
    virtual void GetMonthNameAsCStr(char* dest) const;
    // A new string (the caller releases it).
    virtual CFStringRef GetMonthName() const;
    virtual SInt16 Day() const { return mDTRec.day; }
    virtual SInt16 Month() const { return mDTRec.month; }
    virtual SInt16 Year() const { return mDTRec.year; }
    virtual SInt16 Hour() const { return mDTRec.hour; }
    virtual SInt16 Minute() const { return mDTRec.minute; }
    virtual SInt16 DayOfWeek() const { return mDTRec.dayOfWeek; }
    // Each stores the field and recomputes the seconds; the record is not normalised.
    virtual void SetDay(SInt16 day);
    virtual void SetMonth(SInt16 month);
    virtual void SetYear(SInt16 year);
    virtual void SetHour(SInt16 hour);
    virtual void SetMinute(SInt16 minute);
    // The next or previous month, the day limited to that month's length.
    virtual void PlusMonth();
    virtual void MinusMonth();
    virtual void PlusDay();
    virtual void MinusDay();
    // Seconds since 1970, local time; 0 for a moment before 1970.
    virtual UInt32 SecondsSince1970() const;
    // Seconds since 1970, GMT, limited to 0..4294967295.
    virtual UInt32 SecondsSince1970AsGMT() const;

    // True when the record's moment lies within the 32-bit seconds (1904 to early 2040), so
    // that DateAsSeconds denotes it.
    bool InRange() const;
    // True when the whole of the record's day lies within the 32-bit seconds (1 January 1904 to
    // 5 February 2040): the days a job can be scheduled on. The last day the seconds reach, 6
    // February 2040, ends at 06:28:15, so no moment of it is offered.
    bool DayInRange() const;

protected:
    bool IsLeapYear(int unused) const;

private:
    void FromRecord();
    void FromSeconds();
    void StepMonth(SInt16 step);
    void SetField(SInt16 DateTimeRec::*field, SInt16 value);

    UInt32 mTheDate = 0;
    DateTimeRec mDTRec{};
};
