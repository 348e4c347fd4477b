/*
 * Acts as the user of the simulated program. Act takes the next command from the script, turns it
 * into one input call on the headless widget set, and returns false once the script has run out. A
 * show command goes through StateLine, which gathers the controls, the form's timer and an open
 * dialog into one JSON object and leaves the program's state as it was. A malformed script line
 * sets failed_ and ends the program with code 2.
 */
#include "sim/driver.h"

#include <nlohmann/json.hpp>

#include "toolkit/application.h"
#include "toolkit/exceptions.h"
#include "toolkit/form.h"
#include "toolkit/program.h"
#include "toolkit/timer.h"
#include "toolkit/utf8.h"

namespace sim {

namespace {

using Json = nlohmann::ordered_json;

// JSON strings are UTF-8: a byte that is not part of valid UTF-8 prints as U+FFFD.
Json Text(std::string_view bytes) { return toolkit::ReplaceInvalidUtf8(bytes); }

template <typename Native>
const Native& Control(const headless::HeadlessWidgetSet& widgets, std::string_view name) {
  // A name that finds nothing gives a null pointer, and dynamic_cast turns null into null, so a
  // missing control and one of another type both end in the throw below.
  const headless::Node* node = widgets.Find(name);
  const auto* native = dynamic_cast<const Native*>(node);
  if (native == nullptr) throw std::logic_error("the window has no control " + std::string(name));
  return *native;
}

}  // namespace

std::string StateLine(const headless::HeadlessWidgetSet& widgets) {
  const auto& memo = Control<headless::Memo>(widgets, "Memo1");
  const auto& edit1 = Control<headless::Edit>(widgets, "Edit1");
  const auto& edit2 = Control<headless::Edit>(widgets, "Edit2");
  const auto& check_box = Control<headless::CheckBox>(widgets, "CheckBox1");
  // The timer is looked up among the main form's components, not among the widgets. If the cast
  // yields null, the timer entry falls back to false, 0 and false.
  const auto* timer =
      dynamic_cast<const toolkit::TTimer*>(toolkit::App().MainForm()->FindComponent("Timer1"));
  const headless::Window* window = widgets.MainWindow();

  Json enabled = Json::object();
  for (const char* name : {"Memo1", "Edit1", "Edit2", "Start", "Stop", "Clean", "CheckBox1"}) {
    enabled[name] = widgets.Find(name)->TakesInput();
  }
  // ordered_json keeps the order of insertion, so the keys print in the order they are assigned
  // here. Moving an assignment changes the line's text.
  Json state = Json::object();
  state["time"] = widgets.Now();
  state["pane"] = toolkit::Utf16ToUtf8(memo.Text());
  state["caret"] = memo.Caret();
  state["wrap"] = memo.WordWrap();
  state["edit1"] = Text(edit1.Text());
  state["edit2"] = Text(edit2.Text());
  state["checked"] = check_box.Checked();
  state["enabled"] = std::move(enabled);
  state["timer"] = Json{{"enabled", timer && timer->Enabled()},
                        {"interval", timer ? timer->Interval() : 0},
                        {"running", timer && timer->Running()}};
  if (auto focus = widgets.FocusName()) {
    state["focus"] = *focus;
  } else {
    state["focus"] = nullptr;
  }
  state["window"] = Json{{"left", window->Bounds().left}, {"top", window->Bounds().top},
                         {"title", Text(window->Caption())}};
  if (const toolkit::MessageDialog* dialog = widgets.Dialog()) {
    Json buttons = Json::array();
    for (const auto& button : dialog->Buttons()) buttons.push_back(Text(button.caption));
    state["dialog"] = Json{{"caption", Text(dialog->Caption())},
                           {"text", Text(dialog->Text())},
                           {"buttons", std::move(buttons)},
                           {"focus", Text(dialog->Buttons()[dialog->FocusedButton()].caption)}};
  } else {
    state["dialog"] = nullptr;
  }
  return state.dump();
}

bool Driver::Act(headless::HeadlessWidgetSet& widgets) {
  std::optional<Command> command;
  try {
    command = script_.Next();
  } catch (const ScriptError& error) {
    std::fprintf(stderr, "marquill-sim: %s\n", error.what());
    // Set before the program is ended, because main asks Failed() after the run to decide whether
    // to print the exit line.
    failed_ = true;
    toolkit::EndProgram(2);
  }
  if (!command) return false;
  switch (command->kind) {
    case Command::Kind::Type: widgets.Type(command->name, command->text); break;
    case Command::Kind::Click: widgets.Click(command->name); break;
    case Command::Kind::Key: widgets.PressKey(command->key); break;
    case Command::Kind::Close: widgets.Close(); break;
    case Command::Kind::Wait: widgets.Wait(command->ms); break;
    case Command::Kind::Show: {
      const std::string line = StateLine(widgets);
      std::fwrite(line.data(), 1, line.size(), out_);
      std::fputc('\n', out_);
      // Flushed at once, so a reader on a pipe sees this state before the next command is acted
      // out.
      std::fflush(out_);
      break;
    }
  }
  return true;
}

}  // namespace sim
