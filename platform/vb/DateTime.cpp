/*
 * Implements VB's date functions on OLE-style serial dates, where day 0 is 30 December 1899 and a
 * negative serial's fraction is a time of day subtracted from its day number. Arithmetic runs on a
 * linear day count (ToLinear/FromLinear) whose fraction is always the time of day. DayAndSeconds
 * splits that count into a day and rounded seconds for SplitDate, Weekday, DateAdd and DateDiff.
 * Now reads one process-wide replaceable clock that SetClock swaps and ScopedClock restores, and
 * results outside years 100 to 9999 raise error 5.
 */
#include "platform/vb/DateTime.h"

#include "platform/vb/Error.h"
#include "platform/vb/Strings.h"

#include <array>
#include <cmath>
#include <ctime>

namespace vb {

namespace {

namespace chr = std::chrono;

// Day 0 of the serial dates; valid dates run from 1 January 100 to 31 December 9999.
constexpr chr::sys_days kDayZero = chr::year{1899} / chr::December / 30;
constexpr chr::sys_days kFirstValidDay = chr::year{100} / chr::January / 1;
constexpr chr::sys_days kPastLastValidDay = chr::year{10000} / chr::January / 1;
constexpr double kMinSerial = (kFirstValidDay - kDayZero).count();    // -657434
constexpr double kMaxSerial = (kPastLastValidDay - kDayZero).count(); // 2958466, exclusive

// The serial day of a civil date and back.
long SerialDay(chr::year_month_day date) {
    return static_cast<long>((chr::sys_days{date} - kDayZero).count());
}

chr::year_month_day CivilDate(long serialDay) {
    return chr::year_month_day{kDayZero + chr::days{serialDay}};
}

// A continuous count of days (the fraction always the time of day) from an OLE serial and back.
double ToLinear(double serial) {
    // Traced: -1.25 (day -1 at 06:00) gives -1 + 0.25 = -0.75, whose floor is -1 and fraction
    // 0.25; positive serials are unchanged.
    const double whole = std::trunc(serial);
    return whole + std::fabs(serial - whole);
}

double FromLinear(double linear) {
    const double day = std::floor(linear);
    const double fraction = linear - day;
    // The inverse: -0.75 has day -1 and fraction 0.25, which gives -1.25 again.
    return day >= 0 ? day + fraction : day - fraction;
}

// Linear day number and seconds of the day, the time rounded to the second.
void DayAndSeconds(Date d, long& day, long& seconds) {
    const double linear = ToLinear(d.serial);
    day = static_cast<long>(std::floor(linear));
    seconds = std::lround((linear - day) * 86400.0);
    // Rounding to the second can reach 86400, for example at 23:59:59.6; that carries into the
    // next day so seconds stay within 0 to 86399.
    if (seconds >= 86400) {
        seconds -= 86400;
        ++day;
    }
}

Date Checked(double serial) {
    if (!IsValidDateSerial(serial))
        Raise(err::InvalidProcedureCall);
    return Date{serial};
}

Date FromTm(const std::tm& tm, double subsecond) {
    // tm counts years from 1900 and months from 0. The time is added in linear form and converted
    // back, so days before day 0 come out right.
    const long day = SerialDay(chr::year{tm.tm_year + 1900} / (tm.tm_mon + 1) / tm.tm_mday);
    const double time = (tm.tm_hour * 3600.0 + tm.tm_min * 60.0 + tm.tm_sec + subsecond) / 86400.0;
    return Date{FromLinear(day + time)};
}

Clock& CurrentClock() {
    // One clock is shared by the whole process; an empty one makes Now read the system clock.
    static Clock clock;
    return clock;
}

enum class Interval { Year, Quarter, Month, Day, Weekday, Week, Hour, Minute, Second };

Interval ParseInterval(std::string_view text) {
    const auto name = LCase(text);
    if (name == "yyyy")
        return Interval::Year;
    if (name == "q")
        return Interval::Quarter;
    if (name == "m")
        return Interval::Month;
    if (name == "y" || name == "d")
        return Interval::Day;
    if (name == "w")
        return Interval::Weekday;
    if (name == "ww")
        return Interval::Week;
    if (name == "h")
        return Interval::Hour;
    if (name == "n")
        return Interval::Minute;
    if (name == "s")
        return Interval::Second;
    Raise(err::InvalidProcedureCall);
}

Date AddMonths(Date d, long months) {
    const auto parts = SplitDate(d);
    // Months are counted from year 0, so year and month fall out of a floor division: 31 January
    // 2026 plus 1 month gives total 24313, year 2026, month 2.
    long total = parts.year * 12L + (parts.month - 1) + months;
    const double years = std::floor(total / 12.0);
    if (years < 100 || years > 9999)
        Raise(err::InvalidProcedureCall);
    const auto year = static_cast<int>(years);
    const auto month = static_cast<int>(total - year * 12L) + 1;
    // The day of the month is kept where the new month has it, else the month's last day.
    const auto yearMonth = chr::year{year} / month;
    const auto day = std::min(chr::day{static_cast<unsigned>(parts.day)}, (yearMonth / chr::last).day());
    const double linearDay = SerialDay(yearMonth / day);
    // The time is rebuilt from the parts, so it is the rounded second, and the result must still
    // be a valid date.
    return Checked(
        FromLinear(linearDay + (parts.hour * 3600.0 + parts.minute * 60.0 + parts.second) / 86400.0));
}

} // namespace

bool IsValidDateSerial(double serial) noexcept {
    // The lower bound admits serials just below kMinSerial because a negative serial's fraction is
    // a time on its whole day: kMinSerial - 0.5 is noon on 1 January 100.
    return std::isfinite(serial) && serial > kMinSerial - 1 && serial < kMaxSerial;
}

Date SystemClock() {
    const auto now = std::chrono::system_clock::now();
    return FromTimePoint(now);
}

Date FromTimePoint(std::chrono::system_clock::time_point point) {
    const auto seconds = std::chrono::floor<std::chrono::seconds>(point);
    const std::time_t t = std::chrono::system_clock::to_time_t(seconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    const double subsecond = std::chrono::duration<double>(point - seconds).count();
    return FromTm(tm, subsecond);
}

Clock SetClock(Clock clock) {
    // Returns the clock it replaced so the caller can put it back; ScopedClock does this, and
    // nested scopes restore in reverse order.
    auto previous = std::move(CurrentClock());
    CurrentClock() = std::move(clock);
    return previous;
}

ScopedClock::ScopedClock(Clock clock) : m_previous(SetClock(std::move(clock))) {}
ScopedClock::ScopedClock(Date fixed) : ScopedClock(Clock([fixed] { return fixed; })) {}
ScopedClock::~ScopedClock() {
    SetClock(std::move(m_previous));
}

Date Now() {
    const auto& clock = CurrentClock();
    // Today, Time and Timer each read the clock once through here, so a fixed ScopedClock makes
    // all of them repeatable.
    return clock ? clock() : SystemClock();
}

Date Today() {
    long day = 0, seconds = 0;
    DayAndSeconds(Now(), day, seconds);
    return Date{static_cast<double>(day)};
}

Date Time() {
    long day = 0, seconds = 0;
    DayAndSeconds(Now(), day, seconds);
    // Time is the seconds of the day rounded to the whole second, while Timer below keeps the
    // fraction of a second.
    return Date{seconds / 86400.0};
}

double Timer() {
    const double linear = ToLinear(Now().serial);
    return (linear - std::floor(linear)) * 86400.0;
}

Date DateSerial(long year, long month, long day) {
    // Far outside any valid date; also keeps the arithmetic below from overflowing.
    constexpr long limit = 1'000'000'000;
    if (std::labs(year) > limit || std::labs(month) > limit || std::labs(day) > limit)
        Raise(err::InvalidProcedureCall);
    // Years 0 to 29 become 2000 to 2029 and 30 to 99 become 1930 to 1999 before month overflow is
    // applied.
    if (year >= 0 && year <= 29)
        year += 2000;
    else if (year >= 30 && year <= 99)
        year += 1900;
    const long months = year * 12 + (month - 1);
    // floor handles negative months: DateSerial(2026, -1, 1) gives 24310 months, year 2025 and
    // month 11, which is November 2025.
    const long y = static_cast<long>(std::floor(months / 12.0));
    const long m = months - y * 12 + 1;
    if (y < 100 || y > 9999)
        Raise(err::InvalidProcedureCall);
    // The days count on from the first of the month, rolling over into the months around it.
    const auto first = chr::year{static_cast<int>(y)} / static_cast<int>(m) / 1;
    // Day 0 is thus the last day of the month before, and day 32 of January is 1 February.
    return Checked(static_cast<double>(SerialDay(first)) + (day - 1));
}

Date TimeSerial(long hour, long minute, long second) {
    const double seconds = hour * 3600.0 + minute * 60.0 + second;
    // Negative times go through FromLinear: TimeSerial(-6, 0, 0) is linear -0.25, which becomes
    // serial -1.75, 18:00 on day -1.
    return Checked(FromLinear(seconds / 86400.0));
}

DateParts SplitDate(Date d) {
    // The time is rounded to the second, so 23:59:59.6 reports as midnight of the next day.
    if (!IsValidDateSerial(d.serial))
        Raise(err::InvalidProcedureCall);
    long day = 0, seconds = 0;
    DayAndSeconds(d, day, seconds);
    const auto date = CivilDate(day);
    DateParts parts;
    parts.year = static_cast<int>(date.year());
    parts.month = static_cast<int>(static_cast<unsigned>(date.month()));
    parts.day = static_cast<int>(static_cast<unsigned>(date.day()));
    parts.hour = static_cast<int>(seconds / 3600);
    parts.minute = static_cast<int>(seconds / 60 % 60);
    parts.second = static_cast<int>(seconds % 60);
    return parts;
}

int Year(Date d) {
    return SplitDate(d).year;
}
int Month(Date d) {
    return SplitDate(d).month;
}
int Day(Date d) {
    return SplitDate(d).day;
}
int Hour(Date d) {
    return SplitDate(d).hour;
}
int Minute(Date d) {
    return SplitDate(d).minute;
}
int Second(Date d) {
    return SplitDate(d).second;
}

Date operator+(Date day, Date time) {
    // Adding in linear form keeps the time positive on days before day 0: day -2 plus 06:00 is
    // linear -1.75, written back as -2.25.
    return Date{FromLinear(ToLinear(day.serial) + ToLinear(time.serial))};
}

int Weekday(Date d, int firstDayOfWeek) {
    if (firstDayOfWeek == vbUseSystemDayOfWeek)
        firstDayOfWeek = vbSunday;
    if (firstDayOfWeek < 1 || firstDayOfWeek > 7)
        Raise(err::InvalidProcedureCall);
    long day = 0, seconds = 0;
    DayAndSeconds(d, day, seconds);
    // c_encoding counts Sunday as 0, so sundayBased runs from 1 (Sunday) to 7; the shift makes
    // firstDayOfWeek day 1, so Monday (2) with first 2 gives 1.
    const long sundayBased = static_cast<long>(chr::weekday{kDayZero + chr::days{day}}.c_encoding()) + 1;
    return static_cast<int>((sundayBased - firstDayOfWeek + 7) % 7 + 1);
}

std::string MonthName(int month, bool abbreviate) {
    static constexpr std::array<const char*, 12> names{"January",   "February", "March",    "April",
                                                       "May",       "June",     "July",     "August",
                                                       "September", "October",  "November", "December"};
    if (month < 1 || month > 12)
        Raise(err::InvalidProcedureCall);
    std::string name = names[static_cast<std::size_t>(month - 1)];
    return abbreviate ? name.substr(0, 3) : name;
}

std::string WeekdayName(int weekday, bool abbreviate, int firstDayOfWeek) {
    static constexpr std::array<const char*, 7> names{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                      "Thursday", "Friday", "Saturday"};
    if (firstDayOfWeek == vbUseSystemDayOfWeek)
        firstDayOfWeek = vbSunday;
    if (weekday < 1 || weekday > 7 || firstDayOfWeek < 1 || firstDayOfWeek > 7)
        Raise(err::InvalidProcedureCall);
    // The inverse of Weekday: weekday 1 with firstDayOfWeek 2 is Monday.
    std::string name = names[static_cast<std::size_t>((weekday - 1 + firstDayOfWeek - 1) % 7)];
    return abbreviate ? name.substr(0, 3) : name;
}

Date DateAdd(std::string_view interval, double number, Date d) {
    const auto kind = ParseInterval(interval);
    // Beyond any span of valid dates, even in seconds (about 3.2e11): the result is out of range.
    if (!std::isfinite(number) || std::fabs(number) > 1e13)
        Raise(err::InvalidProcedureCall);
    long n = std::lround(number);
    // Exact halves round to even, as in the conversions: 2.5 days adds 2 and 3.5 adds 4.
    if (std::fabs(number - std::trunc(number)) == 0.5)
        n = 2 * std::lround(number / 2);
    // Years and quarters are month counts, so adding a year to 29 February gives 28 February.
    if (kind == Interval::Year)
        return AddMonths(d, n * 12);
    if (kind == Interval::Quarter)
        return AddMonths(d, n * 3);
    if (kind == Interval::Month)
        return AddMonths(d, n);
    long day = 0, seconds = 0;
    DayAndSeconds(d, day, seconds);
    // Other intervals work in seconds on the linear day, so day and weekday steps are both whole
    // days.
    double total = day * 86400.0 + seconds;
    switch (kind) {
    case Interval::Day:
    case Interval::Weekday:
        total += n * 86400.0;
        break;
    case Interval::Week:
        total += n * 7 * 86400.0;
        break;
    case Interval::Hour:
        total += n * 3600.0;
        break;
    case Interval::Minute:
        total += n * 60.0;
        break;
    default:
        total += n;
        break;
    }
    return Checked(FromLinear(total / 86400.0));
}

long DateDiff(std::string_view interval, Date d1, Date d2, int firstDayOfWeek) {
    const auto kind = ParseInterval(interval);
    // Both dates go through SplitDate, so either one out of range raises even for intervals that
    // do not use the parts.
    const auto a = SplitDate(d1);
    const auto b = SplitDate(d2);
    long dayA = 0, secA = 0, dayB = 0, secB = 0;
    DayAndSeconds(d1, dayA, secA);
    DayAndSeconds(d2, dayB, secB);
    const double totalA = dayA * 86400.0 + secA;
    const double totalB = dayB * 86400.0 + secB;
    switch (kind) {
    case Interval::Year:
        // Calendar differences: 31 December 2025 to 1 January 2026 is one year and one month,
        // though only a day apart.
        return b.year - a.year;
    case Interval::Quarter:
        return (b.year * 4L + (b.month - 1) / 3) - (a.year * 4L + (a.month - 1) / 3);
    case Interval::Month:
        return (b.year * 12L + b.month) - (a.year * 12L + a.month);
    case Interval::Day:
        return dayB - dayA;
    case Interval::Weekday:
        // Counts whole seven-day spans, truncated toward zero.
        return (dayB - dayA) / 7;
    case Interval::Week: {
        // Each date moves back to the first day of its week, so the result counts week starts
        // crossed.
        const long startA = dayA - (Weekday(d1, firstDayOfWeek) - 1);
        const long startB = dayB - (Weekday(d2, firstDayOfWeek) - 1);
        return (startB - startA) / 7;
    }
    case Interval::Hour:
        // Hours and minutes count boundaries crossed, so 10:59 to 11:00 is one hour.
        return static_cast<long>(std::floor(totalB / 3600.0) - std::floor(totalA / 3600.0));
    case Interval::Minute:
        return static_cast<long>(std::floor(totalB / 60.0) - std::floor(totalA / 60.0));
    case Interval::Second:
        return static_cast<long>(totalB - totalA);
    }
    return 0;
}

} // namespace vb
