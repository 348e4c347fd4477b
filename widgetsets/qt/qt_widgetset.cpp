#include "widgetsets/qt/qt_widgetset.h"

#include <QAbstractButton>
#include <QApplication>
#include <QScreen>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <vector>

#include "toolkit/application.h"
#include "toolkit/debuglog.h"
#include "toolkit/exceptions.h"
#include "widgetsets/pane/screen_reader.h"
#include "widgetsets/qt/qt_button.h"
#include "widgetsets/qt/qt_checkbox.h"
#include "widgetsets/qt/qt_dialog.h"
#include "widgetsets/qt/qt_edit.h"
#include "widgetsets/qt/qt_groupbox.h"
#include "widgetsets/qt/qt_icon.h"
#include "widgetsets/qt/qt_memo.h"
#include "widgetsets/qt/qt_timer.h"
#include "widgetsets/qt/qt_window.h"

namespace qtset {

namespace {

// The code the toolkit's last-chance path ends a program with that could not start.
constexpr int kStartFailedExitCode = 217;

int running_loops = 0;

// Counts a running loop for as long as it runs; a dialog's also in the widget set's own count.
class RunningLoop {
 public:
  explicit RunningLoop(int* dialogs = nullptr) : dialogs_(dialogs) {
    ++running_loops;
    if (dialogs_) ++*dialogs_;
  }
  ~RunningLoop() {
    --running_loops;
    if (dialogs_) --*dialogs_;
  }
  RunningLoop(const RunningLoop&) = delete;
  RunningLoop& operator=(const RunningLoop&) = delete;

 private:
  int* dialogs_;
};

std::string ProgramName() {
#ifdef __GLIBC__
  if (program_invocation_short_name != nullptr && *program_invocation_short_name != '\0') {
    return program_invocation_short_name;
  }
#endif
  return "the program";
}

// QApplication keeps argc and argv for its whole life, which may outlast the widget set.
struct ApplicationArguments {
  int argc = 1;
  std::string program;
  char* argv[2] = {nullptr, nullptr};
};

ApplicationArguments& Arguments() {
  static ApplicationArguments arguments;
  return arguments;
}

// A QApplication left running because the toolkit ended the program from inside one of
// its loops; the process ends before anything could use or free it.
QApplication* application_left_running = nullptr;
// The host object left alive with it; volatile, so that the store stays and leak
// checkers still find it reachable.
QObject* volatile host_left_running = nullptr;

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

bool HasVariable(const char* name) { return !Variable(name).empty(); }

// Whether Qt will find a display for the platform it is asked to use. Qt itself aborts
// the process when it cannot connect to one.
bool HasDisplay() {
  const QString requested = qEnvironmentVariable("QT_QPA_PLATFORM").trimmed();
  if (requested.isEmpty()) return HasVariable("DISPLAY") || HasVariable("WAYLAND_DISPLAY");
  // A list of platforms to try in turn, each maybe with options after a colon.
  for (const QString& entry : requested.split(u';', Qt::SkipEmptyParts)) {
    const QString platform = entry.section(u':', 0, 0).trimmed();
    if (platform == u"xcb") {
      if (HasVariable("DISPLAY")) return true;
    } else if (platform.startsWith(u"wayland")) {
      if (HasVariable("WAYLAND_DISPLAY")) return true;
    } else {
      return true;  // offscreen, vnc, eglfs, ...: Qt brings its own
    }
  }
  return false;
}

// Qt's own messages go to the diagnostic log when one is asked for, and are dropped
// otherwise: a program that works starts quietly (Qt warns at every start about fonts
// without OpenType tables, for one). A copy of the log's settings, because Qt may write
// from its own threads and after the application object is gone.
toolkit::DebugLog& QtLog() {
  static toolkit::DebugLog log;
  return log;
}

const char* KindOf(QtMsgType type) {
  switch (type) {
    case QtDebugMsg:
      return "debug";
    case QtInfoMsg:
      return "info";
    case QtWarningMsg:
      return "warning";
    case QtCriticalMsg:
      return "critical";
    case QtFatalMsg:
      return "fatal";
  }
  return "message";
}

void LogQtMessage(QtMsgType type, const char* category, const QString& text) {
  if (!QtLog().Enabled()) return;
  const std::string from = category && std::string_view(category) != "default" ? std::string(" ") + category : "";
  QtLog().Write("Qt " + std::string(KindOf(type)) + from + ": " + text.toStdString());
}

// Whether Qt ends the process right after the message: a fatal one, and the warning Qt's
// Wayland plugin gives before it leaves when the compositor ends the connection.
bool EndsTheProcess(QtMsgType type, const QString& text) {
  return type == QtFatalMsg || text.startsWith(QLatin1String("The Wayland connection"));
}

// After the start: Qt's messages to the log only; those that end the process also to
// standard error, since the user is left without the window.
void HandleQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  LogQtMessage(type, context.category, text);
  if (EndsTheProcess(type, text)) {
    std::fprintf(stderr, "%s: Qt: %s\n", ProgramName().c_str(), text.toLocal8Bit().constData());
    std::fflush(nullptr);
  }
}

// While the QApplication starts, Qt's messages wait here: when it finds no platform it
// can start, Qt ends with a fatal message, and the user gets our one line instead.
struct HeldMessage {
  QtMsgType type;
  std::string category;
  QString text;
};
std::vector<HeldMessage>* held_messages = nullptr;
QtMessageHandler handler_before_start = nullptr;
bool handler_installed = false;

void HoldStartMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    QStringList lines;
    if (held_messages) {
      for (const HeldMessage& message : *held_messages) {
        LogQtMessage(message.type, message.category.c_str(), message.text);
        lines.append(message.text);
      }
    }
    LogQtMessage(type, context.category, text);
    lines.append(text);
    const std::string program = ProgramName();
    const std::string reason = StartFailureMessage(program, lines, Variable("WAYLAND_DISPLAY"), Variable("DISPLAY"));
    std::fprintf(stderr, "%s: %s\n", program.c_str(), reason.c_str());
    std::fflush(nullptr);
    std::_Exit(kStartFailedExitCode);
  }
  if (held_messages) {
    held_messages->push_back({type, context.category ? context.category : "default", text});
  } else {
    HandleQtMessage(type, context, text);
  }
}

QApplication* StartApplication() {
  ApplicationArguments& arguments = Arguments();
  arguments.program = ProgramName();
  arguments.argv[0] = arguments.program.data();
  QtLog() = toolkit::HasApplication() ? toolkit::App().Log() : toolkit::DebugLog();
  std::vector<HeldMessage> held;
  held_messages = &held;
  handler_before_start = qInstallMessageHandler(&HoldStartMessage);
  handler_installed = true;
  auto* application = new QApplication(arguments.argc, arguments.argv);
  qInstallMessageHandler(&HandleQtMessage);
  held_messages = nullptr;
  for (const HeldMessage& message : held) LogQtMessage(message.type, message.category.c_str(), message.text);
  return application;
}

void RequireStarted(const std::unique_ptr<QObject>& host) {
  if (!host) throw std::logic_error("the Qt widget set is used before Initialize");
}

}  // namespace

std::string NoDisplayMessage(std::string_view program) {
  return "no display to open the window on: run it in a desktop session, or under a virtual one with `xvfb-run -a " +
         std::string(program) + "`";
}

namespace {

// The platform plugin names that Qt's line names after `opening` ("...plugin \"xcb\"...").
std::vector<std::string> PluginsNamed(const QStringList& lines, QLatin1String opening) {
  std::vector<std::string> names;
  for (const QString& line : lines) {
    const qsizetype at = line.indexOf(opening);
    if (at < 0) continue;
    const qsizetype from = at + opening.size();
    const qsizetype to = line.indexOf(u'"', from);
    if (to > from) names.push_back(line.mid(from, to - from).toStdString());
  }
  return names;
}

// The X display Qt's xcb plugin could not connect to, from its line: "could not connect to display :93".
std::string DisplayNamedIn(const QStringList& lines) {
  const QLatin1String opening("could not connect to display ");
  for (const QString& line : lines) {
    if (const qsizetype at = line.indexOf(opening); at >= 0) {
      return line.mid(at + opening.size()).section(u'\n', 0, 0).trimmed().toStdString();
    }
  }
  return {};
}

bool IsWayland(const std::string& plugin) { return plugin.starts_with("wayland"); }

constexpr const char* kWaylandPackage = "install the package qt6-wayland";

}  // namespace

std::string StartFailureMessage(std::string_view program, const QStringList& qt_lines,
                                std::string_view wayland_display, std::string_view x_display) {
  const std::vector<std::string> missing =
      PluginsNamed(qt_lines, QLatin1String("Could not find the Qt platform plugin \""));
  const std::vector<std::string> unloadable =
      PluginsNamed(qt_lines, QLatin1String("Could not load the Qt platform plugin \""));
  const bool no_x = std::any_of(qt_lines.begin(), qt_lines.end(), [](const QString& line) {
    return line.contains(QLatin1String("could not connect to display"));
  });
  const bool no_wayland = std::any_of(qt_lines.begin(), qt_lines.end(), [](const QString& line) {
    return line.contains(QLatin1String("Failed to create wl_display"));
  });
  const auto tried = [&](const auto& is_it) {
    return std::any_of(missing.begin(), missing.end(), is_it) ||
           std::any_of(unloadable.begin(), unloadable.end(), is_it);
  };
  const bool tried_wayland = no_wayland || tried(IsWayland);
  const bool tried_x = no_x || tried([](const std::string& plugin) { return plugin == "xcb"; });

  if (std::any_of(missing.begin(), missing.end(), IsWayland)) {
    return "the window cannot open on Wayland without Qt's Wayland platform plugin: " + std::string(kWaylandPackage);
  }
  // In a session with Wayland and without X, Qt without its Wayland plugin falls back on
  // X silently, and fails there.
  if (!wayland_display.empty() && x_display.empty() && tried_x && !tried_wayland) {
    return "this is a Wayland session (WAYLAND_DISPLAY=" + std::string(wayland_display) +
           ") without X, and Qt's Wayland platform plugin is missing: " + kWaylandPackage;
  }
  if (no_x || no_wayland) {
    // The session names a display that nobody serves: which one, for the user to mend.
    std::vector<std::string> unreached;
    if (no_wayland) {
      unreached.push_back("the Wayland display \"" + std::string(wayland_display.empty() ? "wayland-0" : wayland_display) +
                          "\" (WAYLAND_DISPLAY)");
    }
    if (no_x) {
      std::string x = std::string(x_display);
      if (x.empty()) x = DisplayNamedIn(qt_lines);
      if (x.empty()) return NoDisplayMessage(program);
      unreached.push_back("the X display \"" + x + "\" (DISPLAY)");
    }
    return "could not reach " + unreached.front() + (unreached.size() > 1 ? " nor " + unreached.back() : "");
  }
  if (!missing.empty()) {
    std::string available;
    const QLatin1String list("Available platform plugins are: ");
    for (const QString& line : qt_lines) {
      if (const qsizetype at = line.indexOf(list); at >= 0) {
        available = "; Qt has: " + line.mid(at + list.size()).section(u'\n', 0, 0).trimmed().toStdString();
      }
    }
    return "Qt's platform plugin \"" + missing.front() + "\" is missing" + available;
  }
  if (!unloadable.empty()) {
    // Qt's line before says why, when it knows.
    std::string why;
    for (const QString& line : qt_lines) {
      if (line.contains(QLatin1String("Could not load the Qt platform plugin"))) break;
      why = "; Qt: " + line.section(u'\n', 0, 0).toStdString();
    }
    return "Qt's platform plugin \"" + unloadable.front() + "\" is there but does not start" + why;
  }
  return "Qt could not start: " +
         (qt_lines.isEmpty() ? std::string() : qt_lines.back().section(u'\n', 0, 0).toStdString());
}

int RunningEventLoops() { return running_loops; }

toolkit::WidgetSetFactory Factory() {
  return [] { return std::make_unique<QtWidgetSet>(); };
}

QtWidgetSet::QtWidgetSet() = default;

QtWidgetSet::~QtWidgetSet() {
  if (running_loops > 0) {
    // Ended from inside a loop whose frames are still on the stack: nothing Qt is freed
    // under them, and EndOfProcess ends the process before they run again.
    host_left_running = host_.release();
    if (application_ != nullptr) application_left_running = application_;
    return;
  }
  // The toolkit has destroyed its windows by now; any left are ours to free.
  for (const QPointer<QWidget>& window : windows_) delete window.data();
  host_.reset();
  delete application_;
  if (application_ != nullptr && handler_installed) {
    qInstallMessageHandler(handler_before_start);
    handler_installed = false;
  }
}

void QtWidgetSet::Initialize() {
  if (QCoreApplication::instance() == nullptr) {
    if (!HasDisplay()) throw toolkit::Exception(NoDisplayMessage(ProgramName()));
    application_ = StartApplication();
  }
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
    throw toolkit::Exception("the process runs a Qt application without widgets: no window can be opened");
  }
  // Only the toolkit ends the program.
  QGuiApplication::setQuitOnLastWindowClosed(false);
  QGuiApplication::setDesktopFileName(QCoreApplication::applicationName());
  host_ = std::make_unique<QObject>();
}

void QtWidgetSet::SetIcon(std::string_view ico) {
  RequireStarted(host_);
  icon_ = IconFromIco(ico);
  // An icon that cannot be read leaves the platform's default: nothing else depends on it.
  if (icon_.isNull()) return;
  QApplication::setWindowIcon(icon_);
  for (const QPointer<QWidget>& window : windows_) {
    if (window) window->setWindowIcon(icon_);
  }
}

toolkit::Size QtWidgetSet::VirtualDesktop() const {
  RequireStarted(host_);
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return {};
  const QSize size = screen->virtualGeometry().size();
  return {size.width(), size.height()};
}

std::unique_ptr<toolkit::NativeWindow> QtWidgetSet::CreateWindow(std::string_view name,
                                                                 toolkit::NativeListener& listener) {
  RequireStarted(host_);
  auto window = std::make_unique<QtWindow>(name, listener);
  if (!icon_.isNull()) window->Widget()->setWindowIcon(icon_);
  windows_.emplace_back(window->Widget());
  std::erase_if(windows_, [](const QPointer<QWidget>& w) { return w.isNull(); });
  return window;
}

std::unique_ptr<toolkit::NativeMemo> QtWidgetSet::CreateMemo(std::string_view name, toolkit::NativeControl& parent) {
  RequireStarted(host_);
  return std::make_unique<QtMemo>(name, ClientAreaOf(parent));
}

std::unique_ptr<toolkit::NativeEdit> QtWidgetSet::CreateEdit(std::string_view name, toolkit::NativeControl& parent) {
  RequireStarted(host_);
  return std::make_unique<QtEdit>(name, ClientAreaOf(parent));
}

std::unique_ptr<toolkit::NativeButton> QtWidgetSet::CreateButton(std::string_view name,
                                                                 toolkit::NativeControl& parent,
                                                                 toolkit::NativeListener& listener) {
  RequireStarted(host_);
  return std::make_unique<QtButton>(name, ClientAreaOf(parent), listener);
}

std::unique_ptr<toolkit::NativeCheckBox> QtWidgetSet::CreateCheckBox(std::string_view name,
                                                                     toolkit::NativeControl& parent,
                                                                     toolkit::NativeListener& listener) {
  RequireStarted(host_);
  return std::make_unique<QtCheckBox>(name, ClientAreaOf(parent), listener);
}

std::unique_ptr<toolkit::NativeGroupBox> QtWidgetSet::CreateGroupBox(std::string_view name,
                                                                     toolkit::NativeControl& parent) {
  RequireStarted(host_);
  return std::make_unique<QtGroupBox>(name, ClientAreaOf(parent));
}

std::unique_ptr<toolkit::NativeTimer> QtWidgetSet::CreateTimer(std::uint32_t period_ms,
                                                               toolkit::TimerListener& listener) {
  if (!host_) return nullptr;
  return pane::RunEndTellsPanes<toolkit::NativeTimer>::Around(QtTimer::Start(period_ms, listener, *host_));
}

void QtWidgetSet::RunLoop() {
  RequireStarted(host_);
  RunningLoop loop;
  QApplication::exec();
}

void QtWidgetSet::Quit() {
  quit_requested_ = true;
  PostQuit();
}

void QtWidgetSet::PostQuit() {
  if (!host_) return;
  // Queued behind the events already waiting. Exiting would end every running loop, so
  // while a dialog is up RunModal posts it again once the dialog is answered.
  QMetaObject::invokeMethod(
      host_.get(),
      [this]() noexcept {
        if (modal_depth_ == 0) QCoreApplication::exit(0);
      },
      Qt::QueuedConnection);
}

toolkit::DialogAnswer QtWidgetSet::RunModal(toolkit::MessageDialog& dialog) {
  RequireStarted(host_);
  const QPointer<QWidget> owner = MainWindow();
  QPointer<MessageDialogWindow> window = new MessageDialogWindow(dialog, owner);
  {
    RunningLoop loop(&modal_depth_);
    do {
      window->exec();
    } while (window && !window->Answer() && window->TakeRenewal());
  }
  const std::optional<toolkit::DialogAnswer> answer = window ? window->Answer() : std::nullopt;
  delete window.data();
  // The window the dialog blocked takes the input back, as a desktop's window manager
  // would see to; platforms without one (offscreen) leave no window active otherwise.
  if (owner && owner->isVisible()) owner->activateWindow();
  if (quit_requested_) PostQuit();
  return answer.value_or(toolkit::MessageDialog::kClosed);
}

void QtWidgetSet::CancelMouseCapture() {
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
  // A button held down by the mouse would click when the button is let go over it.
  for (const QPointer<QWidget>& window : windows_) {
    if (!window) continue;
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
      if (button->isDown()) button->setDown(false);
    }
  }
}

namespace {

void EndProcessInsideQt(int code) {
  // Inside a Qt loop, or with a QApplication that is not ours still alive, nothing may
  // run again under Qt's frames and objects, static destructors included: leave at once.
  // Otherwise the end goes back to the entry point.
  if (RunningEventLoops() == 0 && QCoreApplication::instance() == nullptr) return;
  std::cout.flush();
  std::clog.flush();
  std::fflush(nullptr);
  std::_Exit(code);
}

}  // namespace

toolkit::WidgetSet::ProcessEnd QtWidgetSet::EndOfProcess() const { return &EndProcessInsideQt; }

QWidget* QtWidgetSet::MainWindow() const {
  for (const QPointer<QWidget>& window : windows_) {
    if (window && window->isVisible()) return window.data();
  }
  return nullptr;
}

}  // namespace qtset
