// marquill.exe whose timers' threads can wait no more after a few waits, as when the
// system refuses them: what the program shows then (program_test.cpp). The widget set is
// the real one but for its timers, made with the waiting thread's calls passed through
// FailingWaits.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "app/marquill_app.h"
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

class FailingTimersWidgetSet final : public toolkit::WidgetSet {
 public:
  ProcessEnd EndOfProcess() const override { return inner_->EndOfProcess(); }
  void Initialize() override { inner_->Initialize(); }
  void SetIcon(std::string_view ico) override { inner_->SetIcon(ico); }
  toolkit::Size VirtualDesktop() const override { return inner_->VirtualDesktop(); }
  std::unique_ptr<toolkit::NativeWindow> CreateWindow(std::string_view name, toolkit::NativeListener& l) override {
    return inner_->CreateWindow(name, l);
  }
  std::unique_ptr<toolkit::NativeMemo> CreateMemo(std::string_view name, toolkit::NativeControl& parent) override {
    return inner_->CreateMemo(name, parent);
  }
  std::unique_ptr<toolkit::NativeEdit> CreateEdit(std::string_view name, toolkit::NativeControl& parent) override {
    return inner_->CreateEdit(name, parent);
  }
  std::unique_ptr<toolkit::NativeButton> CreateButton(std::string_view name, toolkit::NativeControl& parent,
                                                      toolkit::NativeListener& l) override {
    return inner_->CreateButton(name, parent, l);
  }
  std::unique_ptr<toolkit::NativeCheckBox> CreateCheckBox(std::string_view name, toolkit::NativeControl& parent,
                                                          toolkit::NativeListener& l) override {
    return inner_->CreateCheckBox(name, parent, l);
  }
  std::unique_ptr<toolkit::NativeGroupBox> CreateGroupBox(std::string_view name,
                                                          toolkit::NativeControl& parent) override {
    return inner_->CreateGroupBox(name, parent);
  }
  std::unique_ptr<toolkit::NativeTimer> CreateTimer(std::uint32_t period_ms,
                                                    toolkit::TimerListener& listener) override {
    return win32set::Win32Timer::Start(period_ms, listener, failing_waits);
  }
  void RunLoop() override { inner_->RunLoop(); }
  void Quit() override { inner_->Quit(); }
  toolkit::DialogAnswer RunModal(toolkit::MessageDialog& dialog) override { return inner_->RunModal(dialog); }
  void CancelMouseCapture() override { inner_->CancelMouseCapture(); }

 private:
  std::unique_ptr<toolkit::WidgetSet> inner_ = win32set::Factory()();
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.push_back(toolkit::Narrow(argv[i]));
  return app::RunMarquill([] { return std::make_unique<FailingTimersWidgetSet>(); }, std::move(args));
}
