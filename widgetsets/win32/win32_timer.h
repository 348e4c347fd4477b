// The Win32 timer, by the rules of toolkit::NativeTimer.
//
// A thread of the timer's own waits on a waitable timer, set for each due time of the
// grid (on the performance counter), and posts one tick message at a time to a
// message-only window of the UI thread; the tick itself always runs there. A posted
// message is delivered by any message loop, so ticks keep coming inside the loops
// Windows runs itself (a title-bar drag, the system menu) and in our dialog's. While a
// tick runs, nothing more is posted: the tick owed meanwhile is posted once it has
// returned, or waits for the next due time while the user's input or a repaint waits. A
// thread that can wait no more (the waitable timer cannot be set, or the wait fails)
// posts that instead, and the UI thread tells the listener that the timer failed.
//
// Windows 10 1803 and later give a high-resolution waitable timer
// (CREATE_WAITABLE_TIMER_HIGH_RESOLUTION). Older systems refuse the flag and get a plain
// waitable timer, which wakes on the system's clock tick: for periods below 16 ms, the
// clock is raised to 1 ms (timeBeginPeriod) while such a timer runs, as media players do
// there; otherwise the ticks come up to a clock tick late, on the same grid all the same.
//
// Under Wine, waitable timers wake late, on whole milliseconds of the wait, while its
// NtDelayExecution sleeps in the process itself and ends close to its time: there the
// waiter sets its timer a little before the due time (kWineTimerSlack) and sleeps the
// rest. On Windows a sleep keeps to the system clock's tick, so there the high-resolution
// timer alone is the precise wait. What was measured is in docs/figures.md.
#pragma once

#include <cstdint>
#include <memory>

#include "toolkit/widgetset.h"
#include "widgetsets/win32/win32_api.h"

namespace win32set {

// The system calls the waiting thread makes, in an interface of their own so that a
// test can make them fail. They are called on the waiting thread.
class WaitCalls {
 public:
  // SetWaitableTimer, once, `due` as it takes it, with no completion routine.
  virtual bool Set(HANDLE timer, LONGLONG due) = 0;
  // WaitForMultipleObjects for any one of them, without a time limit.
  virtual DWORD WaitForAny(DWORD count, const HANDLE* handles) = 0;

 protected:
  ~WaitCalls() = default;
};

// The system's own.
WaitCalls& SystemWaitCalls();

class Win32Timer final : public toolkit::NativeTimer {
 public:
  // Null when the system gives no timer (no waitable timer, thread or window to be had).
  // `calls` outlive the timer.
  static std::unique_ptr<Win32Timer> Start(std::uint32_t period_ms, toolkit::TimerListener& listener,
                                           WaitCalls& calls = SystemWaitCalls());
  ~Win32Timer() override;
  Win32Timer(const Win32Timer&) = delete;
  Win32Timer& operator=(const Win32Timer&) = delete;

  // Whether this system gave the high-resolution kind (false: the plain one, see above).
  static bool HighResolution();

  struct Shared;

 private:
  explicit Win32Timer(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

  std::shared_ptr<Shared> shared_;
};

}  // namespace win32set
