// TTimer on the headless widget set's virtual clock: when a system timer runs, when its
// period starts afresh, and what the system's refusal does.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "errors/error_report.h"
#include "tests/unit/toolkit_fixture.h"
#include "toolkit/exceptions.h"
#include "toolkit/timer.h"

namespace unit {
namespace {

using toolkit::TTimer;

class TimerTest : public ToolkitTest {
 protected:
  // A timer owned by the application, so that it goes before the widget set does.
  TTimer& NewTimer(const std::string& name, std::uint32_t interval, bool with_handler = true) {
    auto& timer = static_cast<TTimer&>(toolkit::App().InsertComponent(std::make_unique<TTimer>()));
    timer.SetName(name);
    timer.SetEnabled(false);
    timer.SetInterval(interval);
    if (with_handler) timer.SetOnTimer([this, name](toolkit::Component*) { Record(name); });
    return timer;
  }
  void Record(const std::string& name) { ticks_.push_back(name + "@" + std::to_string(Widgets().Now())); }

  std::vector<std::string> ticks_;
};

using Ticks = std::vector<std::string>;

TEST_F(TimerTest, TicksFallAtTheirExactDueTimesInOrder) {
  TTimer& a = NewTimer("a", 30);
  TTimer& b = NewTimer("b", 45);
  a.SetEnabled(true);
  b.SetEnabled(true);
  Widgets().Wait(50);
  Widgets().Wait(40);  // 90 is due for both: the older timer goes first
  Widgets().Wait(9);
  EXPECT_EQ(ticks_, (Ticks{"a@30", "b@45", "a@60", "a@90", "b@90"}));
  EXPECT_EQ(Widgets().Now(), 99u);
}

TEST_F(TimerTest, WritingTheHeldValueKeepsTheRunningPeriod) {
  TTimer& timer = NewTimer("t", 100);
  timer.SetEnabled(true);
  Widgets().Wait(60);
  timer.SetInterval(100);
  timer.SetEnabled(true);
  Widgets().Wait(40);
  EXPECT_EQ(ticks_, Ticks{"t@100"});
}

TEST_F(TimerTest, RealChangesStartThePeriodAfresh) {
  TTimer& timer = NewTimer("t", 100);
  timer.SetEnabled(true);
  Widgets().Wait(60);
  timer.SetInterval(50);  // due at 110, not at 100 nor at 50
  Widgets().Wait(70);
  timer.SetEnabled(false);
  Widgets().Wait(100);  // nothing while off
  timer.SetEnabled(true);
  Widgets().Wait(50);
  EXPECT_EQ(ticks_, (Ticks{"t@110", "t@280"}));
}

TEST_F(TimerTest, NoSystemTimerWithoutIntervalOrHandler) {
  TTimer& zero = NewTimer("zero", 0);
  zero.SetEnabled(true);
  EXPECT_FALSE(zero.Running());
  TTimer& silent = NewTimer("silent", 10, /*with_handler=*/false);
  silent.SetEnabled(true);
  EXPECT_FALSE(silent.Running());
  Widgets().Wait(100);
  EXPECT_TRUE(ticks_.empty());

  // A handler bound later is a change like any other.
  silent.SetOnTimer([this](toolkit::Component*) { Record("silent"); });
  EXPECT_TRUE(silent.Running());
  Widgets().Wait(10);
  EXPECT_EQ(ticks_, Ticks{"silent@110"});
}

// Refused by the toolkit itself, for every widget set: the headless one would take them.
TEST_F(TimerTest, PeriodsAboveTheLongestFailAgainOnEverySwitchOn) {
  TTimer& longest = NewTimer("longest", 2147483647);
  longest.SetEnabled(true);
  EXPECT_TRUE(longest.Running());

  for (const std::uint32_t interval : {2147483648u, 4294967295u}) {
    SCOPED_TRACE(interval);
    TTimer& timer = NewTimer("t", 10);
    timer.SetEnabled(true);
    try {
      timer.SetInterval(interval);
      ADD_FAILURE() << "the interval was taken";
    } catch (const toolkit::EOutOfResources& error) {
      EXPECT_EQ(error.Message(), "No timers available");
    }
    EXPECT_FALSE(timer.Enabled());
    EXPECT_FALSE(timer.Running());
    EXPECT_EQ(timer.Interval(), interval);
    EXPECT_THROW(timer.SetEnabled(true), toolkit::EOutOfResources);
    EXPECT_FALSE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), interval);
    // A period the system accepts brings it back.
    timer.SetInterval(10);
    timer.SetEnabled(true);
    EXPECT_TRUE(timer.Running());
  }
}

TEST_F(TimerTest, NothingStartsWhileLoading) {
  TTimer& timer = NewTimer("t", 10);
  timer.BeginLoading();
  timer.SetEnabled(true);
  timer.SetInterval(20);
  timer.SetOnTimer([this](toolkit::Component*) { Record("t"); });
  EXPECT_FALSE(timer.Running());
  Widgets().Wait(100);
  EXPECT_TRUE(ticks_.empty());
  timer.EndLoading();
  EXPECT_TRUE(timer.Running());
  Widgets().Wait(20);
  EXPECT_EQ(ticks_, Ticks{"t@120"});
}

TEST_F(TimerTest, RefusalWhenLoadingEndsIsReportedThen) {
  TTimer& timer = NewTimer("t", 10);
  timer.BeginLoading();
  timer.SetInterval(3000000000u);
  timer.SetEnabled(true);
  EXPECT_THROW(timer.EndLoading(), toolkit::EOutOfResources);
  EXPECT_FALSE(timer.Enabled());
}

TEST_F(TimerTest, DestroyedTimersTickNoMore) {
  TTimer& killer = NewTimer("killer", 10, /*with_handler=*/false);
  auto victim = std::make_unique<TTimer>();
  victim->SetInterval(10);
  killer.SetOnTimer([&](toolkit::Component*) {
    Record("killer");
    victim.reset();
  });
  // Both fall due at 10; the killer's system timer is the older, so it ticks first.
  killer.SetEnabled(true);
  victim->SetOnTimer([this](toolkit::Component*) { Record("victim"); });
  ASSERT_TRUE(victim->Running());
  Widgets().Wait(15);
  EXPECT_EQ(victim, nullptr);
  EXPECT_EQ(ticks_, Ticks{"killer@10"});

  // The owner's destruction stops every timer it owns.
  ticks_.clear();
  toolkit::App().DestroyComponents();
  Widgets().Wait(100);
  EXPECT_TRUE(ticks_.empty());
}

// A tick whose error brings up the dialog runs the dialog's loop inside the wait that
// delivered it; the user may wait longer in there than the outer wait had left to go.
// Its timer does not tick in there: the periods missed make one tick once the tick has
// returned, and then the grid goes on; the clock never runs backwards.
TEST_F(TimerTest, ATickIsNotTickedIntoFromTheDialogItOpens) {
  errors::ErrorReport report;
  toolkit::App().SetReport(&report);
  toolkit::App().Initialize();
  TTimer& failing = NewTimer("failing", 5, /*with_handler=*/false);
  failing.SetOnTimer([this, failed = false](toolkit::Component*) mutable {
    Record("failing");
    if (!std::exchange(failed, true)) throw toolkit::Exception("first tick fails");
  });
  failing.SetEnabled(true);
  user_.steps = {"wait 50", "OK"};
  Widgets().Wait(10);
  EXPECT_EQ(user_.dialogs.size(), 1u);
  EXPECT_EQ(ticks_, (Ticks{"failing@5", "failing@55"}));
  EXPECT_EQ(Widgets().Now(), 55u);
  ticks_.clear();
  Widgets().Wait(5);
  EXPECT_EQ(ticks_, Ticks{"failing@60"});
  EXPECT_EQ(Widgets().Now(), 60u);
}

// A system timer that fails while it runs ends as one the system would not give: "No
// timers available" from the event loop, through the error report, Enabled off, and no
// tick after; the next switch-on starts a new system timer.
TEST_F(TimerTest, ASystemTimerThatFailsEndsWithNoTimersAvailable) {
  errors::ErrorReport report;
  toolkit::App().SetReport(&report);
  toolkit::App().Initialize();
  TTimer& timer = NewTimer("t", 10);
  timer.SetEnabled(true);
  Widgets().Wait(25);
  Widgets().FailTimers();
  user_.steps = {"OK"};
  Widgets().Wait(100);
  EXPECT_EQ(user_.dialogs, std::vector<std::string>{errors::DialogText(errors::DialogMessage("No timers available"))});
  EXPECT_EQ(ticks_, (Ticks{"t@10", "t@20"}));
  EXPECT_FALSE(timer.Enabled());
  EXPECT_FALSE(timer.Running());

  timer.SetEnabled(true);
  Widgets().Wait(10);
  EXPECT_EQ(ticks_, (Ticks{"t@10", "t@20", "t@135"}));
}

}  // namespace
}  // namespace unit
