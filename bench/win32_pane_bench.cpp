// The Win32 pane against a multi-line EDIT, side by side in one run, under Wine or on
// Windows: a tick (the next character appended, the caret put at the end and scrolled
// into view, the waiting messages handled, the repaint among them) with 1K, 10K, 100K
// and 1M UTF-16 units in the control, word wrap off and on, for plain text and for
// texts that fill no row or never break: zero-width spaces, soft hyphens, "e" with 60
// combining marks, one endless word, an endless right-to-left run. Also: switching word
// wrap with 1M units held (the first switch after the text is set, and switches to and
// fro), setting 1M units, the memory a unit costs in the pane, and what UI Automation
// adds to a tick: the pane without it, as it is (asking UiaClientsAreListening), and with
// a client said to listen (TextChanged and TextSelectionChanged raised through
// UIAutomationCore.dll); the question alone, and the events alone. And the events a run
// at 1 ms raises for screen readers, a second. And a tick painted before the next, as in
// a run slower than a frame.
// Texts of characters the pane's face lacks, of one character, none, or no place to cut:
// a family emoji of joined people, flags, tabs only, CJK without a space.
//   wine build-windows/bench/win32_pane_bench.exe [--benchmark_...]   (scripts/bench-windows)
//
// The EDIT runs plain text only, and only where one run takes minutes at most (wrap off
// up to 100K, wrap on up to 10K): it costs about a second a tick at 1M.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/win32_messages.h"
#include "toolkit/utf8.h"
#include "widgetsets/win32/win32_memo.h"
#include "widgetsets/win32/pane/win32_uia.h"
#include "widgetsets/win32/win32_widgetset.h"
// After win32_api.h: it needs <windows.h> before it.
#include <psapi.h>

namespace {

using win32set::Win32Memo;
namespace uia = win32set::uia;

// The texts, as the characters a run writes one per tick, repeated.
struct TextKind {
  const char* name;
  std::vector<std::string> characters;
};

std::vector<TextKind> Kinds() {
  std::string e_marks = "e";
  for (int i = 0; i < 60; ++i) e_marks += "\xCC\x81";  // U+0301
  std::vector<std::string> plain;
  for (char c : std::string("Testing Testing Testing ")) plain.emplace_back(1, c);
  std::vector<std::string> word;
  for (char c : std::string("abcdefghijklmnopqrstuvwxyz")) word.emplace_back(1, c);
  std::vector<std::string> arabic;  // "مرحبا بالعالم " without end
  const std::u16string rtl = u"\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645 ";
  for (char16_t unit : rtl) arabic.push_back(toolkit::Narrow(std::wstring(1, static_cast<wchar_t>(unit))));
  std::vector<std::string> cjk;  // "漢字仮名交じり文" without a space
  for (const char16_t unit : std::u16string(u"\u6F22\u5B57\u4EEE\u540D\u4EA4\u3058\u308A\u6587")) {
    cjk.push_back(toolkit::Narrow(std::wstring(1, static_cast<wchar_t>(unit))));
  }
  return {
      {"plain", plain},
      {"zero_width", {"\xE2\x80\x8B"}},
      {"soft_hyphen", {"\xC2\xAD"}},
      {"combining", {e_marks}},
      {"endless_word", word},
      {"right_to_left", arabic},
      // U+1F468 U+200D U+1F469 U+200D U+1F467: one character of eight units.
      {"family", {"\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"}},
      {"flags", {"\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7"}},  // U+1F1EB U+1F1F7
      {"tabs", {"\t"}},
      {"cjk", cjk},
  };
}

// The UTF-8 of about `units` UTF-16 units of the kind, and the next character to write.
std::string Filler(const TextKind& kind, std::size_t units, std::size_t* next) {
  std::string text;
  std::size_t held = 0;
  std::size_t index = 0;
  while (held < units) {
    const std::string& character = kind.characters[index++ % kind.characters.size()];
    text += character;
    held += toolkit::Widen(character).size();
  }
  *next = index;
  return text;
}

// A multi-line EDIT as the memo was before the pane: for comparison only.
class EditMemo {
 public:
  explicit EditMemo(HWND parent)
      : hwnd_(CreateWindowExW(WS_EX_CLIENTEDGE, WC_EDITW, L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL |
                                                                  ES_NOHIDESEL | ES_READONLY,
                              8, 8, 382, 136, parent, nullptr, GetModuleHandleW(nullptr), nullptr)) {
    SendMessageW(hwnd_, EM_SETLIMITTEXT, 0, 0);
  }
  ~EditMemo() { DestroyWindow(hwnd_); }
  void SetWordWrap(bool wrap) {
    // An EDIT wraps by its style, fixed when it is made: a new one.
    if (wrap == wrap_) return;
    HWND parent = GetParent(hwnd_);
    DestroyWindow(hwnd_);
    DWORD style = WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL | ES_NOHIDESEL | ES_READONLY;
    if (!wrap) style |= ES_AUTOHSCROLL;
    hwnd_ = CreateWindowExW(WS_EX_CLIENTEDGE, WC_EDITW, L"", style, 8, 8, 382, 136, parent, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
    SendMessageW(hwnd_, EM_SETLIMITTEXT, 0, 0);
    wrap_ = wrap;
  }
  void SetText(const std::string& text) { SetWindowTextW(hwnd_, toolkit::Widen(text).c_str()); }
  void Append(const std::string& tail) {
    const auto end = static_cast<WPARAM>(GetWindowTextLengthW(hwnd_));
    SendMessageW(hwnd_, EM_SETSEL, end, static_cast<LPARAM>(end));
    SendMessageW(hwnd_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(toolkit::Widen(tail).c_str()));
  }
  void CaretToEnd() {
    const auto end = static_cast<WPARAM>(GetWindowTextLengthW(hwnd_));
    SendMessageW(hwnd_, EM_SETSEL, end, static_cast<LPARAM>(end));
    SendMessageW(hwnd_, EM_SCROLLCARET, 0, 0);
  }

 private:
  HWND hwnd_;
  bool wrap_ = false;
};

struct Bench {
  win32set::Win32WidgetSet widgets;
  bench::NoListener listener;
  std::unique_ptr<toolkit::NativeWindow> window;
  std::unique_ptr<Win32Memo> memo;
  std::unique_ptr<EditMemo> edit;

  Bench() {
    widgets.Initialize();
    window = widgets.CreateWindow("Form1", listener);
    window->SetBounds({100, 100, 400, 270});
    MakeMemo(uia::Uia());
    window->Show();
    bench::HandleWaitingMessages();
  }

  // The program's memo, in place of the one before, its pane's provider on these UI
  // Automation functions (the system's, the bench's, or none).
  void MakeMemo(const uia::Functions* automation) {
    memo.reset();
    memo = std::make_unique<Win32Memo>("Memo1", win32set::ClientAreaOf(*window), automation);
    memo->SetBounds({8, 8, 382, 136});
    memo->SetColor(toolkit::clWindowFrame);
    memo->SetFont({.name = "System", .height = -13, .bold = true, .color = toolkit::clLime,
                   .pitch = toolkit::FontPitch::Variable, .quality = toolkit::FontQuality::Cleartype});
    bench::HandleWaitingMessages();
  }
};

Bench& TheBench() {
  static Bench bench;
  return bench;
}

const std::vector<TextKind>& TheKinds() {
  static const std::vector<TextKind> kinds = Kinds();
  return kinds;
}

// A run's pane grows as it ticks: it is filled again once it has grown by a quarter.
std::size_t TicksPerRefill(std::size_t units) { return std::max<std::size_t>(256, units / 4); }

void BM_PaneTick(benchmark::State& state) {
  const TextKind& kind = TheKinds()[static_cast<std::size_t>(state.range(2))];
  const auto units = static_cast<std::size_t>(state.range(0));
  const bool wrap = state.range(1) != 0;
  toolkit::NativeMemo& memo = *TheBench().memo;
  std::size_t first = 0;
  const std::string filler = Filler(kind, units, &first);
  auto refill = [&] {
    memo.SetWordWrap(wrap);
    memo.SetText(filler);
    memo.SetCaret(units);
    bench::HandleWaitingMessages();
  };
  refill();
  std::size_t tick = 0;
  for (auto _ : state) {
    if (++tick % TicksPerRefill(units) == 0) {
      state.PauseTiming();
      refill();
      state.ResumeTiming();
    }
    memo.AppendText(kind.characters[(first + tick) % kind.characters.size()]);
    memo.SetCaret(static_cast<std::size_t>(-1));  // the end, clamped
    bench::HandleWaitingMessages();
  }
  state.SetLabel(std::string(kind.name) + (wrap ? ", wrap on" : ", wrap off"));
}

// A frame and a little, the messages handled as they come: the paint a tick asked for
// comes within it.
void WaitAFrame() {
  const DWORD until = GetTickCount() + 20;
  for (DWORD now = GetTickCount(); static_cast<LONG>(until - now) > 0; now = GetTickCount()) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, until - now, QS_ALLINPUT);
    bench::HandleWaitingMessages();
  }
}

// A tick as a run slower than a frame has it: each one painted before the next, which
// BM_PaneTick's ticks, a frame's worth between two paints, share. The waiting between two
// ticks costs no CPU; the paint is what this adds.
void BM_PaneTickPainted(benchmark::State& state) {
  const TextKind& kind = TheKinds()[static_cast<std::size_t>(state.range(2))];
  const auto units = static_cast<std::size_t>(state.range(0));
  const bool wrap = state.range(1) != 0;
  toolkit::NativeMemo& memo = *TheBench().memo;
  std::size_t first = 0;
  const std::string filler = Filler(kind, units, &first);
  memo.SetWordWrap(wrap);
  memo.SetText(filler);
  memo.SetCaret(units);
  bench::HandleWaitingMessages();
  std::size_t tick = 0;
  for (auto _ : state) {
    ++tick;
    memo.AppendText(kind.characters[(first + tick) % kind.characters.size()]);
    memo.SetCaret(static_cast<std::size_t>(-1));  // the end, clamped
    WaitAFrame();
  }
  state.SetLabel(std::string(kind.name) + (wrap ? ", wrap on" : ", wrap off"));
}

// The wait alone, nothing written: what BM_PaneTickPainted's figures hold besides the tick.
void BM_FrameWait(benchmark::State& state) {
  TheBench();
  bench::HandleWaitingMessages();
  for (auto _ : state) WaitAFrame();
}

void BM_EditTick(benchmark::State& state) {
  const TextKind& kind = TheKinds()[0];
  const auto units = static_cast<std::size_t>(state.range(0));
  const bool wrap = state.range(1) != 0;
  Bench& bench = TheBench();
  if (!bench.edit) bench.edit = std::make_unique<EditMemo>(win32set::ClientAreaOf(*bench.window));
  EditMemo& edit = *bench.edit;
  std::size_t first = 0;
  const std::string filler = Filler(kind, units, &first);
  auto refill = [&] {
    edit.SetWordWrap(wrap);
    edit.SetText(filler);
    edit.CaretToEnd();
    bench::HandleWaitingMessages();
  };
  refill();
  std::size_t tick = 0;
  for (auto _ : state) {
    if (++tick % TicksPerRefill(units) == 0) {
      state.PauseTiming();
      refill();
      state.ResumeTiming();
    }
    edit.Append(kind.characters[(first + tick) % kind.characters.size()]);
    edit.CaretToEnd();
    bench::HandleWaitingMessages();
  }
  state.SetLabel(std::string(kind.name) + (wrap ? ", wrap on" : ", wrap off"));
  edit.SetText("");
}

// Ticking "Wrap words?" with 1M units held: the whole text laid out again, and painted.
void BM_PaneWrapSwitch(benchmark::State& state) {
  const TextKind& kind = TheKinds()[static_cast<std::size_t>(state.range(1))];
  const auto units = static_cast<std::size_t>(state.range(0));
  toolkit::NativeMemo& memo = *TheBench().memo;
  std::size_t first = 0;
  memo.SetWordWrap(false);
  memo.SetText(Filler(kind, units, &first));
  memo.SetCaret(units);
  bench::HandleWaitingMessages();
  bool wrap = false;
  for (auto _ : state) {
    wrap = !wrap;
    memo.SetWordWrap(wrap);
    bench::HandleWaitingMessages();
  }
  state.SetLabel(kind.name);
}

// The first switch after the text is set (wrap off): all that the wrap-off layout shaped
// is laid out again wrapped, and painted.
void BM_PaneFirstWrapSwitch(benchmark::State& state) {
  const TextKind& kind = TheKinds()[static_cast<std::size_t>(state.range(1))];
  const auto units = static_cast<std::size_t>(state.range(0));
  toolkit::NativeMemo& memo = *TheBench().memo;
  std::size_t first = 0;
  const std::string filler = Filler(kind, units, &first);
  for (auto _ : state) {
    state.PauseTiming();
    memo.SetText("");
    memo.SetWordWrap(false);
    memo.SetText(filler);
    memo.SetCaret(units);
    bench::HandleWaitingMessages();
    state.ResumeTiming();
    memo.SetWordWrap(true);
    bench::HandleWaitingMessages();
  }
  state.SetLabel(kind.name);
}

// Setting 1M units, wrap off: all of it laid out, and painted.
void BM_PaneSetText(benchmark::State& state) {
  const TextKind& kind = TheKinds()[static_cast<std::size_t>(state.range(1))];
  const auto units = static_cast<std::size_t>(state.range(0));
  toolkit::NativeMemo& memo = *TheBench().memo;
  std::size_t first = 0;
  const std::string filler = Filler(kind, units, &first);
  for (auto _ : state) {
    state.PauseTiming();
    memo.SetText("");
    memo.SetWordWrap(false);
    bench::HandleWaitingMessages();
    state.ResumeTiming();
    memo.SetText(filler);
    memo.SetCaret(units);
    bench::HandleWaitingMessages();
  }
  state.SetLabel(kind.name);
}

long ResidentBytes() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof(counters);
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
  return static_cast<long>(counters.WorkingSetSize);
}

// What the pane holds per UTF-16 unit of 1M, laid out: the process's resident memory
// (working set) with the text in, less with the pane empty, the UTF-8 it came as freed.
void BM_PaneBytesPerUnit(benchmark::State& state) {
  const TextKind& kind = TheKinds()[static_cast<std::size_t>(state.range(1))];
  const auto units = static_cast<std::size_t>(state.range(0));
  toolkit::NativeMemo& memo = *TheBench().memo;
  const bool wrap = state.range(2) != 0;
  double per_unit = 0;
  for (auto _ : state) {
    memo.SetText("");
    memo.SetWordWrap(wrap);
    bench::HandleWaitingMessages();
    const long before = ResidentBytes();
    {
      std::size_t first = 0;
      memo.SetText(Filler(kind, units, &first));
    }
    memo.SetCaret(units);
    bench::HandleWaitingMessages();
    per_unit = static_cast<double>(ResidentBytes() - before) / static_cast<double>(units);
  }
  state.counters["bytes_per_unit"] = per_unit;
  state.SetLabel(std::string(kind.name) + (wrap ? ", wrap on" : ", wrap off"));
}

BOOL WINAPI AClientListens() { return TRUE; }

// The provider a pane last handed out for WM_GETOBJECT, with a reference; null for none.
IRawElementProviderSimple* handed_provider = nullptr;

LRESULT WINAPI KeepProvider(HWND hwnd, WPARAM wparam, LPARAM lparam, IRawElementProviderSimple* provider) {
  if (provider != nullptr) {
    if (handed_provider != nullptr) handed_provider->Release();
    provider->AddRef();
    handed_provider = provider;
  }
  return uia::Uia()->ReturnRawElementProvider(hwnd, wparam, lparam, provider);
}

// UI Automation's functions with a client said to listen, and the provider handed out
// kept; null without UIAutomationCore.dll.
const uia::Functions* Listening() {
  static const uia::Functions listening = [] {
    uia::Functions functions = uia::Uia() != nullptr ? *uia::Uia() : uia::Functions{};
    functions.ClientsAreListening = &AClientListens;
    functions.ReturnRawElementProvider = &KeepProvider;
    return functions;
  }();
  return uia::Uia() != nullptr ? &listening : nullptr;
}

// The plain tick at 100K units, wrap off, with UI Automation: 0 none, 1 as it is, 2 a
// client said to listen.
void BM_PaneTickAutomation(benchmark::State& state) {
  const uia::Functions* modes[] = {nullptr, uia::Uia(), Listening()};
  const auto mode = static_cast<std::size_t>(state.range(3));
  TheBench().MakeMemo(modes[mode]);
  BM_PaneTick(state);
  TheBench().MakeMemo(uia::Uia());
  state.SetLabel(mode == 0 ? "no UI Automation" : mode == 1 ? "as it is" : "a client listens");
}

void BM_ClientsAreListening(benchmark::State& state) {
  const auto* functions = uia::Uia();
  if (functions == nullptr) {
    state.SkipWithError("no UIAutomationCore.dll");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(functions->ClientsAreListening());
}

// The events of one tick alone (TextChanged, TextSelectionChanged) with a client said to
// listen: what UIAutomationCore.dll takes to raise them.
void BM_TickEvents(benchmark::State& state) {
  if (uia::Uia() == nullptr) {
    state.SkipWithError("no UIAutomationCore.dll");
    return;
  }
  Bench& bench = TheBench();
  bench.MakeMemo(Listening());
  // The pane's provider, as its window hands it to UI Automation.
  SendMessageW(bench.memo->Handle(), WM_GETOBJECT, 0, static_cast<LPARAM>(uia::kRootObjectId));
  IRawElementProviderSimple* element = std::exchange(handed_provider, nullptr);
  if (element == nullptr) {
    state.SkipWithError("the pane handed out no provider");
    return;
  }
  for (auto _ : state) {
    if (Listening()->ClientsAreListening()) {
      Listening()->RaiseAutomationEvent(element, uia::kTextChangedEvent);
      Listening()->RaiseAutomationEvent(element, uia::kTextSelectionChangedEvent);
    }
  }
  element->Release();
  bench.MakeMemo(uia::Uia());
}

// What a run at 1 ms raises for screen readers: the pane's MSAA value changes and caret
// moves, heard by an out-of-context hook, and UI Automation's TextChanged and
// TextSelectionChanged with a client said to listen, counted where they are raised; a
// second of ticks, each the next character appended and the caret put at the end, the
// messages handled until the next millisecond.
int value_changes = 0;
int caret_moves = 0;
int text_changed = 0;
int selection_changed = 0;
HWND heard_pane = nullptr;

void CALLBACK HearPane(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child, DWORD, DWORD) {
  if (hwnd != heard_pane || child != CHILDID_SELF) return;
  if (event == EVENT_OBJECT_VALUECHANGE && object == OBJID_CLIENT) ++value_changes;
  if (event == EVENT_OBJECT_LOCATIONCHANGE && object == OBJID_CARET) ++caret_moves;
}

HRESULT WINAPI CountEvent(IRawElementProviderSimple*, EVENTID event) {
  if (event == uia::kTextChangedEvent) ++text_changed;
  if (event == uia::kTextSelectionChangedEvent) ++selection_changed;
  return S_OK;
}

void BM_PaneEventsAtInterval1(benchmark::State& state) {
  if (uia::Uia() == nullptr) {
    state.SkipWithError("no UIAutomationCore.dll");
    return;
  }
  static const uia::Functions counting = [] {
    uia::Functions functions = *Listening();
    functions.RaiseAutomationEvent = &CountEvent;
    return functions;
  }();
  Bench& bench = TheBench();
  bench.MakeMemo(&counting);
  toolkit::NativeMemo& memo = *bench.memo;
  heard_pane = bench.memo->Handle();
  SetFocus(heard_pane);
  HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_LOCATIONCHANGE, EVENT_OBJECT_VALUECHANGE, nullptr, &HearPane,
                                       GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
  const TextKind& kind = TheKinds()[0];
  double seconds = 0;
  long ticks = 0;
  value_changes = caret_moves = text_changed = selection_changed = 0;
  for (auto _ : state) {
    memo.SetText("");
    bench::HandleWaitingMessages();
    value_changes = caret_moves = text_changed = selection_changed = 0;
    const auto start = std::chrono::steady_clock::now();
    auto next = start;
    while (next - start < std::chrono::seconds(1)) {
      memo.AppendText(kind.characters[static_cast<std::size_t>(ticks++) % kind.characters.size()]);
      memo.SetCaret(static_cast<std::size_t>(-1));
      next += std::chrono::milliseconds(1);
      for (auto now = std::chrono::steady_clock::now(); now < next; now = std::chrono::steady_clock::now()) {
        const auto rest = std::chrono::ceil<std::chrono::milliseconds>(next - now).count();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(rest), QS_ALLINPUT);
        bench::HandleWaitingMessages();
      }
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  if (hook) UnhookWinEvent(hook);
  const auto rate = [&](int count) { return count / std::max(seconds / static_cast<double>(state.iterations()), 1e-9); };
  state.counters["ticks_per_s"] = static_cast<double>(ticks) / std::max(seconds, 1e-9);
  state.counters["value_changes_per_s"] = rate(value_changes);
  state.counters["caret_moves_per_s"] = rate(caret_moves);
  state.counters["text_changed_per_s"] = rate(text_changed);
  state.counters["selection_changed_per_s"] = rate(selection_changed);
  heard_pane = nullptr;
  bench.MakeMemo(uia::Uia());
}

constexpr int kKindCount = 10;
constexpr int kSizes[] = {1 << 10, 10 << 10, 100 << 10, 1 << 20};

void PaneCases(benchmark::internal::Benchmark* benchmark) {
  for (int kind = 0; kind < kKindCount; ++kind) {
    for (const int wrap : {0, 1}) {
      for (const int units : kSizes) benchmark->Args({units, wrap, kind});
    }
  }
  benchmark->ArgNames({"units", "wrap", "text"})->Unit(benchmark::kMicrosecond);
}

void EditCases(benchmark::internal::Benchmark* benchmark) {
  for (const int units : {1 << 10, 10 << 10, 100 << 10}) benchmark->Args({units, 0});
  for (const int units : {1 << 10, 10 << 10}) benchmark->Args({units, 1});
  benchmark->ArgNames({"units", "wrap"})->Unit(benchmark::kMicrosecond);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RegisterBenchmark("BM_PaneTick", BM_PaneTick)->Apply(PaneCases);
  benchmark::RegisterBenchmark("BM_EditTick", BM_EditTick)->Apply(EditCases);
  auto* painted = benchmark::RegisterBenchmark("BM_PaneTickPainted", BM_PaneTickPainted);
  for (const int kind : {0, 3, 5, 6}) {
    for (const int wrap : {0, 1}) {
      for (const int units : {10 << 10, 1 << 20}) painted->Args({units, wrap, kind});
    }
  }
  painted->ArgNames({"units", "wrap", "text"})->Unit(benchmark::kMicrosecond)->Iterations(60);
  benchmark::RegisterBenchmark("BM_FrameWait", BM_FrameWait)->Unit(benchmark::kMicrosecond)->Iterations(60);
  auto* wrap_switch = benchmark::RegisterBenchmark("BM_PaneWrapSwitch", BM_PaneWrapSwitch);
  for (int kind = 0; kind < kKindCount; ++kind) wrap_switch->Args({1 << 20, kind});
  wrap_switch->ArgNames({"units", "text"})->Unit(benchmark::kMillisecond)->Iterations(4);
  auto* first_switch = benchmark::RegisterBenchmark("BM_PaneFirstWrapSwitch", BM_PaneFirstWrapSwitch);
  for (int kind = 0; kind < kKindCount; ++kind) first_switch->Args({1 << 20, kind});
  first_switch->ArgNames({"units", "text"})->Unit(benchmark::kMillisecond)->Iterations(1);
  auto* set_text = benchmark::RegisterBenchmark("BM_PaneSetText", BM_PaneSetText);
  for (int kind = 0; kind < kKindCount; ++kind) set_text->Args({1 << 20, kind});
  set_text->ArgNames({"units", "text"})->Unit(benchmark::kMillisecond)->Iterations(1);
  auto* memory = benchmark::RegisterBenchmark("BM_PaneBytesPerUnit", BM_PaneBytesPerUnit);
  for (const int wrap : {0, 1}) memory->Args({1 << 20, 0, wrap});
  memory->Args({1 << 20, 1, 0});
  for (const int wrap : {0, 1}) memory->Args({1 << 20, 5, wrap});
  memory->ArgNames({"units", "text", "wrap"})->Iterations(1);
  auto* automation = benchmark::RegisterBenchmark("BM_PaneTickAutomation", BM_PaneTickAutomation);
  for (int repetition = 0; repetition < 5; ++repetition) {
    // Side by side, in turn, so that the machine's noise falls on all three alike.
    for (const int mode : {0, 1, 2}) automation->Args({100 << 10, 0, 0, mode});
  }
  automation->ArgNames({"units", "wrap", "text", "automation"})->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_ClientsAreListening", BM_ClientsAreListening)->Unit(benchmark::kNanosecond);
  benchmark::RegisterBenchmark("BM_TickEvents", BM_TickEvents)->Unit(benchmark::kMicrosecond)->Repetitions(5);
  benchmark::RegisterBenchmark("BM_PaneEventsAtInterval1", BM_PaneEventsAtInterval1)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1)
      ->Repetitions(3);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
