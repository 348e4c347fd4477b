// The memo tick benchmarks (bench/memo_tick.h) on the Qt widget set, offscreen.
//   memo_tick_bench [--benchmark_...]
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>

#include "bench/memo_tick.h"
#include "toolkit/application.h"
#include "toolkit/modules.h"

void memobench::HandleWaitingEvents() { QCoreApplication::processEvents(); }

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  benchmark::Initialize(&argc, argv);
  QApplication application(argc, argv);
  toolkit::SetCommandLine({"memo_tick_bench"});
  toolkit::Modules::StartAll({toolkit::ToolkitModule()});
  toolkit::App().Initialize();
  memobench::RegisterMemoTickBenchmarks();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The pane's form belongs to the application, which the toolkit's end frees.
  toolkit::Modules::EndAll();
  return 0;
}
