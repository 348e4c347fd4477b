// An hour of typing through the real program (run by hand, never in CI): Marquill types a
// text of about 550 characters at an interval of 1 ms, and the moment a run ends
// the next text is typed into Edit1 and Start pressed again, so that the pane only ever
// grows. Every minute one line of figures is written (a CSV file): the resident memory,
// the process's file descriptors or handles, the characters the pane holds, and how late
// that minute's ticks came. At the end the pane's text, read from the platform's own
// control, is compared with everything typed, character for character, and the verdicts
// are printed: nothing lost, memory flat after the text's own growth, lateness the same
// at the end as at the beginning, no descriptor or handle growth. Any that fails fails
// the soak's exit code.
//
// Shared by the soak programs of the widget sets: each runs the program on its widget set
// and calls Poll from inside the program's event loop every few milliseconds, with a
// Platform that reads the process and the pane as only it can.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace soak {

using Clock = std::chrono::steady_clock;

struct Options {
  std::chrono::seconds duration{3600};
  std::chrono::seconds sample_every{60};
  std::uint32_t interval_ms = 1;
  // Word wrap, switched on before the first Start: the Win32 pane measures its one long
  // line again on every tick when it does not wrap.
  bool wrap = true;
  std::string csv_path = "soak.csv";
};

struct Platform {
  const char* name;          // "Qt", "Win32"
  const char* handles_name;  // "fds", "handles"
  std::function<long long()> resident_bytes;
  std::function<long long()> handles;
  // The pane's whole text as the platform's control holds it, in UTF-8.
  std::function<std::string()> pane_text;
  // Closes the main window, which ends the program.
  std::function<void()> close;
};

// Reads the command line: --minutes N (or --seconds N), --interval MS, --no-wrap,
// --csv FILE. Prints the usage and returns false on anything else.
bool ParseOptions(int argc, char** argv, Options& options);

// The text of the run with this number: about 550 characters of plain words,
// accented letters (precomposed and combined), flags, joined emoji, Hangul and Devanagari
// clusters; each run starts at another place of the mix.
std::string RunText(std::uint64_t run);

class Soak {
 public:
  Soak(Options options, Platform platform);
  ~Soak();
  Soak(const Soak&) = delete;
  Soak& operator=(const Soak&) = delete;

  // One look at the program: once the main window is up, takes over its timer's handler
  // (to time the ticks), and whenever no run is going starts the next, samples the
  // minute that has passed, or ends the soak.
  void Poll();
  bool Finished() const { return finished_; }
  // 0 when nothing was lost and every verdict passed; 1 otherwise.
  int ExitCode() const { return lost_ || !failed_verdicts_.empty() ? 1 : 0; }

 private:
  struct Sample {
    double minutes = 0;
    long long resident = 0;
    long long handles = 0;
    std::uint64_t characters = 0;
    std::uint64_t ticks = 0;
    double late_median_us = 0;
    double late_p99_us = 0;
    double into_period_median_us = 0;
    double into_period_p99_us = 0;
    std::uint64_t periods_missed = 0;
  };

  void Begin();
  void OnTick();
  void EndRun();
  void StartRun();
  void TakeSample();
  void Finish();
  bool PaneHoldsEverythingTyped();
  void PrintVerdicts();

  Options options_;
  Platform platform_;
  std::FILE* csv_ = nullptr;
  bool begun_ = false;
  bool finished_ = false;
  bool lost_ = false;
  std::vector<std::string> failed_verdicts_;
  Clock::time_point began_;
  Clock::time_point last_sample_;
  long long resident_at_begin_ = 0;

  // The run going on, if any.
  bool run_on_ = false;
  std::uint64_t runs_ = 0;
  std::uint64_t run_characters_ = 0;
  Clock::time_point run_start_;
  std::vector<Clock::time_point> run_ticks_;

  // Everything typed so far, counted (the text itself is made again at the end, so that
  // the soak's own memory does not grow with it).
  std::uint64_t characters_typed_ = 0;
  std::uint64_t units_typed_ = 0;  // UTF-16 units, as the memo counts its length

  // The minute being measured.
  std::vector<double> late_us_;
  std::vector<double> into_period_us_;
  std::uint64_t periods_missed_ = 0;

  std::vector<Sample> samples_;
};

}  // namespace soak
