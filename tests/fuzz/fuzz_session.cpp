// Whole sessions of Marquill: the fuzz bytes are read as a user's actions (typing, clicks,
// keys, waits, closing), acted out on the real program in-process on the headless widget
// set, and after every action the program must still keep its promises:
//  - the pane only grows by the next whole characters of the text the latest successful
//    Start took, one per tick at Start's time plus a multiple of the interval, or is
//    emptied by Clean; the caret stands at its end;
//  - a run begins only by Start, ends on the tick of its last character or by Stop, and
//    the five inputs take input exactly while no run is going on (no dialog being up);
//  - the program ends only when the user closes the window, answers the error dialog
//    with Cancel (or closes it) or has nothing more to do, and always with exit code 0.
// A broken promise prints the session as a marquill-sim script and aborts; with
// FUZZ_SESSION_SCRIPT=1 in the environment every session is printed so.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/marquill_app.h"
#include "marquill/characters.h"
#include "marquill/form1.h"
#include "toolkit/application.h"
#include "toolkit/dialog.h"
#include "toolkit/exceptions.h"
#include "widgetsets/headless/headless.h"

namespace {

using namespace std::string_view_literals;

constexpr std::size_t kMaxSteps = 200;
constexpr std::size_t kMaxTextBytes = 64;

// Texts with the characters that are easy to get wrong: accents alone and combined,
// flags, joined emoji, line breaks, bytes that are not UTF-8, NULs.
constexpr std::string_view kTexts[] = {
    ""sv,
    "Hi"sv,
    "Testing Testing Testing"sv,
    "a\xC3\xA9"
    "b"sv,
    "e\xCC\x81x"sv,
    "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA"sv,
    "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"sv,
    "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"sv,
    "a\r\nb\n\rc"sv,
    "\xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8\xED\x95\x9C"sv,
    "\xFF"sv,
    "a\xE2\x82"sv,
    "\xE2\x82"
    "a"sv,
    "\xED\xA0\x80\xED\xB0\x80"sv,
    "\xC0\xAF\xF4\x90\x80\x80"sv,
    "x\0y\0"sv,
    "\xEF\xBB\xBF\xEF\xBF\xBE\xF4\x8F\xBF\xBF"sv,
    "\xCC\x81\xCC\x81"
    "a"sv,
    "\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7"sv,
};

constexpr std::string_view kIntervals[] = {
    "1"sv,          "2"sv,          "3"sv,          "7"sv,           "10"sv,         "16"sv,
    "50"sv,         "100"sv,        "1000"sv,       "0"sv,           "-0"sv,         "-1"sv,
    "+5"sv,         " \t7"sv,       "$A"sv,         "0x10"sv,        "%11"sv,        "&7"sv,
    "x3"sv,         "2147483647"sv, "2147483648"sv, "4294967295"sv,  "-2147483648"sv, "$80000000"sv,
    "abc"sv,        ""sv,           "5 "sv,         "1\0""9"sv,      "\xFF"sv,        "\xE2\x82"sv,
};

constexpr std::string_view kClickNames[] = {"Start"sv, "Stop"sv, "Clean"sv, "CheckBox1"sv, "OK"sv, "Cancel"sv};
constexpr std::string_view kInputs[] = {"Edit1"sv, "Edit2"sv, "Start"sv, "Clean"sv, "CheckBox1"sv};

struct KeyName {
  toolkit::Key key;
  std::string_view name;
};
constexpr KeyName kKeys[] = {{toolkit::Key::Tab, "Tab"},     {toolkit::Key::ShiftTab, "Shift+Tab"},
                             {toolkit::Key::Left, "Left"},   {toolkit::Key::Right, "Right"},
                             {toolkit::Key::Enter, "Enter"}, {toolkit::Key::Space, "Space"},
                             {toolkit::Key::Escape, "Escape"}, {toolkit::Key::AltF4, "Alt+F4"}};

// Valid UTF-8 as UTF-16; false for anything else (overlong forms, surrogates, beyond
// U+10FFFF, cut-off sequences).
bool ToUtf16(std::string_view utf8, std::u16string& out) {
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    std::size_t length = 0;
    std::uint32_t cp = 0;
    std::uint32_t least = 0;
    if (lead < 0x80) {
      length = 1;
      cp = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      cp = lead & 0x1Fu;
      least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      cp = lead & 0x0Fu;
      least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      cp = lead & 0x07u;
      least = 0x10000;
    } else {
      return false;
    }
    if (i + length > utf8.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto byte = static_cast<unsigned char>(utf8[i + k]);
      if ((byte & 0xC0u) != 0x80u) return false;
      cp = (cp << 6) | (byte & 0x3Fu);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    if (cp >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
    i += length;
  }
  return true;
}

// A string as a marquill-sim script writes it.
std::string Quoted(std::string_view bytes) {
  std::string out = "\"";
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && c != '"' && c != '\\') {
      out += c;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      out += escaped;
    }
  }
  return out + "\"";
}

std::string Printable(const std::u16string& text) {
  std::string out;
  for (char16_t unit : text) {
    if (unit >= 0x20 && unit < 0x7F && unit != '\\') {
      out += static_cast<char>(unit);
    } else {
      char escaped[12];
      std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(unit));
      out += escaped;
    }
  }
  return out;
}

class SessionUser final : public headless::User {
 public:
  explicit SessionUser(FuzzedDataProvider& data) : data_(data) {}

  bool Act(headless::HeadlessWidgetSet& widgets) override {
    if (end_expected_) Broken("the program went on after the last action");
    Check(widgets);
    if (steps_ == kMaxSteps || data_.remaining_bytes() == 0) {
      end_allowed_ = true;  // the user has nothing more to do: the window (or dialog) is closed
      return false;
    }
    ++steps_;
    Perform(widgets);
    Check(widgets);
    return true;
  }

  // Whether the program may end now: the last action ends it, or there is none left.
  bool EndAllowed() const { return end_allowed_; }
  const std::string& Script() const { return script_; }

  [[noreturn]] void Broken(const std::string& what) const {
    std::fprintf(stderr, "fuzz_session: %s\n--- the session as a marquill-sim script ---\n%s---\n", what.c_str(),
                 script_.c_str());
    std::abort();
  }

 private:
  std::string PickText(std::span<const std::string_view> list, std::size_t random_length) {
    std::string text;
    switch (data_.ConsumeIntegralInRange(0, 2)) {
      case 0: text = list[data_.ConsumeIntegralInRange<std::size_t>(0, list.size() - 1)]; break;
      case 1: text = data_.ConsumeRandomLengthString(random_length); break;
      default:
        text = list[data_.ConsumeIntegralInRange<std::size_t>(0, list.size() - 1)];
        text += list[data_.ConsumeIntegralInRange<std::size_t>(0, list.size() - 1)];
        break;
    }
    if (text.size() > kMaxTextBytes) text.resize(kMaxTextBytes);
    return text;
  }

  std::uint64_t PickWait() {
    switch (data_.ConsumeIntegralInRange(0, 2)) {
      case 0: return data_.ConsumeIntegralInRange<std::uint64_t>(0, 20);
      case 1: return data_.ConsumeIntegralInRange<std::uint64_t>(0, 300);
      default: return data_.ConsumeIntegralInRange<std::uint64_t>(0, 100000);
    }
  }

  // Whether the main window control takes a press now.
  static bool TakesInput(const headless::HeadlessWidgetSet& widgets, std::string_view name) {
    const headless::Node* node = widgets.Find(name);
    return widgets.Dialog() == nullptr && node != nullptr && node->TakesInput();
  }

  void Perform(headless::HeadlessWidgetSet& widgets) {
    const toolkit::MessageDialog* dialog = widgets.Dialog();
    bool ends = false;
    const int choice = data_.ConsumeIntegralInRange(0, 31);
    if (choice < 4) {
      const std::string text = PickText(kTexts, kMaxTextBytes);
      script_ += "type Edit1 " + Quoted(text) + "\n";
      widgets.Type("Edit1", text);
      return;
    }
    if (choice < 8) {
      const std::string text = PickText(kIntervals, 16);
      script_ += "type Edit2 " + Quoted(text) + "\n";
      widgets.Type("Edit2", text);
      return;
    }
    if (choice < 18) {
      const std::string_view name = kClickNames[data_.ConsumeIntegralInRange<std::size_t>(0, 5)];
      script_ += "click " + std::string(name) + "\n";
      if (dialog != nullptr) {
        ends = name == "Cancel";
      } else if (TakesInput(widgets, name)) {
        pressed_ = name;
      }
      BeginEnd(ends);
      widgets.Click(name);
      return;
    }
    if (choice < 26) {
      const KeyName& key = kKeys[data_.ConsumeIntegralInRange<std::size_t>(0, 7)];
      script_ += "key " + std::string(key.name) + "\n";
      const bool press = key.key == toolkit::Key::Enter || key.key == toolkit::Key::Space;
      if (dialog != nullptr) {
        ends = key.key == toolkit::Key::Escape || key.key == toolkit::Key::AltF4 ||
               (press && dialog->Buttons()[dialog->FocusedButton()].answer == toolkit::DialogAnswer::Cancel);
      } else if (key.key == toolkit::Key::AltF4) {
        ends = true;
      } else if (press) {
        if (auto focus = widgets.FocusName(); focus && TakesInput(widgets, *focus)) pressed_ = *focus;
      }
      BeginEnd(ends);
      widgets.PressKey(key.key);
      if (ends && dialog == nullptr && !toolkit::App().Terminated()) Broken("Alt+F4 left the program running");
      return;
    }
    if (choice == 26) {
      script_ += "close\n";
      BeginEnd(true);
      const bool on_window = dialog == nullptr;
      widgets.Close();
      if (on_window && !toolkit::App().Terminated()) Broken("closing the window left the program running");
      return;
    }
    const std::uint64_t ms = PickWait();
    script_ += "wait " + std::to_string(ms) + "\n";
    widgets.Wait(ms);
  }

  void BeginEnd(bool ends) {
    if (!ends) return;
    end_expected_ = true;
    end_allowed_ = true;
  }

  // The state against the model, after each action; consumes what the action did.
  void Check(const headless::HeadlessWidgetSet& widgets) {
    marquill::TForm1* form = marquill::Form1;
    if (form == nullptr || form->Timer1 == nullptr || form->Memo1 == nullptr) Broken("the main window is missing");
    const auto* memo = dynamic_cast<const headless::Memo*>(widgets.Find("Memo1"));
    const auto* edit1 = dynamic_cast<const headless::Edit*>(widgets.Find("Edit1"));
    const auto* check_box = dynamic_cast<const headless::CheckBox*>(widgets.Find("CheckBox1"));
    if (memo == nullptr || edit1 == nullptr || check_box == nullptr) Broken("a control is missing");
    const std::uint64_t now = widgets.Now();
    const bool timer_on = form->Timer1->Enabled();

    if (timer_on && !run_on_) {
      if (pressed_ != "Start") Broken("the timer went on without Start");
      run_on_ = true;
      run_text_ = marquill::CharacterText(edit1->Text());
      run_start_ = now;
      run_interval_ = form->Timer1->Interval();
      run_written_ = 0;
      // Wrapping is switched on by a Start with the box checked, and never off again.
      if (check_box->Checked()) wrap_ = true;
    }

    // The characters due by now: one per tick, the last tick being that of the last
    // character (or the first, for an empty text).
    std::uint64_t due = run_written_;
    bool due_on = false;
    if (run_on_) {
      const std::uint64_t ticks = run_interval_ == 0 ? 0 : (now - run_start_) / run_interval_;
      due = std::min<std::uint64_t>(ticks, run_text_.Length());
      due_on = ticks < std::max<std::uint64_t>(run_text_.Length(), 1);
    }
    std::u16string expected = pane_;
    for (std::uint64_t position = run_written_ + 1; position <= due; ++position) {
      const std::string character = run_text_.At(position);
      if (character.empty() || !ToUtf16(character, expected)) {
        Broken("character " + std::to_string(position) + " of the run is not whole UTF-8");
      }
    }
    const std::u16string& pane = memo->Text();
    const bool cleaned = pressed_ == "Clean";
    if (cleaned ? !pane.empty() : pane != expected) {
      Broken("the pane is \"" + Printable(pane) + "\", expected \"" + Printable(cleaned ? u"" : expected) + "\"");
    }
    pane_ = pane;
    run_written_ = due;

    if (run_on_) {
      if (timer_on && !due_on) Broken("the run went on after its last character");
      if (!timer_on && due_on && pressed_ != "Stop") Broken("the run ended before its last character");
      run_on_ = timer_on;
    }

    if (widgets.Dialog() == nullptr) {
      for (std::string_view name : kInputs) {
        if (widgets.Find(name)->TakesInput() == timer_on) {
          Broken(std::string(name) + (timer_on ? " takes input during a run" : " takes no input outside a run"));
        }
      }
    }
    if (memo->Caret() != pane.size()) Broken("the caret is not at the end of the pane");
    std::u16string held;
    if (!ToUtf16(form->Memo1->Text(), held) || held != pane || form->Memo1->TextLength() != pane.size()) {
      Broken("the memo's own copy of its text differs from the control's");
    }
    if (memo->WordWrap() != wrap_) Broken(wrap_ ? "word wrap went off" : "word wrap went on without a Start");
    pressed_.clear();
  }

  FuzzedDataProvider& data_;
  std::string script_;
  std::size_t steps_ = 0;
  bool end_expected_ = false;
  bool end_allowed_ = false;
  // The control of the main window the latest action pressed (clicked, or Enter or
  // Space on it), when it took the press.
  std::string pressed_;

  std::u16string pane_;
  bool wrap_ = false;
  bool run_on_ = false;
  marquill::CharacterText run_text_;
  std::uint64_t run_start_ = 0;
  std::uint64_t run_interval_ = 0;
  std::uint64_t run_written_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);
  SessionUser user(data);
  int code = 0;
  try {
    code = app::RunMarquill(headless::Factory({.desktop = {1024, 768}, .user = &user}), {"marquill-sim"});
  } catch (...) {
    user.Broken("an error escaped the program");
  }
  if (!user.EndAllowed()) user.Broken("the program ended by itself, with exit code " + std::to_string(code));
  if (code != 0) user.Broken("the program ended with exit code " + std::to_string(code));
  if (toolkit::HasApplication()) user.Broken("the application outlived the program");
  // FUZZ_SESSION_SCRIPT=1 prints each session, to replay an input with marquill-sim.
  if (const char* print = std::getenv("FUZZ_SESSION_SCRIPT"); print != nullptr && *print == '1') {
    std::fprintf(stderr, "%s# exit %d\n", user.Script().c_str(), code);
  }
  return 0;
}
