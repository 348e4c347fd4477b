// The Win32 widget set: Marquill's window on Windows, on the Win32 API directly.
// It implements:
//   WidgetSet       Initialize (registers the window classes with the executable's
//                   MAINICON as their icon), SetIcon (.ico, on every window),
//                   VirtualDesktop (GetSystemMetrics), Create* for every control kind,
//                   CreateTimer, RunLoop, Quit, RunModal (our own modal loop),
//                   CancelMouseCapture (WM_CANCELMODE to the capture's window),
//                   EndOfProcess (TerminateProcess from inside a message loop)
//   NativeControl   win32_control.h   name (the window property), place, state, colours, font
//   NativeWindow    win32_window.h    a top-level window of our class; fixed or sizeable
//                                     frame, caption, Tab order; the close box asks the toolkit
//   NativeMemo      win32_memo.h      our own pane (pane/win32_pane.h): a window class of
//                                     ours on the pane model, shaped with Uniscribe
//                                     (pane/win32_shaper.h)
//   NativeEdit      win32_edit.h      our own one-line field (pane/win32_field.h) on the
//                                     pane's engine, any length, named for screen
//                                     readers by the group box around it
//   NativeButton    win32_button.h    a BUTTON
//   NativeCheckBox  win32_checkbox.h  a BUTTON with BS_AUTOCHECKBOX
//   NativeGroupBox  win32_groupbox.h  a BS_GROUPBOX frame around a client area of ours
//   NativeTimer     win32_timer.h     a waiting thread on a high-resolution waitable
//                                     timer posts the ticks to a message-only window
//   MessageDialog   win32_dialog.h    a window of our class with the error icon, named
//                                     after the dialog's kind for screen readers
//   accessibility   win32_accessible.h  each window serves its accessible object
//                   pane/win32_pane_accessible.h  the pane's MSAA objects, which the
//                                       pane serves and reads itself to
//                   pane/win32_pane_automation.h  the pane's UI Automation provider:
//                                       Text and Value patterns, TextChanged and
//                                       TextSelectionChanged (UIAutomationCore.dll
//                                       loaded at run time, pane/win32_uia.h)
// and Factory, which the entry point hands to the program.
//
// The main window itself carries the taskbar entry: there is no separate application
// window. Every control is named after its component in the window property
// kNameProperty, for tests and tools in other processes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/dialog.h"
#include "toolkit/widgetset.h"
#include "widgetsets/win32/win32_api.h"

namespace win32set {

class Win32Window;
namespace uia {
struct Functions;
}

class Win32WidgetSet final : public toolkit::WidgetSet {
 public:
  // The panes' UI Automation providers call UIAutomationCore.dll's functions (uia::Uia()).
  Win32WidgetSet();
  // ... or these; null, as without UIAutomationCore.dll: the panes serve MSAA alone.
  explicit Win32WidgetSet(const uia::Functions* automation);
  ~Win32WidgetSet() override;

  void Initialize() override;
  void SetIcon(std::string_view ico) override;
  toolkit::Size VirtualDesktop() const override;
  std::unique_ptr<toolkit::NativeWindow> CreateWindow(std::string_view name,
                                                      toolkit::NativeListener& listener) override;
  std::unique_ptr<toolkit::NativeMemo> CreateMemo(std::string_view name, toolkit::NativeControl& parent) override;
  std::unique_ptr<toolkit::NativeEdit> CreateEdit(std::string_view name, toolkit::NativeControl& parent) override;
  std::unique_ptr<toolkit::NativeButton> CreateButton(std::string_view name, toolkit::NativeControl& parent,
                                                      toolkit::NativeListener& listener) override;
  std::unique_ptr<toolkit::NativeCheckBox> CreateCheckBox(std::string_view name, toolkit::NativeControl& parent,
                                                          toolkit::NativeListener& listener) override;
  std::unique_ptr<toolkit::NativeGroupBox> CreateGroupBox(std::string_view name,
                                                          toolkit::NativeControl& parent) override;
  std::unique_ptr<toolkit::NativeTimer> CreateTimer(std::uint32_t period_ms,
                                                    toolkit::TimerListener& listener) override;
  void RunLoop() override;
  // The main loop ends once no message is waiting; while a dialog is up, once the
  // dialog is answered and the main loop sees the queue empty.
  void Quit() override;
  toolkit::DialogAnswer RunModal(toolkit::MessageDialog& dialog) override;
  void CancelMouseCapture() override;
  // Inside a message loop, the process ends at once.
  ProcessEnd EndOfProcess() const override;

 private:
  void RequireStarted() const;
  // Takes a message out of the loop when it is a key that a window of ours handles.
  bool HandleKey(const MSG& message);
  // The first visible window of ours, to own the dialog.
  HWND MainWindow() const;
  std::vector<HWND> Windows() const;

  const uia::Functions* const automation_;
  bool initialized_ = false;
  bool com_started_ = false;
  bool quit_requested_ = false;
  HICON big_icon_ = nullptr;    // from SetIcon; null: the class icon
  HICON small_icon_ = nullptr;
  std::vector<HWND> windows_;  // the top-level windows made here, some maybe gone
};

// Makes the Win32 widget set, for the entry point to hand to the program.
toolkit::WidgetSetFactory Factory();

// How many message loops (the main one, dialogs) the widget set is running now.
int RunningMessageLoops();

}  // namespace win32set
