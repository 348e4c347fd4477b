/*
 * Times appending one character to a memo against replacing its whole text, on one shared window.
 * RunMemoTickBenchmarks starts the toolkit, registers both benchmarks with the argument pairs from
 * Sizes and runs them. Each benchmark first calls Refill to set the pane's text and wrap, then
 * loops over one character and one pass of events. The pane is built on first use, so the toolkit
 * must be up before a benchmark runs, and ThePane must not be used after Modules::EndAll.
 */
#include "bench/memo_tick.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "toolkit/application.h"
#include "toolkit/form.h"
#include "toolkit/memo.h"
#include "toolkit/modules.h"
#include "toolkit/program.h"

namespace memobench {

namespace {

// Ticks between two refills of the pane, so that its size stays near the one asked for.
constexpr int kTicksPerRefill = 256;
const std::string kLine = "Testing Testing Testing ";

class BenchForm final : public toolkit::TForm {
 public:
  const toolkit::ClassInfo& Class() const override { return TForm::Info(); }
};

// The pane as Form1 has it, on a shown window.
struct Pane {
  // Both pointers are borrowed: the application owns the form, and the form owns the memo.
  BenchForm* form = nullptr;
  toolkit::TMemo* memo = nullptr;

  Pane() {
    auto owned = std::make_unique<BenchForm>();
    form = owned.get();
    toolkit::App().InsertComponent(std::move(owned));
    form->SetBounds({100, 100, 400, 270});
    memo = static_cast<toolkit::TMemo*>(&form->InsertComponent(std::make_unique<toolkit::TMemo>()));
    memo->SetBounds({8, 8, 382, 136});
    memo->SetColor(toolkit::clWindowFrame);
    memo->SetFont({.name = "System", .height = -13, .bold = true, .color = toolkit::clLime,
                   .pitch = toolkit::FontPitch::Variable, .quality = toolkit::FontQuality::Cleartype});
    memo->SetParent(form);
    form->Show();
    // Handles the events of the first showing here, so that they are not left for a timed tick.
    HandleWaitingEvents();
  }
};

Pane& ThePane() {
  static Pane pane;
  return pane;
}

std::string Filler(std::size_t bytes) {
  std::string text;
  while (text.size() < bytes) text += kLine;
  // Cuts the last repeat to the exact size: for 1024 bytes the loop adds 43 repeats of 24 bytes,
  // 1032 in all, and 8 are dropped.
  text.resize(bytes);
  return text;
}

char NextCharacter(std::size_t tick) { return kLine[tick % kLine.size()]; }

void Refill(const std::string& filler, bool wrap) {
  Pane& pane = ThePane();
  pane.memo->SetWordWrap(wrap);
  pane.memo->SetText(filler);
  pane.memo->SetSelStart(pane.memo->TextLength());
  HandleWaitingEvents();
}

// What the handler does: the toolkit appends to the control.
void BM_TickAppending(benchmark::State& state) {
  const std::string filler = Filler(static_cast<std::size_t>(state.range(0)));
  const bool wrap = state.range(1) != 0;
  toolkit::TMemo& memo = *ThePane().memo;
  Refill(filler, wrap);
  std::size_t tick = 0;
  for (auto _ : state) {
    // True at ticks 255, 511 and so on, so a pane filled with 1024 bytes grows to 1280 at most.
    // The timer is paused, so the refill does not count.
    if (tick % kTicksPerRefill == kTicksPerRefill - 1) {
      state.PauseTiming();
      Refill(filler, wrap);
      state.ResumeTiming();
    }
    const char character = NextCharacter(tick++);
    memo.SetText(memo.Text() + std::string_view(&character, 1));
    memo.SetSelStart(memo.TextLength());
    HandleWaitingEvents();
  }
  state.SetLabel(wrap ? "wrap on" : "wrap off");
}

// The same tick, had the control been given its whole text again.
void BM_TickReplacingAll(benchmark::State& state) {
  const std::string filler = Filler(static_cast<std::size_t>(state.range(0)));
  const bool wrap = state.range(1) != 0;
  Refill(filler, wrap);
  // The native control is called directly, past TMemo's own SetText. The reference cast throws
  // std::bad_cast if the control is not a NativeMemo.
  auto& native = dynamic_cast<toolkit::NativeMemo&>(*ThePane().memo->Native());
  std::string text = filler;
  std::size_t tick = 0;
  for (auto _ : state) {
    if (tick % kTicksPerRefill == kTicksPerRefill - 1) {
      state.PauseTiming();
      Refill(filler, wrap);
      text = filler;
      state.ResumeTiming();
    }
    text += NextCharacter(tick++);
    native.SetText(text);
    // The text is plain ASCII, so its byte count is also its length in characters.
    native.SetCaret(text.size());
    HandleWaitingEvents();
  }
  state.SetLabel(wrap ? "wrap on" : "wrap off");
}

void Sizes(benchmark::internal::Benchmark* benchmark) {
  for (const int wrap : {0, 1}) {
    for (const int bytes : {1 << 10, 10 << 10, 100 << 10}) benchmark->Args({bytes, wrap});
  }
  benchmark->ArgNames({"bytes", "wrap"})->Unit(benchmark::kMicrosecond);
}

}  // namespace

int RunMemoTickBenchmarks(int argc, char** argv, const char* program, const toolkit::WidgetSetFactory& widgets) {
  benchmark::Initialize(&argc, argv);
  // Passes the program name alone, which keeps the benchmark flags out of the toolkit's command
  // line.
  toolkit::SetCommandLine({program});
  toolkit::Modules::StartAll({toolkit::ToolkitModule(widgets)});
  toolkit::App().Initialize();
  benchmark::RegisterBenchmark("BM_TickAppending", BM_TickAppending)->Apply(Sizes);
  benchmark::RegisterBenchmark("BM_TickReplacingAll", BM_TickReplacingAll)->Apply(Sizes);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The pane's form belongs to the application, which the toolkit's end frees.
  toolkit::Modules::EndAll();
  return 0;
}

}  // namespace memobench
