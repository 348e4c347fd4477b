// The Qt pane's tick, ours against QPlainTextEdit, side by side in one run (offscreen):
// one character appended, the caret put at the end and scrolled into view, then one pass
// of the event loop with its repaint; the pane already holds 1K, 10K, 100K or 1M
// characters of one long line, with word wrap off and on. QPlainTextEdit is shown as the
// Qt memo had it (shaping off) and with shaping on, as ours draws. The line is plain
// words, or one of the texts that fill no row: zero-width spaces, soft hyphens, letters
// with 60 combining marks each, one endless word, an endless right-to-left run (Hebrew
// words in a Latin line); QPlainTextEdit takes those up to 100K only.
//
// BM_TickTail: the slowest of 256 ticks after a fill, with the median and the 99th
// percentile of each tick's CPU time, ours only.
//
// BM_WrapSwitch: word wrap switched on and off again with 1M characters held (ours).
//
// BM_ResidentBytesPerCharacter: what the pane adds to the process's memory for each
// character it holds, 4M characters in (the bytes arrive as UTF-8, as from the toolkit,
// and are converted once): heap bytes in use, and resident bytes (which only grow where
// the heap has not been used before: run it alone, --benchmark_filter=Resident.*pane:0,
// for a fresh process's figure).
//   pane_tick_bench [--benchmark_repetitions=5 --benchmark_report_aggregates_only=true]
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFontDatabase>
#include <QPlainTextEdit>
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
enum class Text { Plain, ZeroWidth, SoftHyphens, Marks, EndlessWord, RightToLeft };
const char* const kTextNames[] = {"plain", "U+200B", "soft hyphens", "60 marks", "endless word", "right-to-left run"};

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
  }
  return {};
}

QString Filler(Text kind, qsizetype characters) {
  const QString line = LineOf(kind);
  QString text = kind == Text::RightToLeft ? QStringLiteral("start ") : QString();
  text.reserve(characters + line.size());
  while (text.size() < characters) text += line;
  text.truncate(characters);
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

void BM_Tick(benchmark::State& state) {
  const auto kind = static_cast<Kind>(state.range(0));
  const auto text = static_cast<Text>(state.range(3));
  const QString filler = Filler(text, state.range(1));
  const bool wrap = state.range(2) != 0;
  // One tick writes one character: the marks come with their letter.
  const QString line = LineOf(text);
  const QString character = text == Text::Marks ? line : QString();
  Window window(kind);
  window.Fill(filler, wrap);
  std::size_t tick = 0;
  for (auto _ : state) {
    if (tick % kTicksPerRefill == kTicksPerRefill - 1) {
      state.PauseTiming();
      window.Fill(filler, wrap);
      state.ResumeTiming();
    }
    window.Tick(character.isEmpty() ? QString(line[static_cast<qsizetype>(tick % line.size())]) : character);
    ++tick;
  }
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
  const QString line = LineOf(text);
  Window window(Kind::Ours);
  std::vector<double> ticks;
  for (auto _ : state) {
    state.PauseTiming();
    window.Fill(filler, wrap);
    state.ResumeTiming();
    for (int tick = 0; tick < kTicksPerRefill; ++tick) {
      const double before = CpuSeconds();
      window.Tick(text == Text::Marks ? line : QString(line[tick % line.size()]));
      ticks.push_back(CpuSeconds() - before);
    }
  }
  std::sort(ticks.begin(), ticks.end());
  state.counters["median_ms"] = 1e3 * ticks[ticks.size() / 2];
  state.counters["p99_ms"] = 1e3 * ticks[ticks.size() * 99 / 100];
  state.counters["max_ms"] = 1e3 * ticks.back();
  state.counters["mean_ms"] = 1e3 * std::accumulate(ticks.begin(), ticks.end(), 0.0) / static_cast<double>(ticks.size());
  state.SetLabel(std::string(kTextNames[state.range(2)]) + (wrap ? ", wrap on" : ", wrap off"));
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
  constexpr qsizetype kCharacters = 4'000'000;
  const std::string utf8 = Filler(Text::Plain, kCharacters).toStdString();
  for (auto _ : state) {
    Window window(kind);
    const long resident_before = bench::ResidentBytes();
    const long heap_before = bench::HeapBytesInUse();
    window.Fill(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())), state.range(1) != 0);
    state.counters["heap_bytes_per_char"] = double(bench::HeapBytesInUse() - heap_before) / kCharacters;
    state.counters["resident_bytes_per_char"] = double(bench::ResidentBytes() - resident_before) / kCharacters;
  }
  static const char* const kNames[] = {"ours", "QPlainTextEdit unshaped", "QPlainTextEdit"};
  state.SetLabel(std::string(kNames[state.range(0)]) + (state.range(1) ? ", wrap on" : ", wrap off"));
}

void TickCases(benchmark::internal::Benchmark* benchmark) {
  for (int text = 0; text <= static_cast<int>(Text::RightToLeft); ++text) {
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
      ->ArgsProduct({{100'000, 1'000'000}, {0, 1}, {static_cast<int>(Text::Plain), static_cast<int>(Text::EndlessWord)}})
      ->ArgNames({"chars", "wrap", "text"})
      ->Iterations(8)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_WrapSwitch", BM_WrapSwitch)
      ->DenseRange(0, static_cast<int>(Text::RightToLeft))
      ->ArgNames({"text"})
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_ResidentBytesPerCharacter", BM_ResidentBytesPerCharacter)
      ->ArgsProduct({{0, 1, 2}, {0, 1}})
      ->ArgNames({"pane", "wrap"})
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
