// The scenario script read by marquill-sim: one command a line (see
// docs/scenario-format.md for the whole language).
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "toolkit/dialog.h"

namespace sim {

struct Command {
  enum class Kind { Type, Click, Key, Close, Wait, Show };
  Kind kind = Kind::Show;
  int line = 0;
  std::string name;  // Type: the field; Click: the control or dialog button
  std::string text;  // Type: the bytes to type
  toolkit::Key key = toolkit::Key::Tab;
  std::uint64_t ms = 0;
};

// A malformed line; the message names the line.
class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Script {
 public:
  explicit Script(std::string source) : source_(std::move(source)) {}
  // The next command, or none at the end. A malformed line is a ScriptError; the lines
  // before it have been returned already.
  std::optional<Command> Next();

 private:
  std::string source_;
  std::size_t pos_ = 0;
  int line_ = 0;
};

// Parses one line; none for a blank line or a comment.
std::optional<Command> ParseLine(std::string_view line, int number);

}  // namespace sim
