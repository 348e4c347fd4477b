// What the pane's model asks of a platform's text engine. Each widget set implements it
// with its own shaping (Qt: QTextLayout; Win32: Uniscribe); the fake shaper
// (tests/support/) gives fixed widths, so that the model can be tested and fuzzed without
// a display.
//
// The model cuts the text into pieces and hands each piece to the shaper on its own, with
// the direction it is shaped in (its paragraph's, or its run's where it runs against
// it). A piece never splits a character, a joined word or a right-to-left run in a way
// that would change how it is drawn (see pane_model.h), so shaping it alone draws it as
// the whole line would.
//
// What the shaper makes of a piece (a ShapedPiece) is the model's to keep: it keeps the
// shapes of the pieces in view and of those it used last, and drops a shape when its piece
// is laid out again or goes. The shaper keeps nothing of a piece as such; it may share
// what it made of one text among the pieces that hold that text (the Qt shaper does, for
// short texts), and what it shapes ahead (ShapeAhead) is its own, and only shortens the
// way to the same shapes.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <utility>

namespace pane {

enum class Direction : unsigned char { LeftToRight, RightToLeft };

// A piece as one shaper shaped it: only that shaper reads what is inside.
class ShapedPiece {
 public:
  virtual ~ShapedPiece() = default;
  // Its width, in the pane's units (pixels).
  virtual double Width() const = 0;
};

class Shaper {
 public:
  virtual ~Shaper() = default;

  // The height of a row, in the pane's units.
  virtual double RowHeight() const = 0;

  // Shapes `text`, a piece, as a paragraph of `direction`.
  virtual std::unique_ptr<ShapedPiece> Shape(std::u16string_view text, Direction direction) = 0;
  // Where the first row of `text` ends when it is wrapped at `width`, in units from its
  // start: after the last line break opportunity that fits (trailing spaces may hang
  // over the edge); where none fits, after as much as fits if `anywhere` (the row is
  // empty: a word wider than the pane is broken), else 0. text.size() when the whole text
  // fits, 0 when not even its first character does.
  virtual std::size_t RowBreak(std::u16string_view text, double width, Direction direction, bool anywhere) = 0;
  // Shape and RowBreak for a piece that begins `left` units into its row (from the row's
  // starting edge): an engine that sets a tab to the row's next tab stop (Qt) measures it
  // from the row's start, not the piece's. The model gives 0 where no stop is known.
  virtual std::unique_ptr<ShapedPiece> ShapeInRow(std::u16string_view text, Direction direction, double left) {
    static_cast<void>(left);
    return Shape(text, direction);
  }
  virtual std::size_t RowBreakInRow(std::u16string_view text, double width, Direction direction, bool anywhere,
                                    double left) {
    static_cast<void>(left);
    return RowBreak(text, width, direction, anywhere);
  }
  // The same, for a piece this shaper has just shaped from `text` at `left`: an engine may
  // answer from its shape instead of shaping it again.
  virtual std::size_t ShapedRowBreak(const ShapedPiece& piece, std::u16string_view text, double width, Direction direction,
                                     bool anywhere, double left) {
    static_cast<void>(piece);
    return RowBreakInRow(text, width, direction, anywhere, left);
  }
  // The pieces asked for next lie in `text`, a stretch of one paragraph of `direction`
  // (pieces of it may still be shaped in the other direction). An engine whose every
  // call costs much may shape it at once and answer Shape and RowBreak for pieces of it
  // from that, as long as each piece comes out as it would alone; `text` need not
  // outlive the call.
  virtual void ShapeAhead(std::u16string_view text, Direction direction) {
    static_cast<void>(text);
    static_cast<void>(direction);
  }
  // The model's text is now `text`, and what lies from `from` on may differ from what was
  // there before (all of it when the text is set anew); the model tells this after every
  // change to its text, before it asks for any piece. An engine that keeps what it learnt
  // of the text by place, from one layout to the next, forgets what it kept from there on.
  virtual void TextChanged(std::u16string_view text, std::size_t from) {
    static_cast<void>(text);
    static_cast<void>(from);
  }

  // The caret's x before unit `offset` of a piece this shaper shaped (0 <= offset <= its
  // length), from the piece's left edge; and the offset nearest to x in it.
  virtual double CaretX(const ShapedPiece& piece, std::size_t offset) = 0;
  virtual std::size_t OffsetAt(const ShapedPiece& piece, double x) = 0;
  // The left and right edge of the character [from, to) of the piece where it is drawn.
  // Carets before and after it are no guide where a run of the other direction begins or
  // ends, so an engine that reorders runs answers from the character's own glyphs.
  virtual std::pair<double, double> CharacterSpan(const ShapedPiece& piece, std::size_t from, std::size_t to) {
    const double a = CaretX(piece, from);
    const double b = CaretX(piece, to);
    return {a < b ? a : b, a < b ? b : a};
  }
};

}  // namespace pane
