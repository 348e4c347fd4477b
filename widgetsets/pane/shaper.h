// What the pane's model asks of a platform's text engine. Each widget set implements it
// with its own shaping (Qt: QTextLayout; Win32: Uniscribe); the fake shaper gives fixed
// widths, so that the model can be tested and fuzzed without a display.
//
// The model cuts the text into pieces and hands each piece to the shaper on its own, with
// the direction of the paragraph it lies in. A piece never splits a character, a joined
// word or a right-to-left run in a way that would change how it is drawn (see
// pane_model.h), so shaping it alone draws it as the whole line would.
//
// Pieces are named by their index in the model. A shaper may keep what it shaped for a
// piece (to draw it, to place a caret in it) until the model says the piece is gone.
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>

namespace pane {

enum class Direction : unsigned char { LeftToRight, RightToLeft };

class Shaper {
 public:
  virtual ~Shaper() = default;

  // The height of a row, in the pane's units (pixels).
  virtual double RowHeight() const = 0;

  // Shapes `text` as the piece `piece` in a paragraph of `direction`; returns its width.
  virtual double Measure(std::size_t piece, std::u16string_view text, Direction direction) = 0;
  // Where the first row of `text` ends when it is wrapped at `width`, in units from its
  // start: after the last line break opportunity that fits (trailing spaces may hang
  // over the edge); where none fits, after as much as fits if `anywhere` (the row is
  // empty: a word wider than the pane is broken), else 0. text.size() when the whole text
  // fits, 0 when not even its first character does.
  virtual std::size_t RowBreak(std::u16string_view text, double width, Direction direction, bool anywhere) = 0;

  // The caret's x before unit `offset` of the piece (0 <= offset <= text.size()), from the
  // piece's left edge; and the offset nearest to x in it. The piece was measured before.
  virtual double CaretX(std::size_t piece, std::u16string_view text, Direction direction, std::size_t offset) = 0;
  virtual std::size_t OffsetAt(std::size_t piece, std::u16string_view text, Direction direction, double x) = 0;
  // The left and right edge of the character text[from, to) where it is drawn. Carets
  // before and after it are no guide where a run of the other direction begins or ends,
  // so an engine that reorders runs answers from the character's own glyphs.
  virtual std::pair<double, double> CharacterSpan(std::size_t piece, std::u16string_view text, Direction direction,
                                                  std::size_t from, std::size_t to) {
    const double a = CaretX(piece, text, direction, from);
    const double b = CaretX(piece, text, direction, to);
    return {a < b ? a : b, a < b ? b : a};
  }

  // The pieces from `first` on are gone (laid out again, or the text replaced): what was
  // kept for them must go.
  virtual void Forget(std::size_t first) = 0;
};

}  // namespace pane
