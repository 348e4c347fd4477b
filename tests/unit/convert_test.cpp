#include "convert/text_to_integer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using convert::EConvertError;
using convert::TextToInteger;
using namespace std::string_literals;

struct ValidCase {
  std::string text;
  std::int32_t value;
};

TEST(TextToInteger, ReadsValidTexts) {
  const std::vector<ValidCase> cases = {
      // Decimal, leading zeros, leading blanks.
      {"100", 100},
      {"0", 0},
      {"007", 7},
      {"  42", 42},
      {"\t 42", 42},
      {std::string(254, '0') + "1", 1},
      {std::string(254, ' ') + "1", 1},
      // Signs.
      {"+5", 5},
      {"-5", -5},
      {" -5", -5},
      {"-0", 0},
      {"+0", 0},
      // Base prefixes and digit case.
      {"$FF", 255},
      {"$ff", 255},
      {"$fF", 255},
      {"xFF", 255},
      {"XFF", 255},
      {"0xFF", 255},
      {"0XFF", 255},
      {"+$10", 16},
      {"-0x10", -16},
      {"-x10", -16},
      {"%101", 5},
      {"&17", 15},
      // Decimal range ends.
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      // Other bases give a 32-bit pattern.
      {"$7FFFFFFF", 2147483647},
      {"$80000000", INT32_MIN},
      {"-$80000000", INT32_MIN},
      {"$FFFFFFFF", -1},
      {"$0FFFFFFFF", -1},
      {"-$1", -1},
      {"-$80000001", 2147483647},
      {"-$FFFFFFFF", 1},
      {"%" + std::string(32, '1'), -1},
      {"&37777777777", -1},
      // A NUL ends the text.
      {"4\0"s "2", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TextToInteger(c.text), c.value);
  }
}

TEST(TextToInteger, RejectsInvalidTextsQuotingThemInFull) {
  const std::vector<std::string> cases = {
      // Empty, blanks only, other white space.
      "", " ", "42 ", "4 2", "\n42", "\r42", "\v42", "\f42", "\xC2\xA0" "42",
      // Signs.
      "- 5", "--5", "+-5", "+", "-",
      // Prefixes with no digits or misplaced.
      "$", "%", "&", "x", "0x", "-$", "$-1", "$0x10", "00x1",
      // Digits outside the base, foreign characters.
      "%2", "&8", "$G", "0b101", "1e3", "1.5", "1,000", "12abc", "abc", "4\xC3\xA9",
      // Out of range.
      "2147483648", "+2147483648", "4294967295", "-2147483649", "$100000000",
      "%" + std::string(33, '1'), "&40000000000",
      // Too long, even when the number would fit.
      std::string(255, '0') + "1", std::string(255, ' ') + "1",
      std::string(300, 'z'),
      // A NUL alone leaves nothing; the message keeps it.
      "\0"s,
      // Text must stay literal, not be read as a format.
      "%s%d",
  };
  for (const auto& text : cases) {
    SCOPED_TRACE(text);
    try {
      TextToInteger(text);
      ADD_FAILURE() << "no error raised";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), "\"" + text + "\" is an invalid integer");
    }
  }
}

}  // namespace
