#include "toolkit/timer.h"

#include "toolkit/application.h"
#include "toolkit/exceptions.h"
#include "toolkit/published.h"

namespace toolkit {

namespace {
std::uint32_t ReadInterval(const DescriptionValue& v) {
  // The range is checked before the cast, which would turn -1 into 4294967295.
  if (v.kind != DescriptionValue::Kind::Integer || v.integer < 0 || v.integer > 0xFFFFFFFFLL) {
    v.Fail("expected an interval from 0 to 4294967295");
  }
  return static_cast<std::uint32_t>(v.integer);
}

const PropertyInfo kTimerProperties[] = {
    {"Enabled", Set<&TTimer::SetEnabled>},
    {"Interval", Set<&TTimer::SetInterval, &ReadInterval>},
};
const EventInfo kTimerEvents[] = {
    {"OnTimer", Bind<&TTimer::SetOnTimer>},
};
}  // namespace

const ClassInfo& TTimer::Info() {
  static const ClassInfo info("TTimer", nullptr, [] { return std::unique_ptr<Component>(new TTimer); },
                              {.properties = kTimerProperties, .events = kTimerEvents});
  return info;
}

void TTimer::SetInterval(std::uint32_t interval) {
  if (interval == interval_) return;
  interval_ = interval;
  UpdateTimer();
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  UpdateTimer();
}

void TTimer::SetOnTimer(NotifyEvent handler) {
  on_timer_ = std::move(handler);
  UpdateTimer();
}

void TTimer::UpdateTimer() {
  system_timer_.reset();
  if (!enabled_ || interval_ == 0 || !on_timer_ || Loading() || Destroying()) return;
  // A longer period is refused here, for every widget set alike.
  if (interval_ > kLongestTimerPeriod) NoTimer();
  system_timer_ = App().Widgets().CreateTimer(interval_, *this);
  if (!system_timer_) NoTimer();
}

void TTimer::NoTimer() {
  // Off again, so that the next switch-on is a real change and fails the same way
  // instead of leaving a timer that claims to run and never ticks.
  enabled_ = false;
  throw EOutOfResources("No timers available");
}

void TTimer::OnTick() {
  if (enabled_ && interval_ > 0 && on_timer_) on_timer_(this);
}

void TTimer::OnFailed() {
  system_timer_.reset();
  NoTimer();
}

}  // namespace toolkit
