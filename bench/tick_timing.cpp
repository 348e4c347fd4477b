// Tick timing in the real Qt program (run by hand, offscreen unless QT_QPA_PLATFORM says
// otherwise): Marquill writes a 1,000-character text at an interval of 10 ms and of 1 ms,
// into an empty pane and into one that already holds 1M characters, driven as a user
// would (type, start). The k-th tick is due at the moment Start was clicked plus
// k intervals; for each run the program prints how late the ticks came (median, 99th
// percentile, the largest), how late the first and the last ten came (drift), and the
// resident bytes the program took for each character put into the pane.
//   tick_timing

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/marquill_app.h"
#include "bench/qt_program_run.h"
#include "bench/resident_memory.h"
#include "marquill/form1.h"
#include "tests/gui/gui_driver.h"
#include "toolkit/memo.h"
#include "toolkit/timer.h"
#include "widgetsets/qt/qt_widgetset.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kTicks = 1000;
constexpr std::size_t kFilled = 1'000'000;

std::string Filler(std::size_t characters) {
  const std::string line = "Testing Testing Testing ";
  std::string text;
  while (text.size() < characters) text += line;
  text.resize(characters);
  return text;
}

double Microseconds(Clock::duration duration) { return std::chrono::duration<double, std::micro>(duration).count(); }

void Report(const char* what, int interval_ms, Clock::time_point start, const std::vector<Clock::time_point>& at) {
  std::vector<double> late;
  for (std::size_t k = 0; k < at.size(); ++k) {
    late.push_back(Microseconds(at[k] - (start + std::chrono::milliseconds(interval_ms) * static_cast<int>(k + 1))));
  }
  if (late.empty()) return;
  const auto mean = [](auto first, auto last) {
    double sum = 0;
    for (auto it = first; it != last; ++it) sum += *it;
    return sum / static_cast<double>(last - first);
  };
  const double first_ten = mean(late.begin(), late.begin() + std::min<std::ptrdiff_t>(10, std::ssize(late)));
  const double last_ten = mean(late.end() - std::min<std::ptrdiff_t>(10, std::ssize(late)), late.end());
  const double at_last = late.back();
  std::vector<double> sorted = late;
  std::sort(sorted.begin(), sorted.end());
  const auto percentile = [&](double p) {
    return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(p * static_cast<double>(sorted.size())))];
  };
  // Where the process was held up for longer than a period, the periods missed came as
  // one tick: each such tick makes every later one an interval later than its number says.
  const auto period = std::chrono::milliseconds(interval_ms);
  long long missed = 0;
  long long slot_before = 0;
  std::vector<double> into_slot;
  for (const Clock::time_point tick : at) {
    const long long slot = (tick - start) / period;
    missed += std::max(0LL, slot - slot_before - 1);
    slot_before = slot;
    into_slot.push_back(Microseconds((tick - start) % period));
  }
  std::sort(into_slot.begin(), into_slot.end());
  std::printf("%-22s %2d ms  ticks %4zu  late: median %8.1f us  p99 %8.1f us  max %9.1f us  "
              "first ten %8.1f us  last ten %8.1f us  k=%zu %8.1f us  |  periods missed %lld, "
              "late into its own period: median %7.1f us  p99 %7.1f us\n",
              what, interval_ms, at.size(), percentile(0.5), percentile(0.99), sorted.back(), first_ten, last_ten,
              at.size(), at_last, missed, into_slot[into_slot.size() / 2],
              into_slot[std::min(into_slot.size() - 1, into_slot.size() * 99 / 100)]);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  std::vector<Clock::time_point> recorded;
  recorded.reserve(kTicks * 2);

  const QString text = QString::fromStdString(Filler(kTicks));
  const std::string filler = Filler(kFilled);
  struct Run {
    const char* what;
    int interval_ms;
    bool filled;
  };
  static const Run kRuns[] = {
      {"empty pane", 10, false}, {"empty pane", 1, false}, {"1M characters in pane", 10, true},
      {"1M characters in pane", 1, true}};
  Clock::time_point start;
  gui::Script script;
  for (const Run& run : kRuns) {
    script
        .When(std::string("start: ") + run.what, [] { return gui::IsShownAndActive(gui::MainWindow()) && bench::RunFinished(); },
              [&, run] {
                bench::RecordTicks(recorded);
                gui::Click(gui::Control("Clean"));
                if (run.filled) {
                  const long before = bench::ResidentBytes();
                  marquill::Form1->Memo1->SetText(filler);
                  std::printf("resident bytes per character put into the pane: %.2f\n",
                              double(bench::ResidentBytes() - before) / double(kFilled));
                }
                gui::ReplaceText(gui::Control("Edit1"), text);
                gui::ReplaceText(gui::Control("Edit2"), QString::number(run.interval_ms));
                recorded.clear();
                // What a click on Start runs, called straight, so that the grid's origin
                // is known to the microsecond (a simulated click takes about a millisecond).
                start = Clock::now();
                marquill::Form1->StartClick(nullptr);
              })
        .When(
            std::string("finished: ") + run.what, [] { return bench::RunFinished(); },
            [&, run] { Report(run.what, run.interval_ms, start, recorded); }, 60000);
  }
  script.Then("close", [] { gui::MainWindow()->close(); });
  script.RunInNextApplication();
  const int code = app::RunMarquill(qtset::Factory(), {argv[0]});
  static_cast<void>(argc);
  return code;
}
