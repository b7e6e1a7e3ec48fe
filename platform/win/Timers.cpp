#include "platform/win/Timers.h"

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace win {
namespace {

struct Timer {
    HWND hwnd{0};
    UINT_PTR id{0};
    std::uint32_t interval{0};
    std::uint64_t due{0};
    TimerProc callback;
};

struct Pump {
    std::map<std::pair<HWND, UINT_PTR>, Timer> timers;
    UINT_PTR nextId{1};
    std::optional<std::uint64_t> virtualNow;
    std::mutex postLock;
    std::vector<std::function<void()>> posted;
};

// Never destroyed: an object that kills its timer as it goes (a form's Timer control, the engine) may
// go while the process ends, after any other static.
Pump& State() {
    static auto& pump = *new Pump;
    return pump;
}

std::uint64_t Now() {
    auto& pump = State();
    if (pump.virtualNow)
        return *pump.virtualNow;
    static const auto start = std::chrono::steady_clock::now();
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count());
}

// The earliest timer due at or before limit.
std::optional<std::pair<HWND, UINT_PTR>> NextDue(std::uint64_t limit) {
    std::optional<std::pair<HWND, UINT_PTR>> best;
    std::uint64_t bestDue = 0;
    for (const auto& [key, timer] : State().timers) {
        if (timer.due > limit)
            continue;
        if (!best || timer.due < bestDue) {
            best = key;
            bestDue = timer.due;
        }
    }
    return best;
}

// Fires one timer, whose next turn is one interval after `from` (unless its callback re-arms it).
void Fire(std::pair<HWND, UINT_PTR> key, std::uint64_t from) {
    auto& timer = State().timers.at(key);
    timer.due = from + timer.interval;
    auto callback = timer.callback; // a copy: the callback may kill its own timer
    callback(key.first, WM_TIMER, key.second, static_cast<std::uint32_t>(Now()));
}

} // namespace

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, std::int64_t intervalMs, TimerProc callback) {
    if (intervalMs <= 0 || intervalMs > 0x7FFFFFFF || !callback)
        return 0;
    auto& pump = State();
    if (hwnd == 0) {
        do {
            id = pump.nextId++;
        } while (id == 0 || pump.timers.count({0, id}));
    }
    Timer timer{hwnd, id, static_cast<std::uint32_t>(intervalMs),
                Now() + static_cast<std::uint64_t>(intervalMs), std::move(callback)};
    pump.timers[{hwnd, id}] = std::move(timer);
    return id;
}

bool KillTimer(HWND hwnd, UINT_PTR id) {
    return State().timers.erase({hwnd, id}) > 0;
}

int DoEvents() {
    auto& pump = State();
    std::vector<std::function<void()>> work; // allocates nothing while nothing is posted (most calls)
    {
        std::lock_guard lock(pump.postLock);
        work.swap(pump.posted);
    }
    for (auto& item : work)
        item();

    // Each timer due now fires once: firing (or re-arming) moves it at least 1 ms past now.
    auto now = Now();
    while (auto key = NextDue(now))
        Fire(*key, now);
    // Nothing waiting: back at once, without giving up the processor (a long edit pumps once per
    // procedure). A loop that waits for something outside sleeps between its calls (WaitForExit).
    return 0;
}

void Post(std::function<void()> work) {
    auto& pump = State();
    std::lock_guard lock(pump.postLock);
    pump.posted.push_back(std::move(work));
}

TickCount GetTickCount() {
    return static_cast<TickCount>(Now());
}

std::size_t TimerCount() {
    return State().timers.size();
}

VirtualClock::VirtualClock(TickCount start) {
    auto& pump = State();
    pump.timers.clear();
    pump.virtualNow = start;
}

VirtualClock::~VirtualClock() {
    auto& pump = State();
    pump.timers.clear();
    pump.virtualNow.reset();
    std::lock_guard lock(pump.postLock);
    pump.posted.clear();
}

void VirtualClock::Advance(std::uint32_t ms) {
    auto& pump = State();
    auto target = *pump.virtualNow + ms;
    while (auto key = NextDue(target)) {
        auto due = pump.timers[*key].due;
        pump.virtualNow = due;
        Fire(*key, due);
    }
    pump.virtualNow = target;
}

TickCount VirtualClock::Now() const {
    return static_cast<TickCount>(*State().virtualNow);
}

} // namespace win
