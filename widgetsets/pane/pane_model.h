// The read-only text pane, without a widget: the text exactly as held, its layout into
// rows, the caret and the selection, and the view's scroll. Qt's pane and Win32's pane are
// thin layers over it that paint the pieces it places and feed it the user's input; the
// platform's text engine comes in through the Shaper (shaper.h).
//
// Text is UTF-16, "\r", "\n" and "\r\n" kept as they came; offsets count UTF-16 units.
// A paragraph ends at "\r\n", "\r", "\n", U+2028 or U+2029. Every offset the model hands
// out, and every cut it makes, is a character boundary as Marquill counts characters
// (extended grapheme clusters, the rule that makes one character per tick): never inside
// a cluster or a surrogate pair, and never between "\r" and "\n".
//
// Layout. Each paragraph is cut into pieces of a bounded size (cutting.h), each shaped on
// its own:
// - a piece ends after white space that lies between two strong characters (letters of a
//   left-to-right or right-to-left script), so no joined word and no cluster is cut;
//   where the direction changes at such a place, the piece ends there (the white space
//   going with the paragraph's direction), so each piece right-to-left inside a
//   left-to-right paragraph (or the reverse) holds only that run, and is shaped in the
//   run's direction;
// - between two emoji (flags, sequences joined by ZWJ) of a left-to-right paragraph, where
//   nothing before them in the piece may reorder them, each emoji is a piece of its own,
//   and a run that could reorder them (right-to-left letters, Arabic digits, embeddings)
//   begins a new piece after them: emoji are drawn from a font of their own, and shape
//   alone as they shape together;
// - so between two ideographs or kana, and after a tab (before a tab, a letter, a digit
//   or an ideograph); the pane joins those cuts again into pieces of up to 32 units
//   (JoinedPieceEnd in cutting.h), and of one that does not fit in its row, the cuts that
//   fit stay in it, a tab that ends one hanging past the row's edge where it begins inside;
// - only where a window of the text has no such place is a piece cut at the last
//   character boundary that fits (one endless word, zero-width characters);
// - consecutive pieces of a run against the paragraph's direction form a group that is
//   placed in reverse, so such runs read in order across pieces;
// - a paragraph's direction is that of its first strong character (left to right when it
//   has none), and right-to-left paragraphs are aligned to the right.
// With word wrap off, a paragraph is one row and its pieces follow each other, their
// positions summed in double precision. With word wrap on, pieces fill rows, and a piece
// that does not fit is broken where the shaper finds the row's end. Appending lays out
// only the last piece again and what follows: a tick costs the same however much text is
// held and whatever it is.
//
// One row (SetSingleLine, the text field's). Line breaks do not end paragraphs: the whole
// text is one paragraph laid out in one row, never wrapped, its line breaks inside pieces
// (the shaper shapes each as a space). Its pieces are the paragraph's joined while they
// stay within kLongestFieldPiece units and run the same way (FieldPieceEnd in cutting.h):
// a field holds a piece record for every few emoji, not one for each, and a keystroke
// still shapes short pieces again. Only what is in view is shaped: the other pieces
// are cut but carry a width estimated from the widths shaped so far, made exact when the
// view reaches them (after every scroll, so also after every edit, key and click); the
// pieces after one made exact are placed again, and the view is kept still about its
// centre, whichever side of it a width changed. A caret or point question shapes the piece it touches but leaves its
// width as it is. So a paste of half a million units costs the cut, not the shaping.
//
// Edits (Replace). On one row an edit lays out again the pieces whose cuts read the
// edited text (a piece's end depends on a window of text past its start, and on the
// character before the edit), until the new layout meets a piece of the old one, which
// is kept from there on with all after it, their offsets and places moved by arithmetic:
// where the new layout comes to an old piece's start, or where cutting at that start
// changes nothing drawn (a character boundary between two characters that take room,
// with no run against the paragraph nor explicit embedding around it). An edit that
// changes the paragraph's direction lays it all out again. With paragraphs (the pane,
// which never edits), an edit lays out again from the edited paragraph to the end.
//
// FIXME: a tab always takes its paragraph's level, whatever runs around it; a piece against
// the paragraph that holds one (Hebrew, a tab and a digit in a Latin line; Latin words with
// tabs between them in a Hebrew line) is shaped as one run, and so drawn in another order
// than the whole line, and a right-to-left paragraph's tabs are measured from their piece.
//
// FIXME: explicit embeddings and isolates (U+202A..U+202E, U+2066..U+2069) are only kept
// inside one piece where a window of the text allows it; a run of them longer than a
// piece may be reordered per piece.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "widgetsets/pane/shaper.h"

namespace pane {

// A rectangle in the text's own coordinates (before scrolling): x from the left edge of
// the widest row, y from the top of the first row.
struct Box {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
};

// A piece as the pane draws it.
struct PlacedPiece {
  std::size_t index;
  std::size_t start;  // first UTF-16 unit
  std::size_t end;    // one past the last
  Direction direction;
  double left;  // text coordinates
  double top;
  double width;
};

// How far a change reaches on screen: every row from `first_row` on, plus the row
// above it (marks above a letter may reach into it). Where what stands before the change
// in its row did not move, `first_row` and the row above change only from `left` on (text
// coordinates; glyphs may reach a little to the left of it); otherwise `left` is -infinity.
struct Damage {
  int first_row = 0;
  double left = -std::numeric_limits<double>::infinity();
  // The first unit of the pieces that changed: those before it stand as they stood.
  std::size_t from = 0;
};

// What a key asks of the caret.
enum class Move {
  Left,  // one character, visually (the paragraph's direction decides which way)
  Right,
  WordLeft,  // to the start of a word
  WordRight,
  Up,  // a row, keeping the caret's x
  Down,
  PageUp,
  PageDown,
  RowStart,
  RowEnd,
  TextStart,
  TextEnd,
};

// How much a click selects, and a drag after it extends by.
enum class Unit { Character, Word, Line };

// What a screen reader reads by: a character; a word, from where the word keys stop to
// where they stop next (with the spaces after it); a row as laid out; a paragraph.
enum class ReadingUnit { Character, Word, Row, Paragraph };

class Model {
 public:
  explicit Model(Shaper& shaper);

  // ---- The text ----
  const std::u16string& Text() const { return text_; }
  // Replaces the text; caret and selection keep their offsets, clamped to the new end.
  void SetText(std::u16string text);
  // Adds to the end; caret and selection stay where they are.
  Damage Append(std::u16string_view tail);

  // ---- Editing (the text field's) ----
  // One row: line breaks do not end paragraphs, the whole text is one paragraph laid out
  // in one row, and word wrap stays off. A piece may hold "\r", "\n", U+2028 or U+2029,
  // which the shaper shapes as a space.
  bool SingleLine() const { return single_line_; }
  void SetSingleLine(bool single);
  // Replaces text[from, to) with `text`. Offsets at or after `to` move with the text after
  // it; those inside the edit go to `from`. On one row it costs what the changed pieces
  // cost: the pieces after the edit are kept, moved.
  void Replace(std::size_t from, std::size_t to, std::u16string_view text);

  // What the model holds, in bytes: the capacity of its containers (the shapes it keeps
  // counted by their records, not what is inside them, which is the shaper's).
  std::size_t MemoryBytes() const;

  // ---- Layout ----
  bool WordWrap() const { return wrap_; }
  void SetWordWrap(bool wrap);
  // The size of the area text is shown in: rows wrap at its width.
  void SetView(double width, double height);
  double ViewWidth() const { return view_width_; }
  double ViewHeight() const { return view_height_; }
  // The shaper's font or direction changed: everything is laid out again.
  void LayOutAgain();

  int RowCount() const { return static_cast<int>(rows_.size()); }
  double RowHeight() const { return row_height_; }
  double ContentWidth() const;
  double ContentHeight() const { return row_height_ * RowCount(); }
  int RowOf(std::size_t offset) const;
  // The offsets a row runs between, its line break left out.
  std::pair<std::size_t, std::size_t> RowRange(int row) const;
  // Where End puts the caret in a row (before the space a wrapped row ends with).
  std::size_t RowEnd(int row) const;
  Direction DirectionAt(std::size_t offset) const;

  // The pieces that meet the area (text coordinates), each once.
  void ForEachPieceIn(const Box& area, const std::function<void(const PlacedPiece&)>& draw) const;
  // The piece that holds the unit at `offset` (the last at the text's end).
  PlacedPiece PieceHolding(std::size_t offset) const;
  std::u16string_view PieceText(const PlacedPiece& piece) const;
  // The piece as the shaper shaped it, to draw it: kept, or shaped again. It holds until
  // the model is next changed or asked for another piece's shape.
  const ShapedPiece& Shaped(const PlacedPiece& piece) const;

  // The most shapes the model keeps, however much text it holds: those of the pieces in
  // view first (a row more above and below), then those used last; none of those made
  // while all the text is laid out again. A pane repaints the view from them without
  // shaping again; the rest are shaped again when asked for.
  static constexpr std::size_t kShapesKept = 512;

  // A caret before the offset: its x, its row's top and height, 1 wide.
  Box CaretBox(std::size_t offset) const;
  // The character's box where it is drawn (empty width for a line break or the end).
  Box CharacterBox(std::size_t offset) const;
  // What the selection covers of a piece: the boxes of its characters there, joined where
  // they meet, as left and right edges in text coordinates from left to right. Their
  // edges are where the carets at the selection's ends are drawn.
  std::vector<std::pair<double, double>> SelectedSpans(const PlacedPiece& piece) const;
  // The character boundary nearest to a point, among those whose caret stands in the
  // point's row.
  std::size_t OffsetAt(double x, double y) const;

  // ---- Characters and words ----
  std::size_t NextCharacter(std::size_t offset) const;
  std::size_t PreviousCharacter(std::size_t offset) const;
  // The character boundary at or before the offset.
  std::size_t Boundary(std::size_t offset) const;
  std::size_t NextWordStart(std::size_t offset) const;
  std::size_t PreviousWordStart(std::size_t offset) const;
  // The word, the run of spaces or of other signs at the offset; the paragraph.
  std::pair<std::size_t, std::size_t> WordAt(std::size_t offset) const;
  std::pair<std::size_t, std::size_t> ParagraphAt(std::size_t offset) const;
  // The unit that holds the offset, with the line break that ends it; at the end of the
  // text, the word, row or paragraph that ends there (for a character, none).
  std::pair<std::size_t, std::size_t> UnitAt(std::size_t offset, ReadingUnit unit) const;

  // ---- Caret and selection (the selection runs between anchor and caret) ----
  std::size_t Caret() const { return caret_; }
  std::size_t Anchor() const { return anchor_; }
  bool HasSelection() const { return anchor_ != caret_; }
  std::u16string_view SelectedText() const;
  // Both snapped to character boundaries; true when anything changed.
  bool SetSelection(std::size_t anchor, std::size_t caret);
  // The user's input (pane_controller.h turns events into these). Each scrolls the least
  // that shows the caret where it ends.
  // A key: moves the caret, with the anchor unless extending.
  void Key(Move move, bool extend);
  // A click of `unit` (one, two or three clicks) at a point, extending the selection
  // from its anchor with Shift; a drag to a point extends by the unit of the click.
  void Press(double x, double y, Unit unit, bool extend);
  void DragTo(double x, double y);

  // ---- The view's scroll ----
  double ScrollX() const { return scroll_x_; }
  double ScrollY() const { return scroll_y_; }
  // Clamped to the content; true when it moved.
  bool ScrollTo(double x, double y);
  // Scrolls the least that shows the caret before the offset.
  bool Show(std::size_t offset);

 private:
  struct Piece {
    std::size_t start;
    std::size_t end;
    double advance;  // from the row's starting edge (the right one in a right-to-left paragraph)
    double width;
    std::int32_t row;
    std::int32_t group;  // index in groups_, or -1
    std::uint32_t paragraph;
    bool against;  // its strong characters all run against the paragraph's direction
    bool exact;    // its width is its shape's; on one row, estimated until it is shaped
  };
  struct Group {  // consecutive pieces against the paragraph's direction, placed in reverse
    std::size_t first;
    std::size_t last;
  };
  struct Paragraph {
    std::size_t start;
    std::size_t end;  // where its line break begins, or the end of the text
    std::size_t first_piece;
    std::size_t scanned;  // how far the search for the first strong character has come
    Direction direction;
    bool direction_found;
  };

  void LayOutFrom(std::size_t first_piece);
  void LayOutParagraph(std::size_t paragraph, std::size_t from, int row, double advance);
  // Adds a piece with its shape (none for an empty paragraph's).
  void AddPiece(std::size_t paragraph, std::size_t start, std::size_t end, int row, double advance,
                std::unique_ptr<ShapedPiece> shaped, double estimate = 0);
  void FindDirection(Paragraph& paragraph) const;
  // The end of what is laid out: a high surrogate that ends the text waits outside.
  std::size_t LaidOutSize() const;
  std::size_t ParagraphEndFrom(std::size_t from, std::size_t size) const;
  void ReplaceInLine(std::size_t from, std::size_t to, std::u16string_view text);
  // Whether cutting text[start, end) at `cut` (start being a character boundary) draws
  // what the layout from the text's start would.
  bool CutDrawsTheSame(std::size_t start, std::size_t cut, std::size_t end, Direction direction) const;
  void RebuildGroups();
  // Joins the piece to the group of the one before it, or makes a group of the two, where
  // both run against their paragraph in one row.
  void JoinGroup(std::size_t index);
  // On one row: the width a piece not yet shaped is given, from the widths shaped so far.
  double Estimate(std::size_t start, std::size_t end) const;
  // On one row: shapes the pieces in view not yet shaped, moves those after them by the
  // change, and keeps the piece at the view's centre where it was on screen.
  void Settle();
  // On one row: each piece's advance from `from` on, from the widths before it; those
  // before `widths_end` may have changed.
  void SumAdvances(std::size_t from, std::size_t widths_end);

  // The piece's shape, kept or made again (and kept).
  const ShapedPiece& ShapeOf(std::size_t piece) const;
  // Keeps the piece's shape; where kShapesKept are kept, the half least worth keeping go first.
  void Keep(std::size_t piece, std::unique_ptr<ShapedPiece> shaped) const;
  bool InView(std::size_t piece) const;

  std::size_t PieceAt(std::size_t offset) const;
  std::size_t ParagraphOf(std::size_t offset) const;
  std::size_t RowFirstPiece(int row) const { return rows_[static_cast<std::size_t>(row)]; }
  std::size_t RowPieceEnd(int row) const;
  double PieceLeft(std::size_t piece) const;
  double ParagraphWidth(std::size_t paragraph) const;
  std::size_t PieceInRowAt(int row, double x) const;
  double CaretX(std::size_t offset) const;
  std::u16string_view TextOf(std::size_t piece) const;
  // The direction a piece is shaped in: its run's, where it runs against the paragraph.
  Direction ShapedDirection(std::size_t piece) const;
  std::size_t ClusterEnd(std::size_t from, std::size_t limit) const;
  // The last character boundary at or before `offset`, walking from a known one.
  std::size_t BoundaryFrom(std::size_t known, std::size_t offset, std::size_t limit) const;

  Shaper& shaper_;
  std::u16string text_;
  std::vector<Piece> pieces_;
  std::vector<std::size_t> rows_;  // each row's first piece
  std::vector<Group> groups_;
  std::vector<Paragraph> paragraphs_;
  struct Shape {
    std::unique_ptr<ShapedPiece> shaped;
    std::uint64_t used;  // when it was last asked for, counted in uses_
  };
  // By piece: a cache, so kept and asked for by the const questions too (a caret's place,
  // a point's offset). Every key is a piece's index.
  mutable std::map<std::size_t, Shape> shapes_;
  mutable std::uint64_t uses_ = 0;
  // While Append lays out again the pieces that held only the old text: their shapes, for
  // a piece laid out again with the same text, direction and tab stops to take.
  struct Reusable {
    std::size_t start;
    std::size_t end;
    Direction direction;
    double tabs_left;
    std::unique_ptr<ShapedPiece> shaped;
  };
  std::vector<Reusable> reusable_;
  bool keep_shapes_ = true;  // of the pieces laid out: not while all the text is laid out again
  double widest_closed_ = 0;  // the widest paragraph but the last, with word wrap off
  double row_height_ = 1;
  double view_width_ = 1;
  double view_height_ = 1;
  double scroll_x_ = 0;
  double scroll_y_ = 0;
  bool wrap_ = true;
  bool single_line_ = false;
  double width_measured_ = 0;  // on one row: the width of the pieces shaped so far, and their units
  std::size_t units_measured_ = 0;

  std::size_t caret_ = 0;
  std::size_t anchor_ = 0;
  double goal_x_ = -1;  // the x Up and Down keep, while they follow each other
  Unit press_unit_ = Unit::Character;
  std::pair<std::size_t, std::size_t> pressed_ = {0, 0};  // the word or line first clicked
};

}  // namespace pane
