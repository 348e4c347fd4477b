/*
 * Drives the real program inside its own process through one named scenario and turns what it sees
 * into printed checks and an exit code. Each Add function queues steps on a Script, pairing a
 * condition to wait for with an action that types, clicks or checks. The queue has to be complete
 * before the program starts, because the program then runs until its window is closed, which the
 * last step of each scenario here does. A name that is no scenario of this file is looked up among
 * the shared stories. The printed step names and the words "check failed" are matched by the
 * parent test, so rewording them changes what it finds.
 */
#include "tests/gui/program_scenarios.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFontDatabase>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <functional>
#include <map>
#include <memory>

#include "app/marquill_app.h"
#include "tests/gui/gui_driver.h"
#include "tests/gui/story_probe.h"
#include "widgetsets/qt/qt_field.h"
#include "widgetsets/qt/qt_pane.h"
#include "widgetsets/qt/qt_widgetset.h"

namespace gui {

namespace {

// 71 characters with no line break in them, so a pane that shows this on more than one row can
// only have wrapped it.
const QString kLongLine = QStringLiteral("The quick brown fox jumps over the lazy dog, again and again and again.");

// The pane itself, for its look; its text and caret are read through ReadPane.
qtset::QtPane* Pane() { return dynamic_cast<qtset::QtPane*>(Control("Memo1")); }
QString PaneText() { return ReadPane().text; }
// Start being enabled is the sign that no run is going. That also holds before the first run, so
// steps that wait for a run to end pair this with the text the run must have written.
bool RunFinished() {
  const QWidget* start = Control("Start");
  return start && start->isEnabled();
}
bool WindowReady() { return IsShownAndActive(MainWindow()); }
// A dialog that is open but not yet the active window does not count, since the key press that
// follows is meant for it.
bool DialogReady() {
  const QDialog* dialog = ModalDialog();
  return dialog && dialog->isVisible() && dialog->isActiveWindow();
}

// Tries each kind of control in turn; check boxes and push buttons both come out through
// QAbstractButton. A null pointer or another kind of widget gives "<no text>", which makes a
// comparison fail with a readable message.
QString TextOf(const QWidget* widget) {
  if (auto* edit = dynamic_cast<const qtset::QtField*>(widget)) return qtset::ToQString(edit->Text());
  if (auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
  if (auto* box = qobject_cast<const QGroupBox*>(widget)) return box->title();
  if (auto* pane = dynamic_cast<const qtset::QtPane*>(widget)) return pane->Text().toString();
  return QStringLiteral("<no text>");
}

std::string Describe(const QRect& r) {
  return "(" + std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
         std::to_string(r.height()) + ")";
}

// What the window looks like before the user does anything. Its texts, enabled controls
// and focus are a story every widget set tells (tests/stories/).
void CheckStartUpLook(Script& s) {
  QWidget* window = MainWindow();
  s.Check(window->size() == QSize(400, 270), "client area 400x270, is " + Describe(window->rect()));
  s.Check(window->minimumSize() == window->maximumSize(), "the frame is fixed");
  const Qt::WindowFlags flags = window->windowFlags();
  s.Check((flags & Qt::WindowMinimizeButtonHint) && (flags & Qt::WindowCloseButtonHint) &&
              !(flags & Qt::WindowMaximizeButtonHint),
          "minimise and close boxes, no maximise box");
  // Taken over all screens together, not the primary one alone. A desktop of 1920x1080 gives (760,
  // 405).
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
  // Group boxes are listed by their own place, but the edits inside them by their place in the
  // window: Edit2 is the box's 8 plus 2 plus 6, so 16 across, and 200 plus 16, so 216 down.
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
    // Both the place and the text checks need the widget, so a missing one is reported once and
    // the rest of the table is still checked.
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
  }

  const qtset::QtPane* pane = Pane();
  const QPalette app_palette = QApplication::palette();
  // The search goes through all levels of children, so a child widget of any kind fails this, not
  // just a scroll bar.
  s.Check(pane->findChildren<QWidget*>().isEmpty(), "the pane has no scroll bars");
  // pixelSize() is -1 for a font set in points, so this also demands a size given in pixels.
  s.Check(pane->font().bold() && pane->font().pixelSize() == 13 &&
              pane->font().family() == QFontDatabase::systemFont(QFontDatabase::GeneralFont).family(),
          "the pane's font is the bold 13 px UI font, is " + Str(pane->font().toString()));
  s.Check(pane->palette().color(QPalette::Base) == app_palette.color(QPalette::Shadow),
          "the pane is the window frame colour");
  s.Check(pane->palette().color(QPalette::Text) == QColor(0, 255, 0), "the pane writes in lime");
  s.Check(window->palette().color(QPalette::Window) == app_palette.color(QPalette::Button),
          "the window is the button face colour");
}

void Type(const char* edit, const QString& text) { ReplaceText(Control(edit), text); }

// Lime letters on the frame colour, in the pane of the window as drawn.
void CheckPanePixels(Script& s) {
  // In this format each pixel reads back with full alpha, as qRgb() and QColor::rgb() give it, so
  // colours can be compared with ==. Widget coordinates index the image directly, which holds at a
  // device pixel ratio of 1.
  const QImage image = MainWindow()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRect pane = PlaceInWindow(*Pane());
  const QRgb frame = QApplication::palette().color(QPalette::Shadow).rgb();
  const QRgb lime = qRgb(0, 255, 0);
  int letters = 0;
  int background = 0;
  int other = 0;
  // Leaves out a margin at the pane's border. For the pane at (8,8) sized 382x136 this visits rows
  // 11 to 139 and columns 11 to 385, since bottom() and right() are the last pixel inside.
  for (int y = pane.top() + 3; y < pane.bottom() - 3; ++y) {
    for (int x = pane.left() + 3; x < pane.right() - 3; ++x) {
      const QRgb pixel = image.pixel(x, y);
      if (pixel == lime) {
        ++letters;
      } else if (pixel == frame) {
        // A smoothed edge mixes lime with the frame colour, so green leads: halfway between lime
        // and a grey of 100 is about (50,178,50). A pixel where green does not lead is no such
        // mix.
        ++background;
      } else if (qGreen(pixel) <= std::max(qRed(pixel), qBlue(pixel))) {
        ++other;  // neither the letters, nor their smoothed edges
      }
    }
  }
  s.Check(letters >= 20, "lime letters in the pane: " + std::to_string(letters) + " pixels");
  // Measured against the full pane: of the 48375 pixels visited, more than 25976 must be
  // background.
  s.Check(background > pane.width() * pane.height() / 2, "the pane's background is the frame colour");
  // The caret (drawn in the text colour) and nothing else.
  s.Check(other <= 20, "only lime and the frame colour in the pane: " + std::to_string(other) + " other pixels");
  s.Check(image.pixel(4, 4) == QApplication::palette().color(QPalette::Button).rgb(),
          "the window's background is the button face colour");
}

// The window as drawn: its places, colours and font, lime letters, a long line wrapped.
void AddLook(Script& s) {
  // The lambdas hold the script by reference and run long after this function has returned, so the
  // script must outlive the program's run. Waiting for RunFinished as well as the text matters
  // here, because the next step clicks Start, which is disabled while a run goes.
  s.When("start-up look", WindowReady, [&s] { CheckStartUpLook(s); })
      .Then("start writing Hi every 10 ms",
            [] {
              Type("Edit1", QStringLiteral("Hi"));
              Type("Edit2", QStringLiteral("10"));
              Click(Control("Start"));
            })
      .When("Hi written", [] { return PaneText() == QLatin1String("Hi") && RunFinished(); },
            [&s] { CheckPanePixels(s); })
      .Then("switch word wrap on and write a long line",
            [] {
              Click(Control("CheckBox1"));
              Type("Edit1", kLongLine);
              Type("Edit2", QStringLiteral("1"));
              Click(Control("Start"));
            })
      .When(
          "long line written", [] { return PaneText() == "Hi" + kLongLine && RunFinished(); },
          [&s] {
            // The second run appends to the first, so the pane holds 73 characters and still no
            // line break.
            s.Check(Pane()->RowCount() > 1, "the long line wraps in the pane");
          })
      .Then("close the window", [] { MainWindow()->close(); });
}

// The error dialog as drawn; what it says and how its keys go is a story every widget
// set tells (tests/stories/).
void CheckErrorDialogLook(Script& s) {
  QDialog* dialog = ModalDialog();
  // Both children are found by object name. A missing one fails its check instead of being
  // dereferenced.
  const auto* icon = dialog->findChild<QLabel*>(QStringLiteral("icon"));
  s.Check(icon && !icon->pixmap().isNull(), "the dialog shows its icon");
  auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("button0"));
  s.Check(ok && ok->isDefault(), "OK is the default button");
  s.Check(dialog->isModal() && dialog->windowModality() == Qt::ApplicationModal, "the dialog is application modal");
  s.Check(dialog->minimumSize() == dialog->maximumSize(), "the dialog has a fixed size");
}

void AddErrorDialogLook(Script& s) {
  // "abc" is no number for the interval, so Start brings up the error dialog. Return then presses
  // its default button, and the last step waits until the dialog is gone and the main window is
  // active again before closing it.
  s.When("type abc and click Start", WindowReady,
         [] {
           Type("Edit2", QStringLiteral("abc"));
           Click(Control("Start"));
         })
      .When("the error dialog", DialogReady,
            [&s] {
              CheckErrorDialogLook(s);
              PressKey(Qt::Key_Return);
            })
      .When("back in the window", [] { return ModalDialog() == nullptr && WindowReady(); },
            [] { MainWindow()->close(); });
}

// The user's input while a run at 1 ms goes: a click into the pane and Ctrl+A select what
// is written so far, and that stays selected while the writes go on and after the run,
// for Ctrl+C to copy. A click that leaves only a caret, then Start, and the next run is
// followed to its end again.
void AddSelectionDuringRun(Script& s) {
  struct Selected {
    QString text;
  };
  // Shared between steps that run after this function has returned, so it lives on the heap and
  // each lambda keeps its own reference to it.
  auto selected = std::make_shared<Selected>();
  const auto copied = [] { return QApplication::clipboard()->text(); };
  // The text is long so that two steps can act while the run is still going. Both wait for
  // !RunFinished(), so a run that ended too early would leave their condition unmet.
  s.When("start writing a long text every 1 ms", WindowReady,
         [] {
           Type("Edit1", QStringLiteral("typing ").repeated(300));
           Type("Edit2", QStringLiteral("1"));
           Click(Control("Start"));
         })
      .When(
          "click into the pane and press Ctrl+A while it writes",
          [] { return PaneText().size() >= 100 && !RunFinished(); },
          [selected] {
            QTest::mouseClick(Pane(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
            PressKey(Qt::Key_A, Qt::ControlModifier);
            selected->text = Pane()->SelectedText();
          })
      .When(
          "press Ctrl+C after more writes",
          [selected] { return PaneText().size() >= selected->text.size() + 100 && !RunFinished(); },
          [&s, selected, copied] {
            // Writes only append, so whatever was selected earlier must still be the beginning of
            // the text.
            s.Check(selected->text.size() >= 100 && PaneText().startsWith(selected->text),
                    "Ctrl+A selected all written so far: " + std::to_string(selected->text.size()) + " characters");
            s.Check(Pane()->hasFocus(), "the click gave the pane the focus");
            s.Check(Pane()->SelectedText() == selected->text, "the writes left the selection as it was");
            // Emptied first, so that the comparison can only succeed through this key press. The
            // step after the run does the same, or the copy made here would satisfy it.
            QApplication::clipboard()->clear();
            PressKey(Qt::Key_C, Qt::ControlModifier);
            s.Check(copied() == selected->text, "Ctrl+C copied the selection during the run");
          })
      .When("Ctrl+C after the run", RunFinished,
            [&s, selected, copied] {
              // "typing " is 7 characters, 300 times over.
              s.Check(PaneText().size() == 2100, "the run wrote it all");
              s.Check(Pane()->SelectedText() == selected->text, "the selection is still there after the run");
              QApplication::clipboard()->clear();
              PressKey(Qt::Key_C, Qt::ControlModifier);
              s.Check(copied() == selected->text, "Ctrl+C copied the selection after the run");
              // A caret in the text, then Start with the mouse.
              QTest::mouseClick(Pane(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
              // The interval stays at 1 ms from the first run. Until the new run writes, the pane
              // ends in "typing ", so the next condition cannot be met by the run that has just
              // finished.
              Type("Edit1", QStringLiteral("Hi"));
              Click(Control("Start"));
            })
      .When(
          "the next run written", [] { return PaneText().endsWith(QLatin1String("typing Hi")) && RunFinished(); },
          [&s] {
            // The click left the caret inside the text, so finding it at the very end shows that
            // the new run moved it there.
            s.Check(ReadPane().caret == static_cast<std::size_t>(PaneText().size()),
                    "the next run was followed to the end");
            MainWindow()->close();
          });
}

}  // namespace

int RunProgramScenario(const std::string& name, const std::string& program) {
  Script script;
  // The map holds functions, so only the chosen scenario queues its steps.
  const std::map<std::string, std::function<void()>> scenarios = {
      {"look", [&] { AddLook(script); }},
      {"error-dialog-look", [&] { AddErrorDialogLook(script); }},
      {"selection-during-run", [&] { AddSelectionDuringRun(script); }},
  };
  const auto scenario = scenarios.find(name);
  if (scenario == scenarios.end()) {
    // The scenarios above are looked up first, so one of them would win over a shared story with
    // the same title.
    if (const stories::Story* story = stories::FindStory(name)) return RunSharedStory(*story, program);
    Say("no scenario " + name);
    return 2;
  }
  scenario->second();
  // Comes before RunMarquill, which returns only when the program has ended.
  script.RunInNextApplication();
  const int code = app::RunMarquill(qtset::Factory(), {program});
  Say("returned " + std::to_string(code));
  if (!script.Done()) Say("check failed: the program ended before the script");
  // A failed check or an unfinished script turns even a program exit code of 0 into 1; otherwise
  // the program's own code is passed on.
  return script.Failures() > 0 || !script.Done() ? 1 : code;
}

}  // namespace gui
