#include "tests/gui/program_scenarios.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <cstdio>
#include <functional>
#include <map>

#include "app/marquill_app.h"
#include "tests/gui/gui_driver.h"
#include "widgetsets/qt/qt_pane.h"
#include "widgetsets/qt/qt_widgetset.h"

namespace gui {

namespace {

const QString kLongLine = QStringLiteral("The quick brown fox jumps over the lazy dog, again and again and again.");
const QString kAbcMessage = QStringLiteral(
    "\"abc\" is an invalid integer.\n\nPress OK to ignore and risk data corruption.\nPress Cancel to kill the program.");

// The pane, and what it holds: every read of it goes through these.
qtset::QtPane* Pane() { return dynamic_cast<qtset::QtPane*>(Control("Memo1")); }
QString PaneText() { return Pane() ? Pane()->Text() : QString(); }
bool RunFinished() {
  const QWidget* start = Control("Start");
  return start && start->isEnabled();
}
bool WindowReady() { return IsShownAndActive(MainWindow()); }
bool DialogReady() {
  const QDialog* dialog = ModalDialog();
  return dialog && dialog->isVisible() && dialog->isActiveWindow();
}

QString TextOf(const QWidget* widget) {
  if (auto* edit = qobject_cast<const QLineEdit*>(widget)) return edit->text();
  if (auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
  if (auto* box = qobject_cast<const QGroupBox*>(widget)) return box->title();
  if (auto* pane = dynamic_cast<const qtset::QtPane*>(widget)) return pane->Text();
  return QStringLiteral("<no text>");
}

std::string Describe(const QRect& r) {
  return "(" + std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
         std::to_string(r.height()) + ")";
}

// What the window looks like before the user does anything.
void CheckStartUpState(Script& s) {
  QWidget* window = MainWindow();
  s.Check(window->windowTitle() == QLatin1String("Marquill"), "caption: " + Str(window->windowTitle()));
  s.Check(window->size() == QSize(400, 270), "client area 400x270, is " + Describe(window->rect()));
  s.Check(window->minimumSize() == window->maximumSize(), "the frame is fixed");
  const Qt::WindowFlags flags = window->windowFlags();
  s.Check((flags & Qt::WindowMinimizeButtonHint) && (flags & Qt::WindowCloseButtonHint) &&
              !(flags & Qt::WindowMaximizeButtonHint),
          "minimise and close boxes, no maximise box");
  const QSize desktop = QGuiApplication::primaryScreen()->virtualGeometry().size();
  const QPoint centred((desktop.width() - 400) / 2, (desktop.height() - 270) / 2);
  s.Check(window->pos() == centred, "placed at the desktop's centre");
  s.Check(window->windowIcon().availableSizes().contains(QSize(48, 48)) &&
              QApplication::windowIcon().availableSizes().contains(QSize(48, 48)),
          "the program's 48x48 icon is on the application and the window");

  struct Expected {
    const char* name;
    QRect place;  // in the window's client area
    const char* text;
  };
  const Expected controls[] = {
      {"Memo1", {8, 8, 382, 136}, ""},
      {"Start", {120, 208, 75, 25}, "Start"},
      {"GroupBox1", {8, 200, 97, 43}, "Interval"},
      {"Edit2", {8 + 2 + 6, 200 + 16, 80, 21}, "100"},
      {"GroupBox2", {8, 152, 382, 43}, "Text to write"},
      {"Edit1", {8 + 2 + 6, 152 + 16, 368, 21}, "Testing Testing Testing"},
      {"Stop", {208, 208, 75, 25}, "Stop"},
      {"CheckBox1", {8, 248, 81, 17}, "Wrap words?"},
      {"Clean", {296, 208, 75, 25}, "Clean"},
  };
  for (const Expected& expected : controls) {
    const QWidget* control = Control(expected.name);
    if (control == nullptr) {
      s.Check(false, std::string(expected.name) + " exists");
      continue;
    }
    QRect place = PlaceInWindow(*control);
    // The check box grows to show its whole caption.
    if (qobject_cast<const QCheckBox*>(control) && place.width() >= expected.place.width()) {
      place.setWidth(expected.place.width());
    }
    s.Check(place == expected.place, std::string(expected.name) + " at " + Describe(expected.place) + ", is " +
                                         Describe(PlaceInWindow(*control)));
    s.Check(TextOf(control) == QString::fromUtf8(expected.text),
            std::string(expected.name) + " reads '" + expected.text + "', is '" + Str(TextOf(control)) + "'");
    s.Check(control->isEnabled(), std::string(expected.name) + " is enabled");
  }
  s.Check(!Control<QCheckBox>("CheckBox1")->isChecked(), "the check box starts unchecked");

  const qtset::QtPane* pane = Pane();
  const QPalette app_palette = QApplication::palette();
  s.Check(pane->ReadOnly(), "the pane is read-only");
  s.Check(!pane->WordWrap(), "the pane starts without word wrap");
  s.Check(pane->findChildren<QWidget*>().isEmpty(), "the pane has no scroll bars");
  s.Check(pane->font().bold() && pane->font().pixelSize() == 13 &&
              pane->font().family() == QFontDatabase::systemFont(QFontDatabase::GeneralFont).family(),
          "the pane's font is the bold 13 px UI font, is " + Str(pane->font().toString()));
  s.Check(pane->palette().color(QPalette::Base) == app_palette.color(QPalette::Shadow),
          "the pane is the window frame colour");
  s.Check(pane->palette().color(QPalette::Text) == QColor(0, 255, 0), "the pane writes in lime");
  s.Check(window->palette().color(QPalette::Window) == app_palette.color(QPalette::Button),
          "the window is the button face colour");
  s.Check(window->focusWidget() == pane, "the pane has the focus");
}

// Tab walks the controls in the window's Tab order, group boxes left out.
void CheckTabOrder(Script& s) {
  const char* const order[] = {"Start", "Edit2", "Edit1", "Stop", "CheckBox1", "Clean", "Memo1"};
  for (const char* expected : order) {
    PressKey(Qt::Key_Tab);
    const QWidget* focus = QApplication::focusWidget();
    s.Check(focus && focus->objectName() == QLatin1String(expected),
            std::string("Tab goes to ") + expected + ", went to " + (focus ? Str(focus->objectName()) : "nothing"));
  }
}

void Type(const char* edit, const QString& text) { ReplaceText(Control(edit), text); }

void CheckRunning(Script& s) {
  for (const char* name : {"Start", "Edit1", "Edit2", "Clean", "CheckBox1"}) {
    s.Check(!Control(name)->isEnabled(), std::string(name) + " is disabled while the text is written");
  }
  s.Check(Control("Stop")->isEnabled(), "Stop is enabled while the text is written");
  // Start had the focus when it was disabled: the focus moved on to the next control in
  // Tab order that takes it.
  const QWidget* focus = MainWindow()->focusWidget();
  s.Check(focus == Control("Stop"), "the focus went to Stop, is on " + (focus ? Str(focus->objectName()) : "nothing"));
}

// Lime letters on the frame colour, in the pane of the window as drawn.
void CheckPanePixels(Script& s) {
  const QImage image = MainWindow()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRect pane = PlaceInWindow(*Pane());
  const QRgb frame = QApplication::palette().color(QPalette::Shadow).rgb();
  const QRgb lime = qRgb(0, 255, 0);
  int letters = 0;
  int background = 0;
  int other = 0;
  for (int y = pane.top() + 3; y < pane.bottom() - 3; ++y) {
    for (int x = pane.left() + 3; x < pane.right() - 3; ++x) {
      const QRgb pixel = image.pixel(x, y);
      if (pixel == lime) {
        ++letters;
      } else if (pixel == frame) {
        ++background;
      } else if (qGreen(pixel) <= std::max(qRed(pixel), qBlue(pixel))) {
        ++other;  // neither the letters, nor their smoothed edges
      }
    }
  }
  s.Check(letters >= 20, "lime letters in the pane: " + std::to_string(letters) + " pixels");
  s.Check(background > pane.width() * pane.height() / 2, "the pane's background is the frame colour");
  // The caret (drawn in the text colour) and nothing else.
  s.Check(other <= 20, "only lime and the frame colour in the pane: " + std::to_string(other) + " other pixels");
  s.Check(image.pixel(4, 4) == QApplication::palette().color(QPalette::Button).rgb(),
          "the window's background is the button face colour");
}

void AddStartUpAndRun(Script& s) {
  s.When("start-up state", WindowReady, [&s] { CheckStartUpState(s); })
      .Then("Tab order", [&s] { CheckTabOrder(s); })
      .Then("start writing Hi every 10 ms",
            [&s] {
              Type("Edit1", QStringLiteral("Hi"));
              Type("Edit2", QStringLiteral("10"));
              Click(Control("Start"));
              CheckRunning(s);
            })
      .When(
          "Hi written", [] { return PaneText() == QLatin1String("Hi") && RunFinished(); },
          [&s] {
            CheckPanePixels(s);
            s.Check(Pane()->Caret() == 2 && Pane()->Anchor() == 2, "the caret follows the text");
          })
      .Then("switch word wrap on and write a long line",
            [&s] {
              Click(Control("CheckBox1"));
              s.Check(Control<QCheckBox>("CheckBox1")->isChecked(), "a click checks the box");
              Type("Edit1", kLongLine);
              Type("Edit2", QStringLiteral("1"));
              Click(Control("Start"));
              s.Check(Pane()->WordWrap(), "word wrap is on once Start is clicked");
              s.Check(PaneText() == QLatin1String("Hi"), "switching word wrap on keeps the text");
            })
      .When(
          "long line written", [] { return PaneText() == "Hi" + kLongLine && RunFinished(); },
          [&s] {
            s.Check(Pane()->RowCount() > 1, "the long line wraps in the pane");
            Click(Control("Clean"));
            s.Check(PaneText().isEmpty(), "Clean empties the pane");
          })
      .Then("close the window", [] { MainWindow()->close(); });
}

// Types an interval that is no number and clicks Start: the error dialog comes up.
void AddBadInterval(Script& s) {
  s.When("type abc and click Start", WindowReady, [] {
    Type("Edit2", QStringLiteral("abc"));
    Click(Control("Start"));
  });
}

void CheckErrorDialog(Script& s) {
  QDialog* dialog = ModalDialog();
  s.Check(dialog->windowTitle() == QLatin1String("Marquill"), "the dialog's caption: " + Str(dialog->windowTitle()));
  const auto* text = dialog->findChild<QLabel*>(QStringLiteral("text"));
  s.Check(text && text->text() == kAbcMessage, "the dialog's text: " + (text ? Str(text->text()) : "none"));
  const auto* icon = dialog->findChild<QLabel*>(QStringLiteral("icon"));
  s.Check(icon && !icon->pixmap().isNull(), "the dialog shows its icon");
  auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("button0"));
  auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("button1"));
  s.Check(ok && cancel && ok->text() == QLatin1String("&OK") && cancel->text() == QLatin1String("Cancel"),
          "the buttons are OK and Cancel");
  s.Check(dialog->focusWidget() == ok && ok->isDefault(), "OK is the default and has the focus");
  s.Check(dialog->isModal() && dialog->windowModality() == Qt::ApplicationModal, "the dialog is application modal");
  s.Check(dialog->minimumSize() == dialog->maximumSize(), "the dialog has a fixed size");
}

void AddErrorAnsweredOk(Script& s) {
  AddBadInterval(s);
  s.When("the error dialog", DialogReady,
         [&s] {
           CheckErrorDialog(s);
           struct Move {
             Qt::Key key;
             const char* focus;
           };
           const Move moves[] = {{Qt::Key_Right, "button1"}, {Qt::Key_Right, "button0"}, {Qt::Key_Left, "button1"},
                                 {Qt::Key_Left, "button0"}, {Qt::Key_Tab, "button1"},   {Qt::Key_Backtab, "button0"}};
           for (const Move& move : moves) {
             PressKey(move.key);
             const QWidget* focus = ModalDialog()->focusWidget();
             s.Check(focus && focus->objectName() == QLatin1String(move.focus),
                     std::string("a key moved the dialog's focus to ") + move.focus);
           }
           PressKey(Qt::Key_Return);
         })
      .When(
          "back in the window", [] {
            return ModalDialog() == nullptr && WindowReady(); },
          [&s] {
            s.Check(RunFinished() && PaneText().isEmpty(), "nothing started");
            Type("Edit1", QStringLiteral("Hi"));
            Type("Edit2", QStringLiteral("10"));
            Click(Control("Start"));
          })
      .When(
          "Hi written after the error", [] { return PaneText() == QLatin1String("Hi") && RunFinished(); },
          [] { MainWindow()->close(); });
}

// Cancel ends the program at once, from inside the dialog's loop, with exit code 0.
// What the process wrote and did not flush yet still comes out.
void AddErrorCancelled(Script& s, const char* how, std::function<void()> cancel) {
  AddBadInterval(s);
  s.When(how, DialogReady, [cancel = std::move(cancel)] {
    std::fputs("written before the end, never flushed\n", stdout);
    cancel();
  });
}

}  // namespace

int RunProgramScenario(const std::string& name, const std::string& program) {
  Script script;
  const std::map<std::string, std::function<void()>> scenarios = {
      {"startup-and-run", [&] { AddStartUpAndRun(script); }},
      {"error-ok", [&] { AddErrorAnsweredOk(script); }},
      {"error-escape", [&] { AddErrorCancelled(script, "press Escape", [] { PressKey(Qt::Key_Escape); }); }},
      {"error-close-box", [&] { AddErrorCancelled(script, "close the dialog", [] { ModalDialog()->close(); }); }},
      {"error-click-cancel",
       [&] {
         AddErrorCancelled(script, "click Cancel",
                           [] { Click(ModalDialog()->findChild<QWidget*>(QStringLiteral("button1"))); });
       }},
  };
  const auto scenario = scenarios.find(name);
  if (scenario == scenarios.end()) {
    Say("no scenario " + name);
    return 2;
  }
  scenario->second();
  script.RunInNextApplication();
  const int code = app::RunMarquill(qtset::Factory(), {program});
  Say("returned " + std::to_string(code));
  if (!script.Done()) Say("check failed: the program ended before the script");
  return script.Failures() > 0 || !script.Done() ? 1 : code;
}

}  // namespace gui
