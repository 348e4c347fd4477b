// Marquill on Wayland: the program on weston's headless backend through Qt's Wayland
// platform plugin, where the compositor draws no frames and the program draws its own
// title bars; and what the program says when that plugin is missing.
//
// Started as `marquill_wayland_tests --story=NAME`, the executable is the program itself
// acting out one story (gui_driver.h) and printing what it saw.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/marquill_app.h"
#include "tests/gui/child_process.h"
#include "tests/gui/gui_driver.h"
#include "widgetsets/qt/qt_title_bar.h"
#include "widgetsets/qt/qt_widgetset.h"

namespace {

constexpr int kWestonStartMs = 15000;
// How long a window is left after a state request, for the compositor's answer (and any
// protocol error it would end the connection with) to arrive.
constexpr qint64 kSettleMs = 1500;

// ---- The stories, run in the child ----

qint64 Now() { return QDateTime::currentMSecsSinceEpoch(); }

// When each top-level window was last shown. On Wayland every show maps a new surface, and
// weston puts a new surface above the others and gives it the keyboard (a seat, where it
// has one; its headless backend has none, so the keyboard is seen by this order only).
class ShowOrder final : public QObject {
 public:
  static ShowOrder& Of() {
    static auto* order = [] {
      auto* made = new ShowOrder;
      QCoreApplication::instance()->installEventFilter(made);
      return made;
    }();
    return *order;
  }
  // Remembers when `window` was last shown.
  void Mark(const QWidget* window) { marks_[window] = shown_[window]; }
  bool ShownSinceMark(const QWidget* window) { return shown_[window] != marks_[window]; }
  // Whether `upper` was shown after `lower`.
  bool Above(const QWidget* upper, const QWidget* lower) const {
    const auto up = shown_.find(upper);
    const auto low = shown_.find(lower);
    return up != shown_.end() && low != shown_.end() && up->second > low->second;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // A spontaneous show is a window coming back from minimised, on the surface it has.
    if (event->type() == QEvent::Show && !event->spontaneous() && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isWindow()) {
      shown_[static_cast<QWidget*>(watched)] = ++count_;
    }
    return false;
  }

 private:
  std::map<const QWidget*, int> shown_;
  std::map<const QWidget*, int> marks_;
  int count_ = 0;
};

bool Exposed(const QWidget* window) {
  return window && window->isVisible() && window->windowHandle() && window->windowHandle()->isExposed();
}

std::string Size(const QWidget* window) {
  return window ? std::to_string(window->width()) + "x" + std::to_string(window->height()) : "none";
}

// A state request as Qt's own title bar makes it, then a check that the window is still
// there, in its normal state and at the size it had, once the compositor has had time to
// answer.
void AddStateRequest(gui::Script& s, const char* name, std::function<QWidget*()> window, Qt::WindowState state) {
  struct Asked {
    qint64 at = 0;
    QSize size;
  };
  auto asked = std::make_shared<Asked>();
  s.When(
       std::string("ask for ") + name, [window] { return Exposed(window()); },
       [window, state, asked] {
         *asked = {Now(), window()->size()};
         window()->windowHandle()->setWindowStates(state);
       })
      // The window draws itself again, as it does when the pointer moves over Qt's title
      // bar: a new frame is what the compositor checks against the state it configured.
      .When(
          std::string("redraw after ") + name,
          [window, asked] { return Now() - asked->at >= kSettleMs / 3 && window() != nullptr; },
          [window] { window()->repaint(); })
      .When(
          std::string("after ") + name,
          [window, asked] { return Now() - asked->at >= kSettleMs && Exposed(window()); },
          [&s, window, name, asked] {
            QWidget* shown = window();
            s.Check(shown->windowHandle()->windowStates() == Qt::WindowNoState,
                    std::string("the normal state after ") + name);
            s.Check(shown->size() == asked->size, std::string("the same size after ") + name + ", is " + Size(shown));
          });
}

// The window's client area: where the controls are, below the program's title bar.
const QWidget* ClientArea(const QWidget* window) {
  const auto* area = window ? window->findChild<QWidget*>(QStringLiteral("ClientArea"), Qt::FindDirectChildrenOnly)
                            : nullptr;
  return area ? area : window;
}

qtset::TitleBar* TitleBarOf(const QWidget* window) {
  return window ? dynamic_cast<qtset::TitleBar*>(window->findChild<QWidget*>(QStringLiteral("TitleBar"))) : nullptr;
}

// The buttons a window's title bar shows, by the style's names for them.
std::string Buttons(const QWidget* window) {
  const qtset::TitleBar* bar = TitleBarOf(window);
  if (bar == nullptr) return "no title bar";
  std::string shown;
  const std::pair<QStyle::SubControl, const char*> buttons[] = {{QStyle::SC_TitleBarSysMenu, "menu"},
                                                                {QStyle::SC_TitleBarMinButton, "minimise"},
                                                                {QStyle::SC_TitleBarMaxButton, "maximise"},
                                                                {QStyle::SC_TitleBarNormalButton, "restore"},
                                                                {QStyle::SC_TitleBarCloseButton, "close"}};
  for (const auto& [button, name] : buttons) {
    if (!bar->ButtonRect(button).isEmpty()) shown += std::string(shown.empty() ? "" : " ") + name;
  }
  return shown;
}

// A click on a button of the window's title bar, where a user clicks it.
void ClickTitleBar(const QWidget* window, QStyle::SubControl button) {
  qtset::TitleBar* bar = TitleBarOf(window);
  if (bar == nullptr || bar->ButtonRect(button).isEmpty()) return;
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->ButtonRect(button).center());
}

// What the compositor draws no frame for: the program's own title bar, above the client
// area and outside it, with only the buttons the window offers.
void CheckFrame(gui::Script& s, const QWidget* window, const std::string& what, const std::string& buttons) {
  const qtset::TitleBar* bar = TitleBarOf(window);
  s.Check(bar != nullptr, what + " has the program's title bar");
  if (bar == nullptr) return;
  s.Check(Buttons(window) == buttons, what + "'s title bar shows " + buttons + ", shows " + Buttons(window));
  const QWidget* area = ClientArea(window);
  s.Check(area != window && area->geometry() == QRect(0, bar->height(), window->width(), window->height() - bar->height()),
          what + "'s client area is below the title bar");
  s.Check(bar->geometry() == QRect(0, 0, window->width(), bar->height()) && bar->height() > 0,
          what + "'s title bar runs along its top");
  s.Check(!(window->windowHandle()->flags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)),
          what + " asks Qt for no buttons of its own");
}

bool RunFinished() {
  const QWidget* start = gui::Control("Start");
  return start && start->isEnabled();
}

void AddMainWindowStory(gui::Script& s) {
  s.When(
      "the window is shown", [] { return Exposed(gui::MainWindow()); },
      [&s] {
        gui::Say("platform: " + gui::Str(QGuiApplication::platformName()));
        ShowOrder::Of();
        qWarning("a warning of Qt's, for the diagnostic log only");
        const QWidget* window = gui::MainWindow();
        s.Check(ClientArea(window)->size() == QSize(400, 270),
                "a client area of 400x270 at the start, is " + Size(ClientArea(window)));
        CheckFrame(s, window, "the main window", "menu minimise close");
      });
  AddStateRequest(s, "maximised", gui::MainWindow, Qt::WindowMaximized);
  AddStateRequest(s, "full screen", gui::MainWindow, Qt::WindowFullScreen);
  // The title bar's minimise minimises, on the surface the window has. Qt on Wayland
  // reports the window back in its normal state at once: the compositor never says when
  // it is restored.
  auto minimised = std::make_shared<bool>(false);
  s.Then("click minimise",
         [minimised] {
           ShowOrder::Of().Mark(gui::MainWindow());
           QObject::connect(gui::MainWindow()->windowHandle(), &QWindow::windowStateChanged, gui::MainWindow(),
                            [minimised](Qt::WindowState state) { *minimised = *minimised || state == Qt::WindowMinimized; });
           ClickTitleBar(gui::MainWindow(), QStyle::SC_TitleBarMinButton);
         })
      .When(
          "minimised", [minimised] { return *minimised; },
          [&s] {
            s.Check(!ShowOrder::Of().ShownSinceMark(gui::MainWindow()), "minimised, not shown again");
            // weston has no way to restore a window it has hidden: a new surface stands in.
            gui::MainWindow()->hide();
            gui::MainWindow()->showNormal();
          });
  // The program still works: a short run writes to the end.
  s.When("run Hi", [] { return Exposed(gui::MainWindow()); },
         [&s] {
           s.Check(ClientArea(gui::MainWindow())->size() == QSize(400, 270),
                   "a client area of 400x270, is " + Size(ClientArea(gui::MainWindow())));
           gui::ReplaceText(gui::Control("Edit1"), QStringLiteral("Hi"));
           gui::ReplaceText(gui::Control("Edit2"), QStringLiteral("10"));
           gui::Click(gui::Control("Start"));
         })
      .When("the run finished", RunFinished, [] {});
}

QWidget* Dialog() { return gui::ModalDialog(); }

void CheckDialogOnTop(gui::Script& s, const std::string& after) {
  const QWidget* dialog = Dialog();
  s.Check(Exposed(dialog), "the dialog is shown after " + after);
  s.Check(Exposed(gui::MainWindow()), "the main window is shown after " + after);
  s.Check(ShowOrder::Of().Above(dialog, gui::MainWindow()),
          "the dialog is above the main window, with the keyboard, after " + after);
}

// What the user does to the main window's title bar while the dialog is up: the window
// stays as it was, and the dialog stays above it and keeps the keyboard.
void AddBlockedWindowRequest(gui::Script& s, const char* name, Qt::WindowState state) {
  AddStateRequest(s, name, gui::MainWindow, state);
  s.When(
      std::string("the dialog after ") + name, [] { return Exposed(Dialog()); },
      [&s, name] { CheckDialogOnTop(s, name); });
}

void AddDialogStory(gui::Script& s) {
  s.Then("type abc and click Start",
         [] {
           gui::ReplaceText(gui::Control("Edit2"), QStringLiteral("abc"));
           gui::Click(gui::Control("Start"));
         })
      .When(
          "the error dialog", [] { return Exposed(Dialog()); },
          [&s] {
            CheckFrame(s, Dialog(), "the dialog", "menu close");
            s.Check(Dialog()->windowHandle()->transientParent() == gui::MainWindow()->windowHandle(),
                    "the dialog is a transient child of the main window");
            CheckDialogOnTop(s, "it opened");
          });
  AddStateRequest(s, "the dialog minimised", Dialog, Qt::WindowMinimized);
  AddStateRequest(s, "the dialog maximised", Dialog, Qt::WindowMaximized);
  AddBlockedWindowRequest(s, "the main window maximised under the dialog", Qt::WindowMaximized);
  AddBlockedWindowRequest(s, "the main window minimised under the dialog", Qt::WindowMinimized);
  AddBlockedWindowRequest(s, "the main window full screen under the dialog", Qt::WindowFullScreen);
  s.When(
      "answer OK", [] { return Exposed(Dialog()); },
      [] {
        gui::Click(Dialog()->findChild<QWidget*>(QStringLiteral("button0")));
      });
  // The main window takes input again: a run writes to the end.
  s.When(
       "run again after the dialog", [] { return Dialog() == nullptr && Exposed(gui::MainWindow()); },
       [] {
         gui::ReplaceText(gui::Control("Edit2"), QStringLiteral("10"));
         gui::Click(gui::Control("Start"));
       })
      .When("the run after the dialog finished", RunFinished, [] {});
  // The main window's close box while the dialog is up: the dialog stays, and once it is
  // answered the program ends.
  s.Then("type abc and click Start again",
         [] {
           gui::ReplaceText(gui::Control("Edit2"), QStringLiteral("abc"));
           gui::Click(gui::Control("Start"));
         })
      // The main window's title bar takes no input while the dialog is up, as a disabled
      // window's frame takes none.
      .When(
          "click the main window's close button under the dialog", [] { return Exposed(Dialog()); },
          [] { ClickTitleBar(gui::MainWindow(), QStyle::SC_TitleBarCloseButton); })
      .When(
          "click the main window's minimise button under the dialog", [] { return Exposed(Dialog()); },
          [] { ClickTitleBar(gui::MainWindow(), QStyle::SC_TitleBarMinButton); })
      .When(
          "the compositor closes the main window under the dialog", [] { return Exposed(Dialog()); },
          [&s] {
            s.Check(!(gui::MainWindow()->windowHandle()->windowStates() & Qt::WindowMinimized),
                    "the main window stays up under the dialog");
            gui::MainWindow()->windowHandle()->close();
          })
      .When(
          "the dialog after the close box", [] { return Exposed(Dialog()); },
          [&s] {
            CheckDialogOnTop(s, "the main window's close box");
            gui::Click(Dialog()->findChild<QWidget*>(QStringLiteral("button0")));
          });
}

// The close buttons of the program's title bars go where the frame's close boxes go: the
// main window's asks the program to end, the dialog's answers Cancel, which ends it from
// inside the dialog.
void AddCloseButtonStory(gui::Script& s, bool in_dialog) {
  if (!in_dialog) {
    s.When(
        "click the main window's close button", [] { return Exposed(gui::MainWindow()); },
        [] { ClickTitleBar(gui::MainWindow(), QStyle::SC_TitleBarCloseButton); });
    return;
  }
  s.When(
       "type abc and click Start", [] { return Exposed(gui::MainWindow()); },
       [] {
         gui::ReplaceText(gui::Control("Edit2"), QStringLiteral("abc"));
         gui::Click(gui::Control("Start"));
       })
      .When(
          "click the dialog's close button", [] { return Exposed(Dialog()); },
          [] {
            gui::Say("the dialog's close button");
            ClickTitleBar(Dialog(), QStyle::SC_TitleBarCloseButton);
          });
}

// xdotool on the X server weston's X11 backend reads its keyboard and pointer from.
void XdoTool(const QStringList& arguments) {
  QProcess xdotool;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DISPLAY"), environment.value(QStringLiteral("MARQUILL_TEST_X_DISPLAY")));
  xdotool.setProcessEnvironment(environment);
  xdotool.start(QStringLiteral("xdotool"), arguments);
  if (!xdotool.waitForFinished(5000) || xdotool.exitCode() != 0) {
    gui::Say("xdotool failed: " + arguments.join(u' ').toStdString());
  }
}

void PressKeys(const char* keys) { XdoTool({QStringLiteral("key"), QLatin1String(keys)}); }

// A state the compositor sets by its own keybinding, on the window it gives the
// keyboard: the window is still there afterwards, in its normal state, at its size.
void AddKeybinding(gui::Script& s, const char* name, const char* keys, std::function<QWidget*()> window) {
  auto asked = std::make_shared<std::pair<qint64, QSize>>();
  s.When(
       std::string("press ") + name, [window] { return Exposed(window()); },
       [window, keys, asked] {
         *asked = {Now(), ClientArea(window())->size()};
         PressKeys(keys);
       })
      .When(
          std::string("after ") + name,
          [window, asked] { return Now() - asked->first >= kSettleMs && Exposed(window()); },
          [&s, window, name, asked] {
            const QWidget* shown = window();
            s.Check(shown->windowHandle()->windowStates() == Qt::WindowNoState,
                    std::string("the normal state after ") + name);
            s.Check(ClientArea(shown)->size() == asked->second,
                    std::string("the same size after ") + name + ", is " + Size(ClientArea(shown)));
          });
}

void AddKeybindingStory(gui::Script& s) {
  s.When(
      "the window is shown", [] { return Exposed(gui::MainWindow()); },
      [] {
        ShowOrder::Of();
        // The X server gives the keyboard to the window under the pointer: weston's.
        XdoTool({QStringLiteral("mousemove"), QStringLiteral("1000"), QStringLiteral("700")});
      });
  AddKeybinding(s, "Super+Shift+M", "super+shift+m", gui::MainWindow);
  AddKeybinding(s, "Super+Shift+F", "super+shift+f", gui::MainWindow);
  s.Then("type abc and click Start", [] {
    gui::ReplaceText(gui::Control("Edit2"), QStringLiteral("abc"));
    gui::Click(gui::Control("Start"));
  });
  AddKeybinding(s, "Super+Shift+M on the dialog", "super+shift+m", Dialog);
  s.When(
       "answer OK", [] { return Exposed(Dialog()); },
       [&s] {
         CheckDialogOnTop(s, "Super+Shift+M on the dialog");
         gui::Click(Dialog()->findChild<QWidget*>(QStringLiteral("button0")));
       })
      .When(
          "close", [] { return Dialog() == nullptr && Exposed(gui::MainWindow()); },
          [] { ClickTitleBar(gui::MainWindow(), QStyle::SC_TitleBarCloseButton); });
}

int RunStory(const std::string& name, const char* program, std::vector<std::string> arguments) {
  gui::Script script;
  if (name == "wayland") {
    AddMainWindowStory(script);
    AddDialogStory(script);
  } else if (name == "keybindings") {
    AddKeybindingStory(script);
  } else if (name == "close-button" || name == "dialog-close-button") {
    AddCloseButtonStory(script, name == "dialog-close-button");
  } else {
    gui::Say("unknown story " + name);
    return 2;
  }
  script.RunInNextApplication();
  arguments.insert(arguments.begin(), program);
  const int code = app::RunMarquill(qtset::Factory(), std::move(arguments));
  gui::Say("returned " + std::to_string(code));
  return script.Done() && script.Failures() == 0 ? code : 1;
}

// ---- The parent tests ----

using gui::Finished;
using gui::RunChild;

// A weston of its own on the headless backend: its own runtime folder and socket, ended
// with the test.
class Weston {
 public:
  // On its X11 backend inside the X server of DISPLAY, which takes keys from xdotool as a
  // keyboard's, or on its headless backend, which has no seat.
  explicit Weston(bool on_x = false) {
    if (!runtime_.isValid()) {
      why_not_ = "no temporary folder";
      return;
    }
    QFile::setPermissions(runtime_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    socket_ = QStringLiteral("marquill-test-%1").arg(QCoreApplication::applicationPid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
    for (const char* name : {"WAYLAND_DISPLAY", "WAYLAND_SOCKET"}) environment.remove(QLatin1String(name));
    if (on_x) {
      x_display_ = environment.value(QStringLiteral("DISPLAY"));
      if (x_display_.isEmpty()) {
        why_not_ = "no X server (DISPLAY) for weston's X11 backend";
        return;
      }
    } else {
      environment.remove(QStringLiteral("DISPLAY"));
    }
    process_.setProcessEnvironment(environment);
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(QStringLiteral("weston"),
                   {on_x ? QStringLiteral("--backend=x11-backend.so") : QStringLiteral("--backend=headless-backend.so"),
                    QStringLiteral("--socket=") + socket_,
                    QStringLiteral("--no-config"), QStringLiteral("--idle-time=0"), QStringLiteral("--width=1024"),
                    QStringLiteral("--height=768")});
    if (!process_.waitForStarted(kWestonStartMs)) {
      why_not_ = "weston did not start: " + process_.errorString().toStdString();
      return;
    }
    const qint64 until = Now() + kWestonStartMs;
    while (!QFileInfo::exists(runtime_.filePath(socket_)) && process_.state() == QProcess::Running && Now() < until) {
      process_.waitForFinished(50);
    }
    if (!QFileInfo::exists(runtime_.filePath(socket_))) {
      why_not_ = "weston made no socket: " + QString::fromUtf8(process_.readAll()).toStdString();
    }
  }
  ~Weston() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    if (!process_.waitForFinished(5000)) {
      process_.kill();
      process_.waitForFinished(5000);
    }
  }
  Weston(const Weston&) = delete;
  Weston& operator=(const Weston&) = delete;

  // Empty when weston runs.
  const std::string& WhyNot() const { return why_not_; }

  // The environment of a Wayland-only session on this weston.
  QProcessEnvironment Session() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), socket_);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    environment.remove(QStringLiteral("DISPLAY"));
    if (!x_display_.isEmpty()) environment.insert(QStringLiteral("MARQUILL_TEST_X_DISPLAY"), x_display_);
    // The headless backend has no seat, and Qt's Wayland text input asks the seat for its
    // input method on every click in a field: there is no input method to use here.
    environment.insert(QStringLiteral("QT_IM_MODULE"), QStringLiteral("none"));
    return environment;
  }

 private:
  QTemporaryDir runtime_;
  QString socket_;
  QString x_display_;
  QProcess process_;
  std::string why_not_;
};

std::vector<std::string> FailedChecks(const QString& output) {
  std::vector<std::string> failed;
  for (const QString& line : output.split(u'\n')) {
    if (line.startsWith(QLatin1String("check failed")) || line.startsWith(QLatin1String("step timed out"))) {
      failed.push_back(line.toStdString());
    }
  }
  return failed;
}

// Qt's Wayland plugin leaves 480 bytes of libwayland-client's objects behind in every
// program that opens a window (a bare QWidget does too), and where Mesa's EGL is
// installed, its driver leaves what it made when Qt asks whether EGL is there; the
// driver is unloaded before the leaks are looked for, so only the whole stack (the slow
// unwinder) names Mesa. LeakSanitizer is told so, and still sees every other leak.
bool TellSanitizers(QProcessEnvironment& session, const QTemporaryDir& folder) {
  const QString suppressions = folder.filePath(QStringLiteral("lsan.supp"));
  QFile file(suppressions);
  if (!file.open(QIODevice::WriteOnly) || file.write("leak:libwayland-client.so\nleak:libEGL_mesa.so\n") <= 0) {
    return false;
  }
  file.close();
  const auto add_options = [&session](const QString& variable, const QString& options) {
    const QString before = session.value(variable);
    session.insert(variable, (before.isEmpty() ? before : before + u':') + options);
  };
  add_options(QStringLiteral("LSAN_OPTIONS"), QStringLiteral("print_suppressions=0:suppressions=") + suppressions);
  add_options(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("fast_unwind_on_malloc=0"));
  return true;
}

// The program's title bars and what they offer; maximise and full screen, asked of the
// windows by the program, leave it running at its size; the modal dialog cannot be
// minimised or maximised away; each close button takes its window's close path.
TEST(OnWeston, TitleBarsOfferOnlyWhatTheWindowsCanDo) {
  const Weston weston;
  if (!weston.WhyNot().empty()) GTEST_SKIP() << "weston cannot start here: " << weston.WhyNot();
  const QTemporaryDir logs;
  const QString log = logs.filePath(QStringLiteral("marquill.log"));
  QProcessEnvironment session = weston.Session();
  ASSERT_TRUE(TellSanitizers(session, logs));
  struct Case {
    const char* story;
    // Whether app::RunMarquill returns; Cancel ends the process from inside the dialog.
    bool returns;
  };
  for (const Case& c : {Case{"wayland", true}, Case{"close-button", true}, Case{"dialog-close-button", false}}) {
    SCOPED_TRACE(c.story);
    const Finished child =
        RunChild(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--story=") + QLatin1String(c.story), QStringLiteral("--debug-log=") + log}, session);
    const std::string output = child.output.toStdString();
    ASSERT_TRUE(child.in_time) << "the program hung:\n" << output;
    EXPECT_EQ(child.exit_code, 0) << output;
    EXPECT_EQ(output.find("Protocol error"), std::string::npos) << output;
    EXPECT_TRUE(FailedChecks(child.output).empty()) << output;
    EXPECT_EQ(output.find("returned 0\n") != std::string::npos, c.returns) << output;
    if (!c.returns) {
      EXPECT_NE(output.find("the dialog's close button"), std::string::npos) << output;
    }
    if (std::string_view(c.story) != "wayland") continue;
    EXPECT_NE(output.find("platform: wayland"), std::string::npos) << output;
    // Qt's warnings go to the diagnostic log, not to the terminal.
    EXPECT_EQ(output.find("a warning of Qt's"), std::string::npos) << output;
    QFile written(log);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().contains("Qt warning: a warning of Qt's, for the diagnostic log only\n"));
  }
}

// weston's own keybindings maximise and make full screen whichever window has the
// keyboard, the fixed main window and the dialog alike: the program keeps running, its
// windows at their size, the dialog above the main window.
TEST(OnWestonInX, KeybindingsLeaveTheProgramRunning) {
  const Weston weston(/*on_x=*/true);
  if (!weston.WhyNot().empty()) GTEST_SKIP() << "weston cannot start here: " << weston.WhyNot();
  const QTemporaryDir folder;
  QProcessEnvironment session = weston.Session();
  ASSERT_TRUE(TellSanitizers(session, folder));
  const Finished child =
      RunChild(QCoreApplication::applicationFilePath(), {QStringLiteral("--story=keybindings")}, session);
  const std::string output = child.output.toStdString();
  ASSERT_TRUE(child.in_time) << "the program hung:\n" << output;
  EXPECT_EQ(child.exit_code, 0) << output;
  EXPECT_EQ(output.find("Protocol error"), std::string::npos) << output;
  EXPECT_EQ(output.find("xdotool failed"), std::string::npos) << output;
  EXPECT_TRUE(FailedChecks(child.output).empty()) << output;
  EXPECT_NE(output.find("returned 0\n"), std::string::npos) << output;
}

// A copy of the program whose Qt has every plugin but the Wayland platform ones, as a
// machine without the package qt6-wayland has (qt.conf beside the program points Qt at
// a plugin folder of links).
class WithoutWaylandPlugin {
 public:
  WithoutWaylandPlugin() {
    const QDir real(QLibraryInfo::path(QLibraryInfo::PluginsPath));
    const QDir root(folder_.path());
    root.mkpath(QStringLiteral("plugins/platforms"));
    for (const QFileInfo& entry : real.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
      if (entry.fileName() != QLatin1String("platforms")) {
        QFile::link(entry.absoluteFilePath(), root.filePath(QStringLiteral("plugins/") + entry.fileName()));
      }
    }
    for (const QFileInfo& plugin : QDir(real.filePath(QStringLiteral("platforms"))).entryInfoList(QDir::Files)) {
      if (!plugin.fileName().contains(QLatin1String("wayland"))) {
        QFile::link(plugin.absoluteFilePath(), root.filePath(QStringLiteral("plugins/platforms/") + plugin.fileName()));
      }
    }
    program_ = root.filePath(QStringLiteral("marquill"));
    QFile::copy(QStringLiteral(MARQUILL_EXE), program_);
    QFile conf(root.filePath(QStringLiteral("qt.conf")));
    if (conf.open(QIODevice::WriteOnly)) conf.write("[Paths]\nPlugins=" + root.filePath("plugins").toUtf8() + "\n");
  }
  const QString& Program() const { return program_; }

 private:
  QTemporaryDir folder_;
  QString program_;
};

TEST(WithoutQtsWaylandPlugin, TheProgramSaysWhatIsMissingInOneLine) {
  const WithoutWaylandPlugin copy;
  ASSERT_TRUE(QFileInfo(copy.Program()).isExecutable());
  struct Case {
    const char* what;
    const char* platform;  // null: Qt chooses
  };
  for (const Case& c : {Case{"a Wayland-only session", nullptr}, Case{"QT_QPA_PLATFORM=wayland", "wayland"}}) {
    SCOPED_TRACE(c.what);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // Nobody needs to serve it: Qt looks for its plugin first.
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-marquill-test"));
    if (c.platform) environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QLatin1String(c.platform));
    const Finished program = RunChild(copy.Program(), {}, environment);
    ASSERT_TRUE(program.in_time);
    EXPECT_EQ(program.exit_code, 217);
    const QStringList lines = program.output.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1) << program.output.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QLatin1String("marquill: "))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QLatin1String("Wayland"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QLatin1String("qt6-wayland"))) << lines[0].toStdString();
  }
}

// The line for each way Qt can fail to start, from the lines Qt writes then.
TEST(StartFailureMessage, NamesWhatIsMissing) {
  const QString fatal = QStringLiteral(
      "This application failed to start because no Qt platform plugin could be initialized. Reinstalling the "
      "application may fix this problem.\n\nAvailable platform plugins are: minimal, offscreen, xcb.\n");
  struct Case {
    const char* what;
    QStringList qt_lines;
    const char* wayland_display;
    const char* x_display;
    const char* says;
  };
  const Case cases[] = {
      {"Wayland asked for, plugin missing",
       {QStringLiteral("Could not find the Qt platform plugin \"wayland\" in \"\""), fatal},
       "wayland-0",
       "",
       "the window cannot open on Wayland without Qt's Wayland platform plugin: install the package qt6-wayland"},
      {"Wayland-only session, Qt fell back on X",
       {QStringLiteral("could not connect to display "),
        QStringLiteral("Could not load the Qt platform plugin \"xcb\" in \"\" even though it was found."), fatal},
       "wayland-0",
       "",
       "this is a Wayland session (WAYLAND_DISPLAY=wayland-0) without X, and Qt's Wayland platform plugin is "
       "missing: install the package qt6-wayland"},
      {"Wayland-only session, another platform asked for",
       {QStringLiteral("Could not find the Qt platform plugin \"eglfs\" in \"\""), fatal},
       "wayland-0",
       "",
       "Qt's platform plugin \"eglfs\" is missing; Qt has: minimal, offscreen, xcb."},
      {"X display nobody serves",
       {QStringLiteral("could not connect to display :93"),
        QStringLiteral("Could not load the Qt platform plugin \"xcb\" in \"\" even though it was found."), fatal},
       "",
       ":93",
       "could not reach the X display \":93\" (DISPLAY)"},
      {"X display nobody serves, named on the command line",
       {QStringLiteral("could not connect to display :94"),
        QStringLiteral("Could not load the Qt platform plugin \"xcb\" in \"\" even though it was found."), fatal},
       "",
       "",
       "could not reach the X display \":94\" (DISPLAY)"},
      {"Wayland display nobody serves",
       {QStringLiteral("Failed to create wl_display (No such file or directory)"),
        QStringLiteral("Could not load the Qt platform plugin \"wayland\" in \"\" even though it was found."), fatal},
       "wayland-9",
       "",
       "could not reach the Wayland display \"wayland-9\" (WAYLAND_DISPLAY)"},
      {"Wayland asked for by the session, no WAYLAND_DISPLAY",
       {QStringLiteral("Failed to create wl_display (No such file or directory)"),
        QStringLiteral("Could not load the Qt platform plugin \"wayland\" in \"\" even though it was found."), fatal},
       "",
       "",
       "could not reach the Wayland display \"wayland-0\" (WAYLAND_DISPLAY)"},
      {"neither display served, Wayland tried first",
       {QStringLiteral("Failed to create wl_display (No such file or directory)"),
        QStringLiteral("Could not load the Qt platform plugin \"wayland\" in \"\" even though it was found."),
        QStringLiteral("could not connect to display :93"),
        QStringLiteral("Could not load the Qt platform plugin \"xcb\" in \"\" even though it was found."), fatal},
       "wayland-9",
       ":93",
       "could not reach the Wayland display \"wayland-9\" (WAYLAND_DISPLAY) nor the X display \":93\" (DISPLAY)"},
      {"another plugin missing",
       {QStringLiteral("Could not find the Qt platform plugin \"eglfs\" in \"\""), fatal},
       "",
       ":0",
       "Qt's platform plugin \"eglfs\" is missing; Qt has: minimal, offscreen, xcb."},
      {"a plugin that does not load",
       {QStringLiteral("xcb-cursor0 or libxcb-cursor0 is needed to load the Qt xcb platform plugin."),
        QStringLiteral("Could not load the Qt platform plugin \"xcb\" in \"\" even though it was found."), fatal},
       "",
       ":0",
       "Qt's platform plugin \"xcb\" is there but does not start; Qt: xcb-cursor0 or libxcb-cursor0 is needed to "
       "load the Qt xcb platform plugin."},
      {"something else", {QStringLiteral("Cannot mix incompatible Qt library versions")}, "", ":0",
       "Qt could not start: Cannot mix incompatible Qt library versions"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qtset::StartFailureMessage("marquill", c.qt_lines, c.wayland_display, c.x_display), c.says) << c.what;
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    // The arguments after the story's name are the program's.
    if (argument.starts_with("--story=")) {
      return RunStory(std::string(argument.substr(8)), argv[0], {argv + i + 1, argv + argc});
    }
  }
  testing::InitGoogleTest(&argc, argv);
  QCoreApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
