// A text as the user sees it: a sequence of characters, each one extended grapheme
// cluster (an accented letter, a flag, a family emoji: one character each). A byte that
// is not part of valid UTF-8 is a character of its own, and shows as U+FFFD.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace marquill {

class CharacterText {
 public:
  CharacterText() = default;
  explicit CharacterText(std::string text);

  // The number of characters.
  std::size_t Length() const { return length_; }
  // The character at the 1-based position, as it is written to a control. Reading the
  // positions in order costs one character each; going back starts again from the front.
  std::string At(std::size_t position);

 private:
  // The end of the character that begins at `offset`.
  std::size_t CharacterEnd(std::size_t offset) const;

  std::string text_;
  std::size_t length_ = 0;
  std::size_t cursor_position_ = 1;  // the character that spans [cursor_offset_, cursor_end_)
  std::size_t cursor_offset_ = 0;
  std::size_t cursor_end_ = 0;      // 0 until measured
};

}  // namespace marquill
