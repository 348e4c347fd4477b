// marquill.exe under test, driven from this process as a user would drive it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <thread>

#include "tests/win32/program_driver.h"

namespace {

using namespace std::chrono_literals;
using wintest::RunningProgram;
using wintest::WaitUntil;

const char* const kInputs[] = {"Edit1", "Edit2", "Start", "Clean", "CheckBox1"};

// The program the build made; a Unix path (the build's own) is the same file on Wine's Z: drive.
std::wstring ProgramPath() {
  const char* configured = std::getenv("MARQUILL_EXE");
  std::wstring path = win32set::Widen(configured != nullptr && *configured != '\0' ? configured : MARQUILL_EXE);
  if (path.starts_with(L'/')) {
    std::replace(path.begin(), path.end(), L'/', L'\\');
    path = L"Z:" + path;
  }
  return path;
}

bool InputsEnabled(const RunningProgram& program, bool enabled) {
  for (const char* input : kInputs) {
    if (program.Enabled(input) != enabled) return false;
  }
  return true;
}

// Waits for the run to end by itself: the inputs come back.
bool RunEnds(const RunningProgram& program) {
  return WaitUntil([&] { return InputsEnabled(program, true); });
}

TEST(Program, StartsCentredWithItsControlsAsDescribed) {
  RunningProgram program(ProgramPath());
  EXPECT_EQ(wintest::WindowText(program.Window()), "Marquill");
  EXPECT_EQ(program.Text("Memo1"), "");
  EXPECT_EQ(program.Text("Edit1"), "Testing Testing Testing");
  EXPECT_EQ(program.Text("Edit2"), "100");
  EXPECT_FALSE(program.Checked("CheckBox1"));
  EXPECT_TRUE(InputsEnabled(program, true));
  EXPECT_TRUE(program.Enabled("Stop"));
  EXPECT_NE(program.Style("Memo1") & ES_READONLY, 0);
  EXPECT_NE(program.Style("Memo1") & ES_AUTOHSCROLL, 0) << "no word wrap at start";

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

TEST(Program, FocusStartsInThePaneAndTabFollowsTheTabOrder) {
  RunningProgram program(ProgramPath());
  ASSERT_TRUE(WaitUntil([&] { return program.FocusedControl() == "Memo1"; }));
  for (const char* next : {"Start", "Edit2", "Edit1", "Stop", "CheckBox1", "Clean", "Memo1"}) {
    program.PressKey(VK_TAB);
    EXPECT_TRUE(WaitUntil([&] { return program.FocusedControl() == next; })) << next;
  }
  // Typing into the pane changes nothing.
  program.PressKey('X');
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(program.Text("Memo1"), "");
}

TEST(Program, ARunTypesTheTextOneCharacterAtATimeAndEnds) {
  const std::string text = "Hi \xC3\xA9\xF0\x9F\x98\x80!";  // "Hi é😀!": 6 characters, 7 UTF-16 units
  RunningProgram program(ProgramPath());
  program.Type("Edit1", text);
  program.Type("Edit2", "50");
  program.Click("Start");
  // During the run (6 ticks, 300 ms), the inputs take nothing; Stop does.
  ASSERT_TRUE(WaitUntil([&] { return !program.Enabled("Start"); }));
  EXPECT_TRUE(InputsEnabled(program, false));
  EXPECT_TRUE(program.Enabled("Stop"));
  ASSERT_TRUE(WaitUntil([&] { return program.Text("Memo1") == text; }));
  ASSERT_TRUE(RunEnds(program));
  EXPECT_EQ(program.Caret("Memo1"), 7u) << "the caret follows the text, in UTF-16 units";

  // A second run writes behind the first.
  program.Type("Edit1", "ab");
  program.Click("Start");
  ASSERT_TRUE(WaitUntil([&] { return program.Text("Memo1") == text + "ab"; }));
  ASSERT_TRUE(RunEnds(program));

  program.Click("Clean");
  ASSERT_TRUE(WaitUntil([&] { return program.Text("Memo1").empty(); }));
}

TEST(Program, StopEndsARunPartWay) {
  RunningProgram program(ProgramPath());
  program.Type("Edit1", std::string(500, 'x'));
  program.Type("Edit2", "30");
  program.Click("Start");
  ASSERT_TRUE(WaitUntil([&] { return program.Text("Memo1").size() >= 3; }));
  program.Click("Stop");
  ASSERT_TRUE(RunEnds(program));
  const std::string stopped = program.Text("Memo1");
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(program.Text("Memo1"), stopped) << "nothing is written after Stop";
  EXPECT_LT(stopped.size(), 500u);
}

TEST(Program, WrapSwitchedOnByAStartKeepsThePane) {
  RunningProgram program(ProgramPath());
  program.Type("Edit1", "one two");
  program.Type("Edit2", "10");
  program.Click("Start");
  ASSERT_TRUE(WaitUntil([&] { return program.Text("Memo1") == "one two"; }));
  ASSERT_TRUE(RunEnds(program));

  program.Click("CheckBox1");
  ASSERT_TRUE(WaitUntil([&] { return program.Checked("CheckBox1"); }));
  EXPECT_NE(program.Style("Memo1") & ES_AUTOHSCROLL, 0) << "the box alone changes nothing";
  program.Type("Edit1", " three");
  program.Click("Start");
  ASSERT_TRUE(WaitUntil([&] { return (program.Style("Memo1") & ES_AUTOHSCROLL) == 0; }));
  ASSERT_TRUE(RunEnds(program));
  EXPECT_EQ(program.Text("Memo1"), "one two three");
  EXPECT_NE(program.Style("Memo1") & ES_READONLY, 0);
}

struct ErrorStory {
  const char* name;
  const char* interval;
  const char* first_line;
};

void PrintTo(const ErrorStory& story, std::ostream* out) { *out << story.name; }

class ProgramErrors : public testing::TestWithParam<ErrorStory> {};

TEST_P(ProgramErrors, AreShownAndOkGoesOn) {
  RunningProgram program(ProgramPath());
  program.Type("Edit1", "ok");
  program.Type("Edit2", GetParam().interval);
  program.Click("Start");
  const auto dialog = program.WaitForDialog();
  ASSERT_TRUE(dialog.has_value());
  EXPECT_EQ(dialog->caption, "Marquill");
  EXPECT_EQ(dialog->text, std::string(GetParam().first_line) +
                              "\r\n\r\nPress OK to ignore and risk data corruption.\r\nPress Cancel to kill the program.");
  EXPECT_EQ(dialog->buttons, (std::vector<std::string>{"&OK", "Cancel"}));
  EXPECT_TRUE(dialog->has_icon);
  EXPECT_FALSE(IsWindowEnabled(program.Window())) << "the main window takes no input while the dialog is up";

  program.ClickDialogButton(*dialog, "&OK");
  ASSERT_TRUE(program.DialogGone());
  EXPECT_TRUE(program.Running());
  ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(program.Window()) != 0; }));
  EXPECT_TRUE(InputsEnabled(program, true));
  EXPECT_EQ(program.Text("Memo1"), "");

  // Start can be clicked again at once.
  program.Type("Edit2", "10");
  program.Click("Start");
  ASSERT_TRUE(WaitUntil([&] { return program.Text("Memo1") == "ok"; }));
  EXPECT_TRUE(RunEnds(program));
}

INSTANTIATE_TEST_SUITE_P(Intervals, ProgramErrors,
                         testing::Values(ErrorStory{"Letters", "abc", "\"abc\" is an invalid integer."},
                                         ErrorStory{"Empty", "", "\"\" is an invalid integer."},
                                         // Shown as written: no access key.
                                         ErrorStory{"Ampersand", "a&b", "\"a&b\" is an invalid integer."},
                                         // Above 2147483647 ms as the timer takes it.
                                         ErrorStory{"MinusOne", "-1", "No timers available."},
                                         ErrorStory{"TopBitHex", "$80000000", "No timers available."}),
                         [](const testing::TestParamInfo<ErrorStory>& info) { return std::string(info.param.name); });

struct EndingAnswer {
  const char* name;
  std::function<void(RunningProgram&, const wintest::DialogView&)> answer;
};

void PrintTo(const EndingAnswer& answer, std::ostream* out) { *out << answer.name; }

class ProgramEnds : public testing::TestWithParam<EndingAnswer> {};

TEST_P(ProgramEnds, WithCodeZeroFromTheDialog) {
  RunningProgram program(ProgramPath());
  program.Type("Edit2", "abc");
  program.Click("Start");
  const auto dialog = program.WaitForDialog();
  ASSERT_TRUE(dialog.has_value());
  GetParam().answer(program, *dialog);
  EXPECT_EQ(program.WaitForExit(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ProgramEnds,
    testing::Values(
        EndingAnswer{"Cancel", [](RunningProgram& p, const wintest::DialogView& d) { p.ClickDialogButton(d, "Cancel"); }},
        EndingAnswer{"Escape", [](RunningProgram& p, const wintest::DialogView& d) { p.PressKeyInDialog(d, VK_ESCAPE); }},
        EndingAnswer{"RightThenEnter",
                     [](RunningProgram& p, const wintest::DialogView& d) {
                       p.PressKeyInDialog(d, VK_RIGHT);
                       p.PressKeyInDialog(d, VK_RETURN);
                     }},
        EndingAnswer{"CloseBox",
                     [](RunningProgram&, const wintest::DialogView& d) {
                       PostMessageW(d.window, WM_SYSCOMMAND, SC_CLOSE, 0);
                     }}),
    [](const testing::TestParamInfo<EndingAnswer>& info) { return std::string(info.param.name); });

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

TEST(Program, ClosingTheWindowDuringARunEndsWithCodeZero) {
  RunningProgram program(ProgramPath());
  program.Type("Edit2", "50");
  program.Click("Start");
  ASSERT_TRUE(WaitUntil([&] { return !program.Text("Memo1").empty(); }));
  program.Close();
  EXPECT_EQ(program.WaitForExit(), 0u);
}

}  // namespace
