#include "widgetsets/win32/win32_widgetset.h"

#include <objbase.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <stdexcept>

#include "toolkit/exceptions.h"
#include "widgetsets/pane/screen_reader.h"
#include "widgetsets/win32/pane/win32_pane.h"
#include "widgetsets/win32/pane/win32_uia.h"
#include "widgetsets/win32/win32_button.h"
#include "widgetsets/win32/win32_checkbox.h"
#include "widgetsets/win32/win32_dialog.h"
#include "widgetsets/win32/win32_edit.h"
#include "widgetsets/win32/win32_groupbox.h"
#include "widgetsets/win32/win32_icon.h"
#include "widgetsets/win32/win32_memo.h"
#include "widgetsets/win32/win32_timer.h"
#include "widgetsets/win32/win32_window.h"

namespace win32set {

namespace {

int running_loops = 0;

class RunningLoop {
 public:
  RunningLoop() { ++running_loops; }
  ~RunningLoop() { --running_loops; }
  RunningLoop(const RunningLoop&) = delete;
  RunningLoop& operator=(const RunningLoop&) = delete;
};

void RegisterClass(const wchar_t* name, HICON big_icon, HICON small_icon, int background) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.style = CS_HREDRAW | CS_VREDRAW;
  // Each window's behaviour is its object's (Win32Native::HandleMessage).
  window_class.lpfnWndProc = &DefWindowProcW;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.hIcon = big_icon;
  window_class.hIconSm = small_icon;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = GetSysColorBrush(background);
  window_class.lpszClassName = name;
  if (RegisterClassExW(&window_class) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    throw toolkit::EOutOfResources("the system registered no window class");
  }
}

// The executable's own icon resource, or the system's application icon without one.
HICON ClassIcon(int size) {
  auto* icon = static_cast<HICON>(
      LoadImageW(GetModuleHandleW(nullptr), L"MAINICON", IMAGE_ICON, size, size, LR_DEFAULTCOLOR | LR_SHARED));
  return icon ? icon : LoadIconW(nullptr, IDI_APPLICATION);
}

}  // namespace

int RunningMessageLoops() { return running_loops; }

toolkit::WidgetSetFactory Factory() {
  return [] { return std::make_unique<Win32WidgetSet>(); };
}

Win32WidgetSet::Win32WidgetSet() : Win32WidgetSet(uia::Uia()) {}

Win32WidgetSet::Win32WidgetSet(const uia::Functions* automation) : automation_(automation) {}

Win32WidgetSet::~Win32WidgetSet() {
  if (big_icon_) DestroyIcon(big_icon_);
  if (small_icon_) DestroyIcon(small_icon_);
  if (com_started_) CoUninitialize();
}

void Win32WidgetSet::Initialize() {
  // The accessible objects our windows hand screen readers are COM objects of this
  // thread's apartment; their calls from other processes arrive through its messages.
  com_started_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  const HICON big_icon = ClassIcon(GetSystemMetrics(SM_CXICON));
  const HICON small_icon = ClassIcon(GetSystemMetrics(SM_CXSMICON));
  RegisterClass(kFormClass, big_icon, small_icon, COLOR_BTNFACE);
  RegisterClass(kClientAreaClass, nullptr, nullptr, COLOR_BTNFACE);
  RegisterClass(kDialogClass, big_icon, small_icon, COLOR_BTNFACE);
  RegisterPaneClass();
  initialized_ = true;
}

void Win32WidgetSet::RequireStarted() const {
  if (!initialized_) throw std::logic_error("the Win32 widget set is used before Initialize");
}

void Win32WidgetSet::SetIcon(std::string_view ico) {
  RequireStarted();
  HICON big_icon = IconFromIco(ico, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
  HICON small_icon = IconFromIco(ico, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON));
  // An icon the system cannot read leaves the class icon: nothing else depends on it.
  if (big_icon == nullptr || small_icon == nullptr) {
    if (big_icon) DestroyIcon(big_icon);
    if (small_icon) DestroyIcon(small_icon);
    return;
  }
  for (HWND hwnd : Windows()) {
    if (Win32Window* window = WindowOf(hwnd)) window->SetIcons(big_icon, small_icon);
  }
  if (big_icon_) DestroyIcon(big_icon_);
  if (small_icon_) DestroyIcon(small_icon_);
  big_icon_ = big_icon;
  small_icon_ = small_icon;
}

toolkit::Size Win32WidgetSet::VirtualDesktop() const {
  RequireStarted();
  return {GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

std::unique_ptr<toolkit::NativeWindow> Win32WidgetSet::CreateWindow(std::string_view name,
                                                                    toolkit::NativeListener& listener) {
  RequireStarted();
  auto window = std::make_unique<Win32Window>(name, listener, big_icon_, small_icon_);
  // As for every control (Made, below): a window the system did not make is an error of
  // its own, not a parent that every control put on it would find wanting.
  if (window->Handle() == nullptr) throw toolkit::EOutOfResources("the system made no window for a form");
  windows_ = Windows();
  windows_.push_back(window->Handle());
  return window;
}

namespace {

HWND RequireParent(toolkit::NativeControl& parent) {
  HWND hwnd = ClientAreaOf(parent);
  if (hwnd == nullptr) throw std::logic_error("a control's parent is no window or group box of the Win32 widget set");
  return hwnd;
}

template <typename Control>
std::unique_ptr<Control> Made(std::unique_ptr<Control> control) {
  if (control->Handle() == nullptr) throw toolkit::EOutOfResources("the system made no window for a control");
  return control;
}

}  // namespace

std::unique_ptr<toolkit::NativeMemo> Win32WidgetSet::CreateMemo(std::string_view name, toolkit::NativeControl& parent) {
  RequireStarted();
  return Made(std::make_unique<Win32Memo>(name, RequireParent(parent), automation_));
}

std::unique_ptr<toolkit::NativeEdit> Win32WidgetSet::CreateEdit(std::string_view name, toolkit::NativeControl& parent) {
  RequireStarted();
  return Made(std::make_unique<Win32Edit>(name, RequireParent(parent), automation_));
}

std::unique_ptr<toolkit::NativeButton> Win32WidgetSet::CreateButton(std::string_view name,
                                                                    toolkit::NativeControl& parent,
                                                                    toolkit::NativeListener& listener) {
  RequireStarted();
  return Made(std::make_unique<Win32Button>(name, RequireParent(parent), listener));
}

std::unique_ptr<toolkit::NativeCheckBox> Win32WidgetSet::CreateCheckBox(std::string_view name,
                                                                        toolkit::NativeControl& parent,
                                                                        toolkit::NativeListener& listener) {
  RequireStarted();
  return Made(std::make_unique<Win32CheckBox>(name, RequireParent(parent), listener));
}

std::unique_ptr<toolkit::NativeGroupBox> Win32WidgetSet::CreateGroupBox(std::string_view name,
                                                                        toolkit::NativeControl& parent) {
  RequireStarted();
  auto group_box = Made(std::make_unique<Win32GroupBox>(name, RequireParent(parent)));
  if (group_box->ClientArea() == nullptr) throw toolkit::EOutOfResources("the system made no window for a control");
  return group_box;
}

std::unique_ptr<toolkit::NativeTimer> Win32WidgetSet::CreateTimer(std::uint32_t period_ms,
                                                                  toolkit::TimerListener& listener) {
  return pane::RunEndTellsPanes<toolkit::NativeTimer>::Around(Win32Timer::Start(period_ms, listener));
}

bool Win32WidgetSet::HandleKey(const MSG& message) {
  if (message.message != WM_KEYDOWN) return false;
  Win32Window* window = WindowOf(message.hwnd);
  return window != nullptr && window->HandleKey(message);
}

void Win32WidgetSet::RunLoop() {
  RequireStarted();
  RunningLoop loop;
  for (;;) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) return;  // not ours: someone wants the thread to end
      if (HandleKey(message)) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (quit_requested_) return;
    WaitMessage();
  }
}

void Win32WidgetSet::Quit() {
  quit_requested_ = true;
  // Wakes the loop if it waits: the flag is read once the queue is empty.
  PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);
}

namespace {

// The program's windows that take no input while a dialog is up, enabled again when it goes,
// also when the dialog could not be shown.
class DisabledWindows {
 public:
  explicit DisabledWindows(const std::vector<HWND>& windows) {
    for (HWND window : windows) {
      if (IsWindowEnabled(window)) {
        EnableWindow(window, FALSE);
        disabled_.push_back(window);
      }
    }
  }
  ~DisabledWindows() {
    for (HWND window : disabled_) {
      if (IsWindow(window)) EnableWindow(window, TRUE);
    }
  }
  DisabledWindows(const DisabledWindows&) = delete;
  DisabledWindows& operator=(const DisabledWindows&) = delete;

 private:
  std::vector<HWND> disabled_;
};

}  // namespace

toolkit::DialogAnswer Win32WidgetSet::RunModal(toolkit::MessageDialog& dialog) {
  RequireStarted();
  HWND owner = MainWindow();
  std::optional<toolkit::DialogAnswer> answer;
  {
    MessageDialogWindow window(dialog, owner);
    // Declared after the dialog, so that the windows are enabled again before the dialog
    // goes: the owner, not some other program, then becomes the active window.
    DisabledWindows disabled(Windows());
    window.Show();
    RunningLoop loop;
    while (!window.Answer() && window.Handle() != nullptr) {
      MSG message;
      const BOOL got = GetMessageW(&message, nullptr, 0, 0);
      if (got <= 0) {
        // WM_QUIT belongs to the outer loop; the dialog ends as if closed.
        if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));
        break;
      }
      if (window.HandleKey(message)) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    answer = window.Answer();
  }
  if (owner != nullptr && IsWindow(owner) && IsWindowVisible(owner)) SetActiveWindow(owner);
  return answer.value_or(toolkit::MessageDialog::kClosed);
}

void Win32WidgetSet::CancelMouseCapture() {
  if (HWND capture = GetCapture()) SendMessageW(capture, WM_CANCELMODE, 0, 0);
}

namespace {

void EndProcessInsideLoop(int code) {
  // Inside a message loop, nothing may run again under its frames, static destructors
  // included: the process ends right here. Otherwise the end goes back to the entry point.
  if (RunningMessageLoops() == 0) return;
  std::cout.flush();
  std::clog.flush();
  std::fflush(nullptr);
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
}

}  // namespace

toolkit::WidgetSet::ProcessEnd Win32WidgetSet::EndOfProcess() const { return &EndProcessInsideLoop; }

std::vector<HWND> Win32WidgetSet::Windows() const {
  std::vector<HWND> handles;
  for (HWND hwnd : windows_) {
    if (WindowOf(hwnd) != nullptr) handles.push_back(hwnd);
  }
  return handles;
}

HWND Win32WidgetSet::MainWindow() const {
  for (HWND hwnd : Windows()) {
    if (IsWindowVisible(hwnd)) return hwnd;
  }
  return nullptr;
}

}  // namespace win32set
