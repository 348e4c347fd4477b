// The Qt system timer: ticks on a fixed grid, by the rules of toolkit::NativeTimer. The
// k-th tick of a timer is due at the moment it was made plus k periods; a late tick does
// not move the ones after it, ticks missed while the program was busy come as one tick,
// not as a burst, and a tick that runs a loop of its own is not ticked into from inside it.
//
// Where the system has a timerfd (Linux), it keeps the grid: an absolute first expiry and
// the period as its interval, watched by a socket notifier on Qt's loop, which wakes the
// process within the kernel's timer slack (about 50 µs) of the due time. Elsewhere a
// precise single-shot QTimer is set again after every tick for the next point of the
// grid, which it reaches within about a millisecond. (A repeating precise QTimer would
// not do: it moves its schedule whenever a tick is more than a period late.)
#pragma once

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <memory>

#include "toolkit/widgetset.h"

namespace qtset {

class QtTimer final : public toolkit::NativeTimer {
 public:
  // `host` owns what watches the timer, so that one whose deletion is still pending is
  // freed with it. Null when the system has no timer to give.
  static std::unique_ptr<QtTimer> Start(std::uint32_t period_ms, toolkit::TimerListener& listener, QObject& host);
  // The grid kept by Qt's own timer, as where there is no timerfd; Start takes it only there.
  static std::unique_ptr<QtTimer> StartOnQtTimer(std::uint32_t period_ms, toolkit::TimerListener& listener,
                                                 QObject& host);
  // Stops at once: no tick of this timer is delivered afterwards.
  ~QtTimer() override;

  QtTimer(const QtTimer&) = delete;
  QtTimer& operator=(const QtTimer&) = delete;

  // What watches the timer on Qt's loop.
  class Source;

 private:
  explicit QtTimer(Source* source);

  Source* source_;
  QPointer<QObject> alive_;  // the source, while Qt has not deleted it with its host
};

}  // namespace qtset
