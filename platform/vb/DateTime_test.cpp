/*
 * Tests the VB date and time functions against known serial numbers, the calendar's edges,
 * rounding, rollover and the replaceable clock. Each test builds dates with At or DateSerial and
 * checks serials, parts or the error 5 that EXPECT_VB_ERROR expects. The clock tests swap the
 * clock with ScopedClock and check that each scope restores the one before it. The time zone test
 * changes TZ, which is process-wide C library state, so it must restore TZ and call tzset before
 * it returns.
 */
#include "platform/vb/DateTime.h"
#include "platform/vb/TestError.h"

#include "platform/vb/Error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <tuple>

namespace {

// Goes through operator+, so times stay right before 30 December 1899; At(2026, 12, 13, 18) is
// 46369 + 0.75.
vb::Date At(int y, int m, int d, int h = 0, int n = 0, int s = 0) {
    return vb::DateSerial(y, m, d) + vb::TimeSerial(h, n, s);
}

// Serials count days from 30 December 1899, so 1 January 1900 is 2. Rolled-over months and days
// must land on the same serial as the date they roll to.
TEST(DateSerial, MatchesKnownSerialsAndRollsOver) {
    struct Case {
        long y, m, d;
        double serial;
    } cases[] = {
        {1899, 12, 30, 0},     {1900, 1, 1, 2},      {1970, 1, 1, 25569},     {2000, 2, 29, 36585},
        {2026, 12, 13, 46369}, {2026, 13, 1, 46388}, // month 13: January of the next year
        {2027, 1, 0, 46387},                         // day 0: the last day of the month before
        {2026, 3, -1, 46080},                        // 27 February
        {2026, 0, 1, 45992},                         // month 0: December of the year before
        {26, 12, 13, 46369},                         // two-digit years 0..29 are 2000..2029
        {99, 1, 1, 36161},                           // and 30..99 are 1930..1999
        {1800, 1, 1, -36522},  {100, 1, 1, -657434}, {9999, 12, 31, 2958465},
    };
    // Streaming the year, month and day names the failing case; EXPECT_DOUBLE_EQ alone would print
    // only the two serials.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(vb::DateSerial(c.y, c.m, c.d).serial, c.serial) << c.y << '-' << c.m << '-' << c.d;
    // Year 10000 and 32 December 9999 both pass the last valid serial, 2958465, so both are error
    // 5.
    EXPECT_VB_ERROR(5, vb::DateSerial(10000, 1, 1));
    EXPECT_VB_ERROR(5, vb::DateSerial(9999, 12, 32));
    // A day count of 9e18 must still come back as error 5, like any other date past 9999.
    EXPECT_VB_ERROR(5, vb::DateSerial(2026, 1, 9'000'000'000'000'000'000));
}

// The calendar's edges: each date to its serial and back, with its weekday (1 = Sunday).
TEST(DateSerial, CalendarEdgesBothWays) {
    struct Case {
        int y, m, d;
        double serial;
        int weekday;
    } cases[] = {
        {100, 1, 1, -657434, 6},    // the first valid day
        {100, 2, 28, -657376, 1},   // 100 is no leap year,
        {100, 3, 1, -657375, 2},    // so March follows 28 February
        {1600, 2, 29, -109512, 3},  // a year divisible by 400 is one
        {1899, 12, 30, 0, 7},       // day 0, a Saturday
        {1899, 12, 31, 1, 1},       // day 1
        {1900, 2, 28, 60, 4},       // 1900 is no leap year,
        {1900, 3, 1, 61, 5},        // so March follows 28 February
        {2000, 2, 29, 36585, 3},    // 2000 is one
        {2024, 2, 29, 45351, 5},    // so is 2024
        {2100, 3, 1, 73110, 2},     // 2100 is not
        {9999, 12, 31, 2958465, 6}, // the last valid day
    };
    // Each case is checked three ways: DateSerial forward, SplitDate back to the same parts, and
    // Weekday on the serial. A leap-year slip therefore shows in both directions.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.y) + '-' + std::to_string(c.m) + '-' + std::to_string(c.d));
        EXPECT_DOUBLE_EQ(vb::DateSerial(c.y, c.m, c.d).serial, c.serial);
        const auto p = vb::SplitDate(vb::Date{c.serial});
        // std::tie compares the three parts at once and prints them together on a mismatch.
        EXPECT_EQ(std::tie(p.year, p.month, p.day), std::tie(c.y, c.m, c.d));
        EXPECT_EQ(vb::Weekday(vb::Date{c.serial}), c.weekday);
    }
}

// DateSerial rolls 29 February of a non-leap year into 1 March. DateAdd with months or years
// instead clamps to the last day of the target month.
TEST(DateSerial, LeapDaysRollOverAndMonthEndsClamp) {
    EXPECT_DOUBLE_EQ(vb::DateSerial(1900, 2, 29).serial, 61); // 1 March 1900
    EXPECT_DOUBLE_EQ(vb::DateSerial(2000, 2, 30).serial, 36586);
    EXPECT_DOUBLE_EQ(vb::DateSerial(2100, 2, 29).serial, 73110);
    // 31 January 1900 plus one month clamps to 28 February 1900, serial 60, because 1900 is no
    // leap year here.
    EXPECT_DOUBLE_EQ(vb::DateAdd("m", 1, At(1900, 1, 31)).serial, 60);
    // 2100 is no leap year, so a hundred years after 29 February 2000 stops at 28 February.
    EXPECT_DOUBLE_EQ(vb::DateAdd("yyyy", 100, At(2000, 2, 29)).serial, At(2100, 2, 28).serial);
    EXPECT_DOUBLE_EQ(vb::DateAdd("m", 1, At(100, 1, 31)).serial, At(100, 2, 28).serial);
    // Stepping a day past either end of the valid range is error 5, not a wrap to another date.
    EXPECT_VB_ERROR(5, vb::DateAdd("d", -1, At(100, 1, 1)));
    EXPECT_VB_ERROR(5, vb::DateAdd("d", 1, At(9999, 12, 31)));
}

TEST(TimeSerial, RollsOverAndCountsBackFromMidnight) {
    EXPECT_DOUBLE_EQ(vb::TimeSerial(12, 0, 0).serial, 0.5);
    EXPECT_DOUBLE_EQ(vb::TimeSerial(0, 90, 0).serial, 1.5 / 24);
    // 86400 seconds roll over to one whole day, serial 1.
    EXPECT_DOUBLE_EQ(vb::TimeSerial(0, 0, 86400).serial, 1);
    // Minus six hours is 18:00 the day before. That serial is -1 - 0.75 = -1.75, because the
    // fraction still counts forward from midnight of 29 December.
    EXPECT_DOUBLE_EQ(vb::TimeSerial(-6, 0, 0).serial, -1.75); // 29 December 1899, 18:00
    EXPECT_EQ(vb::Hour(vb::TimeSerial(-6, 0, 0)), 18);
    EXPECT_EQ(vb::Day(vb::TimeSerial(-6, 0, 0)), 29);
}

// -0.5 lies in day 0 with 12:00 as its time, the same moment as 0.5. The cases also show the
// rounding: 46369.999999999 rounds up to the next midnight, and 59.6 seconds round to one whole
// minute.
TEST(DateParts, SplitSerialsIncludingNegativeOnes) {
    struct Case {
        double serial;
        vb::DateParts parts;
    } cases[] = {
        {46369.75, {2026, 12, 13, 18, 0, 0}},
        {0.5, {1899, 12, 30, 12, 0, 0}},
        {-0.5, {1899, 12, 30, 12, 0, 0}}, // the fraction counts forward from midnight
        {-1.25, {1899, 12, 29, 6, 0, 0}},
        {-36522.75, {1800, 1, 1, 18, 0, 0}},
        {46369.999999999, {2026, 12, 14, 0, 0, 0}}, // rounds to the next midnight
        {46369 + 59.6 / 86400, {2026, 12, 13, 0, 1, 0}},
        {-657434.5, {100, 1, 1, 12, 0, 0}}, // the first valid day
        {-657434.25, {100, 1, 1, 6, 0, 0}},
        {2958465 + 86399.0 / 86400, {9999, 12, 31, 23, 59, 59}}, // the last valid second
    };
    for (const auto& c : cases) {
        const auto p = vb::SplitDate(vb::Date{c.serial});
        EXPECT_EQ(
            std::tie(p.year, p.month, p.day, p.hour, p.minute, p.second),
            std::tie(c.parts.year, c.parts.month, c.parts.day, c.parts.hour, c.parts.minute, c.parts.second))
            << c.serial;
    }
    const auto d = At(2026, 12, 13, 14, 5, 9);
    EXPECT_EQ(vb::Year(d), 2026);
    EXPECT_EQ(vb::Month(d), 12);
    EXPECT_EQ(vb::Day(d), 13);
    EXPECT_EQ(vb::Hour(d), 14);
    EXPECT_EQ(vb::Minute(d), 5);
    EXPECT_EQ(vb::Second(d), 9);
    // 1e10, -657435 (the day before 1 January 100) and 2958466 (the day after 31 December 9999)
    // are all outside the valid range. Even reading the year of them is error 5.
    EXPECT_VB_ERROR(5, vb::Year(vb::Date{1e10}));
    EXPECT_VB_ERROR(5, vb::Year(vb::Date{-657435}));
    EXPECT_VB_ERROR(5, vb::Year(vb::Date{2958466}));
}

// Plain addition of -36522 and 0.25 would give -36521.75, which is 18:00 on 2 January 1800. The
// operator must give -36522.25 instead, which is 06:00 on 1 January.
TEST(DateSerial, PlusTimeSerialIsRightBeforeDayZeroToo) {
    const auto morning = vb::DateSerial(1800, 1, 1) + vb::TimeSerial(6, 0, 0);
    EXPECT_EQ(vb::Day(morning), 1);
    EXPECT_EQ(vb::Hour(morning), 6);
    // After day zero the sum is ordinary addition: 46369 + 18.5 / 24.
    const auto evening = vb::DateSerial(2026, 12, 13) + vb::TimeSerial(18, 30, 0);
    EXPECT_DOUBLE_EQ(evening.serial, 46369 + 18.5 / 24);
}

TEST(Weekday, CountsFromTheFirstDayOfTheWeek) {
    const auto sunday = vb::DateSerial(2026, 12, 13);
    EXPECT_EQ(vb::Weekday(sunday), 1);
    EXPECT_EQ(vb::Weekday(vb::DateSerial(2026, 12, 19)), 7);
    EXPECT_EQ(vb::Weekday(sunday, vb::vbMonday), 7);
    EXPECT_EQ(vb::Weekday(vb::Date{0}), 7); // 30 December 1899 was a Saturday
    // Day -1 is Friday 29 December 1899, so its weekday is 6.
    EXPECT_EQ(vb::Weekday(vb::Date{-1}), 6);
    // A whole week before day 0 is a Saturday again, so weekdays of negative serials must still
    // fall in 1..7.
    EXPECT_EQ(vb::Weekday(vb::Date{-7}), 7);
    // vbUseSystemDayOfWeek means Sunday in this runtime, so the Sunday stays 1.
    EXPECT_EQ(vb::Weekday(sunday, vb::vbUseSystemDayOfWeek), 1);
    EXPECT_VB_ERROR(5, vb::Weekday(sunday, 8));
    EXPECT_EQ(vb::MonthName(12), "December");
    EXPECT_EQ(vb::MonthName(12, true), "Dec");
    EXPECT_EQ(vb::WeekdayName(1), "Sunday");
    // With Monday counted first, weekday 1 is Monday.
    EXPECT_EQ(vb::WeekdayName(1, true, vb::vbMonday), "Mon");
    EXPECT_VB_ERROR(5, vb::MonthName(13));
    EXPECT_VB_ERROR(5, vb::WeekdayName(0));
}

TEST(DateAdd, AddsIntervalsAndClampsMonthEnds) {
    struct Case {
        const char* interval;
        double number;
        vb::Date from;
        vb::Date expected;
    } cases[] = {
        {"d", 1, At(2026, 12, 31, 10), At(2027, 1, 1, 10)},
        {"m", 1, At(2026, 1, 31), At(2026, 2, 28)},
        {"m", 1, At(2024, 1, 31), At(2024, 2, 29)},
        {"m", -13, At(2026, 3, 15, 8, 30), At(2025, 2, 15, 8, 30)},
        {"yyyy", 1, At(2024, 2, 29), At(2025, 2, 28)},
        {"q", 1, At(2026, 11, 30), At(2027, 2, 28)},
        {"ww", 2, At(2026, 12, 13), At(2026, 12, 27)},
        {"w", 3, At(2026, 12, 13), At(2026, 12, 16)},
        {"h", 25, At(2026, 12, 13, 23), At(2026, 12, 15, 0)},
        {"n", -1, At(2026, 1, 1), At(2025, 12, 31, 23, 59)},
        {"s", 61, At(2026, 1, 1), At(2026, 1, 1, 0, 1, 1)},
        {"H", 1, At(2026, 1, 1), At(2026, 1, 1, 1)}, // intervals ignore case
        {"h", -6, vb::Date{0}, vb::Date{-1.75}},     // across day 0 the fraction still counts forward
        {"d", 0.6, At(2026, 1, 1), At(2026, 1, 2)},  // fractions round to whole intervals
        {"d", 2.5, At(2026, 1, 1), At(2026, 1, 3)},  // halves to the even neighbour
        {"d", 1.5, At(2026, 1, 1), At(2026, 1, 3)},
        {"s", 1500000000, At(1970, 1, 1), At(2017, 7, 14, 2, 40)}, // a Unix time
        {"s", -3e9, At(2000, 1, 1), At(1904, 12, 7, 18, 40)},
    };
    // A tolerance of 1e-9 days is under a tenth of a millisecond. It absorbs the rounding in sums
    // such as 1/24 yet still catches a wrong second.
    for (const auto& c : cases)
        EXPECT_NEAR(vb::DateAdd(c.interval, c.number, c.from).serial, c.expected.serial, 1e-9)
            << c.interval << ' ' << c.number;
    EXPECT_VB_ERROR(5, vb::DateAdd("x", 1, vb::Date{0}));
    // 9000 years from 1899 pass 9999, so the result is out of range.
    EXPECT_VB_ERROR(5, vb::DateAdd("yyyy", 9000, vb::Date{0}));
    // Huge seconds, months or days must be error 5 like any other out-of-range result, however
    // large the number.
    EXPECT_VB_ERROR(5, vb::DateAdd("s", 1e12, vb::Date{0}));
    EXPECT_VB_ERROR(5, vb::DateAdd("m", 1e12, vb::Date{0}));
    EXPECT_VB_ERROR(5, vb::DateAdd("d", 1e300, vb::Date{0}));
}

// DateDiff counts the interval boundaries crossed, not the time elapsed. 23:00 to 01:00 the next
// day is 1 day. 13 to 26 December under "w" is one step of 7 days.
TEST(DateDiff, CountsBoundariesCrossed) {
    struct Case {
        const char* interval;
        vb::Date a, b;
        long expected;
    } cases[] = {
        {"d", At(2026, 1, 1, 23), At(2026, 1, 2, 1), 1},
        {"d", At(2026, 1, 2), At(2026, 1, 1), -1},
        {"h", At(2026, 1, 1, 10, 59), At(2026, 1, 1, 11, 0), 1},
        {"n", At(2026, 1, 1, 10, 0, 59), At(2026, 1, 1, 10, 1, 0), 1},
        {"s", At(2026, 1, 1), At(2026, 1, 2), 86400},
        {"m", At(2026, 1, 31), At(2026, 2, 1), 1},
        {"yyyy", At(2026, 12, 31), At(2027, 1, 1), 1},
        {"q", At(2026, 3, 31), At(2026, 4, 1), 1},
        {"w", At(2026, 12, 13), At(2026, 12, 26), 1},
        {"ww", At(2026, 12, 12), At(2026, 12, 13), 1}, // Saturday to Sunday crosses a week
        {"h", vb::Date{-0.5}, vb::Date{0.5}, 0},       // both are 30 December 1899, 12:00
    };
    // The cases use the default first day of the week, Sunday, which matters only for "ww".
    for (const auto& c : cases)
        EXPECT_EQ(vb::DateDiff(c.interval, c.a, c.b), c.expected) << c.interval;
}

TEST(Clock, ScopedClockFixesNowAndRestoresThePrevious) {
    const auto fixed = At(2026, 12, 13, 14, 5, 9);
    {
        // ScopedClock(Date) installs a clock that answers fixed on every call.
        vb::ScopedClock clock(fixed);
        EXPECT_EQ(vb::Now(), fixed);
        // Today drops the time of day, while Time keeps only the time of day, placed on day 0.
        // Timer gives that time in seconds: 14 * 3600 + 5 * 60 + 9 = 50709.
        EXPECT_DOUBLE_EQ(vb::Today().serial, vb::DateSerial(2026, 12, 13).serial);
        EXPECT_NEAR(vb::Time().serial, vb::TimeSerial(14, 5, 9).serial, 1e-12);
        EXPECT_NEAR(vb::Timer(), 14 * 3600 + 5 * 60 + 9, 1e-4);
        {
            double ticks = 0;
            // A clock is any callable. This one counts up on each call, which shows that Now asks
            // the clock afresh every time.
            vb::ScopedClock moving([&] { return vb::Date{ticks += 1}; });
            EXPECT_DOUBLE_EQ(vb::Now().serial, 1);
            EXPECT_DOUBLE_EQ(vb::Now().serial, 2);
        }
        // Leaving the inner scope restores the fixed clock, not the system clock, so scoped clocks
        // nest.
        EXPECT_EQ(vb::Now(), fixed);
    }
    // Back on the system clock: the time of day agrees with the C library's local time.
    const auto now = vb::Now();
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    // localtime_r reads local time through the same TZ setting that the system clock uses.
    localtime_r(&t, &tm);
    EXPECT_EQ(vb::Year(now), tm.tm_year + 1900);
    // One minute of slack covers the clock ticking over between the two reads.
    EXPECT_NEAR(vb::Hour(now) * 60 + vb::Minute(now), tm.tm_hour * 60 + tm.tm_min, 1);
}

// FromTimePoint converts through the process's time zone, which is read from TZ. Each setenv must
// be followed by tzset so the C library sees the change.
TEST(Clock, UsesTheSystemTimeZone) {
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    setenv("TZ", "UTC", 1);
    tzset();
    const auto epoch = vb::FromTimePoint(std::chrono::system_clock::from_time_t(0));
    // The Unix epoch in UTC is 1 January 1970, serial 25569.
    EXPECT_DOUBLE_EQ(epoch.serial, 25569);
    setenv("TZ", "EST5", 1);
    tzset();
    // EST5 is five hours behind UTC, so the epoch becomes 19:00 on 31 December 1969, which is
    // 25569 - 5/24.
    EXPECT_DOUBLE_EQ(vb::FromTimePoint(std::chrono::system_clock::from_time_t(0)).serial, 25569 - 5.0 / 24);
    // TZ is restored, or unset if it was absent, so later tests see the process's original zone.
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

} // namespace
