// A shaper with fixed widths, for the model's tests and its fuzzer: every code point is
// `unit_width` wide (10 unless told) but marks and format characters (U+200B, U+00AD, ZWJ,
// ...), which take no room; a row breaks after white space or a hyphen, or anywhere where
// a word does not fit. A piece is one run in its paragraph's direction: in a right-to-left paragraph
// its first unit is at the right. It counts the units it is asked to shape, which is what
// a tick costs on a real one, and the shapes it made and that are still kept.
#pragma once

#include <cstddef>
#include <memory>

#include "widgetsets/pane/shaper.h"

namespace pane {

class FakeShaper final : public Shaper {
 public:
  static constexpr double kWidth = 10;

  explicit FakeShaper(double unit_width = kWidth) : unit_width_(unit_width) {}

  double RowHeight() const override { return 20; }
  std::unique_ptr<ShapedPiece> Shape(std::u16string_view text, Direction direction) override;
  std::size_t RowBreak(std::u16string_view text, double width, Direction direction, bool anywhere) override;
  double CaretX(const ShapedPiece& piece, std::size_t offset) override;
  std::size_t OffsetAt(const ShapedPiece& piece, double x) override;

  // The units shaped (shaped or broken into rows) since the count was last reset.
  std::size_t units_shaped = 0;
  // The shapes made since the count was last reset, and those not yet destroyed (the
  // shaper is to outlive them, as a pane's does its model).
  std::size_t shapes_made = 0;
  std::size_t shapes_alive = 0;

 private:
  double UnitWidth(std::u16string_view text, std::size_t at) const;
  double WidthBefore(std::u16string_view text, std::size_t offset) const;

  double unit_width_;
};

}  // namespace pane
