/*
 * Turns script text into commands, one line at a time. Script::Next cuts out a line and passes it
 * to ParseLine, which skips blanks and comments, has a LineReader split the rest into words, and
 * checks the words against the verb's arguments. Errors in a line go through LineReader::Fail,
 * which throws a ScriptError with the line number in front. Names of fields, controls and keys are
 * checked here against fixed tables, so a misspelt one fails before it reaches the widgets.
 */
#include "sim/script.h"

#include "toolkit/utf8.h"

#include <array>
#include <utility>
#include <vector>

namespace sim {

namespace {

// 9007199254740992, the limit up to which a double holds every whole number exactly.
constexpr std::uint64_t kLongestWait = std::uint64_t{1} << 53;

constexpr std::array<std::string_view, 2> kFields = {"Edit1", "Edit2"};
constexpr std::array<std::string_view, 6> kClickable = {"Start", "Stop", "Clean", "CheckBox1", "OK", "Cancel"};
constexpr std::array<std::pair<std::string_view, toolkit::Key>, 8> kKeys = {{
    {"Tab", toolkit::Key::Tab},
    {"Shift+Tab", toolkit::Key::ShiftTab},
    {"Left", toolkit::Key::Left},
    {"Right", toolkit::Key::Right},
    {"Enter", toolkit::Key::Enter},
    {"Space", toolkit::Key::Space},
    {"Escape", toolkit::Key::Escape},
    {"Alt+F4", toolkit::Key::AltF4},
}};

// The carriage return counts as blank, so a script with CRLF line ends parses like one with LF.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The quoted flag keeps "100" in quotes apart from a bare 100, and lets an empty string count as a
// word.
struct Word {
  std::string text;
  bool quoted = false;
};

class LineReader {
 public:
  LineReader(std::string_view line, int number) : line_(line), number_(number) {}

  [[noreturn]] void Fail(const std::string& what) const {
    throw ScriptError("line " + std::to_string(number_) + ": " + what);
  }

  // Both readers leave pos_ just behind their word, so the loop goes on with the blanks that
  // follow. For type Edit1 "a b" it gives three words, the last one quoted.
  std::vector<Word> Words() {
    std::vector<Word> words;
    for (;;) {
      while (pos_ < line_.size() && IsBlank(line_[pos_])) ++pos_;
      if (pos_ >= line_.size()) return words;
      words.push_back(line_[pos_] == '"' ? QuotedString() : BareWord());
    }
  }

 private:
  Word BareWord() {
    Word word;
    while (pos_ < line_.size() && !IsBlank(line_[pos_])) {
      if (line_[pos_] == '"') Fail("a string must stand apart from other words");
      word.text += line_[pos_++];
    }
    return word;
  }

  Word QuotedString() {
    Word word{{}, true};
    ++pos_;  // the opening quote
    for (;;) {
      if (pos_ >= line_.size()) Fail("unterminated string");
      const char c = line_[pos_++];
      if (c == '"') break;
      // Bytes other than a quote or backslash are copied as they stand, so UTF-8 text passes
      // through and a # inside a string is plain text.
      if (c != '\\') {
        word.text += c;
        continue;
      }
      if (pos_ >= line_.size()) Fail("unterminated string");
      const char escape = line_[pos_++];
      switch (escape) {
        case '\\': word.text += '\\'; break;
        case '"': word.text += '"'; break;
        case 't': word.text += '\t'; break;
        case 'n': word.text += '\n'; break;
        case 'r': word.text += '\r'; break;
        case '0': word.text += '\0'; break;
        case 'x': {
          // Both digits are checked for the end of the line before they are read. \xE9 gives 14 *
          // 16 + 9 = 233, added as one raw byte, so a script can type text that is not valid
          // UTF-8.
          const int high = pos_ < line_.size() ? HexValue(line_[pos_]) : -1;
          const int low = pos_ + 1 < line_.size() ? HexValue(line_[pos_ + 1]) : -1;
          if (high < 0 || low < 0) Fail("\\x takes exactly two hexadecimal digits");
          word.text += static_cast<char>(high * 16 + low);
          pos_ += 2;
          break;
        }
        case 'u': {
          if (pos_ >= line_.size() || line_[pos_] != '{') Fail("\\u takes a code point in braces: \\u{E9}");
          ++pos_;
          std::uint32_t cp = 0;
          int digits = 0;
          while (pos_ < line_.size() && line_[pos_] != '}') {
            const int digit = HexValue(line_[pos_]);
            if (digit < 0 || ++digits > 6) Fail("bad code point in \\u{...}");
            cp = cp * 16 + static_cast<std::uint32_t>(digit);
            ++pos_;
          }
          if (pos_ >= line_.size() || digits == 0) Fail("bad code point in \\u{...}");
          ++pos_;  // the closing brace
          // Surrogates and values above 0x10FFFF have no UTF-8 form, so they are stopped before
          // AppendUtf8.
          if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) Fail("\\u{...} is not a character");
          toolkit::AppendUtf8(word.text, cp);
          break;
        }
        default:
          Fail(std::string("unknown escape \\") + escape);
      }
    }
    if (pos_ < line_.size() && !IsBlank(line_[pos_])) Fail("a string must stand apart from other words");
    return word;
  }

  std::string_view line_;
  int number_;
  std::size_t pos_ = 0;
};

// The value is at most 2^53 before a digit is added, so the next step stays near 9.0 * 10^16, far
// inside 64 bits.
std::uint64_t ParseMilliseconds(const Word& word, const LineReader& reader) {
  if (word.quoted || word.text.empty()) reader.Fail("wait takes a whole number of milliseconds");
  std::uint64_t value = 0;
  for (char c : word.text) {
    if (c < '0' || c > '9') reader.Fail("wait takes a whole number of milliseconds");
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Checked at every digit, so that the value never overflows; leading zeros are free.
    if (value > kLongestWait) reader.Fail("wait takes at most 2^53 milliseconds");
  }
  return value;
}

template <std::size_t N>
bool OneOf(const std::array<std::string_view, N>& names, std::string_view name) {
  for (std::string_view candidate : names) {
    if (candidate == name) return true;
  }
  return false;
}

}  // namespace

std::optional<Command> ParseLine(std::string_view line, int number) {
  LineReader reader(line, number);
  std::size_t first = 0;
  while (first < line.size() && IsBlank(line[first])) ++first;
  // Tested before the words are read, so an unmatched quote in a comment is no error. A # later in
  // the line is an ordinary word: "wait 5 # pause" fails for having too many arguments.
  if (first == line.size() || line[first] == '#') return std::nullopt;

  std::vector<Word> words = reader.Words();
  const std::string& verb = words[0].text;
  auto expect_arguments = [&](std::size_t count) {
    if (words.size() != count + 1) {
      reader.Fail(verb + " takes " + std::to_string(count) + (count == 1 ? " argument" : " arguments"));
    }
  };
  // Indexes words without a check, so expect_arguments has to run first.
  auto bare = [&](std::size_t index) -> const std::string& {
    if (words[index].quoted) reader.Fail(verb + " takes a name, not a string");
    return words[index].text;
  };

  Command command;
  command.line = number;
  if (words[0].quoted) reader.Fail("a line must begin with a command");
  if (verb == "type") {
    expect_arguments(2);
    command.kind = Command::Kind::Type;
    command.name = bare(1);
    if (!OneOf(kFields, command.name)) reader.Fail("unknown field '" + command.name + "'");
    if (!words[2].quoted) reader.Fail("type takes its text in double quotes");
    command.text = std::move(words[2].text);
  } else if (verb == "click") {
    expect_arguments(1);
    command.kind = Command::Kind::Click;
    command.name = bare(1);
    if (!OneOf(kClickable, command.name)) reader.Fail("unknown control '" + command.name + "'");
  } else if (verb == "key") {
    expect_arguments(1);
    command.kind = Command::Kind::Key;
    const std::string& name = bare(1);
    bool found = false;
    for (const auto& [key_name, key] : kKeys) {
      if (key_name == name) {
        command.key = key;
        found = true;
      }
    }
    if (!found) reader.Fail("unknown key '" + name + "'");
  } else if (verb == "close") {
    expect_arguments(0);
    command.kind = Command::Kind::Close;
  } else if (verb == "wait") {
    expect_arguments(1);
    command.kind = Command::Kind::Wait;
    command.ms = ParseMilliseconds(words[1], reader);
  } else if (verb == "show") {
    expect_arguments(0);
    command.kind = Command::Kind::Show;
  } else {
    reader.Fail("unknown command '" + verb + "'");
  }
  return command;
}

std::optional<Command> Script::Next() {
  while (pos_ < source_.size()) {
    std::size_t end = source_.find('\n', pos_);
    if (end == std::string::npos) end = source_.size();
    const std::string_view line = std::string_view(source_).substr(pos_, end - pos_);
    // Moved on before parsing, so a line that throws is not read again. For a last line without a
    // newline this lands one past the end, which the loop condition also takes as the end.
    pos_ = end + 1;
    // Blank and comment lines are counted too, so the number in an error is the one an editor
    // shows.
    ++line_;
    if (auto command = ParseLine(line, line_)) return command;
  }
  return std::nullopt;
}

}  // namespace sim
