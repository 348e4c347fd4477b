// The Qt system timer, by the rules of toolkit::NativeTimer.
//
// Where the system has a timerfd (Linux), it keeps the grid: an absolute first expiry and
// the period as its interval, watched by a socket notifier on Qt's loop, which wakes the
// process within the kernel's timer slack of the due time; the notifier is off while a
// tick runs. A timerfd that cannot be read any more is the timer's failure. Elsewhere a
// precise single-shot QTimer is set again after every tick for the next point of the
// grid. (A repeating precise QTimer would not do: it moves its schedule whenever a tick
// is more than a period late.)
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
