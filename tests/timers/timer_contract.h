// The rules every system timer keeps (toolkit::NativeTimer), told once as test bodies and
// run on every widget set, the way tests/stories/ tells the program's behaviour:
//   headless  tests/timers/headless_timers_test.cpp   on the virtual clock
//   Qt        tests/gui/widgetset_test.cpp            on the timerfd and on Qt's own timer
//   Win32     tests/win32/widgetset_test.cpp          under Wine
// Each brings a Platform that starts timers, runs its event loop and tells its clock, and
// instantiates TimerContract with it (INSTANTIATE_TEST_SUITE_P). The bodies judge ticks by
// the grid slot they fall in, never by timings, so that a loaded machine fails nothing.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "toolkit/widgetset.h"

namespace timers {

// The longest wait of a test for what must come.
inline constexpr std::chrono::milliseconds kPatience{10000};

// One widget set's timers, with the toolkit started on it for as long as it lives.
class Platform {
 public:
  virtual ~Platform() = default;
  // A system timer as the widget set makes them.
  virtual std::unique_ptr<toolkit::NativeTimer> Start(std::uint32_t period_ms, toolkit::TimerListener& listener) = 0;
  // Makes the system's wait under a running timer of Start's fail from now on, as a
  // system may; false where that timer's source cannot fail.
  virtual bool Break(toolkit::NativeTimer& timer) = 0;
  // The platform's clock: virtual on the headless widget set.
  virtual std::chrono::nanoseconds Now() = 0;
  // Runs the event loop, also from inside a tick, until `done` holds or `patience` has
  // passed on the platform's clock; whether `done` held.
  virtual bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds patience) = 0;
  // Keeps the event loop from running for this long, as a slow handler does.
  virtual void Busy(std::chrono::milliseconds how_long) = 0;
};

struct PlatformMaker {
  std::string name;  // as the instantiated tests are named
  std::function<std::unique_ptr<Platform>()> make;
};

class TimerContract : public testing::TestWithParam<PlatformMaker> {
 protected:
  void SetUp() override { platform_ = GetParam().make(); }
  void TearDown() override { platform_.reset(); }
  Platform& Timers() { return *platform_; }

 private:
  std::unique_ptr<Platform> platform_;
};

// The maker's name, for INSTANTIATE_TEST_SUITE_P.
std::string MakerName(const testing::TestParamInfo<PlatformMaker>& info);
// How a test prints its maker: by its name.
void PrintTo(const PlatformMaker& maker, std::ostream* out);

}  // namespace timers
