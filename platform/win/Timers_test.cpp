/*
 * Checks the timer table and message pump against a virtual clock: the order and times of firings
 * during Advance, the accepted range of intervals, callbacks that kill and restart their own
 * timer, window timers replaced by id, and the order in which DoEvents runs posted work.
 */
#include "platform/win/Timers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace win {
namespace {

TEST(TimersTest, FireInTimeOrderOnTheVirtualClock) {
    VirtualClock clock(1000);
    std::vector<std::string> log;
    auto record = [&](const char* name) {
        return [&log, name](HWND, UINT msg, UINT_PTR, std::uint32_t time) {
            EXPECT_EQ(msg, WM_TIMER);
            log.push_back(std::string(name) + "@" + std::to_string(time));
        };
    };
    // Both due times count from the clock's start: a comes due at 1300 and b at 1500.
    auto a = SetTimer(0, 0, 300, record("a"));
    auto b = SetTimer(0, 0, 500, record("b"));
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    clock.Advance(299);
    EXPECT_TRUE(log.empty());
    // The target is 2100. Each firing sets the next turn one interval after its due time, so a
    // fires at 1300, 1600 and 1900 and b at 1500 and 2000, while a's next turn at 2200 lies past
    // the target.
    clock.Advance(801);
    EXPECT_EQ(log, (std::vector<std::string>{"a@1300", "b@1500", "a@1600", "a@1900", "b@2000"}));
    // Advance leaves the clock at its target, not at the last firing.
    EXPECT_EQ(GetTickCount(), 2100u);
    EXPECT_TRUE(KillTimer(0, a));
    EXPECT_FALSE(KillTimer(0, a));
    log.clear();
    // With a gone, b's turns from 2500 fall at 2500 and 3000, before the target of 3100.
    clock.Advance(1000);
    EXPECT_EQ(log, (std::vector<std::string>{"b@2500", "b@3000"}));
}

TEST(TimersTest, RejectsBadIntervals) {
    VirtualClock clock;
    auto noop = [](HWND, UINT, UINT_PTR, std::uint32_t) {};
    struct Case {
        std::int64_t interval;
        bool ok;
    } cases[] = {{0, false}, {-1, false}, {1, true}, {0x7FFFFFFF, true}, {0x80000000LL, false}};
    for (const auto& c : cases)
        EXPECT_EQ(SetTimer(0, 0, c.interval, noop) != 0, c.ok) << c.interval;
    EXPECT_EQ(SetTimer(0, 0, 10, nullptr), 0u);
}

TEST(TimersTest, CallbacksMayStopAndRestartTheirTimer) {
    // The auto-save pattern: stop the timer at the start of the tick, start a new one at its end.
    VirtualClock clock(0);
    int ticks = 0;
    UINT_PTR id = 0;
    std::function<void(HWND, UINT, UINT_PTR, std::uint32_t)> tick = [&](HWND, UINT, UINT_PTR self,
                                                                        std::uint32_t) {
        KillTimer(0, self);
        ++ticks;
        // The nested Advance moves virtual time on by 50 while the outer Advance is still firing.
        // The new timer therefore counts from 1050, and the outer loop finds it next at 2050.
        clock.Advance(50); // a save that takes time while the timer is off
        id = SetTimer(0, 0, 1000, tick);
    };
    id = SetTimer(0, 0, 1000, tick);
    clock.Advance(3200);
    EXPECT_EQ(ticks, 3); // at 1000, 2050 and 3100
    EXPECT_EQ(TimerCount(), 1u);
}

TEST(TimersTest, WindowTimersAreReplacedAndDoEventsRunsPostedWork) {
    VirtualClock clock(0);
    int first = 0, second = 0;
    EXPECT_EQ(SetTimer(42, 7, 100, [&](HWND, UINT, UINT_PTR, std::uint32_t) { ++first; }), 7u);
    EXPECT_EQ(SetTimer(42, 7, 100,
                       [&](HWND hwnd, UINT, UINT_PTR id, std::uint32_t) {
                           EXPECT_EQ(hwnd, 42u);
                           EXPECT_EQ(id, 7u);
                           ++second;
                       }),
              7u);
    // Only the replacing callback is left for (42, 7), so only second counts the firing.
    clock.Advance(100);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);

    std::vector<int> order;
    Post([&] {
        order.push_back(1);
        Post([&] { order.push_back(3); }); // runs at the next DoEvents, not this one
    });
    Post([&] { order.push_back(2); });
    DoEvents();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    DoEvents();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

} // namespace
} // namespace win
