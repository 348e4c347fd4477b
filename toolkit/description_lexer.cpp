/*
 * Turns description text into tokens, one per Next() call, in a single forward pass. Each token
 * carries the line and column of its first character, while a fault is reported at the character
 * where reading stopped. Peek() gives a zero byte past the end, which lets the readers look ahead
 * without a bounds check.
 */
#include "toolkit/description_lexer.h"

#include <cstdio>

#include "toolkit/exceptions.h"
#include "toolkit/utf8.h"

namespace toolkit {

namespace {

bool IsIdentifierStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsIdentifierPart(char c) { return IsIdentifierStart(c) || IsDigit(c); }

constexpr std::int64_t kIntegerLimit = 0x7FFFFFFFFFFFLL;  // far beyond any property, far below overflow

std::string Describe(char c) {
  // Where char is signed, a byte such as 0xC3 would be negative and sign-extend in the hex output;
  // unsigned, it prints as 0xC3.
  const auto byte = static_cast<unsigned char>(c);
  if (byte >= 0x21 && byte < 0x7F) return std::string("'") + c + "'";
  char code[8];
  std::snprintf(code, sizeof code, "0x%02X", byte);
  return std::string("byte ") + code;
}

}  // namespace

std::string_view TokenKindName(Token::Kind kind) {
  switch (kind) {
    case Token::Kind::End: return "the end of the description";
    case Token::Kind::Identifier: return "a name";
    case Token::Kind::Integer: return "an integer";
    case Token::Kind::String: return "a string";
    case Token::Kind::Equals: return "'='";
    case Token::Kind::Colon: return "':'";
    case Token::Kind::Dot: return "'.'";
    case Token::Kind::Comma: return "','";
    case Token::Kind::LeftBracket: return "'['";
    case Token::Kind::RightBracket: return "']'";
  }
  return "a token";
}

void DescriptionLexer::Fail(const std::string& what) const { throw EReadError(line_, column_, what); }

void DescriptionLexer::Advance() {
  if (source_[pos_] == '\n') {
    ++line_;
    column_ = 1;
  } else {
    // Columns count bytes, so a two-byte UTF-8 character in a string moves the column by two.
    ++column_;
  }
  ++pos_;
}

void DescriptionLexer::SkipBlanksAndComments() {
  while (!AtEnd()) {
    const char c = Peek();
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      Advance();
    } else if (c == '/' && Peek(1) == '/') {
      while (!AtEnd() && Peek() != '\n') Advance();
    } else {
      return;
    }
  }
}

Token DescriptionLexer::Next() {
  SkipBlanksAndComments();
  Token token;
  token.line = line_;
  token.column = column_;
  if (AtEnd()) return token;

  const char c = Peek();
  if (IsIdentifierStart(c)) {
    token.kind = Token::Kind::Identifier;
    while (!AtEnd() && IsIdentifierPart(Peek())) {
      token.text += Peek();
      Advance();
    }
    return token;
  }
  // A minus sign counts only directly before a digit; "- 5" fails at the sign as an unexpected
  // character.
  if (IsDigit(c) || (c == '-' && IsDigit(Peek(1)))) return ReadInteger(std::move(token));
  if (c == '\'' || c == '#') return ReadString(std::move(token));

  switch (c) {
    case '=': token.kind = Token::Kind::Equals; break;
    case ':': token.kind = Token::Kind::Colon; break;
    case '.': token.kind = Token::Kind::Dot; break;
    case ',': token.kind = Token::Kind::Comma; break;
    case '[': token.kind = Token::Kind::LeftBracket; break;
    case ']': token.kind = Token::Kind::RightBracket; break;
    default: Fail("unexpected " + Describe(c));
  }
  Advance();
  return token;
}

Token DescriptionLexer::ReadInteger(Token token) {
  token.kind = Token::Kind::Integer;
  bool negative = false;
  if (Peek() == '-') {
    negative = true;
    Advance();
  }
  std::int64_t value = 0;
  while (!AtEnd() && IsDigit(Peek())) {
    value = value * 10 + (Peek() - '0');
    // Checked after each digit, so the value before a multiplication never exceeds the limit and
    // the product stays well within 64 bits.
    if (value > kIntegerLimit) Fail("integer too large");
    Advance();
  }
  if (!AtEnd() && IsIdentifierPart(Peek())) Fail("unexpected " + Describe(Peek()) + " in an integer");
  token.integer = negative ? -value : value;
  return token;
}

Token DescriptionLexer::ReadString(Token token) {
  token.kind = Token::Kind::String;
  // Quoted parts and character codes are joined while they touch: 'a'#13'b' yields a, carriage
  // return, b. A blank between two parts ends the token.
  for (;;) {
    if (Peek() == '\'') {
      Advance();
      for (;;) {
        if (AtEnd() || Peek() == '\n' || Peek() == '\r') Fail("unterminated string");
        if (Peek() == '\'') {
          // For a doubled quote the first is skipped here and the second appended below, so
          // 'it''s' reads as it's.
          if (Peek(1) != '\'') break;
          Advance();
        }
        token.text += Peek();
        Advance();
      }
      Advance();  // the closing quote
    } else if (Peek() == '#') {
      Advance();
      if (!IsDigit(Peek())) Fail("expected a character code after '#'");
      std::uint32_t code = 0;
      while (!AtEnd() && IsDigit(Peek())) {
        code = code * 10 + static_cast<std::uint32_t>(Peek() - '0');
        if (code > 0x10FFFF) Fail("character code out of range");
        Advance();
      }
      // Surrogate code points are not characters and have no valid UTF-8 form.
      if (code >= 0xD800 && code <= 0xDFFF) Fail("character code out of range");
      AppendUtf8(token.text, code);
    } else {
      return token;
    }
  }
}

}  // namespace toolkit
