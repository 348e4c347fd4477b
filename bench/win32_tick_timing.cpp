// Tick timing in the real Windows program (run under Wine by scripts/bench-windows):
// Marquill, on the Win32 widget set in this process, writes a 1,000-character text at an
// interval of 1 ms and of 10 ms, into an empty pane and into one that already holds 1M
// characters, once on its own timers (the fixed grid) and once, side by side in the same
// run, on a SetTimer timer as the widget set had before. The k-th tick is due at the
// moment the timer was made plus k intervals; for each run the program prints how late
// the ticks came (median, 99th percentile, the largest), the medians of the first and the
// last hundred (drift), and how many periods were missed (made one tick with the next).
// The 1M-character runs have word wrap on, so the view holds many rows (a tick costs the
// pane the same either way).
// First, the timers alone: 1,000 ticks that do nothing, on each kind, at each interval.
//   win32_tick_timing [--empty-pane-only]

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/marquill_app.h"
#include "marquill/form1.h"
#include "tests/support/forwarding_widgetset.h"
#include "toolkit/button.h"
#include "toolkit/checkbox.h"
#include "toolkit/edit.h"
#include "toolkit/memo.h"
#include "widgetsets/win32/win32_timer.h"
#include "widgetsets/win32/win32_widgetset.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kTicks = 1000;
constexpr std::size_t kFilled = 1'000'000;

enum class TimerKind { Grid, SetTimer };

struct Recording {
  Clock::time_point start;
  std::vector<Clock::time_point> ticks;
  std::vector<double> took;  // ms from a tick's start to its end
};
Recording recording;

double Milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

// A timer as the Win32 widget set made them before: SetTimer, on the system's clock.
class SetTimerTimer final : public toolkit::NativeTimer {
 public:
  SetTimerTimer(std::uint32_t period_ms, toolkit::TimerListener& listener)
      : id_(SetTimer(nullptr, 0, period_ms, &SetTimerTimer::Tick)) {
    Listeners()[id_] = &listener;
  }
  ~SetTimerTimer() override {
    KillTimer(nullptr, id_);
    Listeners().erase(id_);
  }
  bool Made() const { return id_ != 0; }

 private:
  static std::unordered_map<UINT_PTR, toolkit::TimerListener*>& Listeners() {
    static std::unordered_map<UINT_PTR, toolkit::TimerListener*> listeners;
    return listeners;
  }
  static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD) {
    const auto found = Listeners().find(id);
    if (found != Listeners().end()) found->second->Ticked();
  }
  UINT_PTR id_;
};

// Notes the moment each tick begins, then runs it.
class RecordingListener final : public toolkit::TimerListener {
 public:
  explicit RecordingListener(toolkit::TimerListener& inner) : inner_(inner) {}

 private:
  void OnTick() override {
    const Clock::time_point begun = Clock::now();
    recording.ticks.push_back(begun);
    inner_.Ticked();
    recording.took.push_back(Milliseconds(Clock::now() - begun));
  }
  void OnFailed() override { inner_.Failed(); }
  toolkit::TimerListener& inner_;
};

// The timer and the listener it owns, going together.
class RecordedTimer final : public toolkit::NativeTimer {
 public:
  RecordedTimer(std::unique_ptr<RecordingListener> listener, std::unique_ptr<toolkit::NativeTimer> timer)
      : listener_(std::move(listener)), timer_(std::move(timer)) {}

 private:
  std::unique_ptr<RecordingListener> listener_;
  std::unique_ptr<toolkit::NativeTimer> timer_;  // goes first
};

TimerKind timer_kind = TimerKind::Grid;

// The Win32 widget set, its timers recorded, made as the run asks.
class BenchWidgets final : public support::ForwardingWidgetSet {
 public:
  BenchWidgets() : ForwardingWidgetSet(win32set::Factory()()) {}
  std::unique_ptr<toolkit::NativeTimer> CreateTimer(std::uint32_t period_ms,
                                                    toolkit::TimerListener& listener) override {
    auto recorder = std::make_unique<RecordingListener>(listener);
    recording.ticks.clear();
    recording.took.clear();
    recording.start = Clock::now();
    std::unique_ptr<toolkit::NativeTimer> timer;
    if (timer_kind == TimerKind::Grid) {
      timer = Inner().CreateTimer(period_ms, *recorder);
    } else {
      auto set_timer = std::make_unique<SetTimerTimer>(period_ms, *recorder);
      if (set_timer->Made()) timer = std::move(set_timer);
    }
    if (!timer) return nullptr;
    return std::make_unique<RecordedTimer>(std::move(recorder), std::move(timer));
  }
};

std::string Filler(std::size_t characters) {
  const std::string line = "Testing Testing Testing ";
  std::string text;
  while (text.size() < characters) text += line;
  text.resize(characters);
  return text;
}

double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())))];
}

void Report(const char* timer, const char* pane, int interval_ms) {
  const std::vector<Clock::time_point>& at = recording.ticks;
  if (at.size() < 200) {
    std::printf("%-8s %-12s %2d ms: only %zu ticks\n", timer, pane, interval_ms, at.size());
    return;
  }
  const auto period = std::chrono::milliseconds(interval_ms);
  std::vector<double> late;
  // The timer's own precision: how late each tick began after the first due time that
  // followed the end of the tick before (what a repaint in between takes counts too).
  std::vector<double> woke;
  long long missed = 0;
  long long slot_before = 0;
  for (std::size_t k = 0; k < at.size(); ++k) {
    late.push_back(Milliseconds(at[k] - (recording.start + period * static_cast<int>(k + 1))));
    const long long slot = (at[k] - recording.start) / period;
    missed += std::max(0LL, slot - slot_before - 1);
    slot_before = slot;
    // The first due time after the tick before had ended.
    const Clock::time_point free =
        k == 0 ? recording.start
               : at[k - 1] + std::chrono::duration_cast<Clock::duration>(
                                 std::chrono::duration<double, std::milli>(recording.took[k - 1]));
    const Clock::time_point due = recording.start + period * ((free - recording.start) / period + 1);
    woke.push_back(Milliseconds(at[k] - due));
  }
  const std::vector<double> first(late.begin(), late.begin() + 100);
  const std::vector<double> last(late.end() - 100, late.end());
  std::printf("%-8s %-12s %2d ms  ticks %4zu  late: median %8.2f ms  p99 %8.2f ms  max %8.2f ms  "
              "first 100 median %8.2f ms  last 100 median %8.2f ms  periods missed %lld  "
              "a tick takes: median %6.3f ms  p99 %6.3f ms  |  after the next due time: median %6.3f ms  "
              "p99 %6.3f ms\n",
              timer, pane, interval_ms, at.size(), Percentile(late, 0.5), Percentile(late, 0.99),
              *std::max_element(late.begin(), late.end()), Percentile(first, 0.5), Percentile(last, 0.5), missed,
              Percentile(recording.took, 0.5), Percentile(recording.took, 0.99), Percentile(woke, 0.5),
              Percentile(woke, 0.99));
  std::fflush(stdout);
}

struct Run {
  TimerKind kind;
  bool filled;
  int interval_ms;
};
const Run kRuns[] = {
    {TimerKind::Grid, false, 1},     {TimerKind::SetTimer, false, 1}, {TimerKind::Grid, false, 10},
    {TimerKind::SetTimer, false, 10}, {TimerKind::Grid, true, 1},      {TimerKind::SetTimer, true, 1},
    {TimerKind::Grid, true, 10},     {TimerKind::SetTimer, true, 10},
};
std::size_t run_count = std::size(kRuns);
std::size_t next_run = 0;
bool running = false;
bool timers_alone_done = false;
std::string text_to_write;
std::string filler;

bool RunFinished() { return marquill::Form1 != nullptr && marquill::Form1->Start->Enabled(); }

void Step();

// Notes the moment each tick begins, and does nothing else.
class NotingListener final : public toolkit::TimerListener {
 private:
  void OnTick() override {
    const Clock::time_point now = Clock::now();
    recording.ticks.push_back(now);
    recording.took.push_back(0);
  }
  // No figures to give without ticks.
  void OnFailed() override {
    std::fputs("the system timer failed\n", stderr);
    std::exit(1);
  }
};

void TimersAlone() {
  for (const TimerKind kind : {TimerKind::Grid, TimerKind::SetTimer}) {
    for (const int interval_ms : {1, 10}) {
      NotingListener listener;
      recording.ticks.clear();
      recording.took.clear();
      recording.start = Clock::now();
      std::unique_ptr<toolkit::NativeTimer> timer;
      if (kind == TimerKind::Grid) {
        timer = win32set::Win32Timer::Start(static_cast<std::uint32_t>(interval_ms), listener);
      } else {
        timer = std::make_unique<SetTimerTimer>(static_cast<std::uint32_t>(interval_ms), listener);
      }
      const Clock::time_point give_up = Clock::now() + std::chrono::seconds(60);
      while (recording.ticks.size() < kTicks && Clock::now() < give_up) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
      }
      timer.reset();
      Report(kind == TimerKind::Grid ? "grid" : "SetTimer", "timer alone", interval_ms);
    }
  }
}

// Steps through the runs, from a thread timer of the program's own loop; nothing thrown
// may pass into the system's frames.
void CALLBACK Drive(HWND, UINT, UINT_PTR, DWORD) {
  // The timers alone are timed in a loop inside a step, which runs this again.
  static bool stepping = false;
  if (stepping) return;
  stepping = true;
  try {
    Step();
    stepping = false;
  } catch (const std::exception& error) {
    std::printf("the benchmark stopped: %s\n", error.what());
    std::fflush(stdout);
    std::_Exit(1);
  }
}

void Step() {
  if (!RunFinished()) return;
  marquill::TForm1& form = *marquill::Form1;
  if (running) {
    const Run& run = kRuns[next_run - 1];
    Report(run.kind == TimerKind::Grid ? "grid" : "SetTimer", run.filled ? "1M in pane" : "empty pane",
           run.interval_ms);
    running = false;
  }
  if (!timers_alone_done) {
    timers_alone_done = true;
    TimersAlone();
  }
  if (next_run == run_count) {
    form.Close();
    return;
  }
  const Run& run = kRuns[next_run++];
  form.Memo1->Lines().Clear();
  form.CheckBox1->SetChecked(run.filled);
  if (run.filled) {
    form.Memo1->SetWordWrap(true);
    form.Memo1->SetText(filler);
  }
  form.Edit1->SetText(text_to_write);
  form.Edit2->SetText(std::to_string(run.interval_ms));
  timer_kind = run.kind;
  running = true;
  // What a click on Start runs, called straight: the grid's origin is the timer's making.
  form.StartClick(nullptr);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc > 1 && std::wstring_view(argv[1]) == L"--empty-pane-only") run_count = 4;
  text_to_write = Filler(kTicks);
  filler = Filler(kFilled);
  recording.ticks.reserve(kTicks * 2);
  std::printf("high-resolution waitable timer: %s\n", win32set::Win32Timer::HighResolution() ? "yes" : "no");
  const UINT_PTR driver = SetTimer(nullptr, 0, 200, &Drive);
  const int code = app::RunMarquill([] { return std::make_unique<BenchWidgets>(); }, {"win32_tick_timing"});
  KillTimer(nullptr, driver);
  return code;
}
