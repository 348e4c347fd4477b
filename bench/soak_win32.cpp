// The soak (bench/soak.h) on the Windows program, run under Wine by scripts/soak: the
// working set from GetProcessMemoryInfo, the process's handles from
// GetProcessHandleCount (where Wine answers 0 for them, the Wine process's own file
// descriptors, read through Wine's Z: drive), the pane's text from the pane window (WM_GETTEXT).
//   soak_win32.exe [--minutes N | --seconds N] [--interval MS] [--no-wrap] [--csv FILE]
#include <string>
#include <vector>

#include "app/marquill_app.h"
#include "bench/soak.h"
#include "marquill/form1.h"
#include "toolkit/memo.h"
#include "toolkit/utf8.h"
#include "widgetsets/win32/win32_api.h"
#include "widgetsets/win32/win32_control.h"
#include "widgetsets/win32/win32_widgetset.h"
// after win32_api.h
#include <psapi.h>

namespace {

soak::Soak* running = nullptr;

void CALLBACK PollSoak(HWND, UINT, UINT_PTR, DWORD) {
  if (running != nullptr) running->Poll();
}

long long WorkingSet() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return -1;
  return static_cast<long long>(counters.WorkingSetSize);
}

long long HandleCount() {
  DWORD count = 0;
  if (!GetProcessHandleCount(GetCurrentProcess(), &count)) return -1;
  return count;
}

// Wine runs the program in one Linux process; its descriptors are its files, sockets
// and the wineserver's channels.
long long WineProcessDescriptors() {
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW(L"Z:\\proc\\self\\fd\\*", &entry);
  if (find == INVALID_HANDLE_VALUE) return -1;
  long long count = 0;
  do {
    if (entry.cFileName[0] != L'.') ++count;
  } while (FindNextFileW(find, &entry));
  FindClose(find);
  return count - 1;  // the folder's own descriptor, open while it is read
}

std::string PaneText() {
  win32set::Win32Native* native = win32set::NativeOf(*marquill::Form1->Memo1->Native());
  HWND memo = native != nullptr ? native->Handle() : nullptr;
  if (memo == nullptr) return "(no memo window)";
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(memo)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(memo, text.data(), static_cast<int>(text.size()))));
  return toolkit::Narrow(text);
}

}  // namespace

int wmain(int argc, wchar_t** wide_argv) {
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.push_back(toolkit::Narrow(wide_argv[i]));
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  soak::Options options;
  options.csv_path = "soak-win32.csv";
  if (!soak::ParseOptions(argc, argv.data(), options)) return 2;

  const bool handles_counted = HandleCount() > 0;
  soak::Soak soak(options, {.name = "Win32",
                            .handles_name = handles_counted ? "handles" : "wine_fds",
                            .resident_bytes = WorkingSet,
                            .handles = handles_counted ? HandleCount : WineProcessDescriptors,
                            .pane_text = PaneText,
                            .close = [] { marquill::Form1->Close(); }});
  running = &soak;
  // A thread timer: the program's own message loop calls it once the loop runs.
  SetTimer(nullptr, 0, 5, PollSoak);
  const int code = app::RunMarquill(win32set::Factory(), {args.front()});
  running = nullptr;
  return code != 0 ? code : soak.ExitCode();
}
