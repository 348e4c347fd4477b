// A shaper with fixed widths, for the model's tests and its fuzzer: every code point is
// 10 wide but marks and format characters (U+200B, U+00AD, ZWJ, ...), which take no room;
// a row breaks after white space, or anywhere where a word does not fit. A piece is one run in
// its paragraph's direction: in a right-to-left paragraph its first unit is at the right.
// It counts the units it is asked to shape, which is what a tick costs on a real one.
#pragma once

#include <cstddef>

#include "widgetsets/pane/shaper.h"

namespace pane {

class FakeShaper final : public Shaper {
 public:
  static constexpr double kWidth = 10;

  double RowHeight() const override { return 20; }
  double Measure(std::size_t piece, std::u16string_view text, Direction direction) override;
  std::size_t RowBreak(std::u16string_view text, double width, Direction direction, bool anywhere) override;
  double CaretX(std::size_t piece, std::u16string_view text, Direction direction, std::size_t offset) override;
  std::size_t OffsetAt(std::size_t piece, std::u16string_view text, Direction direction, double x) override;
  void Forget(std::size_t) override {}

  // The units shaped (measured or broken into rows) since the count was last reset.
  std::size_t units_shaped = 0;
};

}  // namespace pane
