// marquill.exe whose timers' threads can wait no more after a few waits, as when the
// system refuses them: what the program shows then (program_test.cpp). The widget set is
// the real one but for its timers, made with the waiting thread's calls passed through
// FailingWaits.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "app/marquill_app.h"
#include "tests/support/forwarding_widgetset.h"
#include "toolkit/utf8.h"
#include "widgetsets/win32/win32_timer.h"
#include "widgetsets/win32/win32_widgetset.h"

namespace {

// The system's own calls, until the waits of every timer together have come to
// kWaitsBeforeFailing: every wait after that fails.
class FailingWaits final : public win32set::WaitCalls {
 public:
  static constexpr int kWaitsBeforeFailing = 3;

  bool Set(HANDLE timer, LONGLONG due) override { return win32set::SystemWaitCalls().Set(timer, due); }
  DWORD WaitForAny(DWORD count, const HANDLE* handles) override {
    if (waits_.fetch_add(1) >= kWaitsBeforeFailing) return WAIT_FAILED;
    return win32set::SystemWaitCalls().WaitForAny(count, handles);
  }

 private:
  std::atomic<int> waits_{0};
};

FailingWaits failing_waits;

class FailingTimersWidgetSet final : public support::ForwardingWidgetSet {
 public:
  FailingTimersWidgetSet() : ForwardingWidgetSet(win32set::Factory()()) {}
  std::unique_ptr<toolkit::NativeTimer> CreateTimer(std::uint32_t period_ms,
                                                    toolkit::TimerListener& listener) override {
    return win32set::Win32Timer::Start(period_ms, listener, failing_waits);
  }
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.push_back(toolkit::Narrow(argv[i]));
  return app::RunMarquill([] { return std::make_unique<FailingTimersWidgetSet>(); }, std::move(args));
}
