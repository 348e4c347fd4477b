// The Qt system timer: ticks on a fixed grid. The k-th tick of a timer is due at the
// moment it was made plus k periods; a late tick does not move the ones after it, and ticks
// missed while the program was busy come as one tick, not as a burst. A Linux timerfd
// with an absolute first expiry and the period as its interval keeps the grid; Qt's loop
// watches it with a socket notifier, which wakes the process within the kernel's timer
// slack (about 50 µs) of the due time. A precise QTimer instead moves its schedule
// whenever a tick is more than a period late, and wakes about a millisecond late.
#pragma once

#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <cstdint>
#include <memory>

#include "toolkit/widgetset.h"

namespace qtset {

class QtTimer final : public toolkit::NativeTimer {
 public:
  // The longest period the system takes: a signed 32-bit count of milliseconds.
  static constexpr std::uint32_t kLongestPeriod = 0x7FFFFFFF;

  // `host` owns the notifier, so that one whose deletion is still pending is freed with
  // it. Null when the system has no timer to give (no file descriptor left).
  static std::unique_ptr<QtTimer> Start(std::uint32_t period_ms, toolkit::TimerListener& listener, QObject& host);
  // Stops at once: no tick of this timer is delivered afterwards.
  ~QtTimer() override;

  QtTimer(const QtTimer&) = delete;
  QtTimer& operator=(const QtTimer&) = delete;

 private:
  explicit QtTimer(QSocketNotifier* notifier) : notifier_(notifier) {}

  QPointer<QSocketNotifier> notifier_;
};

}  // namespace qtset
