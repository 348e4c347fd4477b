// The Win32 widget set driven directly, in this process, on the toolkit's own
// application object: what the program's stories cannot show from outside.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "res/icon.h"
#include "tests/timers/timer_contract.h"
#include "toolkit/application.h"
#include "toolkit/modules.h"
#include "toolkit/program.h"
#include "tests/win32/msaa_client.h"
#include "tests/win32/user_input.h"
#include "widgetsets/win32/win32_dialog.h"
#include "widgetsets/win32/win32_edit.h"
#include "widgetsets/win32/win32_groupbox.h"
#include "widgetsets/win32/win32_memo.h"
#include "widgetsets/win32/win32_timer.h"
#include "widgetsets/win32/win32_widgetset.h"
#include "widgetsets/win32/win32_window.h"
// After win32_api.h, which takes back the macro that would rename CreateWindow.
#include <oleacc.h>

namespace {

using namespace std::chrono_literals;
using timers::TimerContract;

class CountingListener final : public toolkit::NativeListener {
 public:
  int clicks = 0;
  int close_requests = 0;

 private:
  void OnClicked() override { ++clicks; }
  void OnCloseRequested() override { ++close_requests; }
};

class CountingTimerListener final : public toolkit::TimerListener {
 public:
  int ticks = 0;
  std::function<void()> on_tick;

 private:
  void OnTick() override {
    ++ticks;
    if (on_tick) on_tick();
  }
  void OnFailed() override { ADD_FAILURE() << "the timer failed"; }
};

// Handles this thread's messages until `done` holds or the wait runs out.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds wait = 10s) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

class Win32WidgetSetTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    toolkit::SetCommandLine({"marquill_win32_tests"});
    toolkit::Modules::StartAll({toolkit::ToolkitModule(win32set::Factory())});
    toolkit::App().SetTitle("Widget set test");
    toolkit::App().Initialize();
  }
  static void TearDownTestSuite() { toolkit::Modules::EndAll(); }

  static toolkit::WidgetSet& Widgets() { return toolkit::App().Widgets(); }

  void SetUp() override {
    window_ = Widgets().CreateWindow("TestWindow", window_listener_);
    window_->SetBounds({10, 10, 400, 270});
    window_->Show();
  }
  void TearDown() override { window_.reset(); }

  template <typename Native, typename Made>
  static std::unique_ptr<Native> As(std::unique_ptr<Made> made) {
    auto* native = dynamic_cast<Native*>(made.get());
    EXPECT_NE(native, nullptr);
    static_cast<void>(made.release());
    return std::unique_ptr<Native>(native);
  }

  HWND WindowHandle() const { return dynamic_cast<win32set::Win32Window&>(*window_).Handle(); }

  CountingListener window_listener_;
  std::unique_ptr<toolkit::NativeWindow> window_;
};

// The system timer's contract (tests/timers/timer_contract.h) on this widget set, its
// timers made as the widget set makes them but with the waiting thread's system calls
// passed through one that a test can make refuse to set the waitable timer.
class BreakableCalls final : public win32set::WaitCalls {
 public:
  bool Set(HANDLE timer, LONGLONG due) override { return !broken && win32set::SystemWaitCalls().Set(timer, due); }
  DWORD WaitForAny(DWORD count, const HANDLE* handles) override {
    return win32set::SystemWaitCalls().WaitForAny(count, handles);
  }
  std::atomic<bool> broken{false};
};

class Win32Timers final : public timers::Platform {
 public:
  Win32Timers() {
    toolkit::SetCommandLine({"marquill_win32_tests"});
    toolkit::Modules::StartAll({toolkit::ToolkitModule(win32set::Factory())});
    toolkit::App().Initialize();
  }
  ~Win32Timers() override { toolkit::Modules::EndAll(); }

  std::unique_ptr<toolkit::NativeTimer> Start(std::uint32_t period_ms, toolkit::TimerListener& listener) override {
    auto calls = std::make_unique<BreakableCalls>();
    std::unique_ptr<toolkit::NativeTimer> timer = win32set::Win32Timer::Start(period_ms, listener, *calls);
    if (timer) calls_[timer.get()] = std::move(calls);
    return timer;
  }
  bool Break(toolkit::NativeTimer& timer) override {
    calls_.at(&timer)->broken = true;
    return true;
  }
  std::chrono::nanoseconds Now() override { return std::chrono::steady_clock::now().time_since_epoch(); }
  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds patience) override {
    return PumpUntil(done, patience);
  }
  void Busy(std::chrono::milliseconds how_long) override {
    const auto until = std::chrono::steady_clock::now() + how_long;
    while (std::chrono::steady_clock::now() < until) {
    }
  }

 private:
  // Kept for the test's whole length: a timer's thread calls them until the timer is gone.
  std::map<const toolkit::NativeTimer*, std::unique_ptr<BreakableCalls>> calls_;
};

INSTANTIATE_TEST_SUITE_P(Win32, TimerContract,
                         testing::Values(timers::PlatformMaker{"WaitableTimer",
                                                               [] { return std::make_unique<Win32Timers>(); }}),
                         timers::MakerName);

// Windows runs loops of its own while a message box or a menu is open (the system menu
// too) or a window is dragged by its title bar; ticks keep coming
// inside them. Each loop is ended from the second tick inside it,
// or by a watchdog after a few seconds (whose WM_TIMER those loops deliver too).
TEST_F(Win32WidgetSetTest, TicksArriveWhileALoopOfTheSystemRuns) {
  struct Loop {
    const char* what;
    std::function<void(HWND)> run;
    std::function<void(HWND)> end;
  };
  const Loop loops[] = {
      {"a message box",
       [](HWND window) { MessageBoxW(window, L"Ticks go on", L"Widget set test", MB_OK); },
       [](HWND) {
         EnumThreadWindows(
             GetCurrentThreadId(),
             [](HWND box, LPARAM) -> BOOL {
               wchar_t name[16];
               if (GetClassNameW(box, name, 16) > 0 && std::wstring_view(name) == L"#32770") EndDialog(box, IDOK);
               return TRUE;
             },
             0);
       }},
      {"a popup menu",
       [](HWND window) {
         HMENU menu = CreatePopupMenu();
         AppendMenuW(menu, MF_STRING, 1, L"Item");
         TrackPopupMenu(menu, TPM_RETURNCMD, 50, 50, 0, window, nullptr);
         DestroyMenu(menu);
       },
       [](HWND) { EndMenu(); }},
      {"the system menu, opened from the keyboard",
       [](HWND window) { SendMessageW(window, WM_SYSCOMMAND, SC_KEYMENU, VK_SPACE); },
       [](HWND) { EndMenu(); }},
      {"a title-bar drag",
       [](HWND window) { SendMessageW(window, WM_SYSCOMMAND, SC_MOVE, 0); },
       [](HWND window) { PostMessageW(window, WM_KEYDOWN, VK_ESCAPE, 0); }},
  };
  for (const Loop& loop : loops) {
    SCOPED_TRACE(loop.what);
    HWND window = WindowHandle();
    SetForegroundWindow(window);
    // What the loop before left (activation coming back) is handled first: a menu's loop
    // would take it as a reason to close.
    PumpUntil([] { return false; }, 100ms);
    int inside = 0;
    bool in_loop = false;
    CountingTimerListener listener;
    listener.on_tick = [&] {
      if (in_loop && ++inside == 2) loop.end(window);
    };
    auto timer = Widgets().CreateTimer(5, listener);
    ASSERT_NE(timer, nullptr);
    static std::function<void()> watchdog;
    watchdog = [&] { loop.end(window); };
    const UINT_PTR watch = SetTimer(nullptr, 0, 5000, [](HWND, UINT, UINT_PTR, DWORD) { watchdog(); });
    in_loop = true;
    loop.run(window);
    in_loop = false;
    KillTimer(nullptr, watch);
    EXPECT_GE(inside, 2) << "ticks while the loop ran";
  }
}

TEST_F(Win32WidgetSetTest, TheMemoHoldsItsTextExactlyWithTheCaretInUtf16Units) {
  auto memo = As<win32set::Win32Memo>(Widgets().CreateMemo("Memo", *window_));
  memo->SetBounds({8, 8, 382, 136});
  memo->SetWordWrap(false);
  const std::string text = "a\xC3\xA9\xF0\x9F\x98\x80\r\nb";  // "aé😀", a line break, "b"
  memo->SetText(text);
  EXPECT_EQ(win32set::WindowText(memo->Handle()), text);
  memo->SetCaret(4);
  EXPECT_EQ(memo->Caret(), 4u);
  memo->AppendText("\xE2\x82\xAC!");  // "€!"
  EXPECT_EQ(win32set::WindowText(memo->Handle()), text + "\xE2\x82\xAC!");
  EXPECT_EQ(memo->Caret(), 4u) << "an append keeps the caret where it was";
  memo->SetCaret(1000);
  EXPECT_EQ(memo->Caret(), 9u) << "an offset beyond the end puts the caret at the end";
  memo->SetText("");
  EXPECT_EQ(memo->Caret(), 0u);
}

TEST_F(Win32WidgetSetTest, AnEditFieldGivesBackWhatItHoldsAsUtf8) {
  auto edit = As<win32set::Win32Edit>(Widgets().CreateEdit("Edit", *window_));
  const std::string text = "x \xF0\x9F\x98\x80 \xC3\xA9";
  edit->SetText(text);
  EXPECT_EQ(edit->Text(), text);
  edit->SetText("bad \xFF byte");
  EXPECT_EQ(edit->Text(), "bad \xEF\xBF\xBD byte");
  // What the user pastes may be long: more than the 32,767 characters of a default field.
  edit->SetText(std::string(100000, 'z'));
  EXPECT_EQ(edit->Text().size(), 100000u);
}

// A paste well past the 32,767 characters of a default field lands whole.
TEST_F(Win32WidgetSetTest, AnEditFieldHoldsALongPasteWhole) {
  auto edit = As<win32set::Win32Edit>(Widgets().CreateEdit("Edit", *window_));
  std::wstring pasted;
  for (int i = 0; pasted.size() < 100000; ++i) pasted += i % 10 == 9 ? L"\U0001F600 " : L"Marquill ";
  wintest::PutOnClipboard(WindowHandle(), std::u16string(pasted.begin(), pasted.end()));

  SendMessageW(edit->Handle(), WM_PASTE, 0, 0);
  EXPECT_TRUE(edit->Text() == win32set::Narrow(pasted)) << win32set::Widen(edit->Text()).size() << " of "
                                                         << pasted.size() << " UTF-16 units held";
}

// A one-line field takes what the clipboard holds up to its first line feed (and the
// carriage return before it), over the selection, as the system's EDIT does under Wine; a
// lone carriage return stays.
TEST_F(Win32WidgetSetTest, AnEditFieldPastesUpToTheFirstLineBreak) {
  struct Case {
    const wchar_t* clipboard;
    const char* held;
  };
  const Case cases[] = {
      {L"one\r\ntwo", "[one]"},  {L"one\ntwo", "[one]"},   {L"one\rtwo", "[one\rtwo]"},
      {L"\r\ntwo", "[]"},         {L"one\r\n", "[one]"},   {L"tab\tkept", "[tab\tkept]"},
  };
  auto edit = As<win32set::Win32Edit>(Widgets().CreateEdit("Edit", *window_));
  for (const Case& c : cases) {
    edit->SetText("[sel]");
    SendMessageW(edit->Handle(), EM_SETSEL, 1, 4);
    wintest::PutOnClipboard(WindowHandle(), reinterpret_cast<const char16_t*>(c.clipboard));
    SendMessageW(edit->Handle(), WM_PASTE, 0, 0);
    EXPECT_EQ(edit->Text(), c.held) << win32set::Narrow(c.clipboard);
  }
}

// What a screen reader reads of each kind of control, asked as it asks (through
// WM_GETOBJECT, here in-process; tests/win32/program_test.cpp asks marquill.exe from
// another process).
TEST_F(Win32WidgetSetTest, EachControlAnswersScreenReadersWithItsNameRoleAndState) {
  CountingListener listener;
  auto group = As<win32set::Win32GroupBox>(Widgets().CreateGroupBox("GroupBox1", *window_));
  group->SetCaption("&Interval");
  auto inside = As<win32set::Win32Edit>(Widgets().CreateEdit("Edit2", *group));
  auto outside = As<win32set::Win32Edit>(Widgets().CreateEdit("Edit1", *window_));
  auto check = Widgets().CreateCheckBox("CheckBox1", *window_, listener);
  check->SetCaption("&Wrap words?");
  check->SetChecked(true);
  auto button = Widgets().CreateButton("Start", *window_, listener);
  button->SetCaption("&Start");
  inside->SetText("100");
  HWND check_window = dynamic_cast<win32set::Win32Native&>(*check).Handle();
  HWND button_window = dynamic_cast<win32set::Win32Native&>(*button).Handle();

  const wintest::AccessibleView field = wintest::ReadAccessible(inside->Handle());
  EXPECT_EQ(field.name, L"Interval");
  EXPECT_EQ(field.role, ROLE_SYSTEM_TEXT);
  EXPECT_EQ(field.value, L"100");
  EXPECT_NE(field.state & STATE_SYSTEM_FOCUSABLE, 0);
  EXPECT_EQ(wintest::ReadAccessible(outside->Handle()).name, L"") << "no group box around it";
  group->SetCaption("Te&xt to write");
  EXPECT_EQ(wintest::ReadAccessible(inside->Handle()).name, L"Text to write") << "the name follows the caption";

  const wintest::AccessibleView box = wintest::ReadAccessible(check_window);
  EXPECT_EQ(box.name, L"Wrap words?");
  EXPECT_EQ(box.role, ROLE_SYSTEM_CHECKBUTTON);
  EXPECT_NE(box.state & STATE_SYSTEM_CHECKED, 0);
  check->SetChecked(false);
  EXPECT_EQ(wintest::ReadAccessible(check_window).state & STATE_SYSTEM_CHECKED, 0);

  const wintest::AccessibleView push = wintest::ReadAccessible(button_window);
  EXPECT_EQ(push.name, L"Start");
  EXPECT_EQ(push.role, ROLE_SYSTEM_PUSHBUTTON);
  button->SetEnabled(false);
  EXPECT_NE(wintest::ReadAccessible(button_window).state & STATE_SYSTEM_UNAVAILABLE, 0);
}

// The pane: read-only text named "Output" whose value is all of it, a caret object at the
// caret, and one value-changed event for the writes of a pass, heard by an out-of-context
// hook. An object a client
// keeps after the pane has gone answers without reaching the pane (what no other process
// can be made to do on time here).
TEST_F(Win32WidgetSetTest, ThePaneReadsAsNamedReadOnlyTextWithAnEventForAPassOfWrites) {
  auto memo = As<win32set::Win32Memo>(Widgets().CreateMemo("Memo1", *window_));
  memo->SetBounds({8, 8, 382, 136});
  memo->SetText("Hello");
  SetFocus(memo->Handle());
  memo->SetCaret(5);
  {
    wintest::WinEventCounter events(EVENT_OBJECT_VALUECHANGE, GetCurrentProcessId(), memo->Handle());
    ASSERT_TRUE(events.Hooked());
    events.Listen(50);  // nothing from before the writes
    const int before = events.Count();
    for (const char* tail : {",", " w", "\xC3\xA9"}) memo->AppendText(tail);
    ASSERT_TRUE(PumpUntil([&] {
      events.Listen(10);
      return events.Count() - before >= 1;
    }));
    events.Listen(150);
    EXPECT_EQ(events.Count() - before, 1) << "one event for the writes of one pass";
  }
  const wintest::AccessibleView pane = wintest::ReadAccessible(memo->Handle());
  EXPECT_EQ(pane.role, ROLE_SYSTEM_TEXT);
  EXPECT_EQ(pane.name, L"Output") << "never its text";
  EXPECT_NE(pane.state & STATE_SYSTEM_READONLY, 0);
  EXPECT_NE(pane.state & STATE_SYSTEM_FOCUSABLE, 0);
  EXPECT_NE(pane.state & STATE_SYSTEM_FOCUSED, 0);
  EXPECT_EQ(pane.value, L"Hello, w\u00E9");

  const wintest::AccessibleView caret = wintest::ReadAccessible(memo->Handle(), OBJID_CARET);
  EXPECT_EQ(caret.role, ROLE_SYSTEM_CARET);
  RECT pane_place;
  GetWindowRect(memo->Handle(), &pane_place);
  EXPECT_GT(caret.location.bottom, caret.location.top);
  EXPECT_GE(caret.location.left, pane_place.left);
  EXPECT_LT(caret.location.left, pane_place.right);

  IAccessible* kept = nullptr;
  ASSERT_TRUE(SUCCEEDED(AccessibleObjectFromWindow(memo->Handle(), static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                                   reinterpret_cast<void**>(&kept))));
  memo.reset();
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR value = nullptr;
  kept->get_accValue(self, &value);
  EXPECT_EQ(value == nullptr ? std::wstring() : std::wstring(value), L"") << "the pane's text is gone with it";
  SysFreeString(value);
  kept->Release();
}

TEST_F(Win32WidgetSetTest, AGroupBoxHoldsItsControlsBelowItsCaption) {
  auto group = As<win32set::Win32GroupBox>(Widgets().CreateGroupBox("Group", *window_));
  group->SetBounds({8, 200, 97, 43});
  RECT client;
  GetClientRect(group->ClientArea(), &client);
  EXPECT_EQ(client.right, 93);
  EXPECT_EQ(client.bottom, 25);
  auto edit = As<win32set::Win32Edit>(Widgets().CreateEdit("Edit", *group));
  edit->SetBounds({6, 0, 80, 21});
  EXPECT_EQ(GetParent(edit->Handle()), group->ClientArea());
}

TEST_F(Win32WidgetSetTest, AFixedWindowKeepsItsClientSize) {
  window_->SetStyle({.resizable = false, .minimize_box = true, .maximize_box = false});
  window_->SetBounds({20, 30, 400, 270});
  RECT client;
  GetClientRect(WindowHandle(), &client);
  EXPECT_EQ(client.right, 400);
  EXPECT_EQ(client.bottom, 270);
  RECT outer;
  GetWindowRect(WindowHandle(), &outer);
  EXPECT_EQ(outer.left, 20);
  EXPECT_EQ(outer.top, 30);
  EXPECT_EQ(GetWindowLongPtrW(WindowHandle(), GWL_STYLE) & (WS_THICKFRAME | WS_MAXIMIZEBOX), 0);
}

TEST_F(Win32WidgetSetTest, TheCloseBoxAsksAndClosesNothing) {
  SendMessageW(WindowHandle(), WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(window_listener_.close_requests, 1);
  EXPECT_TRUE(IsWindow(WindowHandle()));
}

TEST_F(Win32WidgetSetTest, DisablingTheFocusedControlPassesTheFocusOnInTabOrder) {
  CountingListener listener;
  auto first = As<win32set::Win32Native>(Widgets().CreateButton("First", *window_, listener));
  auto second = As<win32set::Win32Native>(Widgets().CreateButton("Second", *window_, listener));
  auto third = As<win32set::Win32Native>(Widgets().CreateButton("Third", *window_, listener));
  auto& first_control = dynamic_cast<toolkit::NativeControl&>(*first);
  auto& second_control = dynamic_cast<toolkit::NativeControl&>(*second);
  auto& third_control = dynamic_cast<toolkit::NativeControl&>(*third);
  window_->SetTabSequence({&first_control, &second_control, &third_control});
  second_control.SetEnabled(false);
  SetFocus(first->Handle());
  first_control.SetEnabled(false);
  EXPECT_EQ(GetFocus(), third->Handle());
}

TEST(Win32Dialog, ShowsEachLoneCarriageReturnAsALineBreak) {
  EXPECT_EQ(win32set::MessageDialogWindow::ShownText("a.\r\rPress OK.\rPress Cancel."),
            L"a.\r\n\r\nPress OK.\r\nPress Cancel.");
  EXPECT_EQ(win32set::MessageDialogWindow::ShownText("kept\r\nas is\r"), L"kept\r\nas is\r\n");
}

}  // namespace
