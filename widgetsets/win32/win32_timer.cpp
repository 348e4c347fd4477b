#include "widgetsets/win32/win32_timer.h"

#include <mmsystem.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <system_error>
#include <thread>
#include <unordered_map>

namespace win32set {

namespace {

// Not in mingw-w64's headers yet; the value Windows 10 1803 and later take.
constexpr DWORD kHighResolutionTimer = 0x00000002;
constexpr wchar_t kTickWindowClass[] = L"Marquill.Ticks";
constexpr UINT kTickMessage = WM_APP + 1;
// Below this period, a plain waitable timer needs the system's clock raised (see the header).
constexpr std::uint32_t kSystemClockTickMs = 16;
// How long a thread that can wait no more waits before it posts again, when the queue
// was full.
constexpr auto kPostAgainAfter = std::chrono::milliseconds(10);

// What the waiting thread and the UI thread tell each other about one timer's ticks.
enum TickState : unsigned {
  kPosted = 1,  // a tick message is on its way, or its tick runs: nothing more is posted
  kOwed = 2,    // a due time passed meanwhile: one tick more once this one is done
  kFailed = 4,  // the waiting thread could wait no more: the failure is told instead of a tick
};

// Now, in the 100 ns units waitable timers take, on the performance counter.
std::int64_t Now() {
  static const std::int64_t frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f.QuadPart;
  }();
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  // Split so that nothing overflows at any frequency a counter has.
  return counter.QuadPart / frequency * 10'000'000 + counter.QuadPart % frequency * 10'000'000 / frequency;
}

// How long before the due time the waiter's timer is set under Wine, in 100 ns units; the
// header says why.
constexpr std::int64_t kWineTimerSlack = 15'000;

using DelayExecution = LONG(NTAPI*)(BOOLEAN alertable, PLARGE_INTEGER interval);

// NtDelayExecution where ntdll is Wine's, otherwise null.
DelayExecution WineSleep() {
  static const DelayExecution sleep = []() -> DelayExecution {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (ntdll == nullptr || GetProcAddress(ntdll, "wine_get_version") == nullptr) return nullptr;
    return reinterpret_cast<DelayExecution>(reinterpret_cast<void*>(GetProcAddress(ntdll, "NtDelayExecution")));
  }();
  return sleep;
}

HANDLE MakeWaitableTimer(bool& high_resolution) {
  HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, kHighResolutionTimer, TIMER_ALL_ACCESS);
  high_resolution = timer != nullptr;
  // Systems before Windows 10 1803 refuse the flag.
  if (timer == nullptr) timer = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
  return timer;
}

class SystemCalls final : public WaitCalls {
 public:
  bool Set(HANDLE timer, LONGLONG due) override {
    LARGE_INTEGER when;
    when.QuadPart = due;
    return SetWaitableTimer(timer, &when, 0, nullptr, nullptr, FALSE) != 0;
  }
  DWORD WaitForAny(DWORD count, const HANDLE* handles) override {
    return WaitForMultipleObjects(count, handles, FALSE, INFINITE);
  }
};

}  // namespace

WaitCalls& SystemWaitCalls() {
  static SystemCalls calls;
  return calls;
}

struct Win32Timer::Shared {
  ~Shared() {
    if (waitable) CloseHandle(waitable);
    if (stop) CloseHandle(stop);
  }

  UINT_PTR id = 0;
  HWND window = nullptr;  // the tick window of the UI thread that made the timer
  toolkit::TimerListener* listener = nullptr;
  WaitCalls* calls = nullptr;
  std::int64_t start = 0;   // 100 ns units
  std::int64_t period = 0;  // 100 ns units
  HANDLE waitable = nullptr;
  HANDLE stop = nullptr;  // an event: the waiting thread ends
  bool raised_clock = false;
  std::thread waiter;
  std::atomic<unsigned> state{0};
  // Set when the timer is destroyed, with `stop`: the UI thread's check after a tick, and
  // the waiter's between its short sleeps under Wine.
  std::atomic<bool> stopped{false};
  bool failure_told = false;  // on the UI thread

  void Wait();
  // A due time has come: posts a tick, or owes one while the last has not run yet.
  void Offer();
  // The wait cannot go on: tells the UI thread, now or once the tick it runs is done.
  void Fail();
  // On the UI thread: runs the tick, then posts the one owed, if any and nothing of the
  // user's waits; or tells the listener that the timer failed.
  void Deliver();
};

namespace {

// The running timers by id, on the UI thread. A tick message that was already waiting when
// its timer was destroyed finds no entry and is dropped.
std::unordered_map<UINT_PTR, std::shared_ptr<Win32Timer::Shared>>& RunningTimers() {
  static std::unordered_map<UINT_PTR, std::shared_ptr<Win32Timer::Shared>> timers;
  return timers;
}

LRESULT CALLBACK TickWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != kTickMessage) return DefWindowProcW(hwnd, message, wparam, lparam);
  const auto found = RunningTimers().find(static_cast<UINT_PTR>(wparam));
  if (found == RunningTimers().end()) return 0;
  // Held for the tick, which may destroy the timer.
  const std::shared_ptr<Win32Timer::Shared> timer = found->second;
  timer->Deliver();
  return 0;
}

// The message-only window that ticks are posted to; made on first use, by the UI thread.
HWND TickWindow() {
  static HWND window = nullptr;
  if (window != nullptr && IsWindow(window)) return window;
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = &TickWindowProc;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = kTickWindowClass;
  if (RegisterClassExW(&window_class) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return nullptr;
  window = CreateWindowExW(0, kTickWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                           nullptr);
  return window;
}

}  // namespace

void Win32Timer::Shared::Wait() {
  const DelayExecution finish = WineSleep();
  const std::int64_t slack = finish != nullptr ? kWineTimerSlack : 0;
  std::int64_t k = 1;
  for (;;) {
    const std::int64_t due = start + k * period;
    const std::int64_t now = Now();
    if (now < due && due - now <= slack) {
      // At most the slack: a short sleep, after which `stopped` is looked at.
      LARGE_INTEGER in;
      in.QuadPart = -(due - now);
      finish(FALSE, &in);
      if (stopped.load()) return;
      continue;
    }
    if (now < due) {
      // Relative: the performance counter keeps the grid, not the wall clock, which may be set.
      if (!calls->Set(waitable, -(due - slack - now))) return Fail();
      const HANDLE handles[] = {stop, waitable};
      const DWORD woken = calls->WaitForAny(2, handles);
      if (woken == WAIT_OBJECT_0) return;
      if (woken != WAIT_OBJECT_0 + 1) return Fail();
      continue;  // woken before the due time, it waits out the rest
    }
    Offer();
    // The next due time after now: however many have passed, they made this one tick.
    k = std::max(k + 1, (now - start) / period + 1);
  }
}

void Win32Timer::Shared::Offer() {
  unsigned seen = state.load();
  for (;;) {
    if ((seen & kPosted) != 0) {
      if (state.compare_exchange_weak(seen, seen | kOwed)) return;
    } else if (state.compare_exchange_weak(seen, kPosted)) {
      // A full queue: tried again at the next due time.
      if (!PostMessageW(window, kTickMessage, id, 0)) state.store(0);
      return;
    }
  }
}

void Win32Timer::Shared::Fail() {
  // While a message is on its way or its tick runs, Deliver finds the failure after it.
  if ((state.fetch_or(kFailed) & kPosted) != 0) return;
  while (!PostMessageW(window, kTickMessage, id, 0)) {
    if (stopped.load()) return;
    std::this_thread::sleep_for(kPostAgainAfter);
  }
}

void Win32Timer::Shared::Deliver() {
  if (failure_told) return;
  if ((state.load() & kFailed) == 0) {
    listener->Ticked();
    if (stopped) return;
  }
  // Posted messages come before input and paint: an owed tick waits for the next due
  // time when either waits, so that a tick slower than the period never starves them.
  bool may_post = HIWORD(GetQueueStatus(QS_INPUT | QS_PAINT)) == 0;
  unsigned seen = state.load();
  for (;;) {
    if ((seen & kFailed) != 0) {
      // Nothing is posted any more: the waiting thread has ended, or is ending.
      failure_told = true;
      listener->Failed();
      return;
    }
    const bool again = (seen & kOwed) != 0 && may_post;
    if (!state.compare_exchange_weak(seen, again ? kPosted : 0u)) continue;
    if (!again || PostMessageW(window, kTickMessage, id, 0)) return;
    // A full queue: the owed tick waits for the next due time, unless the wait failed meanwhile.
    may_post = false;
    seen = state.load();
  }
}

bool Win32Timer::HighResolution() {
  static const bool high = [] {
    bool made_high = false;
    if (HANDLE timer = MakeWaitableTimer(made_high)) CloseHandle(timer);
    return made_high;
  }();
  return high;
}

std::unique_ptr<Win32Timer> Win32Timer::Start(std::uint32_t period_ms, toolkit::TimerListener& listener,
                                               WaitCalls& calls) {
  static UINT_PTR last_id = 0;
  auto shared = std::make_shared<Shared>();
  shared->window = TickWindow();
  bool high_resolution = false;
  shared->waitable = MakeWaitableTimer(high_resolution);
  shared->stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (shared->window == nullptr || shared->waitable == nullptr || shared->stop == nullptr) return nullptr;
  shared->id = ++last_id;
  shared->listener = &listener;
  shared->calls = &calls;
  shared->period = std::int64_t{period_ms} * 10'000;
  if (!high_resolution && period_ms < kSystemClockTickMs) shared->raised_clock = timeBeginPeriod(1) == TIMERR_NOERROR;
  shared->start = Now();
  try {
    shared->waiter = std::thread([timer = shared.get()] { timer->Wait(); });
  } catch (const std::system_error&) {
    if (shared->raised_clock) timeEndPeriod(1);
    return nullptr;
  }
  RunningTimers()[shared->id] = shared;
  return std::unique_ptr<Win32Timer>(new Win32Timer(std::move(shared)));
}

Win32Timer::~Win32Timer() {
  shared_->stopped.store(true);
  SetEvent(shared_->stop);
  shared_->waiter.join();
  if (shared_->raised_clock) timeEndPeriod(1);
  RunningTimers().erase(shared_->id);
}

}  // namespace win32set
