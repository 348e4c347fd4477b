#include "widgetsets/qt/qt_timer.h"

#include <QTimer>
#include <chrono>
#include <cstdint>

#if __has_include(<sys/timerfd.h>)
#include <sys/timerfd.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <ctime>
#define MARQUILL_HAS_TIMERFD 1
#endif

namespace qtset {

// What both sources do alike: paused while their tick runs, and stopped for good once the
// toolkit has dropped the timer, maybe from inside its own tick.
class QtTimer::Source {
 public:
  virtual ~Source() = default;
  virtual QObject& Object() = 0;
  // Stops watching for good; the object goes once control is back in the loop.
  void Stop() {
    stopped_ = true;
    Pause();
    Object().disconnect();
    Object().deleteLater();
  }

 protected:
  explicit Source(toolkit::TimerListener& listener) : listener_(listener) {}
  // Delivers one tick, with the source paused around it.
  void Tick() {
    Pause();
    listener_.Ticked();
    if (!stopped_) Resume();
  }
  // Tells the listener, once, that no tick will come any more.
  void Fail() {
    Pause();
    listener_.Failed();
  }
  virtual void Pause() = 0;
  virtual void Resume() = 0;

 private:
  toolkit::TimerListener& listener_;
  bool stopped_ = false;
};

namespace {

#ifdef MARQUILL_HAS_TIMERFD

// The kernel keeps the grid and counts the periods; the notifier owns the timerfd and
// closes it when it goes, after Qt has stopped watching it.
class TimerFdSource final : public QSocketNotifier, public QtTimer::Source {
 public:
  TimerFdSource(int fd, toolkit::TimerListener& listener, QObject& host)
      : QSocketNotifier(fd, QSocketNotifier::Read, &host), Source(listener) {
    QObject::connect(this, &QSocketNotifier::activated, this, [this, fd]() noexcept {
      // However many periods have passed since the last tick, they make one tick.
      std::uint64_t expirations = 0;
      const ssize_t got = ::read(fd, &expirations, sizeof expirations);
      if (got == sizeof expirations) {
        if (expirations > 0) Tick();
      } else if (got >= 0 || (errno != EAGAIN && errno != EINTR)) {
        // Not a wake with nothing to read yet, nor an interruption: the read is refused.
        Fail();
      }
    });
  }
  ~TimerFdSource() override {
    setEnabled(false);
    ::close(static_cast<int>(socket()));
  }
  QObject& Object() override { return *this; }

 private:
  void Pause() override { setEnabled(false); }
  void Resume() override { setEnabled(true); }
};

timespec Add(timespec time, std::uint64_t nanoseconds) {
  constexpr std::uint64_t kSecond = 1'000'000'000;
  const std::uint64_t total = static_cast<std::uint64_t>(time.tv_nsec) + nanoseconds;
  time.tv_sec += static_cast<time_t>(total / kSecond);
  time.tv_nsec = static_cast<long>(total % kSecond);
  return time;
}

#endif

// Qt's timer, set for one point of the grid at a time: after each tick, for the first
// point still ahead, so that the periods missed meanwhile make no burst.
class QtTimerSource final : public QTimer, public QtTimer::Source {
 public:
  using Clock = std::chrono::steady_clock;

  QtTimerSource(std::uint32_t period_ms, toolkit::TimerListener& listener, QObject& host)
      : QTimer(&host), Source(listener), period_(std::chrono::milliseconds(period_ms)), start_(Clock::now()) {
    setSingleShot(true);
    setTimerType(Qt::PreciseTimer);
    QObject::connect(this, &QTimer::timeout, this, [this]() noexcept {
      // Qt may wake a little before the point it was set for: then it is set again.
      const std::int64_t slot = (Clock::now() - start_) / period_;
      if (slot <= ticked_slot_) return Resume();
      ticked_slot_ = slot;
      Tick();
    });
    Resume();
  }
  QObject& Object() override { return *this; }

 private:
  void Pause() override { stop(); }
  void Resume() override {
    const Clock::time_point due = start_ + period_ * (ticked_slot_ + 1);
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now());
    start(std::max(wait, std::chrono::milliseconds(0)));
  }

  const Clock::duration period_;
  const Clock::time_point start_;
  std::int64_t ticked_slot_ = 0;  // the grid point of the last tick; 0 is the start
};

}  // namespace

QtTimer::QtTimer(Source* source) : source_(source), alive_(&source->Object()) {}

std::unique_ptr<QtTimer> QtTimer::Start(std::uint32_t period_ms, toolkit::TimerListener& listener, QObject& host) {
#ifdef MARQUILL_HAS_TIMERFD
  const int fd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  // No descriptor left: none would be left for Qt's timer either.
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
  return std::unique_ptr<QtTimer>(new QtTimer(new TimerFdSource(fd, listener, host)));
#else
  return StartOnQtTimer(period_ms, listener, host);
#endif
}

std::unique_ptr<QtTimer> QtTimer::StartOnQtTimer(std::uint32_t period_ms, toolkit::TimerListener& listener,
                                                 QObject& host) {
  return std::unique_ptr<QtTimer>(new QtTimer(new QtTimerSource(period_ms, listener, host)));
}

QtTimer::~QtTimer() {
  // The toolkit may drop a timer from inside its own tick, while Qt is still delivering
  // the source's signal: the source goes once control is back in the loop.
  if (alive_) source_->Stop();
}

}  // namespace qtset
