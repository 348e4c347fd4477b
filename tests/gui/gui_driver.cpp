/*
 * Plays a list of waits and user actions from inside a running Qt application. A start callback is
 * held in one slot until an application object is constructed, and then starts a timer that polls
 * the current step's condition and queues its action once that holds. One counter of steps handed
 * out and one of actions begun keep the steps in order, even while an action sits in a nested
 * event loop. The remaining functions find widgets, read their state and send them input.
 */
#include "tests/gui/gui_driver.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cstdlib>
#include <utility>

#include "widgetsets/qt/qt_pane.h"

namespace gui {

namespace {
std::function<void()> start_in_next_application;
}  // namespace

void StartInNextApplication(std::function<void()> start) { start_in_next_application = std::move(start); }

void StartPendingScript() {
  // The slot is emptied before the call, so a callback runs for one application only and may
  // itself register the next.
  if (std::function<void()> start = std::exchange(start_in_next_application, nullptr)) start();
}

}  // namespace gui

namespace {
// Called by every QCoreApplication as it is made; only a script that asked for it starts.
void StartGuiScriptInNewApplication() { gui::StartPendingScript(); }
}  // namespace
Q_COREAPP_STARTUP_FUNCTION(StartGuiScriptInNewApplication)

namespace gui {

void Say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

std::string Str(const QString& text) { return text.toStdString(); }

Script& Script::When(std::string name, Condition ready, Action act, int timeout_ms) {
  steps_.push_back({std::move(name), std::move(ready), std::move(act), timeout_ms});
  return *this;
}

void Script::RunInNextApplication() {
  // Captures the script by pointer, so the script must stay alive and in place until the
  // application has finished with it.
  StartInNextApplication([this] { Start(); });
}

void Script::Start() {
  // The application owns the timer, so polling ends with it.
  poll_ = new QTimer(QCoreApplication::instance());
  poll_->setInterval(5);
  QObject::connect(poll_, &QTimer::timeout, poll_, [this] { Poll(); });
  poll_->start();
}

void Script::Check(bool ok, const std::string& what) {
  if (ok) return;
  ++failures_;
  Say("check failed: " + what);
}

void Script::Poll() {
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  if (Done()) {
    if (now - last_act_ms_ > kDefaultStepTimeoutMs) {
      Say("step timed out: the program to end after the last step");
      std::_Exit(kTimedOutExitCode);
    }
    return;
  }
  // The next step waits until the one before has started acting.
  if (next_ == steps_.size() || acted_ < next_) return;
  Step& step = steps_[next_];
  if (waiting_since_ms_ < 0) waiting_since_ms_ = now;
  // Readiness is tested before the time limit, so a condition that holds at a late poll still
  // passes.
  if (!step.ready()) {
    if (now - waiting_since_ms_ > step.timeout_ms) {
      Say("step timed out: " + step.name);
      std::_Exit(kTimedOutExitCode);
    }
    return;
  }
  waiting_since_ms_ = -1;
  // Advancing before queuing keeps later polls from queuing the same step twice.
  const std::size_t index = next_++;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [this, index] {
        // Counted before acting: if the action blocks in a modal loop, polls there can already
        // move on to the next step.
        ++acted_;
        last_act_ms_ = QDateTime::currentMSecsSinceEpoch();
        Say("step: " + steps_[index].name);
        steps_[index].act();
      },
      Qt::QueuedConnection);
}

QWidget* MainWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() == QLatin1String("Form1")) return widget;
  }
  return nullptr;
}

QDialog* ModalDialog() { return qobject_cast<QDialog*>(QApplication::activeModalWidget()); }

PaneView ReadPane() {
  const auto* pane = dynamic_cast<const qtset::QtPane*>(Control("Memo1"));
  if (pane == nullptr) return {};
  const bool selected = pane->Anchor() != pane->Caret();
  return {.text = pane->Text().toString(),
          .caret = selected ? std::nullopt : std::optional<std::size_t>(pane->Caret()),
          .wrap = pane->WordWrap()};
}

QRect PlaceInWindow(const QWidget& control) {
  return QRect(control.mapTo(control.window(), QPoint(0, 0)), control.size());
}

bool IsShownAndActive(const QWidget* window) {
  return window && window->isVisible() && window->windowHandle() && window->windowHandle()->isExposed() &&
         window->isActiveWindow();
}

void Click(QWidget* widget) {
  if (widget) QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

void ReplaceText(QWidget* edit, const QString& text) {
  if (edit == nullptr) return;
  Click(edit);
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(edit, Qt::Key_Delete);
  // One key a character, carrying its text as a keyboard layout would: QTest::keyClicks
  // knows only ASCII, and a character beyond 16 bits is one key, not two.
  for (qsizetype i = 0; i < text.size();) {
    // A surrogate pair goes out as one key: "a", an emoji and "b" are four units, sent as lengths
    // 1, 2 and 1. An unpaired final high surrogate is sent alone.
    const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, text.mid(i, length), Qt::NoModifier);
    i += length;
  }
}

void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers) {
  if (QWidget* focus = QApplication::focusWidget()) QTest::keyClick(focus, key, modifiers);
}

}  // namespace gui
