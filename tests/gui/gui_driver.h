// Driving the real program from inside its own event loops: a script of steps, each of
// which waits (never longer than its time limit) for the program to be ready and then
// acts as a user would, with real mouse and key events through Qt's test functions.
//
// Each action runs as an event of its own, so an action that opens a modal loop (a click
// that brings up the error dialog) does not stop the script: the next steps go on inside
// that loop. A step whose wait runs out ends the process with kTimedOutExitCode, so that
// a fault fails fast instead of hanging; so does a program still running that long after
// the last step acted.
#pragma once

#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QTimer;

namespace gui {

inline constexpr int kTimedOutExitCode = 3;
inline constexpr int kDefaultStepTimeoutMs = 10000;

class Script {
 public:
  using Condition = std::function<bool()>;
  using Action = std::function<void()>;

  // Waits until `ready` holds, then acts.
  Script& When(std::string name, Condition ready, Action act, int timeout_ms = kDefaultStepTimeoutMs);
  // Acts as soon as the step before has started acting.
  Script& Then(std::string name, Action act) { return When(std::move(name), [] { return true; }, std::move(act)); }

  // Runs the steps in the next QApplication the process makes (the program's own), from
  // its first event loop on. One script at a time.
  void RunInNextApplication();
  // Runs the steps in the QApplication that exists now.
  void Start();

  bool Done() const { return next_ == steps_.size() && acted_ == steps_.size(); }
  int Failures() const { return failures_; }

  // Prints a failed check (the parent process reads these lines) and counts it.
  void Check(bool ok, const std::string& what);

 private:
  struct Step {
    std::string name;
    Condition ready;
    Action act;
    int timeout_ms;
  };
  void Poll();

  std::vector<Step> steps_;
  std::size_t next_ = 0;
  std::size_t acted_ = 0;  // actions that have started
  qint64 waiting_since_ms_ = -1;
  qint64 last_act_ms_ = -1;
  QTimer* poll_ = nullptr;
  int failures_ = 0;
};

// Has the next QApplication the process makes call `start` as it is made; one at a time.
void StartInNextApplication(std::function<void()> start);
// Calls what StartInNextApplication was given; the QApplication's constructor calls it.
void StartPendingScript();

// Prints one line for the parent process and flushes it, so it survives an _Exit.
void Say(const std::string& line);

// The program's main window, once it exists.
QWidget* MainWindow();
// A control of the main window by its component name.
template <typename Widget = QWidget>
Widget* Control(const char* name) {
  QWidget* window = MainWindow();
  return window ? window->findChild<Widget*>(QString::fromLatin1(name)) : nullptr;
}
// The modal dialog that is up, if any.
QDialog* ModalDialog();

// The pane as the user sees it. Every look at the pane's text and caret goes through
// ReadPane: the one place that knows which Qt widget shows the pane.
struct PaneView {
  QString text;
  std::optional<std::size_t> caret;  // in UTF-16 units (QChars); none while text is selected
  bool wrap = false;
};
PaneView ReadPane();

// The control's place in its window's client area.
QRect PlaceInWindow(const QWidget& control);
bool IsShownAndActive(const QWidget* window);

// The user's actions.
void Click(QWidget* widget);
void ReplaceText(QWidget* edit, const QString& text);
void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

std::string Str(const QString& text);

}  // namespace gui
