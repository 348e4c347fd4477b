/*
 * Turns the text of a window description into a tree of objects by recursive descent. One token of
 * lookahead in token_ drives every choice: each method starts with token_ on the first token of
 * its construct and leaves it on the first one after. ParseObject calls itself for nested objects
 * and ParseProperty for the rest, which in turn calls ParseValue. The first fault throws, so no
 * partial tree is returned.
 */
#include "toolkit/description_parser.h"

#include "toolkit/description_lexer.h"
#include "toolkit/exceptions.h"

namespace toolkit {

namespace {

// Deep enough for any window; shallow enough that hostile input cannot exhaust the stack.
constexpr int kMaxNesting = 64;

class Parser {
 public:
  explicit Parser(std::string_view source) : lexer_(source) { Advance(); }

  DescriptionObject Parse() {
    DescriptionObject root = ParseObject(0);
    // One root object is the whole description: any token after its closing 'end' is a fault.
    if (token_.kind != Token::Kind::End) Fail("expected the end of the description, found " + Found());
    return root;
  }

 private:
  void Advance() { token_ = lexer_.Next(); }

  std::string Found() const {
    if (token_.kind == Token::Kind::Identifier) return "'" + token_.text + "'";
    return std::string(TokenKindName(token_.kind));
  }

  // Reports the position of the current token, so callers must fail before advancing past the
  // offending one.
  [[noreturn]] void Fail(const std::string& what) const { throw EReadError(token_.line, token_.column, what); }

  bool AtKeyword(std::string_view keyword) const {
    return token_.kind == Token::Kind::Identifier && SameText(token_.text, keyword);
  }

  Token Expect(Token::Kind kind) {
    if (token_.kind != kind) Fail("expected " + std::string(TokenKindName(kind)) + ", found " + Found());
    // Taken before Advance overwrites token_, so the caller keeps the text of the token just
    // passed.
    Token taken = std::move(token_);
    Advance();
    return taken;
  }

  DescriptionObject ParseObject(int depth) {
    // The root has depth 0, so 64 levels are accepted and a 65th fails before it recurses further.
    if (depth >= kMaxNesting) Fail("objects nested too deeply");
    if (!AtKeyword("object")) Fail("expected 'object', found " + Found());
    DescriptionObject object;
    object.line = token_.line;
    object.column = token_.column;
    Advance();
    object.name = Expect(Token::Kind::Identifier).text;
    Expect(Token::Kind::Colon);
    object.class_line = token_.line;
    object.class_column = token_.column;
    object.class_name = Expect(Token::Kind::Identifier).text;
    for (;;) {
      // The keywords are identifiers to the lexer, so both are tested before a property is
      // assumed; a property therefore cannot begin with either word.
      if (AtKeyword("end")) {
        Advance();
        return object;
      }
      if (AtKeyword("object")) {
        object.children.push_back(ParseObject(depth + 1));
      } else if (token_.kind == Token::Kind::Identifier) {
        object.properties.push_back(ParseProperty());
      } else {
        Fail("expected a property, 'object' or 'end', found " + Found());
      }
    }
  }

  DescriptionProperty ParseProperty() {
    DescriptionProperty property;
    property.line = token_.line;
    property.column = token_.column;
    property.name = Expect(Token::Kind::Identifier).text;
    // Joins the parts into one name: Font, a dot and Height become "Font.Height", positioned at
    // Font.
    while (token_.kind == Token::Kind::Dot) {
      Advance();
      property.name += '.';
      property.name += Expect(Token::Kind::Identifier).text;
    }
    Expect(Token::Kind::Equals);
    property.value = ParseValue();
    return property;
  }

  DescriptionValue ParseValue() {
    DescriptionValue value;
    value.line = token_.line;
    value.column = token_.column;
    switch (token_.kind) {
      case Token::Kind::Integer:
        value.kind = DescriptionValue::Kind::Integer;
        value.integer = token_.integer;
        Advance();
        return value;
      case Token::Kind::String:
        value.kind = DescriptionValue::Kind::String;
        value.text = std::move(token_.text);
        Advance();
        return value;
      case Token::Kind::Identifier:
        value.kind = DescriptionValue::Kind::Identifier;
        value.text = std::move(token_.text);
        Advance();
        return value;
      case Token::Kind::LeftBracket:
        value.kind = DescriptionValue::Kind::Set;
        Advance();
        // An empty set yields no items. After a comma another identifier is required, so [a, b]
        // gives two items and [a,] fails.
        if (token_.kind != Token::Kind::RightBracket) {
          value.items.push_back(Expect(Token::Kind::Identifier).text);
          while (token_.kind == Token::Kind::Comma) {
            Advance();
            value.items.push_back(Expect(Token::Kind::Identifier).text);
          }
        }
        Expect(Token::Kind::RightBracket);
        return value;
      default:
        Fail("expected a value, found " + Found());
    }
  }

  DescriptionLexer lexer_;
  Token token_;
};

}  // namespace

DescriptionObject ParseDescription(std::string_view source) { return Parser(source).Parse(); }

}  // namespace toolkit
