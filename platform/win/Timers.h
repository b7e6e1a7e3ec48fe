#pragma once
// Timers and the message pump of the one UI thread.
//
// SetTimer/KillTimer keep a table of timers; DoEvents runs the work posted with Post (what was
// queued when it started) and then fires every timer that is due, each once, earliest first, as
// WM_TIMER messages are coalesced on Windows. A callback may set or kill timers, itself included.
//
// Time is GetTickCount(): milliseconds of a steady clock, or, while a VirtualClock exists, a
// virtual time that moves only when the test says Advance(ms). Advance fires the timers that come
// due inside the step in time order, each as often as its interval fits, with GetTickCount()
// answering the firing time during each callback.
//
//   win::VirtualClock clock;
//   auto id = win::SetTimer(0, 0, 5000, [&](win::HWND, win::UINT, win::UINT_PTR, win::DWORD) { ... });
//   clock.Advance(5000);   // fires once
#include <cstdint>
#include <functional>

namespace win {

using HWND = std::uintptr_t;
using UINT = std::uint32_t;
using UINT_PTR = std::uintptr_t;
using TickCount = std::uint32_t;

inline constexpr UINT WM_TIMER = 0x0113;

// (window, WM_TIMER, timer id, GetTickCount at firing)
using TimerProc = std::function<void(HWND, UINT, UINT_PTR, std::uint32_t)>;

// Starts a timer. With hwnd 0 the id argument is ignored and a new id is answered; with a window
// the timer is (hwnd, id), an existing one is replaced, and id is answered. Answers 0 (no timer)
// for an interval of 0, a negative one or one beyond 0x7FFFFFFF, or a missing callback.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, std::int64_t intervalMs, TimerProc callback);

// Stops a timer; false when there is no such timer.
bool KillTimer(HWND hwnd, UINT_PTR id);

// Runs posted work and fires due timers. Answers 0 (VB's count of open forms is not modelled here).
int DoEvents();

// Queues work for the next DoEvents; may be called from any thread.
void Post(std::function<void()> work);

TickCount GetTickCount();

// The number of running timers (for tests and diagnostics).
std::size_t TimerCount();

// While it exists, time is virtual. Creating and destroying it clears the timer table (and the
// destructor the posted work), so each test starts from nothing.
class VirtualClock {
public:
    explicit VirtualClock(TickCount start = 1000);
    ~VirtualClock();
    VirtualClock(const VirtualClock&) = delete;
    VirtualClock& operator=(const VirtualClock&) = delete;

    void Advance(std::uint32_t ms);
    TickCount Now() const;
};

} // namespace win
