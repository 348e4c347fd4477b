// The Win32 one-line field against the system's one-line EDIT, side by side in one run,
// under Wine or on Windows, with a long text held: a paste of it (WM_PASTE, the waiting
// messages handled, the paint among them), a keystroke at its end (WM_CHAR, then the
// paint), a paint of the whole field, disabling and enabling it again (what Start and
// Stop do to both fields), and reading it back as UTF-8 (what Start does). The texts:
// plain words, and family emoji (a man, a woman, a girl and a boy joined: 11 UTF-16 units
// a character), in counts of characters.
//   wine build-windows/bench/win32_field_bench.exe [--benchmark_...]   (scripts/bench-windows)
//
// Each figure is the median of five repetitions. The EDIT runs the emoji only at counts
// where one paste takes seconds, not minutes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

#include "bench/win32_messages.h"
#include "toolkit/utf8.h"
#include "widgetsets/win32/win32_edit.h"
#include "widgetsets/win32/win32_widgetset.h"

namespace {

using win32set::Win32Edit;

std::u16string Sample(int kind, int characters) {
  const std::u16string part = kind == 0 ? u"Marquill " : u"\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466";
  const int per_part = kind == 0 ? 9 : 1;
  std::u16string text;
  text.reserve(part.size() * static_cast<std::size_t>(characters / per_part + 1));
  for (int held = 0; held < characters; held += per_part) text += part;
  return text;
}

void PutOnClipboard(HWND owner, const std::u16string& text) {
  if (!OpenClipboard(owner)) return;
  EmptyClipboard();
  const std::size_t bytes = (text.size() + 1) * sizeof(char16_t);
  if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
    std::memcpy(GlobalLock(memory), text.c_str(), bytes);
    GlobalUnlock(memory);
    if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) GlobalFree(memory);
  }
  CloseClipboard();
}

struct Bench {
  win32set::Win32WidgetSet widgets;
  bench::NoListener listener;
  std::unique_ptr<toolkit::NativeWindow> window;
  std::unique_ptr<toolkit::NativeGroupBox> group;
  std::unique_ptr<Win32Edit> field;
  HWND edit = nullptr;  // the system's, for comparison only

  Bench() {
    widgets.Initialize();
    window = widgets.CreateWindow("Form1", listener);
    window->SetBounds({100, 100, 400, 160});
    group = widgets.CreateGroupBox("GroupBox1", *window);
    group->SetBounds({8, 8, 380, 110});
    group->SetCaption("Text to write");
    field.reset(dynamic_cast<Win32Edit*>(widgets.CreateEdit("Edit1", *group).release()));
    // As the program's: 368 by 21, in the default font (the system's message font).
    field->SetBounds({6, 0, 368, 21});
    edit = CreateWindowExW(WS_EX_CLIENTEDGE, WC_EDITW, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 6, 40,
                           368, 21, win32set::ClientAreaOf(*group), nullptr, GetModuleHandleW(nullptr), nullptr);
    SendMessageW(edit, EM_SETLIMITTEXT, 0, 0);
    SendMessageW(edit, WM_SETFONT, SendMessageW(field->Handle(), WM_GETFONT, 0, 0), TRUE);
    window->Show();
    bench::HandleWaitingMessages();
  }
  // The field of the case: 0 ours, 1 the system's.
  HWND Of(int which) const { return which == 0 ? field->Handle() : edit; }
  // Holds the text, pasted, with the caret at its end.
  void Hold(int which, const std::u16string& text) {
    HWND hwnd = Of(which);
    SetWindowTextW(hwnd, L"");
    PutOnClipboard(hwnd, text);
    SetFocus(hwnd);
    SendMessageW(hwnd, WM_PASTE, 0, 0);
    bench::HandleWaitingMessages();
  }
};

Bench& TheBench() {
  static Bench bench;
  return bench;
}

const char* Label(int which, int kind) {
  static const char* const labels[2][2] = {{"field, plain", "field, family emoji"}, {"EDIT, plain", "EDIT, family emoji"}};
  return labels[which][kind];
}

// args: characters, text kind, which field.
void BM_Paste(benchmark::State& state) {
  const int which = static_cast<int>(state.range(2));
  const std::u16string text = Sample(static_cast<int>(state.range(1)), static_cast<int>(state.range(0)));
  Bench& bench = TheBench();
  HWND hwnd = bench.Of(which);
  for (auto _ : state) {
    state.PauseTiming();
    SetWindowTextW(hwnd, L"");
    PutOnClipboard(hwnd, text);
    SetFocus(hwnd);
    bench::HandleWaitingMessages();
    state.ResumeTiming();
    SendMessageW(hwnd, WM_PASTE, 0, 0);
    bench::HandleWaitingMessages();
  }
  state.counters["held_units"] = static_cast<double>(GetWindowTextLengthW(hwnd));
  state.SetLabel(Label(which, static_cast<int>(state.range(1))));
}

// A character typed at the end and painted (the text grows by what the run types, a
// trifle beside what it holds).
void BM_Keystroke(benchmark::State& state) {
  const int which = static_cast<int>(state.range(2));
  const std::u16string text = Sample(static_cast<int>(state.range(1)), static_cast<int>(state.range(0)));
  Bench& bench = TheBench();
  HWND hwnd = bench.Of(which);
  bench.Hold(which, text);
  for (auto _ : state) {
    SendMessageW(hwnd, WM_CHAR, L'x', 1);
    UpdateWindow(hwnd);
    bench::HandleWaitingMessages();
  }
  state.SetLabel(Label(which, static_cast<int>(state.range(1))));
}

void BM_Paint(benchmark::State& state) {
  const int which = static_cast<int>(state.range(2));
  Bench& bench = TheBench();
  HWND hwnd = bench.Of(which);
  bench.Hold(which, Sample(static_cast<int>(state.range(1)), static_cast<int>(state.range(0))));
  const bool erase = state.range(3) != 0;
  for (auto _ : state) {
    InvalidateRect(hwnd, nullptr, erase);
    UpdateWindow(hwnd);
  }
  state.SetLabel(Label(which, static_cast<int>(state.range(1))));
}

// Start and Stop: disabled and enabled again, each painted.
void BM_DisableEnable(benchmark::State& state) {
  const int which = static_cast<int>(state.range(2));
  Bench& bench = TheBench();
  HWND hwnd = bench.Of(which);
  bench.Hold(which, Sample(static_cast<int>(state.range(1)), static_cast<int>(state.range(0))));
  for (auto _ : state) {
    for (const bool enabled : {false, true}) {
      if (which == 0) {
        bench.field->SetEnabled(enabled);
      } else {
        EnableWindow(hwnd, enabled);
      }
      UpdateWindow(hwnd);
      bench::HandleWaitingMessages();
    }
  }
  state.SetLabel(Label(which, static_cast<int>(state.range(1))));
}

// What the program reads at Start: the text as UTF-8.
void BM_Text(benchmark::State& state) {
  const int which = static_cast<int>(state.range(2));
  Bench& bench = TheBench();
  HWND hwnd = bench.Of(which);
  bench.Hold(which, Sample(static_cast<int>(state.range(1)), static_cast<int>(state.range(0))));
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = which == 0 ? bench.field->Text() : win32set::WindowText(hwnd);
    bytes = text.size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.SetLabel(Label(which, static_cast<int>(state.range(1))));
}

// Ours at the goal's sizes; both at 500K plain and at 10K family emoji, where the EDIT
// takes seconds a paste.
void Cases(benchmark::internal::Benchmark* benchmark) {
  benchmark->Args({500000, 0, 0})->Args({50000, 1, 0})->Args({10000, 1, 0});
  benchmark->Args({500000, 0, 1})->Args({10000, 1, 1});
  benchmark->ArgNames({"characters", "text", "edit"})->Repetitions(5)->ReportAggregatesOnly(true);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RegisterBenchmark("BM_Paste", BM_Paste)->Apply(Cases)->Unit(benchmark::kMillisecond)->Iterations(1);
  benchmark::RegisterBenchmark("BM_Keystroke", BM_Keystroke)->Apply(Cases)->Unit(benchmark::kMicrosecond);
  // A paint as a keystroke asks for it, and with the background erased first (a window
  // uncovered).
  auto* paint = benchmark::RegisterBenchmark("BM_Paint", BM_Paint);
  for (const int erase : {0, 1}) {
    paint->Args({500000, 0, 0, erase})->Args({50000, 1, 0, erase})->Args({500000, 0, 1, erase})->Args({10000, 1, 1, erase});
  }
  paint->ArgNames({"characters", "text", "edit", "erase"})->Repetitions(5)->ReportAggregatesOnly(true)->Unit(
      benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_DisableEnable", BM_DisableEnable)->Apply(Cases)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_Text", BM_Text)->Apply(Cases)->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
