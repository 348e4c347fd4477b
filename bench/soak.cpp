/*
 * Drives the real form through run after run of generated text and measures it from inside its own
 * event loop. Poll is the state machine: the first call that finds the form ready runs Begin, and
 * after that the form's timer being enabled means a run is going, while the timer being off closes
 * that run and starts the next or finishes. Each tick only stores a time; EndRun turns those times
 * into lateness figures, TakeSample folds them into one line and empties them, and PrintVerdicts
 * compares early samples with late ones. Since a run's text depends only on its number, the final
 * check builds everything typed again from the count of runs.
 */
#include "bench/soak.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "marquill/characters.h"
#include "marquill/form1.h"
#include "toolkit/application.h"
#include "toolkit/checkbox.h"
#include "toolkit/edit.h"
#include "toolkit/memo.h"
#include "toolkit/timer.h"

namespace soak {

namespace {

// The mix the runs are made of. Each piece ends in a space, so that no character joins
// two pieces and wrapping has words to break at.
constexpr std::string_view kPieces[] = {
    "Testing ",
    "caf\xC3\xA9 ",                                                                  // é precomposed
    "cafe\xCC\x81 ",                                                                 // e + combining acute
    "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7 ",                                             // a flag
    "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7 ",     // a joined family
    "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD ",                                             // thumbs up, skin tone
    "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4 ",                                         // Hangul syllables
    "\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7\xE0\xA4\xBF ",                             // a Devanagari cluster
    "\xE6\x97\xA5\xE6\x9C\xAC ",                                                     // CJK
    "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D ",                                             // Hebrew, right to left
    "Marquill types ",
    "\xC3\x9C" "n\xC3\xAF" "c\xC3\xB6" "d\xC3\xA9 ",
};
constexpr std::size_t kPiecesPerRun = 100;

// UTF-16 units of valid UTF-8: one per sequence, two for a four-byte one.
std::uint64_t Utf16Units(std::string_view utf8) {
  // Continuation bytes (10xxxxxx) add nothing, and a lead byte from 0xF0 up stands for a surrogate
  // pair. The flag piece is two four-byte sequences and a space, so 2 + 2 + 1 = 5 units. EndRun
  // compares the running total with the memo's length.
  std::uint64_t units = 0;
  for (char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0u) != 0x80u) units += byte >= 0xF0 ? 2 : 1;
  }
  return units;
}

// Takes the value at index p * n, cut to a whole number and capped at the last one: of 10 values,
// p 0.5 gives index 5 and p 0.99 index 9, the largest. nth_element reorders the caller's vector,
// so pass only values whose order no longer matters.
double Percentile(std::vector<double>& values, double p) {
  if (values.empty()) return 0;
  const auto at = std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())));
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
  return values[at];
}

double Microseconds(Clock::duration duration) { return std::chrono::duration<double, std::micro>(duration).count(); }

// Accepts a whole decimal number above zero and nothing after it: "5s", "0", "-3" and an empty
// argument are refused. The value is written even when the answer is false.
bool Positive(const char* text, long long& value) {
  char* end = nullptr;
  value = std::strtoll(text, &end, 10);
  return end != text && *end == '\0' && value > 0;
}

}  // namespace

// An option whose value is absent or refused matches no branch and falls to the usage message.
// Options read before the bad one have already been stored by then.
bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    long long value = 0;
    const bool has_value = i + 1 < argc;
    if ((arg == "--minutes" || arg == "--seconds") && has_value && Positive(argv[i + 1], value)) {
      // Both spellings end up in seconds: --minutes 2 stores 120.
      options.duration = std::chrono::seconds(arg == "--minutes" ? value * 60 : value);
      ++i;
    } else if (arg == "--sample-seconds" && has_value && Positive(argv[i + 1], value)) {
      options.sample_every = std::chrono::seconds(value);
      // Steps over the value, which would otherwise be read as an option of its own.
      ++i;
    } else if (arg == "--interval" && has_value && Positive(argv[i + 1], value) && value <= 100000) {
      options.interval_ms = static_cast<std::uint32_t>(value);
      ++i;
    } else if (arg == "--no-wrap") {
      options.wrap = false;
    } else if (arg == "--csv" && has_value) {
      // Whatever follows is taken as the file name, even if it begins with dashes.
      options.csv_path = argv[++i];
    } else {
      std::fprintf(stderr,
                   "usage: %s [--minutes N | --seconds N] [--sample-seconds N] [--interval MS] [--no-wrap] "
                   "[--csv FILE]\n",
                   argv[0]);
      return false;
    }
  }
  return true;
}

std::string RunText(std::uint64_t run) {
  std::string text;
  constexpr std::size_t kCount = std::size(kPieces);
  // The run number sets both the first piece and the stride. With 12 pieces, run 0 goes 0, 1, 2
  // and so on, run 1 goes 5, 7, 9, 11, 1, 3, and run 2 goes 10, 1, 4, 7 before repeating. Nothing
  // but the number may influence the result, because PaneHoldsEverythingTyped calls this again to
  // learn what was typed.
  for (std::size_t i = 0; i < kPiecesPerRun; ++i) text += kPieces[(run * 5 + i * (1 + run % 3)) % kCount];
  return text;
}

Soak::Soak(Options options, Platform platform) : options_(std::move(options)), platform_(std::move(platform)) {}

Soak::~Soak() {
  // Still open here only if the program ended before Finish, which closes the file and sets the
  // pointer to null.
  if (csv_ != nullptr) std::fclose(csv_);
}

void Soak::Poll() {
  if (finished_) return;
  marquill::TForm1* form = marquill::Form1;
  // The first polls can come before the form is built and made the main one; they do nothing and
  // leave the soak not begun.
  if (form == nullptr || form->Timer1 == nullptr || form->Memo1 == nullptr || !toolkit::HasApplication() ||
      toolkit::App().MainForm() != form) {
    return;
  }
  if (!begun_) Begin();
  const Clock::time_point now = Clock::now();
  if (form->Timer1->Enabled()) {
    // Sampled while a run goes, once its first tick came: its timer is open then, and the
    // run before's has long gone, so every sample counts the same descriptors (between
    // runs, the Qt timer's timerfd is still open or already closed, by chance).
    if (!run_ticks_.empty() && now - last_sample_ >= options_.sample_every) TakeSample();
    return;
  }
  // The timer is off but a run was started, so that run has just ended. Its ticks must be counted
  // before StartRun clears them or Finish takes the last sample.
  if (run_on_) EndRun();
  // The time limit is looked at only between runs, so the last run is typed to its end and the
  // soak may last a little longer than asked.
  if (now - began_ >= options_.duration) {
    Finish();
    return;
  }
  StartRun();
}

// The order matters: the settings go into the form before the first run, and the baseline memory
// and sample 0 are taken while nothing has been typed, as PrintVerdicts expects of them.
void Soak::Begin() {
  begun_ = true;
  csv_ = std::fopen(options_.csv_path.c_str(), "w");
  if (csv_ == nullptr) {
    std::fprintf(stderr, "soak: cannot write %s\n", options_.csv_path.c_str());
    std::exit(2);
  }
  std::fprintf(csv_,
               "# %s soak, interval %u ms, word wrap %s\n"
               "# minutes,resident_bytes,%s,characters,ticks,late_median_us,late_p99_us,"
               "into_period_median_us,into_period_p99_us,periods_missed\n",
               platform_.name, options_.interval_ms, options_.wrap ? "on" : "off", platform_.handles_name);
  marquill::TForm1* form = marquill::Form1;
  // The ticks are timed as the timer calls its handler, before the handler runs.
  form->Timer1->SetOnTimer([this](toolkit::Component* sender) {
    OnTick();
    marquill::Form1->Timer1Timer(sender);
  });
  form->Edit2->SetText(std::to_string(options_.interval_ms));
  form->CheckBox1->SetChecked(options_.wrap);
  // Room made in advance, so that a run of up to 4096 ticks never reallocates inside the tick
  // being timed.
  run_ticks_.reserve(4096);
  began_ = Clock::now();
  last_sample_ = began_;
  resident_at_begin_ = platform_.resident_bytes();
  TakeSample();
  // TakeSample has just set this to its own time; putting it back makes the next sample due a full
  // interval after the beginning.
  last_sample_ = began_;
  std::printf("%s soak: %lld s at %u ms, word wrap %s; a line every %lld s in %s\n", platform_.name,
              static_cast<long long>(options_.duration.count()), options_.interval_ms, options_.wrap ? "on" : "off",
              static_cast<long long>(options_.sample_every.count()), options_.csv_path.c_str());
  std::fflush(stdout);
}

// Runs inside the timer's handler, ahead of the form's own work, so it does no more than note the
// time; the arithmetic waits for EndRun.
void Soak::OnTick() { run_ticks_.push_back(Clock::now()); }

// Uses the run number before raising it, so texts count from 0 while the messages in EndRun count
// from 1.
void Soak::StartRun() {
  const std::string text = RunText(runs_);
  // Counted as the program divides text, since EndRun expects one tick for each of these
  // characters.
  run_characters_ = marquill::CharacterText(text).Length();
  characters_typed_ += run_characters_;
  units_typed_ += Utf16Units(text);
  ++runs_;
  // Also holds back sampling in Poll until the new run's first tick.
  run_ticks_.clear();
  marquill::Form1->Edit1->SetText(text);
  run_on_ = true;
  // What a click on Start runs, called straight, so that the grid's origin is known to
  // the microsecond.
  run_start_ = Clock::now();
  marquill::Form1->StartClick(nullptr);
}

// Tick k, from 0, is due k + 1 periods after the start. At 1 ms, ticks at 1.1, 2.3 and 5.2 ms are
// 100, 300 and 2200 us late and 100, 300 and 200 us into their periods. They fall in slots 1, 2
// and 5, so the last one adds two missed periods.
void Soak::EndRun() {
  run_on_ = false;
  const auto period = std::chrono::milliseconds(options_.interval_ms);
  long long slot_before = 0;
  for (std::size_t k = 0; k < run_ticks_.size(); ++k) {
    const Clock::duration since_start = run_ticks_[k] - run_start_;
    late_us_.push_back(Microseconds(since_start - period * static_cast<long long>(k + 1)));
    into_period_us_.push_back(Microseconds(since_start % period));
    // A stretch off the CPU longer than a period comes as one tick: the periods it
    // missed make every later tick of the run that much later than its number says.
    const long long slot = since_start / period;
    // Two ticks in one slot would give -1, which the maximum turns into 0.
    periods_missed_ += static_cast<std::uint64_t>(std::max(0LL, slot - slot_before - 1));
    slot_before = slot;
  }
  // The memo keeps the text of earlier runs, so its length is held against the units of all runs,
  // while the ticks are held against this run alone.
  const std::size_t held = marquill::Form1->Memo1->TextLength();
  if (run_ticks_.size() != run_characters_ || held != units_typed_) {
    std::printf("run %llu: %zu ticks for %llu characters; the memo holds %zu UTF-16 units, %llu typed\n",
                static_cast<unsigned long long>(runs_), run_ticks_.size(),
                static_cast<unsigned long long>(run_characters_), held,
                static_cast<unsigned long long>(units_typed_));
    // A loss is remembered for the exit code, but the soak goes on.
    lost_ = true;
  }
}

// Ticks arrive here only through EndRun, so those of a run still going count toward a later
// sample. Its characters are already in the total, added whole by StartRun.
void Soak::TakeSample() {
  const Clock::time_point now = Clock::now();
  Sample sample;
  sample.minutes = std::chrono::duration<double>(now - began_).count() / 60.0;
  sample.resident = platform_.resident_bytes();
  sample.handles = platform_.handles();
  sample.characters = characters_typed_;
  sample.ticks = late_us_.size();
  sample.late_median_us = Percentile(late_us_, 0.5);
  sample.late_p99_us = Percentile(late_us_, 0.99);
  sample.into_period_median_us = Percentile(into_period_us_, 0.5);
  sample.into_period_p99_us = Percentile(into_period_us_, 0.99);
  sample.periods_missed = periods_missed_;
  // Emptied only after the percentiles and the tick count are taken, so that each sample covers
  // just the ticks since the one before.
  late_us_.clear();
  into_period_us_.clear();
  periods_missed_ = 0;
  samples_.push_back(sample);
  last_sample_ = now;
  std::fprintf(csv_, "%.3f,%lld,%lld,%llu,%llu,%.1f,%.1f,%.1f,%.1f,%llu\n", sample.minutes, sample.resident,
               sample.handles, static_cast<unsigned long long>(sample.characters),
               static_cast<unsigned long long>(sample.ticks), sample.late_median_us, sample.late_p99_us,
               sample.into_period_median_us, sample.into_period_p99_us,
               static_cast<unsigned long long>(sample.periods_missed));
  // Written out at once, so the lines so far can be read while the soak runs and remain if it is
  // stopped.
  std::fflush(csv_);
}

bool Soak::PaneHoldsEverythingTyped() {
  std::string typed;
  for (std::uint64_t run = 0; run < runs_; ++run) typed += RunText(run);
  const std::string shown = platform_.pane_text();
  const std::string_view held = marquill::Form1->Memo1->Text();
  bool same = true;
  for (const auto& [what, text] : {std::pair<const char*, std::string_view>{"the pane's control", shown},
                                   std::pair<const char*, std::string_view>{"the memo's own copy", held}}) {
    // Goes on to the second text after a difference, so that the output tells whether the control,
    // the memo's copy or both are wrong.
    if (text == typed) continue;
    same = false;
    // Stops at the end of the shorter text too: if "abc" is held and "abcd" was typed, the offset
    // is 3 and the message names character 4.
    const auto differ = std::mismatch(text.begin(), text.end(), typed.begin(), typed.end());
    const auto offset = static_cast<std::size_t>(differ.first - text.begin());
    const marquill::CharacterText before(std::string(typed.substr(0, offset)));
    std::printf("LOST: %s differs from the text typed at character %zu (byte %zu): it holds %zu bytes, %zu were typed\n",
                what, before.Length() + 1, offset, text.size(), typed.size());
  }
  if (same) {
    std::printf("the pane holds exactly the %llu characters typed (%zu bytes, %llu runs)\n",
                static_cast<unsigned long long>(characters_typed_), typed.size(),
                static_cast<unsigned long long>(runs_));
  }
  return same;
}

void Soak::PrintVerdicts() {
  // The first sample is taken before any text; the second, a minute in, is the reference
  // once the program has warmed up (fonts, glyph caches).
  if (samples_.size() < 3) {
    std::printf("too short for verdicts: %zu samples\n", samples_.size());
    return;
  }
  const Sample& reference = samples_[1];
  const Sample& last = samples_.back();
  const double grown = static_cast<double>(last.resident - reference.resident);
  const double added = static_cast<double>(last.characters - reference.characters);
  // Growth since the reference sample over the characters added since: 4 MiB more for 1,048,576
  // characters is 4 bytes each, under the limit of 8. The figure per character held, below, is
  // printed but not judged.
  const double per_character = added > 0 ? grown / added : 0;
  const double per_held = static_cast<double>(last.resident - resident_at_begin_) /
                          static_cast<double>(std::max<std::uint64_t>(last.characters, 1));
  const bool flat = per_character <= 8.0;
  if (!flat) failed_verdicts_.push_back("memory grows");
  std::printf("memory: resident %.1f MiB before any text, %.1f MiB at minute %.0f, %.1f MiB at the end with %llu "
              "characters held: %.2f bytes a character added since minute %.0f, %.2f a character held  -> %s\n",
              static_cast<double>(resident_at_begin_) / 1048576.0, static_cast<double>(reference.resident) / 1048576.0,
              reference.minutes, static_cast<double>(last.resident) / 1048576.0,
              static_cast<unsigned long long>(last.characters), per_character, reference.minutes, per_held,
              flat ? "flat (at most 8)" : "GROWS");

  // The first and last ten minutes (a third of the run when it is shorter), leaving out
  // the sample before any text.
  const std::size_t minutes = samples_.size() - 1;
  // Counted in samples: 61 of them give 60 / 3 = 20, cut to 10; 13 give 4; 3 give 0, raised to 1.
  // With at least three samples the first and last windows never overlap.
  const std::size_t window = std::clamp<std::size_t>(minutes / 3, 1, 10);
  // Takes the median of the samples' own percentiles, so one disturbed sample in a longer window
  // hardly moves the result. Missed periods are set against ticks: 3 in 6000 is 0.5 per 1000.
  const auto summary = [&](std::size_t first) {
    std::vector<double> medians;
    std::vector<double> p99s;
    std::uint64_t ticks = 0;
    std::uint64_t missed = 0;
    for (std::size_t i = first; i < first + window; ++i) {
      medians.push_back(samples_[i].late_median_us);
      p99s.push_back(samples_[i].into_period_p99_us);
      ticks += samples_[i].ticks;
      missed += samples_[i].periods_missed;
    }
    struct Figures {
      double median, into_p99, missed_per_1000;
    };
    return Figures{Percentile(medians, 0.5), Percentile(p99s, 0.5),
                   ticks ? 1000.0 * static_cast<double>(missed) / static_cast<double>(ticks) : 0};
  };
  const auto first = summary(1);
  const auto end = summary(samples_.size() - window);
  // The end may be half as much again plus 100 us: a first median of 200 us allows up to 400. Both
  // figures must pass; missed periods are only printed.
  const bool same_lateness = end.median <= first.median * 1.5 + 100 && end.into_p99 <= first.into_p99 * 1.5 + 100;
  if (!same_lateness) failed_verdicts_.push_back("lateness later at the end");
  std::printf("lateness, first %zu against last %zu minutes: k-th tick late by a median of %.0f / %.0f us, p99 into "
              "its period %.0f / %.0f us, periods missed %.1f / %.1f per 1000 ticks  -> %s\n",
              window, window, first.median, end.median, first.into_p99, end.into_p99, first.missed_per_1000,
              end.missed_per_1000, same_lateness ? "the same" : "LATER AT THE END");

  // A descriptor can be open for a moment as a sample is taken (the Qt timer's timerfd
  // goes with its object a little after the run): the most of the first and the last
  // minutes are compared, not single samples.
  const auto most = [&](std::size_t first) {
    long long count = 0;
    for (std::size_t i = first; i < first + window; ++i) count = std::max(count, samples_[i].handles);
    return count;
  };
  const long long at_first = most(1);
  const long long at_end = most(samples_.size() - window);
  // No margin here: 24 at first and 25 at the end fails.
  const bool steady = at_end <= at_first;
  if (!steady) failed_verdicts_.push_back(std::string(platform_.handles_name) + " grow");
  std::printf("%s: at most %lld in the first %zu minutes, at most %lld in the last %zu  -> %s\n",
              platform_.handles_name, at_first, window, at_end, window, steady ? "no growth" : "GROW");
}

void Soak::Finish() {
  // Later polls return at once and do not reach the closed file.
  finished_ = true;
  // A remainder shorter than a second is left out of the samples, as so few ticks would weigh as
  // much as a full sample in the last window.
  if (Clock::now() - last_sample_ >= std::chrono::seconds(1)) TakeSample();
  if (!PaneHoldsEverythingTyped()) lost_ = true;
  PrintVerdicts();
  std::printf("%s\n", lost_ ? "FAILED: text was lost" : "nothing lost");
  for (const std::string& verdict : failed_verdicts_) std::printf("FAILED: %s\n", verdict.c_str());
  std::fflush(stdout);
  std::fclose(csv_);
  csv_ = nullptr;
  // Comes last, because the checks above still read the form and its pane.
  platform_.close();
}

}  // namespace soak
