// The seam between the toolkit and a platform. A widget set implements WidgetSet and
// one Native* class per kind of control; the toolkit's components drive them and never
// see Qt, Win32 or the headless doubles behind them. The entry point chooses the widget
// set: it hands a WidgetSetFactory to the toolkit's module (program.h).
//
// Calls from a widget set back into the toolkit go only through NativeListener and
// TimerListener, whose entry points are the toolkit's catch points: nothing thrown by a
// handler ever reaches the widget set's own frames. Only the end of the program
// (ProcessExit) passes them, and only where the widget set lets it (EndOfProcess).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/graphics.h"

namespace toolkit {

class MessageDialog;

// What a native control tells its component. The entry points deliver the message
// inside a catch of all errors, which go to the application's error report.
class NativeListener {
 public:
  void Clicked();         // a button pressed, or a check box toggled by the user
  void CloseRequested();  // the window's close box, system menu or Alt+F4

 protected:
  ~NativeListener() = default;
  virtual void OnClicked() {}
  virtual void OnCloseRequested() {}
};

// What a system timer tells its component: a tick, or that it can tick no more. Each is
// delivered as one pass of the event loop inside its catch; when they come is
// NativeTimer's rule.
class TimerListener {
 public:
  void Ticked();
  void Failed();

 protected:
  ~TimerListener() = default;
  virtual void OnTick() = 0;
  virtual void OnFailed() = 0;
};

class NativeControl {
 public:
  virtual ~NativeControl() = default;
  // The component's name, for the platform's own tools and tests: given when the control
  // is made, and again when the component is named later (a form, named by its
  // description after its window was made).
  virtual void SetName(std::string_view name) = 0;
  // Left and top within the parent's client area; for a window, the outer corner on the
  // screen, and width and height of its client area.
  virtual void SetBounds(const Rect& bounds) = 0;
  // A control that holds the focus when it is disabled gives the focus up.
  virtual void SetEnabled(bool enabled) = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual void SetColor(Color color) = 0;
  virtual void SetFont(const Font& font) = 0;
};

struct WindowStyle {
  bool resizable = true;
  bool minimize_box = true;
  bool maximize_box = true;
};

class NativeWindow : public NativeControl {
 public:
  virtual void SetCaption(const std::string& caption) = 0;
  virtual void SetStyle(const WindowStyle& style) = 0;
  // The controls in Tab order; the first takes the focus when the window first gets it.
  virtual void SetTabSequence(const std::vector<NativeControl*>& controls) = 0;
  virtual void Show() = 0;
};

class NativeMemo : public NativeControl {
 public:
  // Text is always valid UTF-8 here: the toolkit has already made it what the control
  // holds. Writes keep the caret's offset, clamped to the new end.
  virtual void SetText(const std::string& text) = 0;
  virtual void AppendText(std::string_view tail) = 0;
  // Places an empty selection at the offset (UTF-16 units) and scrolls it into view,
  // unless the user has left the control's caret elsewhere or selected text in it since:
  // what the user placed stays, until the user brings the caret back to the end.
  virtual void SetCaret(std::size_t offset) = 0;
  virtual void SetWordWrap(bool wrap) = 0;
  // There is no read-only switch: a memo takes no key, paste or drop that would change
  // its text, because the toolkit never reads a memo's text back from its control.
};

class NativeEdit : public NativeControl {
 public:
  virtual std::string Text() const = 0;
  virtual void SetText(const std::string& text) = 0;
};

class NativeButton : public NativeControl {
 public:
  virtual void SetCaption(const std::string& caption) = 0;
};

class NativeCheckBox : public NativeControl {
 public:
  virtual void SetCaption(const std::string& caption) = 0;
  virtual bool Checked() const = 0;
  virtual void SetChecked(bool checked) = 0;
};

class NativeGroupBox : public NativeControl {
 public:
  virtual void SetCaption(const std::string& caption) = 0;
};

// The longest timer period, in milliseconds, that every widget set takes: a signed 32-bit
// count, the most that every platform's timer accepts as it is (Wine would clamp a longer
// one instead of refusing it).
inline constexpr std::uint32_t kLongestTimerPeriod = 0x7FFFFFFF;

// A running system timer, of a period from 1 to kLongestTimerPeriod: the toolkit refuses
// any other itself and never asks a widget set for it. Every widget set keeps its ticks
// to the same rules:
// - The grid: the k-th tick is due at the moment the timer was made plus k periods. A
//   late tick does not move the ones after it; however many periods pass while the
//   program is busy, they make one tick, as soon as it is back in its loop, never a burst.
// - No re-entry: while a tick runs, its timer does not tick again, also when the tick
//   runs a loop of its own (the error dialog's modal loop): what falls due meanwhile
//   comes as one tick after the tick has returned, and then the grid goes on. Other
//   timers do tick inside that loop. (Where the platform delivers timer messages before
//   the user's input, as Win32 does, a tick owed while input or a paint waits comes at
//   the next due time instead, so that a tick slower than its period never starves the
//   window; it is still one tick for all the periods missed.)
// - A tick comes from the event loop of the thread that made the timer (TimerListener::
//   Ticked), never from another thread.
// - Destroying the timer stops it at once, also from inside its own tick: no tick of it
//   arrives afterwards, not even one already waiting in the loop.
// - A timer whose system wait fails for good says so once (TimerListener::Failed) and
//   ticks no more. That comes like a tick: from the event loop of the thread that made
//   the timer, never while a tick of the timer runs, and not after its destruction.
class NativeTimer {
 public:
  virtual ~NativeTimer() = default;
};

enum class DialogAnswer { Ok, Cancel };

class WidgetSet {
 public:
  virtual ~WidgetSet() = default;

  // How the process ends once EndProgram has run the end steps, this widget set gone by
  // then: a widget set whose event loop may be running under the caller ends the process
  // right there, since nothing may run again in those frames. When the function returns,
  // or there is none, the end unwinds to the entry point (RunProgram), which returns the
  // exit code.
  using ProcessEnd = void (*)(int code);
  virtual ProcessEnd EndOfProcess() const { return nullptr; }

  // Starts the platform; nothing is shown yet.
  virtual void Initialize() = 0;
  // The application icon as the bytes of an .ico file.
  virtual void SetIcon(std::string_view ico) = 0;
  // The rectangle covering all monitors.
  virtual Size VirtualDesktop() const = 0;

  // `name` is the component's name, for the platform's own tools and tests.
  // `parent` is a window or a group box created by this widget set.
  virtual std::unique_ptr<NativeWindow> CreateWindow(std::string_view name, NativeListener& listener) = 0;
  virtual std::unique_ptr<NativeMemo> CreateMemo(std::string_view name, NativeControl& parent) = 0;
  virtual std::unique_ptr<NativeEdit> CreateEdit(std::string_view name, NativeControl& parent) = 0;
  virtual std::unique_ptr<NativeButton> CreateButton(std::string_view name, NativeControl& parent,
                                                     NativeListener& listener) = 0;
  virtual std::unique_ptr<NativeCheckBox> CreateCheckBox(std::string_view name, NativeControl& parent,
                                                         NativeListener& listener) = 0;
  virtual std::unique_ptr<NativeGroupBox> CreateGroupBox(std::string_view name, NativeControl& parent) = 0;
  // Null when the system has no timer to give; the periods asked for are NativeTimer's.
  virtual std::unique_ptr<NativeTimer> CreateTimer(std::uint32_t period_ms, TimerListener& listener) = 0;

  // Runs the event loop until Quit().
  virtual void RunLoop() = 0;
  // Ends the event loop once no message is waiting any more.
  virtual void Quit() = 0;
  // Shows the dialog modally, with its own loop, until the user answers it.
  virtual DialogAnswer RunModal(MessageDialog& dialog) = 0;
  // Ends any mouse capture before something modal is shown.
  virtual void CancelMouseCapture() = 0;
};

// Makes the widget set a program runs on; each widget set offers one, and the entry point
// chooses.
using WidgetSetFactory = std::function<std::unique_ptr<WidgetSet>()>;

}  // namespace toolkit
