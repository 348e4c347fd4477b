/*
 * Builds story steps, writes them as log lines, and carries them out one at a time against a
 * Probe. StoryRun::Step does an action through Act, or takes one look for an Expect or Steady
 * step, and Advance moves the run to the next step. For an Expect, Mismatch reads from the probe
 * what the sight asks about and returns the differences as text, where empty text means the sight
 * holds. A failure is kept with the line Describe gives for its step, and from then on Step only
 * reports Failed.
 */
#include "tests/stories/story.h"

#include <cctype>
#include <stdexcept>

namespace stories {

namespace {

using Kind = Step::Kind;

// Idle and Running both go through this list, so a name added here is looked at in every sight
// built from either; Running counts it as disabled.
const char* const kControls[] = {"Memo1", "Edit1", "Edit2", "Start", "Stop", "Clean", "CheckBox1"};

// A string as a log shows it: quoted, control bytes as \xHH, UTF-8 as it is.
std::string Quoted(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string quoted = "\"";
  for (const char c : text) {
    // Without the cast a UTF-8 byte such as 0xC3 would be negative where char is signed, pass as a
    // control byte below 0x20 and index kHex out of bounds.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      quoted += "\\x";
      quoted += kHex[byte >> 4];
      quoted += kHex[byte & 15];
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

std::string Words(const std::vector<std::string>& words) {
  std::string list = "[";
  for (const std::string& word : words) list += (list.size() > 1 ? ", " : "") + Quoted(word);
  return list + "]";
}

std::string Flag(bool on) { return on ? "true" : "false"; }

const char* KeyName(Key key) {
  switch (key) {
    case Key::Tab: return "Tab";
    case Key::ShiftTab: return "Shift+Tab";
    case Key::Left: return "Left";
    case Key::Right: return "Right";
    case Key::Enter: return "Enter";
    case Key::Space: return "Space";
    case Key::Escape: return "Escape";
  }
  return "?";
}

std::string Joined(const std::vector<std::string>& lines, const std::string& line_break) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) text += (i > 0 ? line_break : "") + lines[i];
  return text;
}

// Collects "what is X, expected Y" for each look that does not hold.
class Comparison {
 public:
  // The caller has already evaluated seen when this runs, so Mismatch tests the optional itself
  // first wherever a probe call would supply it; a look nobody asked for is then not made.
  template <typename Value, typename Show>
  void Look(const char* what, const std::optional<Value>& expected, const Value& seen, Show show) {
    if (expected && *expected != seen) Add(std::string(what) + " is " + show(seen) + ", expected " + show(*expected));
  }
  void Add(const std::string& mismatch) { text_ += (text_.empty() ? "" : "; ") + mismatch; }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace

std::vector<std::pair<std::string, bool>> Idle() {
  std::vector<std::pair<std::string, bool>> enabled;
  for (const char* control : kControls) enabled.emplace_back(control, true);
  return enabled;
}

std::vector<std::pair<std::string, bool>> Running() {
  std::vector<std::pair<std::string, bool>> enabled;
  // The std::string copy makes == compare characters; on a const char* it would compare addresses.
  for (const std::string control : kControls) enabled.emplace_back(control, control == "Memo1" || control == "Stop");
  return enabled;
}

Step Type(std::string field, std::string text) {
  return {.kind = Kind::Type, .name = std::move(field), .text = std::move(text)};
}
Step TypeInPane(std::string text) { return {.kind = Kind::TypeInPane, .text = std::move(text)}; }
Step Click(std::string control) { return {.kind = Kind::Click, .name = std::move(control)}; }
Step Press(Key key) { return {.kind = Kind::Press, .key = key}; }
Step Close() { return {.kind = Kind::Close}; }
Step Answer(std::string caption) { return {.kind = Kind::Answer, .name = std::move(caption)}; }
Step Expect(Sight sight) { return {.kind = Kind::Expect, .sight = std::move(sight)}; }
Step Steady(std::uint64_t ms) { return {.kind = Kind::Steady, .ms = ms}; }

std::string Describe(const Step& step) {
  switch (step.kind) {
    case Kind::Type: return "type " + step.name + " " + Quoted(step.text);
    case Kind::TypeInPane: return "type into the pane " + Quoted(step.text);
    case Kind::Click: return "click " + step.name;
    case Kind::Press: return std::string("press ") + KeyName(step.key);
    case Kind::Close: return "close";
    case Kind::Answer: return "answer " + Quoted(step.name);
    case Kind::Steady: return "the pane stays as it is for " + std::to_string(step.ms) + " ms";
    case Kind::Expect: break;
  }
  const Sight& s = step.sight;
  std::string line;
  auto add = [&line](const std::string& part) { line += (line.empty() ? "expect " : ", ") + part; };
  if (s.title) add("title " + Quoted(*s.title));
  if (s.pane) add("pane " + Quoted(*s.pane));
  if (s.pane_part_of) add("pane part of " + Quoted(*s.pane_part_of));
  if (s.caret) add("caret " + std::to_string(*s.caret));
  if (s.wrap) add("wrap " + Flag(*s.wrap));
  if (s.edit1) add("Edit1 " + Quoted(*s.edit1));
  if (s.edit2) add("Edit2 " + Quoted(*s.edit2));
  if (s.checked) add("checked " + Flag(*s.checked));
  for (const auto& [control, on] : s.enabled) add(control + (on ? " enabled" : " disabled"));
  if (s.focus) add("focus " + Quoted(*s.focus));
  if (s.dialog) {
    const DialogSight& d = *s.dialog;
    if (d.caption) add("dialog caption " + Quoted(*d.caption));
    if (d.lines) add("dialog text " + Words(*d.lines));
    if (d.buttons) add("dialog buttons " + Words(*d.buttons));
    if (d.focus) add("dialog focus " + Quoted(*d.focus));
    // A DialogSight with no part given still demands that a dialog is up, so the line must say so.
    if (!d.caption && !d.lines && !d.buttons && !d.focus) add("a dialog");
  }
  if (s.no_dialog) add("no dialog");
  return line.empty() ? "expect nothing" : line;
}

// Gathers every difference instead of stopping at the first. A std::runtime_error from the probe
// passes through and drops what was gathered; for an Expect, StoryRun::Step then takes the sight
// as not holding yet.
std::string Mismatch(const Sight& sight, Probe& probe) {
  Comparison c;
  auto text = [](const std::string& t) { return Quoted(t); };
  auto flag = [](bool on) { return Flag(on); };
  if (sight.title) c.Look("the title", sight.title, probe.Title(), text);
  // One reading serves both checks, so they judge the same text even while the pane is being
  // written.
  if (sight.pane || sight.pane_part_of) {
    const std::string pane = probe.PaneText();
    c.Look("the pane", sight.pane, pane, text);
    // For the whole text "Hello", "H" and "Hell" hold, while "", "Hello" and "Hex" do not; the
    // size test is what rejects the complete text, which starts_with would accept.
    if (const auto& whole = sight.pane_part_of;
        whole && (pane.empty() || pane.size() >= whole->size() || !whole->starts_with(pane))) {
      c.Add("the pane is " + Quoted(pane) + ", expected a beginning of " + Quoted(*whole) + ", not all of it");
    }
  }
  if (sight.caret) {
    const std::optional<std::size_t> caret = probe.Caret();
    if (caret != sight.caret) {
      c.Add("the caret is " + (caret ? std::to_string(*caret) : std::string("a selection")) + ", expected " +
            std::to_string(*sight.caret));
    }
  }
  if (sight.wrap) c.Look("word wrap", sight.wrap, probe.WordWrap(), flag);
  if (sight.edit1) c.Look("Edit1", sight.edit1, probe.FieldText("Edit1"), text);
  if (sight.edit2) c.Look("Edit2", sight.edit2, probe.FieldText("Edit2"), text);
  if (sight.checked) c.Look("CheckBox1's check", sight.checked, probe.Checked(), flag);
  for (const auto& [control, on] : sight.enabled) {
    if (probe.Enabled(control) != on) c.Add(control + (on ? " is disabled" : " is enabled"));
  }
  if (sight.focus) c.Look("the focus", sight.focus, probe.Focus(), text);
  if (sight.dialog || sight.no_dialog) {
    const std::optional<DialogView> seen = probe.Dialog();
    if (sight.no_dialog && seen) c.Add("the dialog " + Quoted(seen->caption) + " is up");
    if (sight.dialog && !seen) c.Add("no dialog is up");
    if (sight.dialog && seen) {
      const DialogSight& expected = *sight.dialog;
      c.Look("the dialog's caption", expected.caption, seen->caption, text);
      if (expected.lines) {
        // The lines are joined with the probe's own break before comparing: "a" and "b" become
        // "a\r\nb" where the break is "\r\n". Look takes an optional, hence the wrapping.
        c.Look("the dialog's text", std::optional(Joined(*expected.lines, probe.DialogLineBreak())), seen->text, text);
      }
      c.Look("the dialog's buttons", expected.buttons, seen->buttons, Words);
      c.Look("the dialog's focus", expected.focus, seen->focus, text);
    }
  }
  return c.Text();
}

Progress StoryRun::Fail(std::string what) {
  // Current() describes the step at next_, so Fail has to run before any Advance. The text always
  // holds at least ": ", and Step relies on its not being empty.
  failure_ = Current() + ": " + std::move(what);
  return Progress::Failed;
}

std::string StoryRun::Current() const { return next_ < story_.steps.size() ? Describe(story_.steps[next_]) : ""; }

Progress StoryRun::Step() {
  if (!failure_.empty()) return Progress::Failed;
  if (next_ == story_.steps.size()) return Progress::Finished;
  const stories::Step& step = story_.steps[next_];
  const std::uint64_t now = probe_.Now();
  // Waiting is counted from the first call for this step, so waited is 0 on that call.
  if (!since_) since_ = now;
  const std::uint64_t waited = now - *since_;
  switch (step.kind) {
    case Kind::Type:
    case Kind::TypeInPane:
    case Kind::Click:
    case Kind::Press:
    case Kind::Close:
    case Kind::Answer:
      // Done with before acting: an action may open the dialog's loop, from which the
      // probe calls again for the next steps (the headless widget set does).
      Advance();
      // step stays valid after Advance because it refers into the story, not the run. Nested calls
      // may have moved next_ on or set failure_ by the time Act returns, so no run state is
      // touched after it; a nested failure shows at the next call.
      Act(step);
      return Progress::Acted;
    case Kind::Steady: {
      std::string pane;
      try {
        pane = probe_.PaneText();
      } catch (const std::runtime_error& look) {
        // A look that fails here ends the story at once, whereas an Expect goes on waiting.
        return Fail(look.what());
      }
      if (!steady_pane_) steady_pane_ = pane;
      // Compared before the time is checked, so the look that ends the wait is judged as well. For
      // 100 ms, looks at 0 and 60 wait and one at 100 passes.
      if (pane != *steady_pane_) return Fail("the pane changed from " + Quoted(*steady_pane_) + " to " + Quoted(pane));
      if (waited < step.ms) return Progress::Waiting;
      break;
    }
    case Kind::Expect: {
      std::string mismatch;
      try {
        mismatch = Mismatch(step.sight, probe_);
      } catch (const std::runtime_error& look) {
        // A control between two windows (the Win32 pane gets a new one when wrapping
        // changes): a look that finds it so is no answer yet.
        mismatch = look.what();
      }
      if (!mismatch.empty()) {
        // The limit counts only after a failed look: at 15000 ms the step still waits, at 15001 it
        // fails.
        if (waited > kPatienceMs) return Fail(std::move(mismatch) + " (after " + std::to_string(waited) + " ms)");
        return Progress::Waiting;
      }
      break;
    }
  }
  Advance();
  return Progress::Acted;
}

// Both resets are needed: a leftover since_ would count the last step's time against the next, and
// a leftover steady_pane_ would hold a later Steady to an old text.
void StoryRun::Advance() {
  ++next_;
  since_.reset();
  steady_pane_.reset();
}

void StoryRun::Act(const stories::Step& step) {
  switch (step.kind) {
    case Kind::Type: probe_.Type(step.name, step.text); break;
    case Kind::TypeInPane: probe_.TypeInPane(step.text); break;
    case Kind::Click: probe_.Click(step.name); break;
    case Kind::Press: probe_.Press(step.key); break;
    case Kind::Close: probe_.Close(); break;
    case Kind::Answer: probe_.Answer(step.name); break;
    default: break;
  }
}

std::vector<Story> StoriesFor(Platform platform) {
  std::vector<Story> chosen;
  for (const Story& story : Stories()) {
    // A bit test: a story for kHeadless | kQt has 3, and 3 & kWin32 is 0, so Win32 leaves it out.
    if (story.platforms & platform) chosen.push_back(story);
  }
  return chosen;
}

const Story* FindStory(const std::string& title) {
  for (const Story& story : Stories()) {
    if (story.title == title) return &story;
  }
  return nullptr;
}

void PrintTo(const Story& story, std::ostream* out) { *out << story.title; }

std::string TestName(const std::string& title) {
  std::string name;
  // Different titles can give one name: "a b" and "a-b" both become a_b. The cast matters because
  // isalnum is undefined for negative values other than EOF.
  for (const char c : title) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

}  // namespace stories
