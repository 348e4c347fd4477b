// Qt ticks against their grid, our timer (a timerfd on Qt's loop) and a precise QTimer side
// by side in one run (offscreen): 300 ticks at 1 ms and at 10 ms, each run once idle and
// once with every 50th tick held up by a busy loop of one and a half periods. The k-th
// tick is due at the start plus k periods; the counters give how late the ticks came
// (median, 99th percentile, the last one: drift), the periods missed, and how late each
// came into its own period (the wake-up).
//   timer_bench [--benchmark_repetitions=5 --benchmark_report_aggregates_only=true]
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "toolkit/application.h"
#include "toolkit/modules.h"
#include "toolkit/program.h"
#include "toolkit/widgetset.h"
#include "widgetsets/qt/qt_widgetset.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kTicks = 300;
constexpr int kBusyEvery = 50;

enum class Kind { Ours, PreciseQTimer };

class Recorder final : public toolkit::TimerListener {
 public:
  Recorder(std::chrono::milliseconds period, bool busy) : period_(period), busy_(busy) { at.reserve(kTicks); }
  void Tick() {
    at.push_back(Clock::now());
    if (busy_ && at.size() % kBusyEvery == 0) {
      const Clock::time_point until = Clock::now() + period_ * 3 / 2;
      while (Clock::now() < until) {
      }
    }
  }
  std::vector<Clock::time_point> at;

 private:
  void OnTick() override { Tick(); }
  // No figures to give without ticks.
  void OnFailed() override {
    std::fputs("the system timer failed\n", stderr);
    std::exit(1);
  }
  std::chrono::milliseconds period_;
  bool busy_;
};

double Microseconds(Clock::duration duration) { return std::chrono::duration<double, std::micro>(duration).count(); }

void BM_TickLateness(benchmark::State& state) {
  const auto kind = static_cast<Kind>(state.range(0));
  const std::chrono::milliseconds period(state.range(1));
  const bool busy = state.range(2) != 0;
  for (auto _ : state) {
    Recorder recorder(period, busy);
    std::unique_ptr<toolkit::NativeTimer> ours;
    std::unique_ptr<QTimer> theirs;
    const Clock::time_point start = Clock::now();
    if (kind == Kind::Ours) {
      ours = toolkit::App().Widgets().CreateTimer(static_cast<std::uint32_t>(period.count()), recorder);
    } else {
      theirs = std::make_unique<QTimer>();
      theirs->setTimerType(Qt::PreciseTimer);
      theirs->setInterval(period);
      QObject::connect(theirs.get(), &QTimer::timeout, theirs.get(), [&recorder] { recorder.Tick(); });
      theirs->start();
    }
    const Clock::time_point give_up = start + period * kTicks * 3 + std::chrono::seconds(5);
    while (recorder.at.size() < kTicks && Clock::now() < give_up) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    ours.reset();
    theirs.reset();

    std::vector<double> late;
    std::vector<double> into_period;
    long long missed = 0;
    long long slot_before = 0;
    for (std::size_t k = 0; k < recorder.at.size(); ++k) {
      late.push_back(Microseconds(recorder.at[k] - (start + period * static_cast<int>(k + 1))));
      const long long slot = (recorder.at[k] - start) / period;
      missed += std::max(0LL, slot - slot_before - 1);
      slot_before = slot;
      into_period.push_back(Microseconds((recorder.at[k] - start) % period));
    }
    if (late.empty()) continue;
    const double last = late.back();
    std::sort(late.begin(), late.end());
    std::sort(into_period.begin(), into_period.end());
    state.counters["late_median_us"] = late[late.size() / 2];
    state.counters["late_p99_us"] = late[late.size() * 99 / 100];
    state.counters["late_last_us"] = last;
    state.counters["periods_missed"] = static_cast<double>(missed);
    state.counters["wake_median_us"] = into_period[into_period.size() / 2];
  }
  state.SetLabel(kind == Kind::Ours ? "ours (timerfd)" : "precise QTimer");
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  benchmark::Initialize(&argc, argv);
  toolkit::SetCommandLine({"timer_bench"});
  toolkit::Modules::StartAll({toolkit::ToolkitModule(qtset::Factory())});
  toolkit::App().Initialize();
  benchmark::RegisterBenchmark("BM_TickLateness", BM_TickLateness)
      ->ArgsProduct({{0, 1}, {1, 10}, {0, 1}})
      ->ArgNames({"timer", "ms", "busy"})
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  toolkit::Modules::EndAll();
  return 0;
}
