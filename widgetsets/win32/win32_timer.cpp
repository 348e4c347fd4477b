#include "widgetsets/win32/win32_timer.h"

#include <memory>
#include <unordered_map>

namespace win32set {

namespace {

// The running timers by the system's id. A WM_TIMER that was already waiting when its
// timer was killed finds no entry and is dropped.
std::unordered_map<UINT_PTR, toolkit::TimerListener*>& RunningTimers() {
  static std::unordered_map<UINT_PTR, toolkit::TimerListener*> timers;
  return timers;
}

}  // namespace

std::unique_ptr<Win32Timer> Win32Timer::Start(std::uint32_t period_ms, toolkit::TimerListener& listener) {
  if (period_ms == 0 || period_ms > kLongestPeriod) return nullptr;
  const UINT_PTR id = SetTimer(nullptr, 0, period_ms, &Win32Timer::Tick);
  if (id == 0) return nullptr;
  RunningTimers()[id] = &listener;
  return std::unique_ptr<Win32Timer>(new Win32Timer(id));
}

Win32Timer::~Win32Timer() {
  KillTimer(nullptr, id_);
  RunningTimers().erase(id_);
}

void CALLBACK Win32Timer::Tick(HWND, UINT, UINT_PTR id, DWORD) {
  const auto found = RunningTimers().find(id);
  if (found == RunningTimers().end()) return;
  // The listener may stop this timer from inside its tick: nothing here is used after.
  found->second->Ticked();
}

}  // namespace win32set
