// Linked into a program to time its start: once a top-level window has been exposed and
// drawn for the first time, it writes "shown" to standard output and ends the process
// at once, so that the one who started it reads the time and the peak memory.
#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWindow>

namespace {

class ShownProbe final : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose && !reported_ && qobject_cast<QWindow*>(watched) != nullptr) {
      reported_ = true;
      // Queued: the window is drawn while this expose event is handled.
      QMetaObject::invokeMethod(
          this,
          [] {
            static constexpr char kShown[] = "shown\n";
            static_cast<void>(::write(STDOUT_FILENO, kShown, sizeof kShown - 1));
            ::_exit(0);
          },
          Qt::QueuedConnection);
    }
    return false;
  }

 private:
  bool reported_ = false;
};

void InstallShownProbe() { QCoreApplication::instance()->installEventFilter(new ShownProbe); }

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallShownProbe)
