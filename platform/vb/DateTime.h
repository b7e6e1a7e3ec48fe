#pragma once
// VB's dates and times, and the clock they read.
//
// A vb::Date is an OLE automation date: whole days since 30 December 1899, the fraction the time of
// day. For dates before 1899 the fraction still counts forward from midnight (-1.25 is 29 December
// 1899, 06:00). Parts of a date (Hour, Minute, Second ...) are taken after rounding the time to the
// nearest second, as VB does. Valid dates run from 1 January 100 to 31 December 9999.
//
// The clock: Now, Today, Time and Timer read the current local time (the system's time zone) through
// one replaceable clock. Tests fix it:
//
//   vb::ScopedClock clock(vb::DateSerial(2026, 12, 13) + vb::TimeSerial(14, 5, 0));
//   vb::Now();   // 13/12/2026 14:05:00 until clock goes out of scope
//
// Intervals of DateAdd and DateDiff: "yyyy" years, "q" quarters, "m" months, "y"/"d" days,
// "w" weekdays (steps of 7 days in DateDiff, days in DateAdd), "ww" weeks, "h" hours, "n" minutes,
// "s" seconds; any other interval is error 5. DateAdd rounds a fractional number to a whole one
// (halves to even) and answers error 5 for a result outside the valid dates.
#include "platform/vb/Variant.h"

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace vb {

using Clock = std::function<Date()>;

// The system clock in local time.
Date SystemClock();

// Replaces the clock (an empty function restores the system clock); answers the previous clock.
Clock SetClock(Clock clock);

// Sets a clock for a scope and restores the previous one at its end.
class ScopedClock {
public:
    explicit ScopedClock(Clock clock);
    explicit ScopedClock(Date fixed);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    Clock m_previous;
};

Date Now();
Date Today();   // VB's Date function: today at midnight
Date Time();    // the time of day on 30 December 1899
double Timer(); // seconds since midnight

// A local time point as a date (for file times and the like).
Date FromTimePoint(std::chrono::system_clock::time_point point);

// A day plus a time of day (DateSerial(...) + TimeSerial(...)). The parts add on the continuous
// time line, so the result is also right for days before 30 December 1899, where VB's plain
// addition of the serials would move the time backwards.
Date operator+(Date day, Date time);

// DateSerial rolls months and days over (month 13 is January of the next year, day 0 the last day
// of the month before); years 0..29 mean 2000..2029 and 30..99 mean 1930..1999. Error 5 outside
// the valid range.
Date DateSerial(long year, long month, long day);
// TimeSerial rolls seconds and minutes over; negative times count back from midnight.
Date TimeSerial(long hour, long minute, long second);

int Year(Date d);
int Month(Date d);
int Day(Date d);
int Hour(Date d);
int Minute(Date d);
int Second(Date d);

inline constexpr int vbUseSystemDayOfWeek = 0; // Sunday in this runtime's locale
inline constexpr int vbSunday = 1;
inline constexpr int vbMonday = 2;
// 1..7, counted from firstDayOfWeek (vbSunday by default); error 5 outside 0..7.
int Weekday(Date d, int firstDayOfWeek = vbSunday);
// "January".."December", or "Jan".."Dec"; error 5 outside 1..12.
std::string MonthName(int month, bool abbreviate = false);
// "Sunday".."Saturday" for 1..7 counted from firstDayOfWeek, or "Sun".."Sat"; error 5 outside.
std::string WeekdayName(int weekday, bool abbreviate = false, int firstDayOfWeek = vbSunday);

Date DateAdd(std::string_view interval, double number, Date d);
long DateDiff(std::string_view interval, Date d1, Date d2, int firstDayOfWeek = vbSunday);

// Civil parts of a date, time rounded to the second. Day and time are checked to be in range.
struct DateParts {
    int year{1899}, month{12}, day{30};
    int hour{0}, minute{0}, second{0};
};
DateParts SplitDate(Date d);
bool IsValidDateSerial(double serial) noexcept;

} // namespace vb
