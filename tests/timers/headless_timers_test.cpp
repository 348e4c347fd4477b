// The system timer's contract (tests/timers/timer_contract.h) on the headless widget set:
// time is the virtual clock, so every run gives the same result; a busy handler stalls
// it, and the loop lets one virtual millisecond pass at a time.
#include <gtest/gtest.h>

#include "tests/timers/timer_contract.h"
#include "toolkit/application.h"
#include "toolkit/modules.h"
#include "toolkit/program.h"
#include "widgetsets/headless/headless.h"

namespace {

using timers::TimerContract;

class HeadlessTimers final : public timers::Platform {
 public:
  HeadlessTimers() {
    toolkit::SetCommandLine({"marquill_timer_tests"});
    toolkit::Modules::StartAll({toolkit::ToolkitModule(headless::Factory({}))});
  }
  ~HeadlessTimers() override { toolkit::Modules::EndAll(); }

  std::unique_ptr<toolkit::NativeTimer> Start(std::uint32_t period_ms, toolkit::TimerListener& listener) override {
    return Widgets().CreateTimer(period_ms, listener);
  }
  // Every running timer fails: the bodies run only the one they break.
  bool Break(toolkit::NativeTimer&) override {
    Widgets().FailTimers();
    return true;
  }
  std::chrono::nanoseconds Now() override { return std::chrono::milliseconds(Widgets().Now()); }
  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds patience) override {
    const std::uint64_t deadline = Widgets().Now() + static_cast<std::uint64_t>(patience.count());
    while (!done()) {
      if (Widgets().Now() >= deadline) return false;
      Widgets().Wait(1);
    }
    return true;
  }
  void Busy(std::chrono::milliseconds how_long) override {
    Widgets().Stall(static_cast<std::uint64_t>(how_long.count()));
  }

 private:
  static headless::HeadlessWidgetSet& Widgets() {
    return static_cast<headless::HeadlessWidgetSet&>(toolkit::App().Widgets());
  }
};

INSTANTIATE_TEST_SUITE_P(Headless, TimerContract,
                         testing::Values(timers::PlatformMaker{
                             "VirtualClock", [] { return std::make_unique<HeadlessTimers>(); }}),
                         timers::MakerName);

}  // namespace
