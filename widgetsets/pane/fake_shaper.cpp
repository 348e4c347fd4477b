#include "widgetsets/pane/fake_shaper.h"

#include <utf8proc.h>

#include <cmath>

namespace pane {

namespace {

// The width of one UTF-16 unit: a low surrogate adds nothing to its high one.
double UnitWidth(std::u16string_view text, std::size_t at) {
  const char16_t unit = text[at];
  if (unit >= 0xDC00 && unit <= 0xDFFF) return 0;
  char32_t code_point = unit;
  if (unit >= 0xD800 && unit <= 0xDBFF && at + 1 < text.size()) {
    code_point = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (static_cast<char32_t>(text[at + 1]) - 0xDC00);
  }
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(code_point))) {
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_ME:
    case UTF8PROC_CATEGORY_CF:
      return 0;
    default:
      return FakeShaper::kWidth;
  }
}

double WidthBefore(std::u16string_view text, std::size_t offset) {
  double width = 0;
  for (std::size_t at = 0; at < offset && at < text.size(); ++at) width += UnitWidth(text, at);
  return width;
}

// Which way the piece runs: that of its strong characters where they all run one way, as
// a real shaper draws a run against its paragraph; the paragraph's otherwise.
Direction RunOf(std::u16string_view text, Direction paragraph) {
  bool left = false;
  bool right = false;
  for (const char16_t unit : text) {
    switch (utf8proc_get_property(unit)->bidi_class) {
      case UTF8PROC_BIDI_CLASS_L:
        left = left || (unit < 0xD800 || unit > 0xDFFF);
        break;
      case UTF8PROC_BIDI_CLASS_R:
      case UTF8PROC_BIDI_CLASS_AL:
        right = true;
        break;
      default:
        break;
    }
  }
  if (left == right) return paragraph;
  return right ? Direction::RightToLeft : Direction::LeftToRight;
}

}  // namespace

double FakeShaper::Measure(std::size_t, std::u16string_view text, Direction) {
  units_shaped += text.size();
  return WidthBefore(text, text.size());
}

std::size_t FakeShaper::RowBreak(std::u16string_view text, double width, Direction, bool anywhere) {
  units_shaped += text.size();
  double used = 0;
  std::size_t last_break = 0;  // after the last space whose words before it fit
  for (std::size_t at = 0; at < text.size(); ++at) {
    // Any white space is a break opportunity, as for a real shaper: every place the
    // model may cut a piece must be one.
    const auto bidi = utf8proc_get_property(text[at])->bidi_class;
    if (bidi == UTF8PROC_BIDI_CLASS_WS || bidi == UTF8PROC_BIDI_CLASS_S) {
      used += UnitWidth(text, at);
      last_break = at + 1;  // a space hangs over the edge
      continue;
    }
    used += UnitWidth(text, at);
    if (used > width) return last_break != 0 || !anywhere ? last_break : at;
  }
  return text.size();
}

double FakeShaper::CaretX(std::size_t, std::u16string_view text, Direction direction, std::size_t offset) {
  const double before = WidthBefore(text, offset);
  return RunOf(text, direction) == Direction::LeftToRight ? before : WidthBefore(text, text.size()) - before;
}

std::size_t FakeShaper::OffsetAt(std::size_t, std::u16string_view text, Direction direction, double x) {
  const bool right_to_left = RunOf(text, direction) == Direction::RightToLeft;
  const double total = WidthBefore(text, text.size());
  std::size_t best = 0;
  double best_distance = INFINITY;
  double before = 0;
  for (std::size_t offset = 0; offset <= text.size(); ++offset) {
    const double distance = std::abs((right_to_left ? total - before : before) - x);
    if (distance < best_distance) {
      best_distance = distance;
      best = offset;
    }
    if (offset < text.size()) before += UnitWidth(text, offset);
  }
  return best;
}

}  // namespace pane
