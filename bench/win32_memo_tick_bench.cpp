// The memo tick benchmarks (bench/memo_tick.h) on the Win32 widget set, under Wine or on
// Windows.
//   wine build-windows/bench/win32_memo_tick_bench.exe [--benchmark_...]   (scripts/bench-windows)
#include "bench/memo_tick.h"
#include "bench/win32_messages.h"
#include "widgetsets/win32/win32_api.h"
#include "widgetsets/win32/win32_widgetset.h"

void memobench::HandleWaitingEvents() { bench::HandleWaitingMessages(); }

int main(int argc, char** argv) { return memobench::RunMemoTickBenchmarks(argc, argv, "win32_memo_tick_bench", win32set::Factory()); }
