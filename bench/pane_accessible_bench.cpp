// What a screen reader's questions to the Qt pane cost with 1K, 100K or 1M characters
// held (offscreen, one long line with an emoji every tenth character), side by side in one
// run:
//   BM_WordAroundTheEnd      the word at and before the end of the text, where each tick
//                            leaves the caret, and the character count: ours
//   BM_QtDefaultWordBefore   the word before the end as Qt's default text interface finds
//                            it, on the same pane (the word at the end would never return)
//   BM_TickThenCount         one character appended, then the count and the caret, as a
//                            screen reader asks after each tick's events
//   pane_accessible_bench [--benchmark_repetitions=5 --benchmark_report_aggregates_only=true]
#include <benchmark/benchmark.h>

#include <QAccessible>
#include <QApplication>
#include <memory>

#include "widgetsets/qt/qt_pane.h"
#include "widgetsets/qt/qt_pane_accessible.h"

namespace {

struct Pane {
  explicit Pane(qsizetype characters) : widget(std::make_unique<qtset::QtPane>(nullptr)) {
    widget->resize(382, 136);
    QString text;
    for (qsizetype i = 0; i < characters; ++i) {
      text += i % 10 == 9 ? QStringLiteral("\U0001F600") : i % 10 == 4 ? QStringLiteral(" ") : QStringLiteral("a");
    }
    widget->SetText(text);
    accessible = QAccessible::queryAccessibleInterface(widget.get())->textInterface();
  }
  std::unique_ptr<qtset::QtPane> widget;
  QAccessibleTextInterface* accessible = nullptr;
};

void BM_WordAroundTheEnd(benchmark::State& state) {
  Pane pane(state.range(0));
  int start = 0;
  int end = 0;
  for (auto _ : state) {
    const int count = pane.accessible->characterCount();
    benchmark::DoNotOptimize(pane.accessible->textAtOffset(count, QAccessible::WordBoundary, &start, &end));
    benchmark::DoNotOptimize(pane.accessible->textBeforeOffset(count, QAccessible::WordBoundary, &start, &end));
  }
}

void BM_QtDefaultWordBefore(benchmark::State& state) {
  Pane pane(state.range(0));
  int start = 0;
  int end = 0;
  for (auto _ : state) {
    const int count = pane.accessible->characterCount();
    benchmark::DoNotOptimize(
        pane.accessible->QAccessibleTextInterface::textBeforeOffset(count, QAccessible::WordBoundary, &start, &end));
  }
}

void BM_TickThenCount(benchmark::State& state) {
  Pane pane(state.range(0));
  for (auto _ : state) {
    pane.widget->Append(QStringLiteral("a"));
    pane.widget->SetCaret(pane.widget->Text().size());
    benchmark::DoNotOptimize(pane.accessible->characterCount());
    benchmark::DoNotOptimize(pane.accessible->cursorPosition());
  }
}

BENCHMARK(BM_WordAroundTheEnd)->Arg(1'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QtDefaultWordBefore)->Arg(1'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickThenCount)->Arg(1'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
