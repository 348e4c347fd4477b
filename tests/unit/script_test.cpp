// The marquill-sim script reader: one command a line.
#include "sim/script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using sim::Command;
using sim::ParseLine;
using sim::ScriptError;

// An empty optional means the line holds nothing to run, while a malformed line throws instead.
// The last case has an unclosed quote after the #, so the comment must be recognised before any
// string is read, or it would fail as "unterminated string". The lone "\r" is what a blank line of
// a CRLF file leaves behind.
TEST(ParseLine, SkipsBlankLinesAndComments) {
  for (const char* line : {"", "   ", "\t", "\r", "# a comment", "  # indented", "#type Edit1 \"x"}) {
    // Printed through PrintToString so that the empty, tab and "\r" cases can be told apart in a
    // failure message.
    SCOPED_TRACE(testing::PrintToString(line));
    EXPECT_EQ(ParseLine(line, 1), std::nullopt);
  }
}

struct GoodCase {
  std::string line;
  Command expected;
};

// Builds an expected command. The line is fixed at 3 to match the number ReadsEveryCommand passes
// to ParseLine, and key and ms keep the defaults of Command, so the comparison also catches a
// parser that sets a field the command does not use.
Command Make(Command::Kind kind, std::string name = {}, std::string text = {}) {
  Command command;
  command.kind = kind;
  command.line = 3;
  command.name = std::move(name);
  command.text = std::move(text);
  return command;
}

Command Key(toolkit::Key key) {
  Command command = Make(Command::Kind::Key);
  command.key = key;
  return command;
}

Command Wait(std::uint64_t ms) {
  Command command = Make(Command::Kind::Wait);
  command.ms = ms;
  return command;
}

TEST(ParseLine, ReadsEveryCommand) {
  using K = Command::Kind;
  const std::vector<GoodCase> cases = {
      {R"(type Edit1 "Hello")", Make(K::Type, "Edit1", "Hello")},
      {R"(  type   Edit2 ""  )", Make(K::Type, "Edit2", "")},
      {R"(type Edit1 "a\\b\"c\td\ne\rf")", Make(K::Type, "Edit1", "a\\b\"c\td\ne\rf")},
      {R"(type Edit1 "\0\x41\xfF\u{E9}\u{1F600}")",
       Make(K::Type, "Edit1", std::string("\0", 1) + "A\xFF\xC3\xA9\xF0\x9F\x98\x80")},
      {R"(type Edit1 "# not a comment")", Make(K::Type, "Edit1", "# not a comment")},
      {"type Edit1 \"caf\xC3\xA9\"\r", Make(K::Type, "Edit1", "caf\xC3\xA9")},
      {"click Start", Make(K::Click, "Start")},
      {"click Cancel", Make(K::Click, "Cancel")},
      {"key Shift+Tab", Key(toolkit::Key::ShiftTab)},
      {"key Alt+F4", Key(toolkit::Key::AltF4)},
      {"close", Make(K::Close)},
      {"show", Make(K::Show)},
      {"wait 0", Wait(0)},
      {"wait\t007", Wait(7)},
      {"wait 9007199254740992", Wait(9007199254740992u)},
      {"wait 000000000000000000001", Wait(1)},
  };
  for (const GoodCase& c : cases) {
    SCOPED_TRACE(c.line);
    const auto command = ParseLine(c.line, 3);
    // An assertion rather than an expectation, since the lines below dereference the optional. A
    // failure here ends the test, so the later cases are not tried.
    ASSERT_TRUE(command.has_value());
    EXPECT_EQ(command->kind, c.expected.kind);
    EXPECT_EQ(command->line, 3);
    EXPECT_EQ(command->name, c.expected.name);
    EXPECT_EQ(command->text, c.expected.text);
    EXPECT_EQ(command->key, c.expected.key);
    EXPECT_EQ(command->ms, c.expected.ms);
  }
}

struct BadCase {
  std::string line;
  std::string message;
};

TEST(ParseLine, RejectsMalformedLinesNamingTheLine) {
  // Several cases sit on a boundary: D800 is a surrogate, 110000 is one past the last code point,
  // and 9007199254740993 is 2^53 + 1. The twenty nines do not fit in 64 bits and must still give
  // the limit's message, not wrap round to a small wait. Where "\x4" is cut off by the end of the
  // line, the escape is reported rather than the unterminated string.
  const std::vector<BadCase> cases = {
      {"jump", "unknown command 'jump'"},
      {"Show", "unknown command 'Show'"},
      {R"(type Edit3 "x")", "unknown field 'Edit3'"},
      {"click Memo1", "unknown control 'Memo1'"},
      {"key F5", "unknown key 'F5'"},
      {R"(type Edit1 "abc)", "unterminated string"},
      {R"(type Edit1 "abc\)", "unterminated string"},
      {R"(type Edit1 "\q")", "unknown escape \\q"},
      {R"(type Edit1 "\x4")", "\\x takes exactly two hexadecimal digits"},
      {R"(type Edit1 "\x4)", "\\x takes exactly two hexadecimal digits"},
      {R"(type Edit1 "\u{D800}")", "\\u{...} is not a character"},
      {R"(type Edit1 "\u{110000}")", "\\u{...} is not a character"},
      {R"(type Edit1 "\u{}")", "bad code point in \\u{...}"},
      {R"(type Edit1 "\u{1234567}")", "bad code point in \\u{...}"},
      {R"(type Edit1 "\u{E9")", "bad code point in \\u{...}"},
      {R"(type Edit1 "\uE9")", "\\u takes a code point in braces: \\u{E9}"},
      {"wait -1", "wait takes a whole number of milliseconds"},
      {"wait 1.5", "wait takes a whole number of milliseconds"},
      {"wait 1e3", "wait takes a whole number of milliseconds"},
      {R"(wait "10")", "wait takes a whole number of milliseconds"},
      {"wait 9007199254740993", "wait takes at most 2^53 milliseconds"},
      {"wait 99999999999999999999", "wait takes at most 2^53 milliseconds"},
      {"wait", "wait takes 1 argument"},
      {"wait 10 20", "wait takes 1 argument"},
      {"show now", "show takes 0 arguments"},
      {"close Form1", "close takes 0 arguments"},
      {"type Edit1", "type takes 2 arguments"},
      {"type Edit1 abc", "type takes its text in double quotes"},
      {R"(type "Edit1" "abc")", "type takes a name, not a string"},
      {R"("show")", "a line must begin with a command"},
      {R"(type Edit1 "a"b)", "a string must stand apart from other words"},
      {R"(type Edit1 x"a")", "a string must stand apart from other words"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.line);
    try {
      ParseLine(c.line, 12);
      // Reached only if ParseLine returned. It records the failure and lets the loop go on to the
      // next case.
      ADD_FAILURE() << "the line was read";
    } catch (const ScriptError& error) {
      EXPECT_EQ(std::string(error.what()), "line 12: " + c.message);
    }
  }
}

TEST(Script, CountsEveryLineAndStopsAtTheFirstMalformedOne) {
  sim::Script script("show\n\n# pause\r\n  wait 5\nclick Nowhere\nshow\n");
  auto first = script.Next();
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->line, 1);
  auto second = script.Next();
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->line, 4);
  EXPECT_EQ(second->ms, 5u);
  try {
    script.Next();
    ADD_FAILURE() << "the malformed line was read";
  } catch (const ScriptError& error) {
    EXPECT_EQ(std::string(error.what()), "line 5: unknown control 'Nowhere'");
  }

  sim::Script last("show");  // no newline at the end
  EXPECT_TRUE(last.Next().has_value());
  // At the end of the script Next() gives an empty optional, not an error.
  EXPECT_EQ(last.Next(), std::nullopt);
}

}  // namespace
