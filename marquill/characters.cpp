#include "marquill/characters.h"

#include <utf8proc.h>

#include "toolkit/utf8.h"

namespace marquill {

namespace {

struct Decoded {
  utf8proc_int32_t code_point;  // -1 for a byte that is not part of valid UTF-8
  std::size_t length;
};

Decoded Decode(std::string_view text, std::size_t offset) {
  utf8proc_int32_t code_point = -1;
  const auto length = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + offset),
                                       static_cast<utf8proc_ssize_t>(text.size() - offset), &code_point);
  if (length <= 0) return {-1, 1};
  return {code_point, static_cast<std::size_t>(length)};
}

}  // namespace

CharacterText::CharacterText(std::string text) : text_(std::move(text)) {
  for (std::size_t offset = 0; offset < text_.size(); offset = CharacterEnd(offset)) ++length_;
}

std::size_t CharacterText::CharacterEnd(std::size_t offset) const {
  Decoded first = Decode(text_, offset);
  std::size_t end = offset + first.length;
  if (first.code_point < 0) return end;
  utf8proc_int32_t state = 0;
  utf8proc_int32_t previous = first.code_point;
  while (end < text_.size()) {
    Decoded next = Decode(text_, end);
    if (next.code_point < 0 || utf8proc_grapheme_break_stateful(previous, next.code_point, &state)) break;
    previous = next.code_point;
    end += next.length;
  }
  return end;
}

std::string CharacterText::At(std::size_t position) {
  if (position < 1 || position > length_) return {};
  if (position < cursor_position_) {
    cursor_position_ = 1;
    cursor_offset_ = 0;
    cursor_end_ = 0;
  }
  if (cursor_end_ == 0) cursor_end_ = CharacterEnd(cursor_offset_);
  while (cursor_position_ < position) {
    cursor_offset_ = cursor_end_;
    cursor_end_ = CharacterEnd(cursor_offset_);
    ++cursor_position_;
  }
  const std::string_view character = std::string_view(text_).substr(cursor_offset_, cursor_end_ - cursor_offset_);
  // Only a byte that is not part of valid UTF-8 stands alone as a whole character
  // and needs replacing; a valid cluster is written as it is.
  return toolkit::ReplaceInvalidUtf8(character);
}

}  // namespace marquill
