// marquill.exe under test, driven from this process as a user would drive it: the stories
// every widget set tells (tests/stories/), and what only Windows shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "tests/stories/story.h"
#include "tests/win32/msaa_client.h"
#include "tests/win32/program_driver.h"
#include "tests/win32/uia_client.h"
#include "widgetsets/pane/screen_reader.h"
// After win32_api.h, which takes back the macro that would rename CreateWindow.
#include <oleacc.h>

namespace {

using namespace std::chrono_literals;
using wintest::RunningProgram;
using wintest::WaitUntil;

// A Unix path (the build's own) is the same file on Wine's Z: drive.
std::wstring OnWineDrive(const char* built) {
  std::wstring path = win32set::Widen(built);
  if (path.starts_with(L'/')) {
    std::replace(path.begin(), path.end(), L'/', L'\\');
    path = L"Z:" + path;
  }
  return path;
}

// The program the build made.
std::wstring ProgramPath() {
  const char* configured = std::getenv("MARQUILL_EXE");
  return OnWineDrive(configured != nullptr && *configured != '\0' ? configured : MARQUILL_EXE);
}

WPARAM VirtualKey(stories::Key key) {
  switch (key) {
    case stories::Key::Tab: return VK_TAB;
    case stories::Key::Left: return VK_LEFT;
    case stories::Key::Right: return VK_RIGHT;
    case stories::Key::Enter: return VK_RETURN;
    case stories::Key::Space: return VK_SPACE;
    case stories::Key::Escape: return VK_ESCAPE;
    case stories::Key::ShiftTab: break;  // Shift cannot be held down in another process
  }
  throw std::logic_error("no key to post for this one");
}

// The shared stories' hands and eyes on marquill.exe (tests/stories/story.h).
class ProgramProbe final : public stories::Probe {
 public:
  explicit ProgramProbe(RunningProgram& program) : program_(program) {}

  void Type(const std::string& field, const std::string& text) override { program_.Type(field, text); }
  void TypeInPane(const std::string& text) override { program_.TypeKeys("Memo1", text); }
  void Click(const std::string& control) override { program_.Click(control); }
  void Press(stories::Key key) override {
    if (const auto dialog = program_.WaitForDialog(0ms)) {
      program_.PressKeyInDialog(*dialog, VirtualKey(key));
    } else {
      program_.PressKey(VirtualKey(key));
    }
  }
  void Close() override {
    if (const auto dialog = program_.WaitForDialog(0ms)) {
      PostMessageW(dialog->window, WM_SYSCOMMAND, SC_CLOSE, 0);
    } else {
      program_.Close();
    }
  }
  void Answer(const std::string& caption) override {
    const auto dialog = program_.WaitForDialog();
    if (!dialog) throw std::runtime_error("no dialog to answer");
    program_.ClickDialogButton(*dialog, caption);
  }
  std::uint64_t Now() override {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count());
  }

  std::string Title() override { return wintest::WindowText(program_.Window()); }
  std::string PaneText() override { return program_.Text("Memo1"); }
  std::optional<std::size_t> Caret() override { return program_.Caret("Memo1"); }
  // An EDIT that wraps has no horizontal scrolling.
  bool WordWrap() override { return (program_.Style("Memo1") & ES_AUTOHSCROLL) == 0; }
  std::string FieldText(const std::string& field) override { return program_.Text(field); }
  bool Enabled(const std::string& control) override { return program_.Enabled(control); }
  bool Checked() override { return program_.Checked("CheckBox1"); }
  std::string Focus() override { return program_.FocusedControl(); }
  std::optional<stories::DialogView> Dialog() override {
    const auto dialog = program_.WaitForDialog(0ms);
    if (!dialog) return std::nullopt;
    return stories::DialogView{
        .caption = dialog->caption, .text = dialog->text, .buttons = dialog->buttons, .focus = program_.FocusedText()};
  }
  std::string DialogLineBreak() override { return "\r\n"; }

 private:
  RunningProgram& program_;
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// Tells the story on the program and sees it end with the story's exit code.
void Tell(const stories::Story& story, const std::wstring& exe) {
  RunningProgram program(exe);
  ProgramProbe probe(program);
  stories::StoryRun run(story, probe);
  std::string said;
  for (stories::Progress progress = stories::Progress::Acted;
       progress != stories::Progress::Finished && progress != stories::Progress::Failed;) {
    if (run.Current() != said) std::printf("%s\n", (said = run.Current()).c_str());
    progress = run.Step();
    if (progress == stories::Progress::Waiting) std::this_thread::sleep_for(10ms);
  }
  ASSERT_EQ(run.Failure(), "");
  EXPECT_EQ(program.WaitForExit(), static_cast<DWORD>(story.exit_code));
}

class ProgramStory : public testing::TestWithParam<stories::Story> {};

TEST_P(ProgramStory, IsToldAsWritten) { Tell(GetParam(), ProgramPath()); }

INSTANTIATE_TEST_SUITE_P(Stories, ProgramStory, testing::ValuesIn(stories::StoriesFor(stories::kWin32)),
                         [](const testing::TestParamInfo<stories::Story>& info) {
                           return stories::TestName(info.param.title);
                         });

// A timer whose thread can wait no more ends the run as a timer the system would not give
// ends a Start: the dialog says "No timers available", the pane keeps what was typed so
// far and grows no more, and Stop, still on, gives the inputs back.
TEST(Program, ATimerThatCanWaitNoMoreEndsTheRunWithNoTimersAvailable) {
  using namespace stories;
  const std::string text = "Testing Testing Testing";
  const Story story{
      .title = "a timer that can wait no more",
      .steps = {Type("Edit1", text), Type("Edit2", "20"), Click("Start"),
                Expect({.pane_part_of = text,
                        .dialog = DialogSight{.caption = "Marquill",
                                              .lines = std::vector<std::string>{
                                                  "No timers available.", "",
                                                  "Press OK to ignore and risk data corruption.",
                                                  "Press Cancel to kill the program."}}}),
                Answer("&OK"), Expect({.enabled = Running(), .no_dialog = true}), Steady(300), Click("Stop"),
                Expect({.pane_part_of = text, .enabled = Idle()}), Close()}};
  Tell(story, OnWineDrive(MARQUILL_FAILING_TIMER_EXE));
}

// Where and how the window stands; its texts and controls are a shared story.
TEST(Program, StartsCentredInAFixedFrame) {
  RunningProgram program(ProgramPath());
  RECT client;
  GetClientRect(program.Window(), &client);
  EXPECT_EQ(client.right, 400);
  EXPECT_EQ(client.bottom, 270);
  // The outer corner, placed by the client size on the whole virtual desktop.
  RECT outer;
  GetWindowRect(program.Window(), &outer);
  EXPECT_EQ(outer.left, (GetSystemMetrics(SM_CXVIRTUALSCREEN) - 400) / 2);
  EXPECT_EQ(outer.top, (GetSystemMetrics(SM_CYVIRTUALSCREEN) - 270) / 2);
  // A fixed frame that cannot be maximised.
  const LONG_PTR style = GetWindowLongPtrW(program.Window(), GWL_STYLE);
  EXPECT_EQ(style & (WS_THICKFRAME | WS_MAXIMIZEBOX), 0);
  EXPECT_NE(style & WS_MINIMIZEBOX, 0);

  // The group boxes' client areas hold the fields at their top, 6 pixels in.
  RECT box;
  RECT field;
  GetWindowRect(program.Control("GroupBox2"), &box);
  GetWindowRect(program.Control("Edit1"), &field);
  EXPECT_EQ(field.left - box.left, 2 + 6);
  EXPECT_EQ(field.top - box.top, 16);
}

// What the dialog says and how it is answered is a shared story.
TEST(Program, ErrorDialogShowsItsIconAndKeepsTheWindowFromInputUntilAnswered) {
  RunningProgram program(ProgramPath());
  program.Type("Edit2", "abc");
  program.Click("Start");
  const auto dialog = program.WaitForDialog();
  ASSERT_TRUE(dialog.has_value());
  EXPECT_TRUE(dialog->has_icon);
  EXPECT_FALSE(IsWindowEnabled(program.Window())) << "the main window takes no input while the dialog is up";
  program.ClickDialogButton(*dialog, "&OK");
  ASSERT_TRUE(program.DialogGone());
  EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(program.Window()) != 0; }));
}

// A screen reader in another process reads the window through MSAA: the fields named by
// their frames, the check box's state, push buttons, the pane as read-only text named
// "Output" with all of its text as its value; and it hears a run at 1 ms in batches, at
// most one value-changed event a period.
TEST(Program, AScreenReaderInAnotherProcessReadsTheWindowAndHearsARunInBatches) {
  RunningProgram program(ProgramPath());
  struct Expected {
    const char* control;
    const wchar_t* name;
    long role;
  };
  for (const Expected& expected : {Expected{"Edit1", L"Text to write", ROLE_SYSTEM_TEXT},
                                   Expected{"Edit2", L"Interval", ROLE_SYSTEM_TEXT},
                                   Expected{"CheckBox1", L"Wrap words?", ROLE_SYSTEM_CHECKBUTTON},
                                   Expected{"Start", L"Start", ROLE_SYSTEM_PUSHBUTTON},
                                   Expected{"Memo1", L"Output", ROLE_SYSTEM_TEXT}}) {
    SCOPED_TRACE(expected.control);
    const wintest::AccessibleView view = wintest::ReadAccessible(program.Control(expected.control));
    ASSERT_TRUE(view.found);
    EXPECT_EQ(view.name, expected.name);
    EXPECT_EQ(view.role, expected.role);
    EXPECT_NE(view.state & STATE_SYSTEM_FOCUSABLE, 0);
  }
  EXPECT_EQ(wintest::ReadAccessible(program.Control("CheckBox1")).state & STATE_SYSTEM_CHECKED, 0);
  program.Click("CheckBox1");
  ASSERT_TRUE(WaitUntil([&] { return program.Checked("CheckBox1"); }));
  EXPECT_NE(wintest::ReadAccessible(program.Control("CheckBox1")).state & STATE_SYSTEM_CHECKED, 0);
  program.Click("CheckBox1");
  ASSERT_TRUE(WaitUntil([&] { return !program.Checked("CheckBox1"); }));

  HWND pane = program.Control("Memo1");
  wintest::WinEventCounter events(EVENT_OBJECT_VALUECHANGE, program.ProcessId(), pane);
  ASSERT_TRUE(events.Hooked());
  std::string text;
  for (int i = 0; i < 40; ++i) text += "Tick\xC3\xA9";  // 200 characters, 200 ticks
  program.Type("Edit1", text);
  program.Type("Edit2", "1");
  const auto start = std::chrono::steady_clock::now();
  program.Click("Start");
  ASSERT_TRUE(WaitUntil([&] {
    events.Listen(10);
    return program.Text("Memo1") == text && program.Enabled("Start");
  }));
  events.Listen(200);  // any event still on its way
  const double elapsed_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(events.Count(), 1);
  EXPECT_LE(events.Count(), elapsed_ms / (0.9 * pane::kReaderBatchMs) + 2) << "at most one a batch, in " << elapsed_ms << " ms";
  const wintest::AccessibleView read = wintest::ReadAccessible(pane);
  EXPECT_EQ(read.value, win32set::Widen(text));
  EXPECT_NE(read.state & STATE_SYSTEM_READONLY, 0);
}

// UI Automation in another process finds the pane's and the fields' own provider, not
// the MSAA proxy: the pane a document (text to read, not a field), named "Output", the
// fields edits named by their group boxes, none by its text, each known by its
// component's name.
TEST(Program, UiAutomationInAnotherProcessFindsThePaneAsADocumentAndTheFieldsAsEdits) {
  RunningProgram program(ProgramPath());
  program.Type("Edit1", "Hi");
  program.Type("Edit2", "10");
  program.Click("Start");
  ASSERT_TRUE(WaitUntil([&] { return program.Text("Memo1") == "Hi" && program.Enabled("Start"); }));
  const wintest::AutomationView pane = wintest::ReadAutomation(program.Control("Memo1"));
  ASSERT_TRUE(pane.found);
  EXPECT_EQ(pane.control_type, 50030 /* document */);
  EXPECT_EQ(pane.name, L"Output");
  EXPECT_EQ(pane.automation_id, L"Memo1");
  EXPECT_TRUE(pane.keyboard_focusable);
  EXPECT_EQ(wintest::ReadAccessible(program.Control("Memo1")).value, L"Hi") << "MSAA as before";
  for (const auto& [control, name] : {std::pair{"Edit1", L"Text to write"}, std::pair{"Edit2", L"Interval"}}) {
    const wintest::AutomationView field = wintest::ReadAutomation(program.Control(control));
    ASSERT_TRUE(field.found) << control;
    EXPECT_EQ(field.control_type, 50004 /* edit */) << control;
    EXPECT_EQ(field.name, name);
    EXPECT_EQ(field.automation_id, win32set::Widen(control));
    EXPECT_TRUE(field.keyboard_focusable) << control;
  }
}

// The error dialog as a screen reader meets it: a dialog named by its caption, with its
// message as static text (and as the dialog's description), the icon named "Error", and
// push buttons named without their access keys.
TEST(Program, AScreenReaderReadsTheErrorDialog) {
  RunningProgram program(ProgramPath());
  program.Type("Edit2", "abc");
  program.Click("Start");
  const auto dialog = program.WaitForDialog();
  ASSERT_TRUE(dialog.has_value());
  const wintest::AccessibleView window = wintest::ReadAccessible(dialog->window);
  EXPECT_EQ(window.role, ROLE_SYSTEM_DIALOG);
  EXPECT_EQ(window.name, win32set::Widen(dialog->caption));
  EXPECT_NE(window.description.find(L"\"abc\" is an invalid integer"), std::wstring::npos);
  const wintest::AccessibleView message = wintest::ReadAccessible(dialog->message);
  EXPECT_EQ(message.role, ROLE_SYSTEM_STATICTEXT);
  EXPECT_EQ(message.name, win32set::Widen(dialog->text));
  const wintest::AccessibleView icon = wintest::ReadAccessible(dialog->icon);
  EXPECT_EQ(icon.role, ROLE_SYSTEM_GRAPHIC);
  EXPECT_EQ(icon.name, L"Error");
  ASSERT_FALSE(dialog->button_windows.empty());
  for (HWND button : dialog->button_windows) {
    const wintest::AccessibleView view = wintest::ReadAccessible(button);
    EXPECT_EQ(view.role, ROLE_SYSTEM_PUSHBUTTON);
    EXPECT_EQ(view.name.find(L'&'), std::wstring::npos) << win32set::Narrow(view.name);
  }
  EXPECT_EQ(wintest::ReadAccessible(dialog->button_windows.front()).name, L"OK");
  program.ClickDialogButton(*dialog, "&OK");
  ASSERT_TRUE(program.DialogGone());
}

// Another program's WM_SETTEXT is refused, as a read-only pane refuses typing: the pane
// never disagrees with what the program holds, and the ticks after it append to the
// program's own text, with the caret at its end.
TEST(Program, ThePaneRefusesAnotherProgramsWmSetText) {
  RunningProgram program(ProgramPath());
  std::string text;
  for (int i = 0; i < 40; ++i) text += "Testing ";
  program.Type("Edit1", text);
  program.Type("Edit2", "5");
  program.Click("Start");
  HWND pane = program.Control("Memo1");
  ASSERT_TRUE(WaitUntil([&] { return program.Text("Memo1").size() >= 20; }));
  EXPECT_EQ(SendMessageW(pane, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"another program's text")), FALSE);
  const std::string now = program.Text("Memo1");
  EXPECT_EQ(now, text.substr(0, now.size()));
  ASSERT_TRUE(WaitUntil([&] { return program.Enabled("Start"); }));
  EXPECT_EQ(program.Text("Memo1"), text);
  EXPECT_EQ(program.Caret("Memo1"), text.size());
}

// Real input (SendInput, through the system's queue) reaches the pane while a run at
// 1 ms ticks: a click focuses it, and Ctrl+A, Ctrl+C copy what it holds by then.
TEST(Program, InputReachesThePaneDuringARunAtInterval1) {
  RunningProgram program(ProgramPath());
  std::string text;
  for (int i = 0; i < 1000; ++i) text += "typing ";
  program.Type("Edit1", text);
  program.Type("Edit2", "1");
  HWND pane = program.Control("Memo1");
  SetForegroundWindow(program.Window());
  ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == program.Window(); }));
  program.Click("Start");
  ASSERT_TRUE(WaitUntil([&] { return program.Text("Memo1").size() >= 100; }));
  const auto send = [](std::vector<INPUT> inputs) {
    return SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) == inputs.size();
  };
  const auto key = [](WORD code, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = code;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
  };
  RECT area;
  GetWindowRect(pane, &area);
  const auto mouse = [&](DWORD flags) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = ((area.left + 20) * 65535) / (GetSystemMetrics(SM_CXSCREEN) - 1);
    input.mi.dy = ((area.top + 10) * 65535) / (GetSystemMetrics(SM_CYSCREEN) - 1);
    input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
    return input;
  };
  ASSERT_TRUE(send({mouse(0), mouse(MOUSEEVENTF_LEFTDOWN), mouse(MOUSEEVENTF_LEFTUP)}));
  EXPECT_TRUE(WaitUntil([&] { return program.FocusedControl() == "Memo1"; })) << "the click did not reach the pane";
  EXPECT_FALSE(program.Enabled("Start")) << "the run is to go on meanwhile";
  // The copy follows the selection at once; where a tick came between them and put the
  // caret at the end, they are pressed again.
  std::u16string copied;
  for (int attempt = 0; attempt < 20 && copied.empty(); ++attempt) {
    if (OpenClipboard(nullptr)) {
      EmptyClipboard();
      CloseClipboard();
    }
    ASSERT_TRUE(send({key(VK_CONTROL, false), key('A', false), key('A', true), key('C', false), key('C', true),
                      key(VK_CONTROL, true)}));
    WaitUntil(
        [&] {
          if (!OpenClipboard(nullptr)) return false;
          if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
            if (const auto* units = static_cast<const char16_t*>(GlobalLock(data))) {
              copied = units;
              GlobalUnlock(data);
            }
          }
          CloseClipboard();
          return !copied.empty();
        },
        500ms);
  }
  const std::u16string whole(text.begin(), text.end());
  EXPECT_GE(copied.size(), 100u) << "Ctrl+A and Ctrl+C did not copy the pane";
  EXPECT_EQ(copied, whole.substr(0, copied.size()));
}

// The log's file name arrives as UTF-16 and is opened as such: "é" is no ANSI accident.
TEST(Program, WritesTheErrorToTheDiagnosticLogNamedOnItsCommandLine) {
  wchar_t folder[MAX_PATH];
  ASSERT_GT(GetTempPathW(MAX_PATH, folder), 0u);
  const std::wstring log = std::wstring(folder) + L"marquill-log-\u00E9.txt";
  DeleteFileW(log.c_str());
  {
    RunningProgram program(ProgramPath(), L"\"--debug-log=" + log + L"\"");
    program.Type("Edit2", "abc");
    program.Click("Start");
    const auto dialog = program.WaitForDialog();
    ASSERT_TRUE(dialog.has_value());
    program.ClickDialogButton(*dialog, "&OK");
    ASSERT_TRUE(program.DialogGone());
  }
  FILE* file = _wfopen(log.c_str(), L"rb");
  ASSERT_NE(file, nullptr);
  std::string content;
  char buffer[4096];
  for (std::size_t read; (read = std::fread(buffer, 1, sizeof(buffer), file)) > 0;) content.append(buffer, read);
  std::fclose(file);
  DeleteFileW(log.c_str());
  EXPECT_NE(content.find("\"abc\" is an invalid integer"), std::string::npos) << content;
}

}  // namespace
