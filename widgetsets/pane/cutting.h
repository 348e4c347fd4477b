// Where the pane's model cuts a paragraph into pieces, and which pieces run against their
// paragraph (so that the model places them in reverse): the rules pane_model.h describes
// under "Layout", on the text alone, with no layout or shaper. Offsets count UTF-16 units.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "widgetsets/pane/shaper.h"

namespace pane {

// A piece holds at most this many UTF-16 units, unless one character is longer: small
// enough that shaping the last piece again on every tick costs little, large enough that
// a cut inside a word (where a window has no better place) is rare.
inline constexpr std::size_t kLongestPiece = 128;
// On one row (the text field's) a piece takes in the pieces PieceEnd cuts after it while
// it stays within this many units: few enough that a keystroke reshapes little, and that
// the Qt shaper keeps such a shape by its text (qt_shaper.cpp), many enough that a row of
// emoji, each a piece of its own, is not a piece record per emoji.
inline constexpr std::size_t kLongestFieldPiece = 32;
// The pane joins the short pieces PieceEnd cuts between ideographs and after tabs while
// they stay within this many units: a piece record for a row's worth of ideographs or
// so, not one for each, and a tick still shapes only a short piece again, which the Qt
// shaper keeps by its text (qt_shaper.cpp).
inline constexpr std::size_t kLongestJoinedPiece = 32;
// How much of a paragraph the model tells the shaper of ahead at a time (Shaper::ShapeAhead).
inline constexpr std::size_t kShapedAhead = 32 * kLongestPiece;

// Where a paragraph ends: "\r", "\n" (a "\r\n" is both), U+2028, U+2029.
inline bool IsLineBreak(char16_t unit) { return unit == u'\n' || unit == u'\r' || unit == 0x2028 || unit == 0x2029; }

// Where the paragraph that begins at `from` ends: at its line break, or at `size` (the end
// of what is laid out, at most text.size()).
inline std::size_t ParagraphEnd(std::u16string_view text, std::size_t from, std::size_t size) {
  while (from < size && !IsLineBreak(text[from])) ++from;
  return from;
}

// Where the next paragraph begins after the line break at `at`: "\r\n" is one line break.
inline std::size_t LineBreakEnd(std::u16string_view text, std::size_t at, std::size_t size) {
  return at + (text[at] == u'\r' && at + 1 < size && text[at + 1] == u'\n' ? 2 : 1);
}

inline Direction Opposite(Direction direction) {
  return direction == Direction::LeftToRight ? Direction::RightToLeft : Direction::LeftToRight;
}

// The direction of the first strong character (a letter of a left-to-right or
// right-to-left script) in text[*at, end), with *at moved past it; none where there is
// none, with *at moved to `end`. A paragraph takes the direction of its first one.
std::optional<Direction> FindStrong(std::u16string_view text, std::size_t* at, std::size_t end);

// Where the piece that starts at `from` ends, at most at `end` (the paragraph's end), in
// a paragraph of that direction (between two emoji of a left-to-right paragraph, each its
// own piece, where nothing may reorder them; so between two ideographs or kana, and after
// a tab). It depends only on the text up to a window past `from`, so a paragraph that
// grows keeps the cuts it had, but for the one before the signs that end it.
std::size_t PieceEnd(std::u16string_view text, std::size_t from, std::size_t end, Direction paragraph);

// Where the pane's piece that starts at `from` ends: PieceEnd's cut, and where that was
// between two ideographs or kana or after a tab, the cuts after it of the same kind (or
// the paragraph's end, with nothing that moves its neighbours before it) joined while
// the piece stays within kLongestJoinedPiece. It depends on the text as PieceEnd does.
std::size_t JoinedPieceEnd(std::u16string_view text, std::size_t from, std::size_t end, Direction paragraph);

// Where the piece of a row (SetSingleLine) that starts at `from` ends: PieceEnd's cuts
// joined from `from` on while the piece stays within kLongestFieldPiece (a single cut
// longer than that stays whole) and the pieces joined run the same way (against the
// paragraph or not), with no explicit embedding or isolate in either. Joined pieces are
// shaped in the same direction and placed in the same order as apart, so they draw the
// same. It depends only on the text from `from` to a window past it, or past the end of
// a piece of kLongestFieldPiece units or fewer, where the cut not taken was looked at.
std::size_t FieldPieceEnd(std::u16string_view text, std::size_t from, std::size_t end, Direction paragraph);

// Whether the strong characters of text[start, end) all run against the paragraph's
// direction (there is one at least, and no explicit embedding or isolate): such a piece
// is shaped in the run's direction, and its neighbours of the same kind in a row are
// placed in reverse.
bool RunsAgainst(std::u16string_view text, std::size_t start, std::size_t end, Direction paragraph);

// Whether the code point opens or closes an explicit embedding, override or isolate.
bool IsEmbedding(char32_t code_point);

// Whether the piece text[start, end) ends with a tab that PieceEnd cuts after (or the
// paragraph's end, at `paragraph_end`, does): in a left-to-right paragraph, with nothing
// in it that moves its neighbours, before what may begin a piece after a tab. Followed by
// another piece, what comes after that changes neither its cut nor where its row ends;
// its tab hangs past the row's edge where it begins inside the row.
bool CutAfterTab(std::u16string_view text, std::size_t start, std::size_t end, std::size_t paragraph_end,
                 Direction paragraph);

// Whether text[start, end) holds what may move its neighbours in a left-to-right
// paragraph: a right-to-left letter, an Arabic digit, an explicit embedding or isolate.
bool MovesNeighbours(std::u16string_view text, std::size_t start, std::size_t end);

// Whether text[start, end) holds a strong character.
bool HasStrong(std::u16string_view text, std::size_t start, std::size_t end);

}  // namespace pane
