#include "tests/timers/timer_contract.h"

#include <cstddef>
#include <thread>
#include <vector>

namespace timers {

namespace {

using namespace std::chrono_literals;
using std::chrono::nanoseconds;

const std::function<bool()> kNever = [] { return false; };

// Notes when each tick came, on the platform's clock, and each failure, and whether any
// came on another thread than the one that made the listener.
class Recorder final : public toolkit::TimerListener {
 public:
  explicit Recorder(Platform& platform) : platform_(platform) {}

  std::vector<nanoseconds> ticks;
  int failures = 0;
  int off_thread = 0;
  std::function<void()> on_tick;
  std::function<void()> on_failed;

 private:
  void OnTick() override {
    NoteThread();
    ticks.push_back(platform_.Now());
    if (on_tick) on_tick();
  }
  void OnFailed() override {
    NoteThread();
    ++failures;
    if (on_failed) on_failed();
  }
  void NoteThread() {
    if (std::this_thread::get_id() != thread_) ++off_thread;
  }

  Platform& platform_;
  const std::thread::id thread_ = std::this_thread::get_id();
};

// The grid slot of each tick: 1 for the first period after the start, and so on.
std::vector<long long> Slots(const std::vector<nanoseconds>& ticks, nanoseconds start, nanoseconds period) {
  std::vector<long long> slots;
  for (const nanoseconds at : ticks) slots.push_back((at - start) / period);
  return slots;
}

}  // namespace

std::string MakerName(const testing::TestParamInfo<PlatformMaker>& info) { return info.param.name; }

void PrintTo(const PlatformMaker& maker, std::ostream* out) { *out << maker.name; }

// The k-th tick is due at the start plus k periods, and never comes before. A tick held
// up by a busy handler for 2.6 periods comes once the handler is done, as one tick for the
// periods missed, and the ticks after it fall on the grid of the start again, not 2.6
// periods after the late one, where a timer that restarts its period would put them (0.6
// of a period into their slots). Most of them, not all: a loaded machine may hold one up.
TEST_P(TimerContract, TicksKeepToTheGridOfTheStartAndMissedPeriodsMakeOneTick) {
  constexpr std::chrono::milliseconds kPeriod{100};
  Recorder recorder(Timers());
  recorder.on_tick = [&] {
    if (recorder.ticks.size() == 2) Timers().Busy(kPeriod * 26 / 10);
  };
  Timers().RunUntil(kNever, 50ms);  // what the platform had left to do, a window's paint, goes first
  const nanoseconds start = Timers().Now();
  std::unique_ptr<toolkit::NativeTimer> timer = Timers().Start(kPeriod.count(), recorder);
  ASSERT_NE(timer, nullptr);
  ASSERT_TRUE(Timers().RunUntil([&] { return recorder.ticks.size() >= 8; }, kPatience));
  timer.reset();

  const std::vector<long long> slots = Slots(recorder.ticks, start, kPeriod);
  EXPECT_GE(slots[0], 1) << "no tick before its due time";
  EXPECT_GE(slots[2], slots[1] + 2) << "the late tick comes once the busy handler is done";
  for (std::size_t k = 1; k < slots.size(); ++k) {
    EXPECT_GT(slots[k], slots[k - 1]) << "tick " << k << ": never two ticks in one slot";
  }
  int on_grid = 0;
  for (std::size_t k = 3; k < recorder.ticks.size(); ++k) {
    on_grid += (recorder.ticks[k] - start) % kPeriod < kPeriod / 2 ? 1 : 0;
  }
  EXPECT_GE(on_grid, 3) << "of " << recorder.ticks.size() - 3 << " ticks after the late one, in the first half of "
                        << "their slots";
  EXPECT_EQ(recorder.off_thread, 0);
}

// A tick that runs a loop of its own, as the error dialog's, is not ticked into from
// inside it, while other timers tick there; what fell due meanwhile comes as one tick
// once it has returned, and then the grid goes on.
TEST_P(TimerContract, ATickIsNotTickedIntoFromALoopInsideIt) {
  constexpr std::chrono::milliseconds kPeriod{20};
  Recorder other(Timers());
  std::unique_ptr<toolkit::NativeTimer> other_timer = Timers().Start(2, other);
  Recorder looping(Timers());
  std::size_t other_inside = 0;
  nanoseconds returned{};
  looping.on_tick = [&] {
    if (looping.ticks.size() != 1) return;
    const std::size_t before = other.ticks.size();
    // Long enough for several periods of the looping timer to fall due in there.
    Timers().RunUntil([&] { return other.ticks.size() >= before + 40; }, kPatience);
    other_inside = other.ticks.size() - before;
    EXPECT_EQ(looping.ticks.size(), 1u) << "ticked into from inside its own tick";
    returned = Timers().Now();
  };
  const nanoseconds start = Timers().Now();
  std::unique_ptr<toolkit::NativeTimer> looping_timer = Timers().Start(kPeriod.count(), looping);
  ASSERT_NE(other_timer, nullptr);
  ASSERT_NE(looping_timer, nullptr);
  ASSERT_TRUE(Timers().RunUntil([&] { return looping.ticks.size() >= 4; }, kPatience));
  looping_timer.reset();
  other_timer.reset();

  EXPECT_GE(other_inside, 40u) << "other timers tick inside the loop";
  EXPECT_GE(looping.ticks[1], returned) << "the tick owed comes after the tick has returned";
  const std::vector<long long> slots = Slots(looping.ticks, start, kPeriod);
  for (std::size_t k = 2; k < slots.size(); ++k) {
    EXPECT_GT(slots[k], slots[k - 1]) << "tick " << k << ": the periods missed made more than one tick";
  }
  EXPECT_EQ(looping.off_thread + other.off_thread, 0);
}

// Destroying a timer stops it at once: from inside its own tick; from inside another
// timer's tick when a tick of its own falls due at the same time, and may be waiting in
// the loop already; and between ticks.
TEST_P(TimerContract, NoTickComesAfterTheTimerIsDestroyed) {
  Recorder once(Timers());
  std::unique_ptr<toolkit::NativeTimer> once_timer = Timers().Start(1, once);
  once.on_tick = [&] { once_timer.reset(); };
  Recorder killer(Timers());
  Recorder victim(Timers());
  std::unique_ptr<toolkit::NativeTimer> victim_timer;
  std::size_t victim_ticks_when_killed = 0;
  killer.on_tick = [&] {
    if (killer.ticks.size() != 3) return;
    victim_ticks_when_killed = victim.ticks.size();
    victim_timer.reset();
  };
  std::unique_ptr<toolkit::NativeTimer> killer_timer = Timers().Start(1, killer);
  victim_timer = Timers().Start(1, victim);
  Recorder repeating(Timers());
  std::unique_ptr<toolkit::NativeTimer> repeating_timer = Timers().Start(1, repeating);
  ASSERT_NE(once_timer, nullptr);
  ASSERT_NE(killer_timer, nullptr);
  ASSERT_NE(victim_timer, nullptr);
  ASSERT_NE(repeating_timer, nullptr);
  ASSERT_TRUE(Timers().RunUntil(
      [&] { return !once.ticks.empty() && killer.ticks.size() >= 3 && repeating.ticks.size() >= 3; }, kPatience));
  repeating_timer.reset();
  const std::size_t repeated = repeating.ticks.size();
  Timers().RunUntil(kNever, 50ms);
  killer_timer.reset();

  EXPECT_EQ(once.ticks.size(), 1u) << "destroyed inside its own tick";
  EXPECT_EQ(victim.ticks.size(), victim_ticks_when_killed) << "destroyed inside another timer's tick";
  EXPECT_EQ(repeating.ticks.size(), repeated) << "destroyed between ticks";
}

// The longest period the toolkit asks for is taken as it is.
TEST_P(TimerContract, TakesTheLongestPeriod) {
  Recorder recorder(Timers());
  std::unique_ptr<toolkit::NativeTimer> timer = Timers().Start(toolkit::kLongestTimerPeriod, recorder);
  ASSERT_NE(timer, nullptr);
  Timers().RunUntil(kNever, 20ms);
  timer.reset();
  EXPECT_TRUE(recorder.ticks.empty());
  EXPECT_EQ(recorder.failures, 0);
}

// A timer whose system wait fails says so once, and ticks no more. That comes like a
// tick: from the event loop of the thread that made the timer, and not while a tick of
// the timer runs (here it fails inside the second, which runs a loop of its own for ten
// periods); its listener may drop the timer right there, as the toolkit does.
TEST_P(TimerContract, ATimerWhoseWaitFailsSaysSoOnceAndTicksNoMore) {
  for (const bool dropped_when_told : {false, true}) {
    SCOPED_TRACE(dropped_when_told ? "dropped when told" : "kept");
    Recorder recorder(Timers());
    std::unique_ptr<toolkit::NativeTimer> timer = Timers().Start(5, recorder);
    ASSERT_NE(timer, nullptr);
    bool breaks = true;
    int failures_inside = -1;
    recorder.on_tick = [&] {
      if (recorder.ticks.size() != 2) return;
      breaks = Timers().Break(*timer);
      Timers().RunUntil(kNever, 50ms);
      failures_inside = recorder.failures;
    };
    if (dropped_when_told) recorder.on_failed = [&] { timer.reset(); };
    ASSERT_TRUE(Timers().RunUntil(
        [&] { return recorder.ticks.size() >= 2 && (!breaks || recorder.failures > 0); }, kPatience));
    if (!breaks) GTEST_SKIP() << "this timer's source has no wait that can fail";
    Timers().RunUntil(kNever, 50ms);
    timer.reset();

    EXPECT_EQ(failures_inside, 0) << "told inside its own tick";
    EXPECT_EQ(recorder.failures, 1);
    EXPECT_EQ(recorder.ticks.size(), 2u) << "ticked after it failed";
    EXPECT_EQ(recorder.off_thread, 0);
  }
}

}  // namespace timers
