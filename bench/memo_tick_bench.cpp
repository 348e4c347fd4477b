// The memo tick benchmarks (bench/memo_tick.h) on the Qt widget set, offscreen.
//   memo_tick_bench [--benchmark_...]
#include <QApplication>
#include <QCoreApplication>

#include "bench/memo_tick.h"
#include "widgetsets/qt/qt_widgetset.h"

void memobench::HandleWaitingEvents() { QCoreApplication::processEvents(); }

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt leaves the --benchmark_ arguments alone for the benchmark library.
  QApplication application(argc, argv);
  return memobench::RunMemoTickBenchmarks(argc, argv, "memo_tick_bench", qtset::Factory());
}
