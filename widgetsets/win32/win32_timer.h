// The Win32 timer: ticks on a fixed grid. The k-th tick of a timer is due at the moment
// it was made plus k periods; a late tick does not move the ones after it, and periods
// missed while the program was busy come as one tick, not as a burst.
//
// A thread of the timer's own waits on a waitable timer, set for each due time of the
// grid (on the performance counter), and posts one tick message at a time to a
// message-only window of the UI thread; the tick itself always runs there. A posted
// message is delivered by any message loop, so ticks keep coming inside the loops
// Windows runs itself (a title-bar drag, the system menu) and in our dialog's. While a
// tick runs, nothing more is posted: a tick that opens a loop of its own (the error
// dialog) is not ticked into again from inside it, and what fell due meanwhile comes as
// one tick once it is back, unless the user's input or a repaint waits: then that goes
// first and the tick comes at the next due time, so slow ticks never starve the window.
//
// Windows 10 1803 and later give a high-resolution waitable timer
// (CREATE_WAITABLE_TIMER_HIGH_RESOLUTION), which wakes within about a millisecond of the
// due time. Older systems refuse the flag and get a plain waitable timer, which wakes on
// the system's clock tick: for periods below 16 ms, the clock is raised to 1 ms
// (timeBeginPeriod) while such a timer runs, as media players do there;
// otherwise the ticks come up to 15.6 ms late, on the same grid all the same.
//
// Under Wine, waitable timers wake on whole milliseconds of the wait (about 0.9 ms late
// on average); there the waiter wakes 1.5 ms early and sleeps the rest with
// NtDelayExecution, which Wine times to about 0.1 ms.
#pragma once

#include <cstdint>
#include <memory>

#include "toolkit/widgetset.h"
#include "widgetsets/win32/win32_api.h"

namespace win32set {

class Win32Timer final : public toolkit::NativeTimer {
 public:
  // Null for a period of 0 or above toolkit::kLongestTimerPeriod, and when the system
  // gives no timer (no waitable timer, thread or window to be had).
  static std::unique_ptr<Win32Timer> Start(std::uint32_t period_ms, toolkit::TimerListener& listener);
  // Stops at once, also from inside its own tick: no tick of this timer is delivered afterwards.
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
