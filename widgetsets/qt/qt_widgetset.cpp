#include "widgetsets/qt/qt_widgetset.h"

#include <QAbstractButton>
#include <QApplication>
#include <QScreen>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <vector>

#include "toolkit/exceptions.h"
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

bool HasVariable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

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

// While the QApplication starts, Qt's messages wait here: when it finds no platform it
// can start, Qt ends with a fatal message, and the user gets our one line instead.
struct HeldMessage {
  QtMsgType type;
  std::string category;
  QString text;
};
std::vector<HeldMessage>* held_messages = nullptr;
QtMessageHandler handler_before_start = nullptr;

bool SaysNoDisplay(const QString& text) {
  return text.contains(QLatin1String("could not connect to display")) ||
         text.contains(QLatin1String("Failed to create wl_display"));
}

void HoldStartMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    bool no_display = SaysNoDisplay(text);
    if (held_messages) {
      for (const HeldMessage& message : *held_messages) no_display = no_display || SaysNoDisplay(message.text);
    }
    const std::string program = ProgramName();
    const std::string reason =
        no_display ? NoDisplayMessage(program) : "Qt could not start: " + text.section(u'\n', 0, 0).toStdString();
    std::fprintf(stderr, "%s: %s\n", program.c_str(), reason.c_str());
    std::fflush(nullptr);
    std::_Exit(kStartFailedExitCode);
  }
  if (held_messages) {
    held_messages->push_back({type, context.category ? context.category : "default", text});
  } else {
    handler_before_start(type, context, text);
  }
}

QApplication* StartApplication() {
  ApplicationArguments& arguments = Arguments();
  arguments.program = ProgramName();
  arguments.argv[0] = arguments.program.data();
  std::vector<HeldMessage> held;
  held_messages = &held;
  handler_before_start = qInstallMessageHandler(&HoldStartMessage);
  auto* application = new QApplication(arguments.argc, arguments.argv);
  qInstallMessageHandler(handler_before_start);
  held_messages = nullptr;
  for (const HeldMessage& message : held) {
    const QMessageLogContext context(nullptr, 0, nullptr, message.category.c_str());
    handler_before_start(message.type, context, message.text);
  }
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
  if (!host_ || period_ms == 0 || period_ms > QtTimer::kLongestPeriod) return nullptr;
  return std::make_unique<QtTimer>(period_ms, listener, *host_);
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
    window->exec();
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
