// Any bytes as a window description: reading them into a fresh form either builds the
// form, which can then be shown, or raises an EReadError that names a line and column
// inside the text. Nothing else may escape, crash or leak.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "tests/fuzz/printable.h"
#include "toolkit/application.h"
#include "toolkit/button.h"
#include "toolkit/class_registry.h"
#include "toolkit/description_loader.h"
#include "toolkit/edit.h"
#include "toolkit/exceptions.h"
#include "toolkit/form.h"
#include "toolkit/groupbox.h"
#include "toolkit/memo.h"
#include "toolkit/modules.h"
#include "toolkit/program.h"
#include "toolkit/timer.h"
#include "widgetsets/headless/headless.h"

namespace {

// A form with members and handlers of the kinds the main window has.
class TFuzzForm : public toolkit::TForm {
 public:
  static const toolkit::ClassInfo& Info();
  const toolkit::ClassInfo& Class() const override { return Info(); }

  toolkit::TMemo* Memo1 = nullptr;
  toolkit::TButton* Start = nullptr;
  toolkit::TEdit* Edit1 = nullptr;
  toolkit::TGroupBox* GroupBox1 = nullptr;
  toolkit::TTimer* Timer1 = nullptr;
  std::vector<toolkit::Component*> calls;
};

template <auto Member, typename Class>
bool Assign(toolkit::Component& form, toolkit::Component& component) {
  auto* typed = dynamic_cast<Class*>(&component);
  if (typed == nullptr) return false;
  static_cast<TFuzzForm&>(form).*Member = typed;
  return true;
}

void Record(toolkit::Component& form, toolkit::Component* sender) {
  static_cast<TFuzzForm&>(form).calls.push_back(sender);
}

const toolkit::FieldInfo kFields[] = {
    {"Memo1", &Assign<&TFuzzForm::Memo1, toolkit::TMemo>},
    {"Start", &Assign<&TFuzzForm::Start, toolkit::TButton>},
    {"Edit1", &Assign<&TFuzzForm::Edit1, toolkit::TEdit>},
    {"GroupBox1", &Assign<&TFuzzForm::GroupBox1, toolkit::TGroupBox>},
    {"Timer1", &Assign<&TFuzzForm::Timer1, toolkit::TTimer>},
};

const toolkit::MethodInfo kMethods[] = {
    {"StartClick", &Record},
    {"StopClick", &Record},
    {"CleanClick", &Record},
    {"Timer1Timer", &Record},
};

const toolkit::ClassInfo& TFuzzForm::Info() {
  static const toolkit::ClassInfo info("TFuzzForm", &toolkit::TForm::Info(), nullptr,
                                       {.methods = kMethods, .fields = kFields});
  return info;
}

[[noreturn]] void Broken(std::string_view source, const std::string& what) {
  std::fprintf(stderr, "fuzz_description: %s\n--- description ---\n%s\n---\n", what.c_str(),
               Printable(source, /*keep_line_feeds=*/true).c_str());
  std::abort();
}

// Reads a positive decimal number at `pos`, moving past it; 0 if there is none.
long ReadNumber(std::string_view text, std::size_t& pos) {
  long value = 0;
  const std::size_t start = pos;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && pos - start < 10) {
    value = value * 10 + (text[pos] - '0');
    ++pos;
  }
  return pos == start || text[start] == '0' ? 0 : value;
}

// The message must begin "line L, column C: " with L a line of the source and C a column
// of that line (one past its last byte at most), and agree with Line() and Column().
void CheckReadError(std::string_view source, const toolkit::EReadError& error) {
  const std::string& message = error.Message();
  std::size_t pos = 0;
  long line = 0;
  long column = 0;
  bool well_formed = message.starts_with("line ");
  if (well_formed) {
    pos = 5;
    line = ReadNumber(message, pos);
    well_formed = line > 0 && message.substr(pos).starts_with(", column ");
  }
  if (well_formed) {
    pos += 9;
    column = ReadNumber(message, pos);
    well_formed = column > 0 && message.substr(pos).starts_with(": ");
  }
  if (!well_formed) Broken(source, "EReadError without its place: \"" + Printable(message) + "\"");
  if (line != error.Line() || column != error.Column()) {
    Broken(source, "EReadError at " + std::to_string(error.Line()) + ":" + std::to_string(error.Column()) +
                       " says \"" + Printable(message) + "\"");
  }
  // The lines of the source, each without its '\n'.
  std::vector<std::string_view> lines;
  for (std::size_t start = 0;;) {
    const std::size_t end = source.find('\n', start);
    lines.push_back(source.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  if (static_cast<std::size_t>(line) > lines.size()) {
    Broken(source, "EReadError past the last line (" + std::to_string(lines.size()) + "): \"" +
                       Printable(message) + "\"");
  }
  if (static_cast<std::size_t>(column) > lines[static_cast<std::size_t>(line) - 1].size() + 1) {
    Broken(source, "EReadError past the end of its line: \"" + Printable(message) + "\"");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  toolkit::SetCommandLine({"fuzz"});
  toolkit::Modules::StartAll({toolkit::ToolkitModule(headless::Factory({}))});
  toolkit::ClassRegistry::Register(TFuzzForm::Info());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view source(reinterpret_cast<const char*>(data), size);
  auto form = std::make_unique<TFuzzForm>();
  try {
    toolkit::LoadDescription(*form, source);
  } catch (const toolkit::EReadError& error) {
    CheckReadError(source, error);
    return 0;
  } catch (const toolkit::Exception& error) {
    Broken(source, "raised \"" + Printable(error.Message()) + "\" instead of an EReadError");
  } catch (const std::exception& error) {
    Broken(source, std::string("raised std::exception \"") + error.what() + "\" instead of an EReadError");
  } catch (...) {
    Broken(source, "raised something that is no exception class instead of an EReadError");
  }
  // A form that was built can be shown.
  try {
    form->Show();
  } catch (...) {
    Broken(source, "a form that was built could not be shown");
  }
  return 0;
}
