// The window description's tokens. A description reads like a form:
//
//   object Form1: TForm1
//     Caption = 'Marquill'
//     BorderIcons = [biSystemMenu, biMinimize]
//     object Start: TButton
//       Left = 120
//       OnClick = StartClick
//     end
//   end
//
// Strings stand in single quotes ('' is one quote) and may be joined with #NN
// character codes: 'a'#13'b'. Text outside strings is ASCII; strings hold UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace toolkit {

struct Token {
  enum class Kind { End, Identifier, Integer, String, Equals, Colon, Dot, Comma, LeftBracket, RightBracket };
  Kind kind = Kind::End;
  std::string text;  // an identifier's name, or a string's content
  std::int64_t integer = 0;
  int line = 1;
  int column = 1;
};

std::string_view TokenKindName(Token::Kind kind);

class DescriptionLexer {
 public:
  explicit DescriptionLexer(std::string_view source) : source_(source) {}
  // The next token; Kind::End at the end of the source. Faults are EReadError.
  Token Next();

 private:
  char Peek(std::size_t ahead = 0) const { return pos_ + ahead < source_.size() ? source_[pos_ + ahead] : '\0'; }
  bool AtEnd() const { return pos_ >= source_.size(); }
  void Advance();
  void SkipBlanksAndComments();
  Token ReadString(Token token);
  Token ReadInteger(Token token);
  [[noreturn]] void Fail(const std::string& what) const;

  std::string_view source_;
  std::size_t pos_ = 0;
  int line_ = 1;
  int column_ = 1;
};

}  // namespace toolkit
