/*
 * Plays a user story against the real Qt program from within its own event loops. RunSharedStory
 * hooks the probe into the next application and runs the program, and from then on a timer moves
 * the story forward. Reads look at the widgets directly, while actions are posted to the
 * application and run after the poll that asked for them has returned. A count of posted actions
 * tells a poll when to stop and let the event happen before it looks again.
 */
#include "tests/gui/story_probe.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "app/marquill_app.h"
#include "tests/gui/gui_driver.h"
#include "widgetsets/qt/qt_field.h"
#include "widgetsets/qt/qt_widgetset.h"

namespace gui {

namespace {

constexpr int kPollMs = 5;

Qt::Key QtKey(stories::Key key) {
  switch (key) {
    case stories::Key::Tab: return Qt::Key_Tab;
    // Qt reports Shift+Tab as a key of its own, Backtab.
    case stories::Key::ShiftTab: return Qt::Key_Backtab;
    case stories::Key::Left: return Qt::Key_Left;
    case stories::Key::Right: return Qt::Key_Right;
    case stories::Key::Enter: return Qt::Key_Return;
    case stories::Key::Space: return Qt::Key_Space;
    case stories::Key::Escape: return Qt::Key_Escape;
  }
  return Qt::Key_unknown;
}

// The dialog's buttons, in order: the widget set names them button0, button1, ...
std::vector<QAbstractButton*> DialogButtons(const QDialog& dialog) {
  std::vector<QAbstractButton*> buttons;
  // The count so far is the next name to look for, so the first gap ends the list: with button0,
  // button1 and button3, two are returned.
  while (auto* button = dialog.findChild<QAbstractButton*>(QStringLiteral("button%1").arg(buttons.size()))) {
    buttons.push_back(button);
  }
  return buttons;
}

class QtProbe final : public stories::Probe {
 public:
  // run_ is built before clock_ and gets a probe that is not complete yet, so Now() must not be
  // called from StoryRun's constructor. Time counts from here, before the application exists.
  explicit QtProbe(const stories::Story& story) : run_(story, *this) { clock_.start(); }

  // Polls from the program's first event loop on, and from every loop inside it.
  void Start() {
    // The application owns the timer, but the callback holds a bare pointer to the probe, which
    // must therefore outlive the event loops.
    auto* poll = new QTimer(QCoreApplication::instance());
    poll->setInterval(kPollMs);
    QObject::connect(poll, &QTimer::timeout, poll, [this] { Poll(); });
    poll->start();
  }

  // Each action is an event of its own: one that opens the dialog's loop returns only when
  // the dialog is answered, and the story goes on inside that loop meanwhile.
  void Type(const std::string& field, const std::string& text) override {
    Later([field, text] { ReplaceText(Control(field.c_str()), QString::fromStdString(text)); });
  }
  void TypeInPane(const std::string& text) override {
    Later([text] {
      ReplaceText(Control("Memo1"), QString::fromStdString(text));
      PressKey(Qt::Key_Backspace);
    });
  }
  void Click(const std::string& control) override {
    Later([control] { gui::Click(Control(control.c_str())); });
  }
  void Press(stories::Key key) override {
    Later([key] { PressKey(QtKey(key)); });
  }
  void Close() override {
    Later([] {
      // An open dialog takes the close before the main window does; with neither, nothing happens.
      if (QDialog* dialog = ModalDialog()) {
        dialog->close();
      } else if (QWidget* window = MainWindow()) {
        window->close();
      }
    });
  }
  void Answer(const std::string& caption) override {
    Later([caption] {
      if (QDialog* dialog = ModalDialog()) {
        for (QAbstractButton* button : DialogButtons(*dialog)) {
          // The whole text must match, including any & that marks a shortcut.
          if (button->text() == QString::fromStdString(caption)) gui::Click(button);
        }
      }
    });
  }
  std::uint64_t Now() override { return static_cast<std::uint64_t>(clock_.elapsed()); }

  std::string Title() override { return MainWindow() ? Str(MainWindow()->windowTitle()) : ""; }
  std::string PaneText() override { return Str(ReadPane().text); }
  std::optional<std::size_t> Caret() override { return ReadPane().caret; }
  bool WordWrap() override { return ReadPane().wrap; }
  std::string FieldText(const std::string& field) override {
    const auto* edit = dynamic_cast<const qtset::QtField*>(Control(field.c_str()));
    return edit ? Str(qtset::ToQString(edit->Text())) : "";
  }
  bool Enabled(const std::string& control) override {
    const QWidget* widget = Control(control.c_str());
    return widget && widget->isEnabled();
  }
  bool Checked() override {
    const auto* box = Control<QCheckBox>("CheckBox1");
    return box && box->isChecked();
  }
  std::string Focus() override {
    const QWidget* focus = QApplication::focusWidget();
    // Focus inside a dialog counts as none here; Dialog() reports it instead.
    return focus && focus->window() == MainWindow() ? Str(focus->objectName()) : "";
  }
  std::optional<stories::DialogView> Dialog() override {
    const QDialog* dialog = ModalDialog();
    if (dialog == nullptr || !dialog->isVisible()) return std::nullopt;
    stories::DialogView view{.caption = Str(dialog->windowTitle())};
    if (const auto* text = dialog->findChild<QLabel*>(QStringLiteral("text"))) view.text = Str(text->text());
    for (const QAbstractButton* button : DialogButtons(*dialog)) view.buttons.push_back(Str(button->text()));
    if (const auto* focus = qobject_cast<const QAbstractButton*>(dialog->focusWidget())) view.focus = Str(focus->text());
    return view;
  }
  std::string DialogLineBreak() override { return "\n"; }

 private:
  void Later(std::function<void()> act) {
    ++actions_;
    const std::string line = UnflushedLineBefore(announced_);
    // Queued even though the caller is on the same thread: run directly, an action that opens a
    // dialog would keep Poll on the stack until the answer, which Poll itself has to give.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [line, act = std::move(act)] {
          std::fputs(line.c_str(), stdout);
          act();
        },
        Qt::QueuedConnection);
  }

  void Poll() {
    if (finished_at_ms_ >= 0) {
      if (clock_.elapsed() - finished_at_ms_ > kDefaultStepTimeoutMs) {
        Say("step timed out: the program to end after the story");
        // Ends the process without unwinding, so it works even from inside a dialog's loop that
        // never returns.
        std::_Exit(kTimedOutExitCode);
      }
      return;
    }
    for (;;) {
      const std::string current = run_.Current();
      // announced_ changes before Step() runs, because Later copies it into the line printed with
      // the action.
      if (current != announced_) Say("step: " + (announced_ = current));
      switch (run_.Step()) {
        case stories::Progress::Acted:
        case stories::Progress::Finished:
          if (run_.Told()) {
            // The last action may end the program before the next poll.
            Say("story told to the end");
            finished_at_ms_ = clock_.elapsed();
            return;
          }
          // An action waits for its event: the next look comes with the next poll.
          if (actions_ > polled_actions_) {
            // With 3 actions posted and 2 seen, this records 3 and leaves; a following step that
            // only checks finds 3 and 3, and the loop goes straight on.
            polled_actions_ = actions_;
            return;
          }
          continue;
        case stories::Progress::Waiting: return;
        case stories::Progress::Failed:
          Say("check failed: " + run_.Failure());
          std::_Exit(1);
      }
    }
  }

  stories::StoryRun run_;
  QElapsedTimer clock_;
  std::string announced_;
  std::size_t actions_ = 0;  // handed to Later
  std::size_t polled_actions_ = 0;
  // Negative until the story is told, since 0 is a valid clock reading.
  qint64 finished_at_ms_ = -1;
};

}  // namespace

std::string UnflushedLineBefore(const std::string& action) { return "acting: " + action + "\n"; }

int RunSharedStory(const stories::Story& story, const std::string& program) {
  // Lives on this stack frame until RunMarquill returns, as the start hook and the timer both
  // point to it.
  QtProbe probe(story);
  StartInNextApplication([&probe] { probe.Start(); });
  const int code = app::RunMarquill(qtset::Factory(), {program});
  Say("returned " + std::to_string(code));
  return code;
}

}  // namespace gui
