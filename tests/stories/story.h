// User stories told once, as data, and acted out on every widget set through a probe.
//
// A story is a list of steps: what the user does (type into a field or the pane, click,
// press a key, close a window, answer the dialog) and what the user must then see (`Expect`: the
// pane's text and caret, the fields, the enabled controls, the focus, the dialog; `Steady`:
// a pane that stays as it is). Each platform brings a Probe that acts and reads on its
// widget set:
//   headless  tests/stories/headless_stories_test.cpp   in-process, on the virtual clock
//   Qt        tests/gui/story_probe.cpp                 the real program, from inside its loops
//   Win32     tests/win32/program_test.cpp              marquill.exe, from another process
// and drives a StoryRun, which does one thing at a time so that each platform can call it
// the way its event loops allow.
//
// Plain C++ with no library beyond the standard one: the Windows tests are cross-built.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace stories {

// The widget sets a story runs on.
enum Platform : unsigned { kHeadless = 1, kQt = 2, kWin32 = 4, kEvery = kHeadless | kQt | kWin32 };

// Shift+Tab is left out on Win32, whose tests cannot hold Shift down in another process.
enum class Key { Tab, ShiftTab, Left, Right, Enter, Space, Escape };

// The error dialog as a story expects it; parts left out are not looked at. Its text is
// given line by line: each platform ends its lines its own way (Probe::DialogLineBreak).
struct DialogSight {
  std::optional<std::string> caption{};
  std::optional<std::vector<std::string>> lines{};
  std::optional<std::vector<std::string>> buttons{};  // captions, access key markers included: "&OK"
  std::optional<std::string> focus{};                 // the caption of the focused button
};

// The error dialog as a probe sees it.
struct DialogView {
  std::string caption{};
  std::string text{};  // with the platform's line breaks
  std::vector<std::string> buttons{};
  std::string focus{};
};

// What the user must see. Every field given must hold; fields left out are not looked at.
struct Sight {
  std::optional<std::string> title{};  // the main window's caption
  std::optional<std::string> pane{};   // the pane's whole text, UTF-8
  // The pane holds a beginning of this text: some of it, but not all.
  std::optional<std::string> pane_part_of{};
  // The caret in the pane, in UTF-16 units, with nothing selected.
  std::optional<std::size_t> caret{};
  std::optional<bool> wrap{};
  std::optional<std::string> edit1{};
  std::optional<std::string> edit2{};
  std::optional<bool> checked{};
  std::vector<std::pair<std::string, bool>> enabled{};
  // The control of the main window that has the keyboard focus.
  std::optional<std::string> focus{};
  std::optional<DialogSight> dialog{};
  bool no_dialog = false;
};

// The controls of the main window, enabled or not.
std::vector<std::pair<std::string, bool>> Idle();      // every control takes input
std::vector<std::pair<std::string, bool>> Running();   // during a run: only the pane and Stop

struct Step {
  enum class Kind { Type, TypeInPane, Click, Press, Close, Answer, Expect, Steady };
  Kind kind = Kind::Expect;
  std::string name{};  // Type: the field; Click: the control; Answer: the dialog button's caption
  std::string text{};  // Type, TypeInPane: the text, UTF-8
  Key key = Key::Tab;
  std::uint64_t ms = 0;  // Steady
  Sight sight{};           // Expect
};

// Replaces the field's whole text, as selecting all and typing would.
Step Type(std::string field, std::string text);
// Gives the pane the focus and does there what Type does in a field, Backspace after it:
// select all, Delete, and the text one key a character. The pane takes none of it.
Step TypeInPane(std::string text);
// Clicks a button or the check box of the main window.
Step Click(std::string control);
// Presses the key where the keyboard focus is: in the main window, or in the dialog.
Step Press(Key key);
// The close box: of the dialog while it is up, else of the main window.
Step Close();
// Clicks the dialog's button with this caption ("&OK", "Cancel").
Step Answer(std::string caption);
// Waits (never longer than kPatienceMs) until the sight holds.
Step Expect(Sight sight);
// The pane does not change for this long.
Step Steady(std::uint64_t ms);

// How the program ends after the story's last step.
enum class Ending {
  Returns,             // the main window was closed: the program returns from its run
  EndedInsideTheLoop,  // Cancel in the dialog: the process ends from inside the dialog's loop
};

struct Story {
  std::string title{};
  unsigned platforms = kEvery;
  std::vector<Step> steps{};
  Ending ending = Ending::Returns;
  int exit_code = 0;
};

// Every story, in the order they are told.
const std::vector<Story>& Stories();
// The stories that run on the platform.
std::vector<Story> StoriesFor(Platform platform);
// The story of this title; null when there is none.
const Story* FindStory(const std::string& title);
// The title as a test name: letters and digits, the rest '_'.
std::string TestName(const std::string& title);
// How a test prints a story: its title.
void PrintTo(const Story& story, std::ostream* out);

// The longest wait for a sight to hold: milliseconds of the probe's clock.
inline constexpr std::uint64_t kPatienceMs = 15000;

// One widget set's hands and eyes.
class Probe {
 public:
  virtual ~Probe() = default;

  // What the user does.
  virtual void Type(const std::string& field, const std::string& text) = 0;
  // Types into the pane without waiting for the text to appear.
  virtual void TypeInPane(const std::string& text) = 0;
  virtual void Click(const std::string& control) = 0;
  virtual void Press(Key key) = 0;
  virtual void Close() = 0;
  virtual void Answer(const std::string& caption) = 0;

  // Milliseconds on the platform's clock (virtual on the headless widget set).
  virtual std::uint64_t Now() = 0;

  // What the user sees. A look may throw std::runtime_error when it cannot be made for a
  // moment: an expected sight then does not hold yet.
  virtual std::string Title() = 0;
  virtual std::string PaneText() = 0;
  // The caret in UTF-16 units; none while text is selected.
  virtual std::optional<std::size_t> Caret() = 0;
  virtual bool WordWrap() = 0;
  virtual std::string FieldText(const std::string& field) = 0;
  virtual bool Enabled(const std::string& control) = 0;
  virtual bool Checked() = 0;
  // The name of the main window's control that has the focus; empty for none.
  virtual std::string Focus() = 0;
  // The dialog that is up, if any.
  virtual std::optional<DialogView> Dialog() = 0;
  // How the dialog's text ends a line on this platform.
  virtual std::string DialogLineBreak() = 0;
};

// How a story goes on. Step() does one thing: one action, or one look.
enum class Progress {
  Acted,     // did something: call again
  Waiting,   // what is expected does not hold yet, or time must pass: let the program run, then call again
  Finished,  // every step is done
  Failed,    // Failure() says what was seen
};

class StoryRun {
 public:
  StoryRun(const Story& story, Probe& probe) : story_(story), probe_(probe) {}

  Progress Step();
  const std::string& Failure() const { return failure_; }
  // Every step has been done (or, for an action, begun).
  bool Told() const { return next_ == story_.steps.size(); }
  // The step Step() works on, as a line for a log; empty when finished.
  std::string Current() const;

 private:
  Progress Fail(std::string what);
  void Advance();
  void Act(const stories::Step& step);

  const Story& story_;
  Probe& probe_;
  std::size_t next_ = 0;
  std::optional<std::uint64_t> since_;  // when the current step began waiting
  std::optional<std::string> steady_pane_;
  std::string failure_;
};

// A step as a line for a log: `click Start`, `expect pane "Hi", caret 2`.
std::string Describe(const Step& step);

// What of the sight does not hold, as "pane is \"H\", expected \"Hi\""; empty when it all holds.
std::string Mismatch(const Sight& sight, Probe& probe);

}  // namespace stories
