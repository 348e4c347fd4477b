// The Qt widget set: Marquill's window on a real desktop, through Qt 6 Widgets.
// It implements:
//   WidgetSet       Initialize (starts the QApplication, or refuses with one clear line
//                   when there is no display or Qt has no platform to start; Qt's own
//                   messages go to the diagnostic log), SetIcon (.ico, on the application and
//                   every window), VirtualDesktop (the primary screen's virtual desktop),
//                   Create* for every control kind, CreateTimer, RunLoop, Quit,
//                   RunModal (a modal QDialog), CancelMouseCapture, EndOfProcess
//                   (_Exit from inside a Qt loop, or under a QApplication not ours)
//   NativeControl   qt_control.h   name (the object name), place, state, colours, font
//   NativeWindow    qt_window.h    fixed or sizeable frame, caption, Tab chain; the
//                                  close box asks the toolkit; only the states the frame
//                                  offers (no maximise for a fixed one, on Wayland too);
//                                  a frame to a screen reader, named by its caption
//   NativeMemo      qt_memo.h      our own pane (qt_pane.h), exact content, caret in UTF-16
//                                  units, a tick laid out and painted by what it adds;
//                                  to a screen reader read-only text (qt_pane_accessible.h)
//   NativeEdit      qt_edit.h      our own field (qt_field.h) on the pane's model, drawn
//                                  as the style draws a line edit, no length limit;
//                                  to a screen reader an entry named by the caption
//                                  of the group box around it
//   NativeButton    qt_button.h    QPushButton
//   NativeCheckBox  qt_checkbox.h  QCheckBox
//   NativeGroupBox  qt_groupbox.h  QGroupBox around an inner client area
//   NativeTimer     qt_timer.h     a timerfd on Qt's loop, or Qt's own timer where there
//                                  is none
//   MessageDialog   qt_dialog.h    a modal QDialog with a close box only; to a screen
//                                  reader a modal alert with a named icon and a message
//                                  read as text
//   accessibility   qt_accessible.h  the interfaces Qt lacks for the above
// and Factory, which the entry point hands to the program.
//
// The QApplication is started by Initialize unless the process already has one (a test
// may), and is deleted with the widget set, unless an event loop is still running then:
// the toolkit may end the program from inside a loop, and EndOfProcess ends the process
// right there without going back into Qt.
#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/dialog.h"
#include "toolkit/widgetset.h"

class QApplication;

namespace qtset {

class QtWidgetSet final : public toolkit::WidgetSet {
 public:
  QtWidgetSet();
  ~QtWidgetSet() override;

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
  // The main loop ends once the events already waiting are handled; while a dialog is
  // up, once the dialog is answered.
  void Quit() override;
  toolkit::DialogAnswer RunModal(toolkit::MessageDialog& dialog) override;
  void CancelMouseCapture() override;
  // Inside a Qt loop, or under a QApplication that is not ours, the process ends at once.
  ProcessEnd EndOfProcess() const override;

 private:
  QWidget* MainWindow() const;
  void PostQuit();

  QApplication* application_ = nullptr;  // when this widget set started it
  std::unique_ptr<QObject> host_;        // owns the timers; context of queued calls
  std::vector<QPointer<QWidget>> windows_;
  QIcon icon_;
  int modal_depth_ = 0;
  bool quit_requested_ = false;
};

// Makes the Qt widget set, for the entry point to hand to the program.
toolkit::WidgetSetFactory Factory();

// The one line Initialize refuses with when there is no display to open a window on.
std::string NoDisplayMessage(std::string_view program);

// The one line the program ends with when Qt cannot start a platform, from Qt's own
// messages of the start (the fatal one last) and the session's displays: it names what
// is missing, and the package to install where that is Qt's Wayland plugin, or the
// display that could not be reached.
std::string StartFailureMessage(std::string_view program, const QStringList& qt_lines,
                                std::string_view wayland_display, std::string_view x_display);

// How many Qt event loops (the main one, dialogs) the widget set is running now.
int RunningEventLoops();

}  // namespace qtset
