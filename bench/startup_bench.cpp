// Start-up, side by side: the time from starting the process to its window shown (and
// drawn once), and the process's peak resident memory, for Marquill and for a bare Qt
// Widgets program with one empty window. Each iteration starts the program afresh.
// The programs run on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise.
//   startup_bench [--benchmark_...]
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kTimeLimitMs = 20000;

struct Start {
  bool ok = false;
  double seconds = 0;
  long peak_rss_kib = 0;
  std::string error;
};

// Starts the program, waits for its "shown" line (bounded) and for its end.
Start StartOnce(const char* program) {
  Start start;
  int out[2];
  if (pipe(out) != 0) {
    start.error = "no pipe";
    return start;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, out[1]);
  char* argv[] = {const_cast<char*>(program), nullptr};
  pid_t child = 0;
  const auto begin = std::chrono::steady_clock::now();
  const int spawned = posix_spawn(&child, program, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    start.error = std::string("cannot start ") + program;
    return start;
  }
  std::string seen;
  pollfd waiting{out[0], POLLIN, 0};
  while (seen.find("shown\n") == std::string::npos) {
    const auto elapsed = std::chrono::steady_clock::now() - begin;
    const int left = kTimeLimitMs - static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
    if (left <= 0 || poll(&waiting, 1, left) <= 0) break;
    char buffer[256];
    const ssize_t got = read(out[0], buffer, sizeof buffer);
    if (got <= 0) break;
    seen.append(buffer, static_cast<std::size_t>(got));
  }
  const auto end = std::chrono::steady_clock::now();
  close(out[0]);
  const bool shown = seen.find("shown\n") != std::string::npos;
  if (!shown) kill(child, SIGKILL);
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  start.ok = shown && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  start.seconds = std::chrono::duration<double>(end - begin).count();
  start.peak_rss_kib = usage.ru_maxrss;
  if (!start.ok) start.error = std::string(program) + " did not show its window";
  return start;
}

void BM_StartUp(benchmark::State& state, const char* program) {
  long peak_sum = 0;
  long peak_max = 0;
  for (auto _ : state) {
    const Start start = StartOnce(program);
    if (!start.ok) {
      state.SkipWithError(start.error.c_str());
      return;
    }
    state.SetIterationTime(start.seconds);
    peak_sum += start.peak_rss_kib;
    peak_max = std::max(peak_max, start.peak_rss_kib);
  }
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_sum) / static_cast<double>(state.iterations()) / 1024.0;
  state.counters["peak_rss_max_MiB"] = static_cast<double>(peak_max) / 1024.0;
}

// Each program runs its own batch; main starts both once, untimed, so that neither pays
// for a cold file cache.
BENCHMARK_CAPTURE(BM_StartUp, marquill, STARTUP_PROBE_MARQUILL)
    ->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartUp, bare_qt_window, STARTUP_PROBE_BARE_QT)
    ->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  benchmark::Initialize(&argc, argv);
  // Warm the file cache for both, untimed.
  StartOnce(STARTUP_PROBE_MARQUILL);
  StartOnce(STARTUP_PROBE_BARE_QT);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
