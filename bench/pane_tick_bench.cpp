// The Qt pane's tick, ours against QPlainTextEdit, side by side in one run (offscreen):
// one character appended, the caret put at the end and scrolled into view, then one pass
// of the event loop with its repaint; the pane already holds 1K, 10K, 100K or 1M
// characters of one long line, with word wrap off and on. QPlainTextEdit is shown as the
// Qt memo had it (shaping off) and with shaping on, as ours draws. The line is plain
// words, or one of the texts that fill no row: zero-width spaces, soft hyphens, letters
// with 60 combining marks each, one endless word, an endless right-to-left run (Hebrew
// words in a Latin line); QPlainTextEdit takes those up to 100K only.
//
// The line is also one of the texts with no spaces, each character one cluster written by
// one tick: family emoji (three people joined), flags, tabs, ideographs and kana, Thai.
// Each tick case gives its p99 besides the median (CPU time of one tick, ms).
//
// BM_TickTail: the slowest of 256 ticks after a fill (of plain words, marks, an endless word,
// family emoji, flags, tabs, ideographs and Thai), with the median and the 99th percentile of
// each tick's CPU time, ours only; and the same of the ticks after the first fill alone,
// whose pieces the shaper has not shaped before (after it, the same pieces come again).
//
// BM_WrapSwitch: word wrap switched on and off again with 1M characters held (ours).
// BM_FillWrapped: 1M characters of a text put into the pane with word wrap on (ours).
//
// BM_ResidentBytesPerCharacter: what the pane adds to the process's memory for each
// character it holds, 4M characters of plain words (of tabs, ideographs and Thai too, ours only) in (the bytes arrive as UTF-8, as from the toolkit,
// and are converted once): heap bytes in use, and resident bytes (which only grow where
// the heap has not been used before: run it alone, --benchmark_filter=Resident.*pane:0,
// for a fresh process's figure).
//   pane_tick_bench [--benchmark_repetitions=5 --benchmark_report_aggregates_only=true]
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QWidget>
#include <algorithm>
#include <ctime>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "bench/resident_memory.h"
#include "widgetsets/qt/qt_pane.h"

namespace {

enum class Kind { Ours, PlainTextEditUnshaped, PlainTextEdit };
enum class Text { Plain, ZeroWidth, SoftHyphens, Marks, EndlessWord, RightToLeft, Family, Flags, Tabs, Ideographs, Thai };
const char* const kTextNames[] = {"plain",      "U+200B", "soft hyphens", "60 marks", "endless word", "right-to-left run",
                                  "family emoji", "flags", "tabs",        "CJK",      "Thai"};
constexpr int kLastText = static_cast<int>(Text::Thai);

constexpr int kTicksPerRefill = 256;

// The process's CPU time, as the benchmarks' CPU column counts it.
double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// What the line repeats, each piece one character or more written by one tick.
QString LineOf(Text text) {
  switch (text) {
    case Text::Plain:
      return QStringLiteral("Testing Testing Testing ");
    case Text::ZeroWidth:
      return QStringLiteral("\u200B");
    case Text::SoftHyphens:
      return QStringLiteral("ab\u00AD");
    case Text::Marks:
      return QStringLiteral("e") + QString(60, QChar(0x0301));
    case Text::EndlessWord:
      return QStringLiteral("x");
    case Text::RightToLeft:
      return QStringLiteral("\u05E9\u05DC\u05D5\u05DD ");
    case Text::Family:
      return QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    case Text::Flags:
      return QStringLiteral("\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA\U0001F1EF\U0001F1F5");
    case Text::Tabs:
      return QStringLiteral("\t");
    case Text::Ideographs:
      return QStringLiteral("\u6587\u5B57\u306F\u7A7A\u767D\u306A\u3057\u3067\u7D9A\u304F\u3002");
    case Text::Thai:
      return QStringLiteral("\u0E20\u0E32\u0E29\u0E32\u0E44\u0E17\u0E22\u0E40\u0E02\u0E35\u0E22\u0E19"
                            "\u0E15\u0E34\u0E14\u0E01\u0E31\u0E19\u0E44\u0E21\u0E48\u0E21\u0E35"
                            "\u0E0A\u0E48\u0E2D\u0E07\u0E27\u0E48\u0E32\u0E07");
  }
  return {};
}

// The line's characters, each what one tick writes.
QStringList CharactersOf(const QString& line) {
  QStringList characters;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, line);
  qsizetype start = 0;
  while (finder.toNextBoundary() != -1) {
    characters.append(line.mid(start, finder.position() - start));
    start = finder.position();
  }
  return characters;
}

// At least `characters` units of the line's characters, whole: a tick never writes half of one.
QString Filler(Text kind, qsizetype characters) {
  const QStringList each = CharactersOf(LineOf(kind));
  QString text = kind == Text::RightToLeft ? QStringLiteral("start ") : QString();
  text.reserve(characters + 64);
  for (qsizetype at = 0; text.size() < characters; ++at) text += each[at % each.size()];
  return text;
}

QFont PaneFont(bool shaped) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setPixelSize(13);
  font.setBold(true);
  if (!shaped) font.setStyleStrategy(QFont::PreferNoShaping);
  return font;
}

// A window as Marquill's, with the pane in its place and colours.
class Window {
 public:
  explicit Window(Kind kind) {
    window_.resize(400, 270);
    QWidget* pane = nullptr;
    if (kind == Kind::Ours) {
      ours_ = new qtset::QtPane(&window_);
      pane = ours_;
    } else {
      theirs_ = new QPlainTextEdit(&window_);
      theirs_->setUndoRedoEnabled(false);
      theirs_->setReadOnly(true);
      theirs_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      theirs_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      theirs_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
      pane = theirs_;
    }
    pane->setGeometry(8, 8, 382, 136);
    pane->setFont(PaneFont(kind != Kind::PlainTextEditUnshaped));
    QPalette palette = pane->palette();
    palette.setColor(QPalette::Base, QApplication::palette().color(QPalette::Shadow));
    palette.setColor(QPalette::Text, QColor(0, 255, 0));
    pane->setPalette(palette);
    window_.show();
    pane->setFocus();
    QApplication::processEvents();
  }

  void SwitchWrap(bool wrap) {
    ours_->SetWordWrap(wrap);
    QApplication::processEvents();
  }

  void Fill(const QString& text, bool wrap) {
    if (ours_) {
      ours_->SetWordWrap(wrap);
      ours_->SetText(text);
      ours_->SetCaret(text.size());
      ours_->EnsureCaretVisible();
    } else {
      theirs_->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
      theirs_->setPlainText(text);
      theirs_->moveCursor(QTextCursor::End);
    }
    QApplication::processEvents();
  }

  void Tick(const QString& character) {
    if (ours_) {
      ours_->Append(character);
      ours_->SetCaret(ours_->Text().size());
      ours_->EnsureCaretVisible();
    } else {
      QTextCursor end(theirs_->document());
      end.movePosition(QTextCursor::End);
      end.insertText(character);
      theirs_->moveCursor(QTextCursor::End);
      theirs_->ensureCursorVisible();
    }
    QApplication::processEvents();
  }

 private:
  QWidget window_;
  qtset::QtPane* ours_ = nullptr;
  QPlainTextEdit* theirs_ = nullptr;
};

// The repetitions of a tick case share its window, filled once: filling is what takes long.
struct SharedWindow {
  std::vector<std::int64_t> filled_for;
  std::unique_ptr<Window> window;  // gone before the application
  QString filler;
} shared_window;

// The CPU time this thread has used, in ms.
double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

void BM_Tick(benchmark::State& state) {
  const auto kind = static_cast<Kind>(state.range(0));
  const auto text = static_cast<Text>(state.range(3));
  const bool wrap = state.range(2) != 0;
  // One tick writes one character: the marks come with their letter.
  const QStringList characters = CharactersOf(LineOf(text));
  std::vector<std::int64_t>& filled_for = shared_window.filled_for;
  std::unique_ptr<Window>& window = shared_window.window;
  QString& filler = shared_window.filler;
  const std::vector<std::int64_t> key = {state.range(0), state.range(1), state.range(2), state.range(3)};
  if (!window || filled_for != key) {
    window.reset();
    filler = Filler(text, state.range(1));
    window = std::make_unique<Window>(kind);
    window->Fill(filler, wrap);
    filled_for = key;
  }
  // Filled again when it has grown by 1 %, or 256 ticks where that is less.
  const std::size_t ticks_per_refill = std::max<std::size_t>(kTicksPerRefill, static_cast<std::size_t>(state.range(1) / 100));
  std::vector<double> each;
  std::size_t tick = 0;
  for (auto _ : state) {
    if (tick % ticks_per_refill == ticks_per_refill - 1) {
      state.PauseTiming();
      window->Fill(filler, wrap);
      state.ResumeTiming();
    }
    const double before = ThreadCpuMs();
    window->Tick(characters[static_cast<qsizetype>(tick % static_cast<std::size_t>(characters.size()))]);
    each.push_back(ThreadCpuMs() - before);
    ++tick;
  }
  std::sort(each.begin(), each.end());
  if (!each.empty()) state.counters["p99_cpu_ms"] = each[std::min(each.size() - 1, each.size() * 99 / 100)];
  static const char* const kNames[] = {"ours", "QPlainTextEdit unshaped", "QPlainTextEdit"};
  state.SetLabel(std::string(kNames[state.range(0)]) + ", " + kTextNames[state.range(3)] +
                 (wrap ? ", wrap on" : ", wrap off"));
}

// The slowest ticks: kTicksPerRefill ticks an iteration as BM_Tick's, each tick's CPU
// time taken on its own; the median, the 99th percentile and the slowest tick, in ms.
void BM_TickTail(benchmark::State& state) {
  const auto text = static_cast<Text>(state.range(2));
  const QString filler = Filler(text, state.range(0));
  const bool wrap = state.range(1) != 0;
  const QStringList characters = CharactersOf(LineOf(text));
  Window window(Kind::Ours);
  std::vector<double> ticks;
  for (auto _ : state) {
    state.PauseTiming();
    window.Fill(filler, wrap);
    state.ResumeTiming();
    for (int tick = 0; tick < kTicksPerRefill; ++tick) {
      const double before = CpuSeconds();
      window.Tick(characters[tick % characters.size()]);
      ticks.push_back(CpuSeconds() - before);
    }
  }
  std::vector<double> first(ticks.begin(), ticks.begin() + std::min<std::ptrdiff_t>(kTicksPerRefill, std::ssize(ticks)));
  std::sort(first.begin(), first.end());
  state.counters["first_fill_median_ms"] = 1e3 * first[first.size() / 2];
  state.counters["first_fill_p99_ms"] = 1e3 * first[first.size() * 99 / 100];
  std::sort(ticks.begin(), ticks.end());
  state.counters["median_ms"] = 1e3 * ticks[ticks.size() / 2];
  state.counters["p99_ms"] = 1e3 * ticks[ticks.size() * 99 / 100];
  state.counters["max_ms"] = 1e3 * ticks.back();
  state.counters["mean_ms"] = 1e3 * std::accumulate(ticks.begin(), ticks.end(), 0.0) / static_cast<double>(ticks.size());
  state.SetLabel(std::string(kTextNames[state.range(2)]) + (wrap ? ", wrap on" : ", wrap off"));
}

// The pane filled with 1M characters of a text with word wrap on, as ticking "Wrap words?"
// with that much held lays it out.
void BM_FillWrapped(benchmark::State& state) {
  const QString filler = Filler(static_cast<Text>(state.range(0)), 1'000'000);
  Window window(Kind::Ours);
  for (auto _ : state) {
    window.Fill(filler, true);
    state.PauseTiming();
    window.Fill(QString(), true);
    state.ResumeTiming();
  }
  state.SetLabel(std::string(kTextNames[state.range(0)]) + ", 1M characters, wrap on");
}

void BM_WrapSwitch(benchmark::State& state) {
  const QString filler = Filler(static_cast<Text>(state.range(0)), 1'000'000);
  Window window(Kind::Ours);
  window.Fill(filler, false);
  for (auto _ : state) {
    window.SwitchWrap(true);
    window.SwitchWrap(false);
  }
  state.SetLabel(std::string(kTextNames[state.range(0)]) + ", on and off again, 1M characters");
}

void BM_ResidentBytesPerCharacter(benchmark::State& state) {
  const auto kind = static_cast<Kind>(state.range(0));
  const auto text = static_cast<Text>(state.range(2));
  constexpr qsizetype kCharacters = 4'000'000;
  const std::string utf8 = Filler(text, kCharacters).toStdString();
  for (auto _ : state) {
    Window window(kind);
    const long resident_before = bench::ResidentBytes();
    const long heap_before = bench::HeapBytesInUse();
    window.Fill(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())), state.range(1) != 0);
    state.counters["heap_bytes_per_char"] = double(bench::HeapBytesInUse() - heap_before) / kCharacters;
    state.counters["resident_bytes_per_char"] = double(bench::ResidentBytes() - resident_before) / kCharacters;
  }
  static const char* const kNames[] = {"ours", "QPlainTextEdit unshaped", "QPlainTextEdit"};
  state.SetLabel(std::string(kNames[state.range(0)]) + ", " + kTextNames[state.range(2)] +
                 (state.range(1) ? ", wrap on" : ", wrap off"));
}

void TickCases(benchmark::internal::Benchmark* benchmark) {
  for (int text = 0; text <= kLastText; ++text) {
    for (const int wrap : {0, 1}) {
      for (const int characters : {1'000, 10'000, 100'000, 1'000'000}) {
        for (const Kind kind : {Kind::Ours, Kind::PlainTextEditUnshaped, Kind::PlainTextEdit}) {
          if (kind != Kind::Ours && text != 0 && characters > 100'000) continue;
          benchmark->Args({static_cast<int>(kind), characters, wrap, text});
        }
      }
    }
  }
  benchmark->ArgNames({"pane", "chars", "wrap", "text"})->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RegisterBenchmark("BM_Tick", BM_Tick)->Apply(TickCases);
  benchmark::RegisterBenchmark("BM_TickTail", BM_TickTail)
      ->ArgsProduct({{100'000, 1'000'000},
                     {0, 1},
                     {static_cast<int>(Text::Plain), static_cast<int>(Text::Marks), static_cast<int>(Text::EndlessWord),
                      static_cast<int>(Text::Tabs), static_cast<int>(Text::Ideographs), static_cast<int>(Text::Thai)}})
      ->ArgsProduct({{10'000},
                     {0, 1},
                     {static_cast<int>(Text::Plain), static_cast<int>(Text::Marks), static_cast<int>(Text::Family),
                      static_cast<int>(Text::Flags), static_cast<int>(Text::Tabs), static_cast<int>(Text::Ideographs)}})
      ->ArgsProduct({{100'000, 1'000'000}, {0, 1}, {static_cast<int>(Text::Family), static_cast<int>(Text::Flags)}})
      ->ArgNames({"chars", "wrap", "text"})
      ->Iterations(8)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_WrapSwitch", BM_WrapSwitch)
      ->DenseRange(0, kLastText)
      ->ArgNames({"text"})
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_FillWrapped", BM_FillWrapped)
      ->DenseRange(0, kLastText)
      ->ArgNames({"text"})
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_ResidentBytesPerCharacter", BM_ResidentBytesPerCharacter)
      ->ArgsProduct({{0, 1, 2}, {0, 1}, {static_cast<int>(Text::Plain)}})
      ->ArgsProduct({{static_cast<int>(Kind::Ours)},
                     {0, 1},
                     {static_cast<int>(Text::Tabs), static_cast<int>(Text::Ideographs), static_cast<int>(Text::Thai)}})
      ->ArgNames({"pane", "wrap", "text"})
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  shared_window.window.reset();
  benchmark::Shutdown();
  return 0;
}
