// marquill::CharacterText: what one tick of a typing run writes.
#include "marquill/characters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// U+FFFD, the replacement character, in UTF-8. The cases expect one for each byte that is not
// valid: the cut-off emoji of three bytes gives three.
#define FFFD "\xEF\xBF\xBD"

struct TextCase {
  const char* what;
  std::string text;
  std::vector<std::string> characters;
};

// Some literals are split, as in "\xA9" "b", because a hex escape takes in every hex digit that
// follows and b is one. The NUL case passes its length, 3, since the text would otherwise stop at
// the NUL.
const std::vector<TextCase>& Cases() {
  static const std::vector<TextCase> cases = {
      {"empty", "", {}},
      {"letters", "a\xC3\xA9" "b", {"a", "\xC3\xA9", "b"}},
      {"combining accent", "e\xCC\x81", {"e\xCC\x81"}},
      {"two flags", "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA",
       {"\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7", "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA"}},
      {"family joined with ZWJ",
       "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7" "!",
       {"\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", "!"}},
      {"skin tone", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"}},
      {"CR LF", "\r\n", {"\r\n"}},
      {"LF CR", "\n\r", {"\n", "\r"}},
      {"invalid byte", "a\xFF" "b", {"a", FFFD, "b"}},
      {"lone lead byte at the end", "a\xC3", {"a", FFFD}},
      {"cut-off emoji", "\xF0\x9F\x98", {FFFD, FFFD, FFFD}},
      {"invalid byte inside a cluster", "e\xFF\xCC\x81", {"e", FFFD, "\xCC\x81"}},
      {"NUL", std::string("a\0b", 3), {"a", std::string(1, '\0'), "b"}},
  };
  return cases;
}

TEST(CharacterText, SplitsTextsIntoTheCharactersTheUserSees) {
  for (const TextCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    marquill::CharacterText text(c.text);
    ASSERT_EQ(text.Length(), c.characters.size());
    for (std::size_t i = 0; i < c.characters.size(); ++i) EXPECT_EQ(text.At(i + 1), c.characters[i]) << i + 1;
    // At counts from 1, so 0 and the number after the last character are both outside and give
    // empty text.
    EXPECT_EQ(text.At(0), "");
    EXPECT_EQ(text.At(c.characters.size() + 1), "");
  }
}

// One CharacterText is read backwards, then every other character forwards, then last and first,
// so an answer may not depend on the calls before it.
TEST(CharacterText, ReadsBackwardsAndSkippingAsInOrder) {
  for (const TextCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    marquill::CharacterText text(c.text);
    const std::size_t n = c.characters.size();
    // The unsigned i stops the loop when it reaches 0, and an empty text skips it.
    for (std::size_t i = n; i >= 1; --i) EXPECT_EQ(text.At(i), c.characters[i - 1]) << i;
    for (std::size_t i = 1; i <= n; i += 2) EXPECT_EQ(text.At(i), c.characters[i - 1]) << i;
    if (n > 0) {
      EXPECT_EQ(text.At(n), c.characters[n - 1]);
      EXPECT_EQ(text.At(1), c.characters[0]);
    }
  }
}

#undef FFFD

}  // namespace
