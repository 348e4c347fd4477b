#include "tests/support/fake_shaper.h"

#include <utf8proc.h>

#include <cmath>
#include <string>

namespace pane {

namespace {

// Whether a UTF-16 unit takes no room: a low surrogate adds nothing to its high one.
bool TakesNoRoom(std::u16string_view text, std::size_t at) {
  const char16_t unit = text[at];
  if (unit >= 0xDC00 && unit <= 0xDFFF) return true;
  char32_t code_point = unit;
  if (unit >= 0xD800 && unit <= 0xDBFF && at + 1 < text.size()) {
    code_point = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (static_cast<char32_t>(text[at + 1]) - 0xDC00);
  }
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(code_point))) {
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_ME:
    case UTF8PROC_CATEGORY_CF:
      return true;
    default:
      return false;
  }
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

// The piece's own text, kept with it, and the direction of its run.
class FakeShapedPiece final : public ShapedPiece {
 public:
  FakeShapedPiece(std::u16string_view text, Direction run, double width, std::size_t* alive)
      : text(text), run(run), width(width), alive_(alive) {
    ++*alive_;
  }
  ~FakeShapedPiece() override { --*alive_; }
  FakeShapedPiece(const FakeShapedPiece&) = delete;
  FakeShapedPiece& operator=(const FakeShapedPiece&) = delete;
  double Width() const override { return width; }

  const std::u16string text;
  const Direction run;
  const double width;

 private:
  std::size_t* alive_;
};

const FakeShapedPiece& Fake(const ShapedPiece& piece) { return static_cast<const FakeShapedPiece&>(piece); }

}  // namespace

double FakeShaper::UnitWidth(std::u16string_view text, std::size_t at) const {
  return TakesNoRoom(text, at) ? 0 : unit_width_;
}

double FakeShaper::WidthBefore(std::u16string_view text, std::size_t offset) const {
  double width = 0;
  for (std::size_t at = 0; at < offset && at < text.size(); ++at) width += UnitWidth(text, at);
  return width;
}

std::unique_ptr<ShapedPiece> FakeShaper::Shape(std::u16string_view text, Direction direction) {
  units_shaped += text.size();
  ++shapes_made;
  return std::make_unique<FakeShapedPiece>(text, RunOf(text, direction), WidthBefore(text, text.size()),
                                           &shapes_alive);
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
    if (text[at] == u'-') last_break = at + 1;  // after a hyphen that fits
  }
  return text.size();
}

double FakeShaper::CaretX(const ShapedPiece& piece, std::size_t offset) {
  const FakeShapedPiece& shaped = Fake(piece);
  const double before = WidthBefore(shaped.text, offset);
  return shaped.run == Direction::LeftToRight ? before : shaped.width - before;
}

std::size_t FakeShaper::OffsetAt(const ShapedPiece& piece, double x) {
  const FakeShapedPiece& shaped = Fake(piece);
  const std::u16string_view text = shaped.text;
  const bool right_to_left = shaped.run == Direction::RightToLeft;
  const double total = shaped.width;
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
