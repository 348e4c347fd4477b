// Loaded into an installed marquill with LD_PRELOAD by scripts/test-package, to see that
// the program as installed opens its window. Once the program's QApplication exists, it
// waits for a shown top-level window, prints what it sees (the title, the icon's sizes,
// every named control with its text) and closes the window as a user would, so that the
// program ends the normal way. A program that shows no window within kTimeLimitMs is
// ended with kNoWindowExitCode.
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QIcon>
#include <QSize>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kPollMs = 50;
constexpr qint64 kTimeLimitMs = 30000;
constexpr int kNoWindowExitCode = 4;

QWidget* ShownWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->isVisible()) return widget;
  }
  return nullptr;
}

void Print(const QString& line) { std::printf("%s\n", line.toUtf8().constData()); }

void Describe(QWidget* window) {
  Print(QStringLiteral("window: %1").arg(window->windowTitle()));
  QStringList sizes;
  for (const QSize& size : window->windowIcon().availableSizes()) {
    sizes << QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
  }
  Print(QStringLiteral("icon: %1").arg(sizes.isEmpty() ? QStringLiteral("none") : sizes.join(u' ')));
  for (QWidget* child : window->findChildren<QWidget*>()) {
    // Qt names some of its own inner widgets "qt_..."; ours carry their component's name.
    if (child->objectName().isEmpty() || child->objectName().startsWith(u"qt_") || !child->isVisible()) continue;
    QString text;
    if (auto* button = qobject_cast<QAbstractButton*>(child)) text = button->text();
    // The fields are the program's own widgets: their text is read as a screen reader reads it.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(child);
    if (accessible && accessible->editableTextInterface() && accessible->textInterface()) {
      text = accessible->textInterface()->text(0, -1);
    }
    Print(QStringLiteral("control: %1 \"%2\"").arg(child->objectName(), text));
  }
  std::fflush(stdout);
}

void WatchForTheWindow() {
  auto* poll = new QTimer(QCoreApplication::instance());
  auto* clock = new QElapsedTimer;
  clock->start();
  QObject::connect(poll, &QTimer::timeout, [poll, clock] {
    if (QWidget* window = ShownWindow()) {
      poll->stop();
      Describe(window);
      window->close();
    } else if (clock->elapsed() > kTimeLimitMs) {
      Print(QStringLiteral("no window shown within %1 ms").arg(kTimeLimitMs));
      std::fflush(stdout);
      std::_Exit(kNoWindowExitCode);
    }
  });
  poll->start(kPollMs);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(WatchForTheWindow)
