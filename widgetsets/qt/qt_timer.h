// The Qt system timer: one precise QTimer per toolkit timer.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <cstdint>

#include "toolkit/widgetset.h"

namespace qtset {

class QtTimer final : public toolkit::NativeTimer {
 public:
  // The longest period the system takes: a signed 32-bit count of milliseconds.
  static constexpr std::uint32_t kLongestPeriod = 0x7FFFFFFF;

  // `host` owns the QTimer, so that one whose deletion is still pending is freed with it.
  QtTimer(std::uint32_t period_ms, toolkit::TimerListener& listener, QObject& host);
  // Stops at once: no tick of this timer is delivered afterwards.
  ~QtTimer() override;

  QtTimer(const QtTimer&) = delete;
  QtTimer& operator=(const QtTimer&) = delete;

 private:
  QPointer<QTimer> timer_;
};

}  // namespace qtset
