#include "widgetsets/qt/qt_timer.h"

namespace qtset {

QtTimer::QtTimer(std::uint32_t period_ms, toolkit::TimerListener& listener, QObject& host)
    : timer_(new QTimer(&host)) {
  timer_->setTimerType(Qt::PreciseTimer);
  timer_->setInterval(static_cast<int>(period_ms));
  QObject::connect(timer_, &QTimer::timeout, timer_, [&listener]() noexcept { listener.Ticked(); });
  timer_->start();
}

QtTimer::~QtTimer() {
  if (!timer_) return;
  timer_->stop();
  timer_->disconnect();
  // The toolkit may drop a timer from inside its own tick, while Qt is still emitting
  // its timeout: the QTimer goes once control is back in the event loop.
  timer_->deleteLater();
}

}  // namespace qtset
