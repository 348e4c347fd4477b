// The user stories every widget set must tell alike (see story.h). Runs last long enough
// for a real platform's tests to see them going, on a busy machine too: a Windows timer
// ticks every 10 ms at best, and a look at another process takes messages. What only one
// platform can show stays with it: exact times and the timer in tests/scenarios/, the
// look in tests/gui/, the frame and the diagnostic log in tests/win32/.
#include "tests/stories/story.h"

namespace stories {

namespace {

const std::string kWindowText = "Testing Testing Testing";
// 6 characters, 7 UTF-16 units: a letter with an accent and one beyond 16 bits.
const std::string kMixedText = "Hi \xC3\xA9\xF0\x9F\x98\x80!";

std::vector<std::string> ErrorLines(const std::string& first) {
  return {first, "", "Press OK to ignore and risk data corruption.", "Press Cancel to kill the program."};
}

DialogSight Focused(const char* button) { return {.focus = button}; }

// Every control of the window takes input, the group boxes too.
std::vector<std::pair<std::string, bool>> AllEnabled() {
  std::vector<std::pair<std::string, bool>> enabled = Idle();
  enabled.insert(enabled.end(), {{"GroupBox1", true}, {"GroupBox2", true}});
  return enabled;
}

// A Start that fails shows the dialog; OK goes on with nothing started, and the next
// Start works at once.
Story ErrorAnsweredOk(const std::string& interval, const std::string& first_line) {
  return {.title = "the interval \"" + interval + "\" shows " + first_line + " and OK goes on",
          .steps = {
              Type("Edit1", "ok"),
              Type("Edit2", interval),
              Click("Start"),
              Expect({.dialog = DialogSight{.caption = "Marquill",
                                            .lines = ErrorLines(first_line),
                                            .buttons = std::vector<std::string>{"&OK", "Cancel"},
                                            .focus = "&OK"}}),
              Answer("&OK"),
              Expect({.pane = "", .enabled = Idle(), .no_dialog = true}),
              Type("Edit2", "10"),
              Click("Start"),
              Expect({.pane = "ok", .enabled = Idle()}),
              Close(),
          }};
}

// An answer that ends the program from inside the dialog, with exit code 0.
Story EndedFromTheDialog(std::string title, std::vector<Step> answer) {
  std::vector<Step> steps = {Type("Edit2", "abc"), Click("Start"), Expect({.dialog = Focused("&OK")})};
  steps.insert(steps.end(), answer.begin(), answer.end());
  return {.title = std::move(title), .steps = std::move(steps), .ending = Ending::EndedInsideTheLoop};
}

std::vector<Story> Tell() {
  std::vector<Story> told = {
      {.title = "at start the window shows its texts, every control enabled, the focus in the read-only pane",
       .steps = {Expect({.title = "Marquill",
                         .pane = "",
                         .caret = 0,
                         .wrap = false,
                         .edit1 = kWindowText,
                         .edit2 = "100",
                         .checked = false,
                         .enabled = AllEnabled(),
                         .focus = "Memo1",
                         .no_dialog = true}),
                 Close()}},

      {.title = "Tab visits Start, the interval, the text, Stop, the check box, Clean and the pane again",
       .steps = {Expect({.focus = "Memo1"}), Press(Key::Tab), Expect({.focus = "Start"}), Press(Key::Tab),
                 Expect({.focus = "Edit2"}), Press(Key::Tab), Expect({.focus = "Edit1"}), Press(Key::Tab),
                 Expect({.focus = "Stop"}), Press(Key::Tab), Expect({.focus = "CheckBox1"}), Press(Key::Tab),
                 Expect({.focus = "Clean"}), Press(Key::Tab), Expect({.focus = "Memo1"}), Close()}},

      {.title = "Shift+Tab walks the Tab order backwards from the pane",
       .platforms = kHeadless | kQt,
       .steps = {Expect({.focus = "Memo1"}), Press(Key::ShiftTab), Expect({.focus = "Clean"}), Press(Key::ShiftTab),
                 Expect({.focus = "CheckBox1"}), Close()}},

      {.title = "keys in the read-only pane change nothing",
       .steps = {Press(Key::Space), Press(Key::Enter), Press(Key::Left), Press(Key::Right), Press(Key::Escape),
                 TypeInPane("typed"), Steady(100),
                 Expect({.pane = "", .enabled = Idle(), .focus = "Memo1", .no_dialog = true}), Close()}},

      {.title = "a run writes one character a tick while the inputs take nothing, the caret following in UTF-16 "
                "units; the next run writes behind it, and Clean empties the pane",
       .steps = {Type("Edit1", kMixedText), Type("Edit2", "100"), Click("Start"), Expect({.enabled = Running()}),
                 Expect({.pane = kMixedText, .caret = 7, .enabled = Idle()}), Type("Edit1", "ab"), Click("Start"),
                 Expect({.pane = kMixedText + "ab", .caret = 9, .enabled = Idle()}), Click("Clean"),
                 Expect({.pane = "", .caret = 0}), Close()}},

      // A click gives Start the focus; disabled, it hands the focus on. Win32's tests click
      // by a message, which moves no focus.
      {.title = "during a run the focus goes from Start to Stop, and Tab passes over the disabled inputs",
       .platforms = kHeadless | kQt,
       .steps = {Click("Start"), Expect({.enabled = Running(), .focus = "Stop"}), Press(Key::Tab),
                 Expect({.focus = "Memo1"}), Press(Key::Tab), Expect({.focus = "Stop"}), Close()}},

      {.title = "Stop ends a run part way, and nothing is written after it",
       .steps = {Type("Edit1", std::string(500, 'x')), Type("Edit2", "30"), Click("Start"),
                 Expect({.pane_part_of = std::string(500, 'x')}), Click("Stop"), Expect({.enabled = Idle()}),
                 Steady(200), Expect({.pane_part_of = std::string(500, 'x')}), Close()}},

      {.title = "the wrap option takes effect at Start, keeps the pane, which still takes no keys, and stays on for good",
       .steps = {Type("Edit1", "one two"), Type("Edit2", "100"), Click("Start"),
                 Expect({.pane = "one two", .enabled = Idle()}), Click("CheckBox1"),
                 Expect({.wrap = false, .checked = true}), Type("Edit1", " three"), Click("Start"),
                 Expect({.wrap = true, .enabled = Running()}),
                 Expect({.pane = "one two three", .wrap = true, .enabled = Idle()}), TypeInPane("typed"), Steady(100),
                 Expect({.pane = "one two three"}),
                 Click("CheckBox1"), Expect({.wrap = true, .checked = false}), Click("Start"),
                 Expect({.pane = "one two three three", .wrap = true, .enabled = Idle()}), Close()}},

      {.title = "keys move the dialog's focus between its buttons and around, and Enter on OK goes on",
       .steps = {Type("Edit2", "abc"), Click("Start"), Expect({.dialog = Focused("&OK")}), Press(Key::Right),
                 Expect({.dialog = Focused("Cancel")}), Press(Key::Right), Expect({.dialog = Focused("&OK")}),
                 Press(Key::Left), Expect({.dialog = Focused("Cancel")}), Press(Key::Left),
                 Expect({.dialog = Focused("&OK")}), Press(Key::Tab), Expect({.dialog = Focused("Cancel")}),
                 Press(Key::Tab), Expect({.dialog = Focused("&OK")}), Press(Key::Enter),
                 Expect({.pane = "", .enabled = Idle(), .no_dialog = true}), Close()}},

      {.title = "Shift+Tab moves the dialog's focus back",
       .platforms = kHeadless | kQt,
       .steps = {Type("Edit2", "abc"), Click("Start"), Expect({.dialog = Focused("&OK")}), Press(Key::Tab),
                 Expect({.dialog = Focused("Cancel")}), Press(Key::ShiftTab), Expect({.dialog = Focused("&OK")}),
                 Answer("&OK"), Expect({.no_dialog = true}), Close()}},

      {.title = "closing the window during a run ends the program with exit code 0",
       .steps = {Type("Edit2", "50"), Click("Start"), Expect({.pane_part_of = kWindowText}), Close()}},
  };
  for (const auto& [interval, first_line] : std::vector<std::pair<std::string, std::string>>{
           {"abc", "\"abc\" is an invalid integer."},
           {"", "\"\" is an invalid integer."},
           // Shown as typed: a blank at the end, and an ampersand that is no access key.
           {"42 ", "\"42 \" is an invalid integer."},
           {"a&b", "\"a&b\" is an invalid integer."},
           // Beyond 2147483647 ms as the timer takes them.
           {"-1", "No timers available."},
           {"$80000000", "No timers available."},
       }) {
    told.push_back(ErrorAnsweredOk(interval, first_line));
  }
  told.push_back(EndedFromTheDialog("Cancel in the dialog ends the program with exit code 0", {Answer("Cancel")}));
  told.push_back(EndedFromTheDialog("Escape in the dialog answers Cancel", {Press(Key::Escape)}));
  told.push_back(EndedFromTheDialog("Enter on the focused Cancel ends the program",
                                    {Press(Key::Right), Expect({.dialog = Focused("Cancel")}), Press(Key::Enter)}));
  told.push_back(EndedFromTheDialog("the dialog's close box answers Cancel", {Close()}));
  return told;
}

}  // namespace

const std::vector<Story>& Stories() {
  static const std::vector<Story> told = Tell();
  return told;
}

}  // namespace stories
