// Drives a running marquill.exe from another process, as a user would: finds its window
// and controls (each control carries its component's name as a window property), types
// into the fields, clicks, reads the texts back, and answers the error dialog. Every wait
// is bounded: a fault fails the test instead of hanging it.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "widgetsets/win32/win32_api.h"

namespace wintest {

using namespace std::chrono_literals;

inline constexpr std::chrono::milliseconds kWait = 15s;

// Polls `done` until it holds or the wait runs out; a look that throws std::runtime_error
// (a control between two windows) counts as not yet.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds wait = kWait);

// The error dialog as the user sees it.
struct DialogView {
  HWND window = nullptr;
  std::string caption;
  std::string text;  // as shown: each line ends in "\r\n"
  std::vector<std::string> buttons;
  bool has_icon = false;
  // The windows of its parts, for reading them as a screen reader does.
  HWND icon = nullptr;
  HWND message = nullptr;
  std::vector<HWND> button_windows;
};

class RunningProgram {
 public:
  // Starts the program with the arguments and waits for its main window to be shown.
  explicit RunningProgram(const std::wstring& exe, const std::wstring& arguments = L"");
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  HWND Window() const { return window_; }
  DWORD ProcessId() const { return process_.dwProcessId; }
  // The control of the component of this name; null when there is none.
  HWND Control(std::string_view name) const;

  std::string Text(std::string_view name) const;
  bool Enabled(std::string_view name) const;
  bool Checked(std::string_view name) const;
  LONG_PTR Style(std::string_view name) const;
  // The memo's caret, in UTF-16 units; none while text is selected.
  std::optional<std::size_t> Caret(std::string_view name) const;

  // Empties the field and types the text into it, one key at a time.
  void Type(std::string_view name, std::string_view text);
  // Presses in the control what Type does, Backspace after it, and returns without waiting
  // for what the keys do: select all, Delete, the text.
  void TypeKeys(std::string_view name, std::string_view text);
  void Click(std::string_view name);
  // The name of the control that has the keyboard focus; empty for none of them.
  std::string FocusedControl() const;
  // What the window with the keyboard focus reads (a dialog button's caption); empty for none.
  std::string FocusedText() const;
  // A key pressed and let go, as the keyboard sends it to the focused control.
  void PressKey(WPARAM key);
  // The close box of the main window.
  void Close();

  // The error dialog, once it is up.
  std::optional<DialogView> WaitForDialog(std::chrono::milliseconds wait = kWait) const;
  bool DialogGone(std::chrono::milliseconds wait = kWait) const;
  void ClickDialogButton(const DialogView& dialog, std::string_view caption);
  void PressKeyInDialog(const DialogView& dialog, WPARAM key);

  // The exit code, once the process has ended.
  std::optional<DWORD> WaitForExit(std::chrono::milliseconds wait = kWait) const;
  bool Running() const;
  // The program goes on after this driver is gone, instead of being ended with it.
  void LeaveRunning() { leave_running_ = true; }

 private:
  PROCESS_INFORMATION process_{};
  HWND window_ = nullptr;
  bool leave_running_ = false;
};

// What a window's text reads, from any process.
std::string WindowText(HWND hwnd);

}  // namespace wintest
