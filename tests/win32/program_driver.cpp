/*
 * Starts a program, finds its main window by process id and window class, and works it from
 * outside through window messages. The constructor must succeed first: it fills process_ and
 * window_, which the other methods rely on. Controls are looked up by name on each call, then read
 * with bounded sends or acted on with posts, which return before the program has handled them. A
 * failed send or a missing control throws std::runtime_error, which WaitUntil takes as "not yet",
 * so callers poll for the effect of a post.
 */
#include "tests/win32/program_driver.h"

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

namespace wintest {

namespace {

constexpr auto kPoll = 10ms;
// A message to another process's window never waits longer than this.
constexpr UINT kSendTimeoutMs = 5000;

// The call's own return value tells success, and the window's answer comes back in result, so an
// answer of 0 is not mistaken for a failure.
LRESULT Send(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(hwnd, message, wparam, lparam, SMTO_ABORTIFHUNG, kSendTimeoutMs, &result)) {
    throw std::runtime_error("the program did not answer a message in time");
  }
  return static_cast<LRESULT>(result);
}

std::string NameOf(HWND hwnd) {
  // The property holds a global atom, a number that any process can turn back into text. A window
  // without the property gives null, hence atom 0 and an empty name.
  const auto atom = static_cast<ATOM>(reinterpret_cast<UINT_PTR>(GetPropW(hwnd, win32set::kNameProperty)));
  if (atom == 0) return {};
  wchar_t name[256];
  const UINT length = GlobalGetAtomNameW(atom, name, 256);
  return win32set::Narrow(std::wstring_view(name, length));
}

std::string ClassOf(HWND hwnd) {
  wchar_t name[256];
  const int length = GetClassNameW(hwnd, name, 256);
  return win32set::Narrow(std::wstring_view(name, static_cast<std::size_t>(std::max(length, 0))));
}

// The visible top-level windows of a process with the given class.
std::vector<HWND> TopLevelWindows(DWORD process, const wchar_t* window_class) {
  struct Search {
    DWORD process;
    const wchar_t* window_class;
    std::vector<HWND> found;
  } search{process, window_class, {}};
  // The enumeration finishes before the call returns, so the callback may use the local search
  // through its pointer. A lambda with captures would not convert to the callback type.
  EnumWindows(
      [](HWND hwnd, LPARAM data) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(data);
        DWORD owner = 0;
        GetWindowThreadProcessId(hwnd, &owner);
        wchar_t name[256];
        // A window that exists but is still hidden is passed over, so finding one means it has
        // been shown.
        if (owner == s.process && IsWindowVisible(hwnd) && GetClassNameW(hwnd, name, 256) > 0 &&
            std::wstring_view(name) == s.window_class) {
          s.found.push_back(hwnd);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The enumeration goes down through all levels, so controls inside a group box are found from the
// main window too.
std::vector<HWND> Children(HWND parent) {
  std::vector<HWND> children;
  EnumChildWindows(
      parent,
      [](HWND hwnd, LPARAM data) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(data)->push_back(hwnd);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&children));
  return children;
}

}  // namespace

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  // A control may be between two windows for a moment (the memo makes a new one when
  // wrapping changes): a look that finds it so is not an answer yet.
  auto holds = [&done] {
    try {
      return done();
    } catch (const std::runtime_error&) {
      return false;
    }
  };
  // The look comes before the clock, so a wait of 0 ms still gives one full look. Exceptions other
  // than std::runtime_error pass through to the caller.
  while (!holds()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPoll);
  }
  return true;
}

std::string WindowText(HWND hwnd) {
  const auto length = static_cast<std::size_t>(Send(hwnd, WM_GETTEXTLENGTH, 0, 0));
  // The length leaves out the terminating null: "Hi" answers 2 and needs room for 3 units.
  std::wstring text(length + 1, L'\0');
  const auto copied = static_cast<std::size_t>(Send(hwnd, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data())));
  // The text can change between the two messages. If it shrank, copied is the smaller number and
  // the unused tail is cut off.
  text.resize(std::min(copied, length));
  return win32set::Narrow(text);
}

RunningProgram::RunningProgram(const std::wstring& exe, const std::wstring& arguments) {
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  // The quotes keep a path with spaces together as one argument. The arguments are added as they
  // are, so the caller quotes those that need it.
  std::wstring command_line = L"\"" + exe + L"\"";
  if (!arguments.empty()) command_line += L" " + arguments;
  // Wine now and then refuses a process at once while the machine is loaded, and takes
  // the same one a moment later: a few tries before the test counts it as failed.
  DWORD error = ERROR_SUCCESS;
  for (int attempt = 0; attempt < 3; ++attempt) {
    // CreateProcessW may write into the command line, so it gets the string's own mutable buffer.
    if (CreateProcessW(exe.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                       &process_)) {
      error = ERROR_SUCCESS;
      break;
    }
    error = GetLastError();
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  if (error != ERROR_SUCCESS) {
    throw std::runtime_error("could not start " + win32set::Narrow(exe) + " (error " + std::to_string(error) + ")");
  }
  WaitUntil([this] {
    const std::vector<HWND> windows = TopLevelWindows(process_.dwProcessId, win32set::kFormClass);
    window_ = windows.empty() ? nullptr : windows.front();
    // A program that ends early stops the wait at once, and the null window_ then reports the
    // failure.
    return window_ != nullptr || !Running();
  });
  if (window_ == nullptr) throw std::runtime_error("the program showed no window");
  // Started means ready for input: the window has taken the focus into its first control.
  WaitForInputIdle(process_.hProcess, static_cast<DWORD>(kWait.count()));
}

RunningProgram::~RunningProgram() {
  if (Running() && !leave_running_) {
    TerminateProcess(process_.hProcess, 99);
    // TerminateProcess returns before the process is gone. Waiting here lets a caller open files
    // the program had held, such as its log, once the driver is destroyed.
    WaitForSingleObject(process_.hProcess, static_cast<DWORD>(kWait.count()));
  }
  // Closing the handles does not end the process, so a program left running goes on.
  CloseHandle(process_.hThread);
  CloseHandle(process_.hProcess);
}

HWND RunningProgram::Control(std::string_view name) const {
  for (HWND child : Children(window_)) {
    if (NameOf(child) == name) return child;
  }
  return nullptr;
}

namespace {

HWND Require(HWND control, std::string_view name) {
  if (control == nullptr) throw std::runtime_error("no control named " + std::string(name));
  return control;
}

}  // namespace

std::string RunningProgram::Text(std::string_view name) const { return WindowText(Require(Control(name), name)); }

bool RunningProgram::Enabled(std::string_view name) const { return IsWindowEnabled(Require(Control(name), name)) != 0; }

bool RunningProgram::Checked(std::string_view name) const {
  return Send(Require(Control(name), name), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

LONG_PTR RunningProgram::Style(std::string_view name) const {
  return GetWindowLongPtrW(Require(Control(name), name), GWL_STYLE);
}

std::optional<std::size_t> RunningProgram::Caret(std::string_view name) const {
  // Only the return value crosses the process: both ends in 16 bits each, enough here.
  const auto selection = static_cast<DWORD>(Send(Require(Control(name), name), EM_GETSEL, 0, 0));
  // The start is in the low word and the end in the high word: 0x00050005 is a caret at 5, while
  // 0x00050002 is a selection from 2 to 5 and gives none.
  if (LOWORD(selection) != HIWORD(selection)) return std::nullopt;
  return HIWORD(selection);
}

void RunningProgram::Type(std::string_view name, std::string_view text) {
  HWND field = Require(Control(name), name);
  // These two are sent, not posted, so the field is empty before the first character is queued.
  Send(field, EM_SETSEL, 0, -1);
  Send(field, WM_CLEAR, 0, 0);
  // A character outside the basic plane goes as two messages, one for each surrogate.
  for (wchar_t unit : win32set::Widen(text)) PostMessageW(field, WM_CHAR, unit, 1);
  if (!WaitUntil([&] { return WindowText(field) == text; })) {
    throw std::runtime_error("the field " + std::string(name) + " did not take the text typed into it");
  }
}

void RunningProgram::Click(std::string_view name) {
  // Posted: a click that opens the dialog returns only when the dialog is answered.
  PostMessageW(Require(Control(name), name), BM_CLICK, 0, 0);
}

namespace {

// GetFocus would see only the calling thread's focus, so the other thread is asked for its own.
HWND FocusOf(DWORD thread_id) {
  GUITHREADINFO thread{};
  thread.cbSize = sizeof(thread);
  return GetGUIThreadInfo(thread_id, &thread) ? thread.hwndFocus : nullptr;
}

void PostKey(HWND target, WPARAM key) {
  PostMessageW(target, WM_KEYDOWN, key, 1);
  // Bits 30 and 31 mark a key that was down and is now released; the low bits are a repeat count
  // of 1.
  PostMessageW(target, WM_KEYUP, key, 0xC0000001);
}

}  // namespace

std::string RunningProgram::FocusedControl() const {
  HWND focus = FocusOf(process_.dwThreadId);
  return focus != nullptr ? NameOf(focus) : std::string();
}

std::string RunningProgram::FocusedText() const {
  HWND focus = FocusOf(process_.dwThreadId);
  return focus != nullptr ? WindowText(focus) : std::string();
}

void RunningProgram::PressKey(WPARAM key) {
  HWND focus = FocusOf(process_.dwThreadId);
  PostKey(focus != nullptr ? focus : window_, key);
}

void RunningProgram::TypeKeys(std::string_view name, std::string_view text) {
  HWND control = Require(Control(name), name);
  Send(control, EM_SETSEL, 0, -1);
  // Delete is posted like the characters, so the queue keeps their order. Nothing checks the
  // result, so this also suits a read-only control, on which Type would wait in vain and throw.
  PostKey(control, VK_DELETE);
  for (wchar_t unit : win32set::Widen(text)) PostMessageW(control, WM_CHAR, unit, 1);
  PostMessageW(control, WM_CHAR, VK_BACK, 1);
}

void RunningProgram::Close() { PostMessageW(window_, WM_SYSCOMMAND, SC_CLOSE, 0); }

std::optional<DialogView> RunningProgram::WaitForDialog(std::chrono::milliseconds wait) const {
  HWND dialog = nullptr;
  WaitUntil(
      [&] {
        const std::vector<HWND> windows = TopLevelWindows(process_.dwProcessId, win32set::kDialogClass);
        dialog = windows.empty() ? nullptr : windows.front();
        return dialog != nullptr || !Running();
      },
      wait);
  if (dialog == nullptr) return std::nullopt;
  DialogView view;
  view.window = dialog;
  view.caption = WindowText(dialog);
  for (HWND child : Children(dialog)) {
    const std::string window_class = ClassOf(child);
    const LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE);
    // The static types are numbers within the mask, not separate flags, so the masked value is
    // compared whole.
    if (window_class == "Static" && (style & SS_TYPEMASK) == SS_ICON) {
      view.has_icon = Send(child, STM_GETICON, 0, 0) != 0;
      view.icon = child;
    } else if (window_class == "Static") {
      view.text = WindowText(child);
      view.message = child;
    } else if (window_class == "Button") {
      // Both lists grow together, so an index means the same button in each. Captions keep their
      // "&", as in "&OK".
      view.buttons.push_back(WindowText(child));
      view.button_windows.push_back(child);
    }
  }
  return view;
}

bool RunningProgram::DialogGone(std::chrono::milliseconds wait) const {
  // This also holds before a dialog has appeared and after the program has ended, so wait for the
  // dialog first.
  return WaitUntil([&] { return TopLevelWindows(process_.dwProcessId, win32set::kDialogClass).empty(); }, wait);
}

// The caption must match exactly, access key mark included: "&OK", not "OK".
void RunningProgram::ClickDialogButton(const DialogView& dialog, std::string_view caption) {
  for (HWND child : Children(dialog.window)) {
    if (ClassOf(child) == "Button" && WindowText(child) == caption) {
      PostMessageW(child, BM_CLICK, 0, 0);
      return;
    }
  }
  throw std::runtime_error("the dialog has no button " + std::string(caption));
}

void RunningProgram::PressKeyInDialog(const DialogView& dialog, WPARAM key) {
  // To the control with the focus, as the keyboard would: the focused button's window.
  HWND focus = FocusOf(process_.dwThreadId);
  PostKey(focus != nullptr ? focus : dialog.window, key);
}

std::optional<DWORD> RunningProgram::WaitForExit(std::chrono::milliseconds wait) const {
  // The exit code is read only after the process has ended; until then Windows would give
  // STILL_ACTIVE in its place.
  if (WaitForSingleObject(process_.hProcess, static_cast<DWORD>(wait.count())) != WAIT_OBJECT_0) return std::nullopt;
  DWORD code = 0;
  GetExitCodeProcess(process_.hProcess, &code);
  return code;
}

// A wait of zero only looks: a process handle stays signalled from the moment the process ends.
bool RunningProgram::Running() const { return WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT; }

}  // namespace wintest
