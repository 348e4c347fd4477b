// A periodic timer. It runs a system timer exactly while Enabled is on, Interval is
// above 0, OnTimer is bound and the timer is neither loading nor being destroyed.
// Every real change of Interval or Enabled starts the period afresh; a write of the
// value already held does nothing at all.
#pragma once

#include <cstdint>
#include <memory>

#include "toolkit/class_registry.h"
#include "toolkit/component.h"
#include "toolkit/widgetset.h"

namespace toolkit {

class TTimer : public Component, private TimerListener {
 public:
  static const ClassInfo& Info();
  TTimer() = default;
  const ClassInfo& Class() const override { return Info(); }

  std::uint32_t Interval() const { return interval_; }
  // Raise EOutOfResources "No timers available" when the system has no timer to give,
  // which is also so for an interval above kLongestTimerPeriod; Enabled is then off
  // again, and a stored Interval stays. A system timer that fails while it runs ends
  // the same way, the error raised from the event loop as its tick would be.
  void SetInterval(std::uint32_t interval);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  void SetOnTimer(NotifyEvent handler);
  // Whether a system timer runs for this timer now.
  bool Running() const { return system_timer_ != nullptr; }

 protected:
  void Loaded() override { UpdateTimer(); }

 private:
  void UpdateTimer();
  [[noreturn]] void NoTimer();
  void OnTick() override;
  void OnFailed() override;

  std::uint32_t interval_ = 1000;
  bool enabled_ = true;
  NotifyEvent on_timer_;
  std::unique_ptr<NativeTimer> system_timer_;
};

}  // namespace toolkit
