// The Win32 timer: a thread timer without a window (SetTimer with no window and a
// callback), whose ticks arrive as WM_TIMER messages through the thread's message loop.
#pragma once

#include <cstdint>

#include "widgetsets/win32/win32_api.h"
#include "toolkit/widgetset.h"

namespace win32set {

class Win32Timer final : public toolkit::NativeTimer {
 public:
  // The longest period the system takes as it is: SetTimer's period is a signed 32-bit
  // number on some systems and clamped on others, so longer ones are refused here.
  static constexpr std::uint32_t kLongestPeriod = 0x7FFFFFFF;

  // Null when the system gives no timer.
  static std::unique_ptr<Win32Timer> Start(std::uint32_t period_ms, toolkit::TimerListener& listener);
  ~Win32Timer() override;
  Win32Timer(const Win32Timer&) = delete;
  Win32Timer& operator=(const Win32Timer&) = delete;

 private:
  explicit Win32Timer(UINT_PTR id) : id_(id) {}
  static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD);

  UINT_PTR id_;
};

}  // namespace win32set
