// The memo tick benchmarks (bench/memo_tick.h) on the Win32 widget set, under Wine or on
// Windows.
//   wine build-windows/bench/win32_memo_tick_bench.exe [--benchmark_...]   (scripts/bench-windows)
#include <benchmark/benchmark.h>

#include "bench/memo_tick.h"
#include "toolkit/application.h"
#include "toolkit/modules.h"
#include "widgetsets/win32/win32_api.h"

void memobench::HandleWaitingEvents() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  toolkit::SetCommandLine({"win32_memo_tick_bench"});
  toolkit::Modules::StartAll({toolkit::ToolkitModule()});
  toolkit::App().Initialize();
  memobench::RegisterMemoTickBenchmarks();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The pane's form belongs to the application, which the toolkit's end frees.
  toolkit::Modules::EndAll();
  return 0;
}
