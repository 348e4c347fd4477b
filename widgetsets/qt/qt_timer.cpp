#include "widgetsets/qt/qt_timer.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdint>
#include <ctime>

namespace qtset {

namespace {

// The notifier owns the timerfd: it closes it when it goes, after Qt has stopped watching it.
class TimerNotifier final : public QSocketNotifier {
 public:
  TimerNotifier(int fd, QObject& host) : QSocketNotifier(fd, QSocketNotifier::Read, &host) {}
  ~TimerNotifier() override {
    setEnabled(false);
    ::close(static_cast<int>(socket()));
  }
  // Set when the toolkit has dropped the timer, maybe from inside its own tick.
  bool stopped = false;
};

timespec Add(timespec time, std::uint64_t nanoseconds) {
  constexpr std::uint64_t kSecond = 1'000'000'000;
  const std::uint64_t total = static_cast<std::uint64_t>(time.tv_nsec) + nanoseconds;
  time.tv_sec += static_cast<time_t>(total / kSecond);
  time.tv_nsec = static_cast<long>(total % kSecond);
  return time;
}

}  // namespace

std::unique_ptr<QtTimer> QtTimer::Start(std::uint32_t period_ms, toolkit::TimerListener& listener, QObject& host) {
  const int fd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  if (fd < 0) return nullptr;
  const std::uint64_t period_ns = std::uint64_t{period_ms} * 1'000'000;
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  itimerspec schedule{};
  schedule.it_interval = Add({}, period_ns);
  schedule.it_value = Add(now, period_ns);
  if (::timerfd_settime(fd, TFD_TIMER_ABSTIME, &schedule, nullptr) != 0) {
    ::close(fd);
    return nullptr;
  }
  auto* notifier = new TimerNotifier(fd, host);
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [fd, notifier, &listener]() noexcept {
    // However many periods have passed since the last tick, they make one tick.
    std::uint64_t expirations = 0;
    if (::read(fd, &expirations, sizeof expirations) != sizeof expirations || expirations == 0) return;
    // A tick that opens a loop of its own (the error dialog) is not ticked into again
    // from inside it: what falls due meanwhile comes as one tick once it is back.
    notifier->setEnabled(false);
    listener.Ticked();
    if (!notifier->stopped) notifier->setEnabled(true);
  });
  return std::unique_ptr<QtTimer>(new QtTimer(notifier));
}

QtTimer::~QtTimer() {
  if (!notifier_) return;
  static_cast<TimerNotifier*>(notifier_.data())->stopped = true;
  notifier_->setEnabled(false);
  notifier_->disconnect();
  // The toolkit may drop a timer from inside its own tick, while Qt is still delivering
  // the notifier's signal: the notifier and its timerfd go once control is back in the loop.
  notifier_->deleteLater();
}

}  // namespace qtset
