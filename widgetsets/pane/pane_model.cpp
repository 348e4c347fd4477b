#include "widgetsets/pane/pane_model.h"

#include <algorithm>
#include <cmath>

#include "widgetsets/pane/characters.h"
#include "widgetsets/pane/cutting.h"

namespace pane {

Model::Model(Shaper& shaper) : shaper_(shaper) {
  row_height_ = std::max(1.0, shaper_.RowHeight());
  LayOutFrom(0);
}

// ---- The text ----

void Model::SetText(std::u16string text) {
  text_ = std::move(text);
  anchor_ = std::min(anchor_, text_.size());
  caret_ = std::min(caret_, text_.size());
  LayOutAgain();
  anchor_ = Boundary(anchor_);
  caret_ = Boundary(caret_);
  goal_x_ = -1;
  ScrollTo(scroll_x_, scroll_y_);
}

Damage Model::Append(std::u16string_view tail) {
  if (tail.empty()) return {RowCount()};
  text_.append(tail);
  std::size_t last = pieces_.size() - 1;
  // Signs cut off after a run against the paragraph because the text ended there: what
  // comes now may make them part of the run, which is laid out again with them. Such a
  // cut is made only where the run's piece reached the end, so the search back is short.
  const std::size_t laid_out = pieces_[last].end;
  while (last > 0 && pieces_[last - 1].paragraph == pieces_[last].paragraph &&
         laid_out - pieces_[last - 1].start <= kLongestPiece && !HasStrong(text_, pieces_[last].start, pieces_[last].end)) {
    --last;
  }
  const int row = pieces_[last].row;
  LayOutFrom(last);
  // A mark or a joiner appended may have made the end of the text part of a character.
  anchor_ = Boundary(anchor_);
  caret_ = Boundary(caret_);
  // A paragraph whose direction only now became known was laid out again from its start.
  const std::size_t paragraph = pieces_[std::min(last, pieces_.size() - 1)].paragraph;
  const int first_row = std::min(row, pieces_[paragraphs_[paragraph].first_piece].row);
  return {first_row};
}

// ---- Layout ----

void Model::SetWordWrap(bool wrap) {
  if (wrap == wrap_) return;
  wrap_ = wrap;
  LayOutAgain();
  ScrollTo(scroll_x_, scroll_y_);
}

void Model::SetView(double width, double height) {
  width = std::max(1.0, width);
  height = std::max(1.0, height);
  const bool rewrap = wrap_ && width != view_width_;
  view_width_ = width;
  view_height_ = height;
  if (rewrap) LayOutAgain();
  ScrollTo(scroll_x_, scroll_y_);
}

void Model::LayOutAgain() {
  row_height_ = std::max(1.0, shaper_.RowHeight());
  shapes_.clear();
  pieces_.clear();
  rows_.clear();
  groups_.clear();
  paragraphs_.clear();
  widest_closed_ = 0;
  // The shapes made on the way are not kept: of a long text they would be the last few
  // hundred pieces' and all but a view's worth seldom shown again; the view is shaped
  // again when it is painted.
  keep_shapes_ = false;
  LayOutFrom(0);
  keep_shapes_ = true;
}

void Model::LayOutFrom(std::size_t first) {
  // A high surrogate that ends the text is half of a character still to come: it waits
  // for its other half outside the layout, so that no cut falls before a character that
  // is not whole yet.
  const std::size_t size =
      !text_.empty() && text_.back() >= 0xD800 && text_.back() <= 0xDBFF ? text_.size() - 1 : text_.size();
  if (first >= pieces_.size()) first = 0;
  std::size_t paragraph = 0;
  std::size_t from = 0;
  int row = 0;
  double advance = 0;
  if (!pieces_.empty()) {
    paragraph = pieces_[first].paragraph;
    Paragraph& open = paragraphs_[paragraph];  // only the last paragraph is ever laid out again
    // A "\r" that ended the text, and a "\n" after it since: the pair is one line break,
    // and the empty paragraph begun after the "\r" begins after the "\n".
    if (open.start > 0 && open.start < size && text_[open.start - 1] == u'\r' && text_[open.start] == u'\n') {
      ++open.start;
      open.scanned = std::max(open.scanned, open.start);
    }
    open.end = ParagraphEnd(text_, std::max(pieces_[first].start, open.start), size);
    const Direction before = open.direction;
    FindDirection(open);
    if (open.direction != before) first = open.first_piece;
    from = std::max(pieces_[first].start, open.start);
    row = pieces_[first].row;
    advance = pieces_[first].advance;
  } else {
    paragraphs_.push_back({0, size, 0, 0, Direction::LeftToRight, false});
  }
  shapes_.erase(shapes_.lower_bound(first), shapes_.end());
  pieces_.resize(first);
  while (!rows_.empty() && rows_.back() >= first) rows_.pop_back();
  while (!groups_.empty() && groups_.back().first >= first) groups_.pop_back();
  if (!groups_.empty() && groups_.back().last >= first) {
    groups_.back().last = first - 1;
    if (groups_.back().last == groups_.back().first) {
      pieces_[groups_.back().first].group = -1;
      groups_.pop_back();
    }
  }
  paragraphs_.resize(paragraph + 1);

  Paragraph* current = &paragraphs_[paragraph];
  while (true) {
    const std::size_t end = ParagraphEnd(text_, from, size);
    current->end = end;
    FindDirection(*current);
    LayOutParagraph(paragraph, from, row, advance);
    if (end == size) break;
    if (!wrap_) widest_closed_ = std::max(widest_closed_, ParagraphWidth(paragraph));
    from = LineBreakEnd(text_, end, size);
    row = pieces_.back().row + 1;
    advance = 0;
    ++paragraph;
    paragraphs_.push_back({from, size, pieces_.size(), from, Direction::LeftToRight, false});
    current = &paragraphs_.back();
  }
}

void Model::FindDirection(Paragraph& paragraph) const {
  if (paragraph.direction_found) return;
  std::size_t at = std::max(paragraph.scanned, paragraph.start);
  if (const auto strong = FindStrong(text_, &at, paragraph.end)) {
    paragraph.direction = *strong;
    paragraph.direction_found = true;
  }
  paragraph.scanned = at;
}

void Model::LayOutParagraph(std::size_t paragraph, std::size_t from, int row, double advance) {
  const std::size_t end = paragraphs_[paragraph].end;
  const Direction direction = paragraphs_[paragraph].direction;
  if (from == end) {
    // An empty paragraph still has a row, and a place for the caret.
    if (from == paragraphs_[paragraph].start) AddPiece(paragraph, from, from, row, 0, nullptr);
    return;
  }
  // A piece of a run against the paragraph is shaped in the run's direction: the spaces
  // between its words lie inside the run, as they do in the whole line.
  const auto shaped_direction = [&](std::size_t start, std::size_t stop) {
    return RunsAgainst(text_, start, stop, direction) ? Opposite(direction) : direction;
  };
  const auto shape = [&](std::size_t start, std::size_t stop) {
    return shaper_.Shape(std::u16string_view(text_).substr(start, stop - start), shaped_direction(start, stop));
  };
  // The shaper is told of the text ahead a stretch at a time, each long enough for many
  // pieces and beginning where a piece does.
  std::size_t ahead_end = from;
  while (from < end) {
    if (from + kLongestPiece > ahead_end && ahead_end < end) {
      ahead_end = std::min(end, from + kShapedAhead);
      shaper_.ShapeAhead(std::u16string_view(text_).substr(from, ahead_end - from), direction);
    }
    std::size_t cut = PieceEnd(text_, from, end, direction);
    std::unique_ptr<ShapedPiece> shaped = shape(from, cut);
    if (wrap_ && advance + shaped->Width() > view_width_) {
      // Whatever of it fits in what is left of the row, up to a break opportunity; on an
      // empty row, a word wider than the pane is broken anywhere.
      const bool empty_row = advance == 0;
      const std::size_t fits = shaper_.ShapedRowBreak(*shaped, std::u16string_view(text_).substr(from, cut - from),
                                                      view_width_ - advance, shaped_direction(from, cut), empty_row);
      std::size_t fit_end = fits == 0 ? from : BoundaryFrom(from, from + fits, cut);
      if (fit_end == from && !empty_row) {
        ++row;
        advance = 0;
        continue;  // the piece begins the next row
      }
      // At least one character on every row, however narrow the pane.
      if (fit_end == from) fit_end = ClusterEnd(from, cut);
      if (fit_end < cut) {
        cut = fit_end;
        AddPiece(paragraph, from, cut, row, advance, shape(from, cut));
        from = cut;
        ++row;
        advance = 0;
        continue;
      }
    }
    const double width = shaped->Width();
    AddPiece(paragraph, from, cut, row, advance, std::move(shaped));
    advance += width;
    from = cut;
  }
}

std::size_t Model::ClusterEnd(std::size_t from, std::size_t limit) const {
  return pane::ClusterEnd(text_, from, limit);
}

void Model::AddPiece(std::size_t paragraph, std::size_t start, std::size_t end, int row, double advance,
                     std::unique_ptr<ShapedPiece> shaped) {
  const std::size_t index = pieces_.size();
  const bool against = RunsAgainst(text_, start, end, paragraphs_[paragraph].direction);
  const double width = shaped ? shaped->Width() : 0;
  pieces_.push_back({start, end, advance, width, row, -1, static_cast<std::uint32_t>(paragraph), against});
  // Kept: the pane draws the piece just laid out, and a tick asks for the caret in it.
  if (shaped && keep_shapes_) Keep(index, std::move(shaped));
  if (rows_.size() <= static_cast<std::size_t>(row)) rows_.push_back(index);
  if (!against || index == 0) return;
  Piece& before = pieces_[index - 1];
  if (!before.against || before.row != row || before.paragraph != paragraph) return;
  if (before.group < 0) {
    before.group = static_cast<std::int32_t>(groups_.size());
    groups_.push_back({index - 1, index});
  } else {
    groups_.back().last = index;
  }
  pieces_[index].group = before.group;
}

// ---- Where things are ----

Direction Model::ShapedDirection(std::size_t piece) const {
  const Direction paragraph = paragraphs_[pieces_[piece].paragraph].direction;
  return pieces_[piece].against ? Opposite(paragraph) : paragraph;
}

std::u16string_view Model::TextOf(std::size_t piece) const {
  return std::u16string_view(text_).substr(pieces_[piece].start, pieces_[piece].end - pieces_[piece].start);
}

std::u16string_view Model::PieceText(const PlacedPiece& piece) const {
  return std::u16string_view(text_).substr(piece.start, piece.end - piece.start);
}

// ---- Shapes ----

const ShapedPiece& Model::Shaped(const PlacedPiece& piece) const { return ShapeOf(piece.index); }

const ShapedPiece& Model::ShapeOf(std::size_t piece) const {
  if (const auto kept = shapes_.find(piece); kept != shapes_.end()) {
    kept->second.used = ++uses_;
    return *kept->second.shaped;
  }
  Keep(piece, shaper_.Shape(TextOf(piece), ShapedDirection(piece)));
  return *shapes_.find(piece)->second.shaped;
}

void Model::Keep(std::size_t piece, std::unique_ptr<ShapedPiece> shaped) const {
  if (shapes_.size() >= kShapesKept) {
    // Half go at once, so that choosing them costs little a shape: of those in view, the
    // least recently used go last.
    constexpr std::uint64_t kInView = std::uint64_t{1} << 62;
    std::vector<std::pair<std::uint64_t, std::size_t>> worth;
    worth.reserve(shapes_.size());
    for (const auto& [index, shape] : shapes_) worth.emplace_back(shape.used + (InView(index) ? kInView : 0), index);
    const auto keep = worth.begin() + static_cast<std::ptrdiff_t>(kShapesKept / 2);
    std::nth_element(worth.begin(), keep, worth.end(), std::greater<>());
    for (auto it = keep; it != worth.end(); ++it) shapes_.erase(it->second);
  }
  shapes_[piece] = {std::move(shaped), ++uses_};
}

bool Model::InView(std::size_t index) const {
  const Piece& piece = pieces_[index];
  const double top = piece.row * row_height_;
  if (top + row_height_ <= scroll_y_ - row_height_ || top >= scroll_y_ + view_height_ + row_height_) return false;
  const double left = PieceLeft(index);
  return left <= scroll_x_ + view_width_ && left + piece.width >= scroll_x_;
}

std::size_t Model::PieceAt(std::size_t offset) const {
  const auto after = std::upper_bound(pieces_.begin(), pieces_.end(), offset,
                                      [](std::size_t value, const Piece& piece) { return value < piece.start; });
  return after == pieces_.begin() ? 0 : static_cast<std::size_t>(after - pieces_.begin() - 1);
}

std::size_t Model::ParagraphOf(std::size_t offset) const {
  const auto after = std::upper_bound(paragraphs_.begin(), paragraphs_.end(), offset,
                                      [](std::size_t value, const Paragraph& paragraph) { return value < paragraph.start; });
  return after == paragraphs_.begin() ? 0 : static_cast<std::size_t>(after - paragraphs_.begin() - 1);
}

std::size_t Model::RowPieceEnd(int row) const {
  const auto next = static_cast<std::size_t>(row) + 1;
  return next < rows_.size() ? rows_[next] : pieces_.size();
}

double Model::ParagraphWidth(std::size_t paragraph) const {
  const std::size_t last = paragraph + 1 < paragraphs_.size() ? paragraphs_[paragraph + 1].first_piece - 1 : pieces_.size() - 1;
  return pieces_[last].advance + pieces_[last].width;
}

double Model::ContentWidth() const {
  if (wrap_) return view_width_;
  return std::max(widest_closed_, ParagraphWidth(paragraphs_.size() - 1)) + 1;
}

double Model::PieceLeft(std::size_t index) const {
  const Piece& piece = pieces_[index];
  double logical = piece.advance;
  if (piece.group >= 0) {
    const Group& group = groups_[static_cast<std::size_t>(piece.group)];
    const Piece& last = pieces_[group.last];
    logical = pieces_[group.first].advance + (last.advance + last.width) - piece.advance - piece.width;
  }
  const Paragraph& paragraph = paragraphs_[piece.paragraph];
  if (paragraph.direction == Direction::LeftToRight) return logical;
  // A right-to-left paragraph is aligned to the right: of the pane with word wrap, of the
  // pane or its own width without.
  const double edge = wrap_ ? view_width_ : std::max(view_width_, ParagraphWidth(piece.paragraph));
  return edge - logical - piece.width;
}

int Model::RowOf(std::size_t offset) const { return pieces_[PieceAt(offset)].row; }

std::pair<std::size_t, std::size_t> Model::RowRange(int row) const {
  row = std::clamp(row, 0, RowCount() - 1);
  return {pieces_[RowFirstPiece(row)].start, pieces_[RowPieceEnd(row) - 1].end};
}

std::size_t Model::RowEnd(int row) const {
  row = std::clamp(row, 0, RowCount() - 1);
  const std::size_t last = RowPieceEnd(row) - 1;
  const Piece& piece = pieces_[last];
  // A row wrapped after a space ends before it: its end is where the next row begins,
  // and a caret there stands at that row's start.
  const bool wrapped = last + 1 < pieces_.size() && pieces_[last + 1].start == piece.end;
  if (!wrapped || piece.end == piece.start) return piece.end;
  const std::size_t before = PreviousCharacter(piece.end);
  return WordClassAt(text_, before) == WordClass::Space ? before : piece.end;
}

Direction Model::DirectionAt(std::size_t offset) const { return paragraphs_[ParagraphOf(offset)].direction; }

void Model::ForEachPieceIn(const Box& area, const std::function<void(const PlacedPiece&)>& draw) const {
  const int first_row = std::max(0, static_cast<int>(std::floor(area.top / row_height_)));
  const int last_row = std::min(RowCount() - 1, static_cast<int>(std::floor((area.top + area.height) / row_height_)));
  const auto place = [&](std::size_t index) {
    const Piece& piece = pieces_[index];
    const double left = PieceLeft(index);
    if (left > area.left + area.width || left + piece.width < area.left) return;
    draw({index, piece.start, piece.end, ShapedDirection(index), left, piece.row * row_height_,
          piece.width});
  };
  for (int row = first_row; row <= last_row; ++row) {
    const std::size_t first = RowFirstPiece(row);
    const std::size_t end = RowPieceEnd(row);
    const Paragraph& paragraph = paragraphs_[pieces_[first].paragraph];
    // The area in the row's own terms: distances from its starting edge.
    double low = area.left;
    double high = area.left + area.width;
    if (paragraph.direction == Direction::RightToLeft) {
      const double edge = wrap_ ? view_width_ : std::max(view_width_, ParagraphWidth(pieces_[first].paragraph));
      low = edge - (area.left + area.width);
      high = edge - area.left;
    }
    const auto begin = pieces_.begin() + static_cast<std::ptrdiff_t>(first);
    const auto stop = pieces_.begin() + static_cast<std::ptrdiff_t>(end);
    auto it = std::upper_bound(begin, stop, low, [](double value, const Piece& piece) { return value < piece.advance; });
    if (it != begin) --it;
    for (std::size_t index = static_cast<std::size_t>(it - pieces_.begin()); index < end;) {
      const Piece& piece = pieces_[index];
      if (piece.advance > high) break;
      if (piece.group < 0 && piece.width == 0 && index + 1 < end) {
        // Pieces of nothing to draw (zero-width characters, soft hyphens) stand at one
        // place, however many there are: past them at once, to the last piece there
        // (only it may reach further).
        const auto same = std::upper_bound(pieces_.begin() + static_cast<std::ptrdiff_t>(index), stop, piece.advance,
                                           [](double value, const Piece& next) { return value < next.advance; });
        const auto last = static_cast<std::size_t>(same - pieces_.begin()) - 1;
        if (last > index) {
          index = last;
          continue;
        }
      }
      if (piece.group < 0) {
        place(index);
        ++index;
        continue;
      }
      // A group is placed in reverse within its own span: the pieces in view are those
      // whose mirrored span meets the area.
      const Group& group = groups_[static_cast<std::size_t>(piece.group)];
      for (std::size_t member = group.first; member <= group.last; ++member) place(member);
      index = group.last + 1;
    }
  }
}

double Model::CaretX(std::size_t offset) const {
  const std::size_t index = PieceAt(offset);
  const Piece& piece = pieces_[index];
  const std::size_t within = std::clamp(offset, piece.start, piece.end) - piece.start;
  return PieceLeft(index) + shaper_.CaretX(ShapeOf(index), within);
}

Box Model::CaretBox(std::size_t offset) const {
  offset = std::min(offset, text_.size());
  return {CaretX(offset), RowOf(offset) * row_height_, 1, row_height_};
}

Box Model::CharacterBox(std::size_t offset) const {
  if (offset >= text_.size()) return CaretBox(text_.size());
  const std::size_t index = PieceAt(offset);
  const Piece& piece = pieces_[index];
  const Box caret = CaretBox(offset);
  if (offset >= piece.end) return {caret.left, caret.top, 0, caret.height};  // a line break
  const std::size_t end = std::min(NextCharacter(offset), piece.end);
  const auto [low, high] =
      shaper_.CharacterSpan(ShapeOf(index), offset - piece.start, end - piece.start);
  return {PieceLeft(index) + low, caret.top, high - low, caret.height};
}

std::size_t Model::PieceInRowAt(int row, double x) const {
  const std::size_t first = RowFirstPiece(row);
  const std::size_t end = RowPieceEnd(row);
  const Paragraph& paragraph = paragraphs_[pieces_[first].paragraph];
  double logical = x;
  if (paragraph.direction == Direction::RightToLeft) {
    const double edge = wrap_ ? view_width_ : std::max(view_width_, ParagraphWidth(pieces_[first].paragraph));
    logical = edge - x;
  }
  const auto find = [this](std::size_t low, std::size_t high, double value) {
    const auto begin = pieces_.begin() + static_cast<std::ptrdiff_t>(low);
    const auto stop = pieces_.begin() + static_cast<std::ptrdiff_t>(high);
    auto it = std::upper_bound(begin, stop, value, [](double v, const Piece& piece) { return v < piece.advance; });
    return static_cast<std::size_t>((it == begin ? it : it - 1) - pieces_.begin());
  };
  std::size_t index = find(first, end, logical);
  if (pieces_[index].group >= 0) {
    const Group& group = groups_[static_cast<std::size_t>(pieces_[index].group)];
    const Piece& last = pieces_[group.last];
    const double mirrored = pieces_[group.first].advance + last.advance + last.width - logical;
    index = find(group.first, group.last + 1, mirrored);
  }
  return index;
}

std::size_t Model::OffsetAt(double x, double y) const {
  const int row = std::clamp(static_cast<int>(std::floor(y / row_height_)), 0, RowCount() - 1);
  const std::size_t index = PieceInRowAt(row, x);
  const Piece& piece = pieces_[index];
  const std::size_t within =
      shaper_.OffsetAt(ShapeOf(index), x - PieceLeft(index));
  const std::size_t offset = piece.start + std::min(within, piece.end - piece.start);
  // The nearer of the two boundaries around it.
  const std::size_t before = Boundary(offset);
  if (before == offset) return offset;
  const std::size_t after = std::min(NextCharacter(before), piece.end);
  return offset - before <= after - offset ? before : after;
}

// ---- Characters and words ----

std::size_t Model::Boundary(std::size_t offset) const {
  offset = std::min(offset, text_.size());
  if (offset == 0 || offset == text_.size()) return offset;
  const std::size_t paragraph = ParagraphOf(offset);
  const Paragraph& at = paragraphs_[paragraph];
  if (offset == at.start) return offset;
  // Between "\r" and "\n", or inside a line break of two: its start.
  if (offset > at.end) return at.end;
  // Pieces begin on character boundaries: walk from the one before.
  return BoundaryFrom(std::max(at.start, pieces_[PieceAt(offset)].start), offset, at.end);
}

std::size_t Model::BoundaryFrom(std::size_t known, std::size_t offset, std::size_t limit) const {
  std::size_t boundary = known;
  while (boundary < offset) {
    const std::size_t next = ClusterEnd(boundary, limit);
    if (next > offset || next == boundary) break;
    boundary = next;
  }
  return boundary;
}

std::size_t Model::NextCharacter(std::size_t offset) const {
  offset = Boundary(offset);
  if (offset >= text_.size()) return text_.size();
  const Paragraph& paragraph = paragraphs_[ParagraphOf(offset)];
  if (offset >= paragraph.end) {
    const std::size_t next = ParagraphOf(offset) + 1;
    return next < paragraphs_.size() ? paragraphs_[next].start : text_.size();
  }
  return ClusterEnd(offset, paragraph.end);
}

std::size_t Model::PreviousCharacter(std::size_t offset) const {
  offset = Boundary(offset);
  if (offset == 0) return 0;
  const std::size_t paragraph = ParagraphOf(offset);
  if (offset == paragraphs_[paragraph].start) return paragraphs_[paragraph - 1].end;
  return Boundary(offset - 1);
}

std::size_t Model::NextWordStart(std::size_t offset) const {
  offset = Boundary(offset);
  const std::size_t end = paragraphs_[ParagraphOf(offset)].end;
  if (offset >= end) return NextCharacter(offset);  // over the line break
  const WordClass first = WordClassAt(text_, offset);
  if (first != WordClass::Space) {
    while (offset < end && WordClassAt(text_, offset) == first) offset = NextCharacter(offset);
  }
  while (offset < end && WordClassAt(text_, offset) == WordClass::Space) offset = NextCharacter(offset);
  return offset;
}

std::size_t Model::PreviousWordStart(std::size_t offset) const {
  offset = Boundary(offset);
  const std::size_t start = paragraphs_[ParagraphOf(offset)].start;
  if (offset <= start) return PreviousCharacter(offset);  // over the line break
  while (offset > start && WordClassAt(text_, PreviousCharacter(offset)) == WordClass::Space) {
    offset = PreviousCharacter(offset);
  }
  if (offset == start) return start;
  const WordClass word = WordClassAt(text_, PreviousCharacter(offset));
  while (offset > start && WordClassAt(text_, PreviousCharacter(offset)) == word) offset = PreviousCharacter(offset);
  return offset;
}

std::pair<std::size_t, std::size_t> Model::WordAt(std::size_t offset) const {
  offset = Boundary(offset);
  const Paragraph& paragraph = paragraphs_[ParagraphOf(offset)];
  if (paragraph.start == paragraph.end) return {offset, offset};
  // At the end of a paragraph, the word before.
  if (offset >= paragraph.end) offset = PreviousCharacter(paragraph.end);
  const WordClass word = WordClassAt(text_, offset);
  std::size_t start = offset;
  while (start > paragraph.start) {
    const std::size_t before = PreviousCharacter(start);
    if (WordClassAt(text_, before) != word) break;
    start = before;
  }
  std::size_t end = offset;
  while (end < paragraph.end && WordClassAt(text_, end) == word) end = NextCharacter(end);
  return {start, end};
}

std::pair<std::size_t, std::size_t> Model::ParagraphAt(std::size_t offset) const {
  const Paragraph& paragraph = paragraphs_[ParagraphOf(std::min(offset, text_.size()))];
  return {paragraph.start, paragraph.end};
}

std::pair<std::size_t, std::size_t> Model::UnitAt(std::size_t offset, ReadingUnit unit) const {
  offset = Boundary(offset);
  const std::size_t size = text_.size();
  switch (unit) {
    case ReadingUnit::Character:
      return {offset, NextCharacter(offset)};
    case ReadingUnit::Word: {
      // The word keys stop at the start of each word: the next stop, and the one before it.
      const std::size_t next = NextWordStart(offset);
      return {PreviousWordStart(next), next};
    }
    case ReadingUnit::Row: {
      const int row = RowOf(offset);
      return {RowRange(row).first, row + 1 < RowCount() ? RowRange(row + 1).first : size};
    }
    case ReadingUnit::Paragraph: {
      const auto [start, end] = ParagraphAt(offset);
      return {start, NextCharacter(end)};
    }
  }
  return {offset, offset};
}

// ---- Caret and selection ----

std::u16string_view Model::SelectedText() const {
  return std::u16string_view(text_).substr(std::min(anchor_, caret_), std::max(anchor_, caret_) - std::min(anchor_, caret_));
}

bool Model::SetSelection(std::size_t anchor, std::size_t caret) {
  anchor = Boundary(anchor);
  caret = Boundary(caret);
  if (anchor == anchor_ && caret == caret_) return false;
  anchor_ = anchor;
  caret_ = caret;
  return true;
}

void Model::Key(Move move, bool extend) {
  const bool vertical = move == Move::Up || move == Move::Down || move == Move::PageUp || move == Move::PageDown;
  if (vertical && goal_x_ < 0) goal_x_ = CaretX(caret_);
  const int rows_in_view = std::max(1, static_cast<int>(view_height_ / row_height_));
  const auto to_row = [&](int rows) {
    const int row = std::clamp(RowOf(caret_) + rows, 0, RowCount() - 1);
    return OffsetAt(goal_x_, (row + 0.5) * row_height_);
  };
  const bool right_to_left = DirectionAt(caret_) == Direction::RightToLeft;
  const auto forward = [&](bool towards_right) { return towards_right != right_to_left; };
  std::size_t target = caret_;
  switch (move) {
    case Move::Left:
    case Move::Right: {
      const bool ahead = forward(move == Move::Right);
      if (!extend && HasSelection()) {
        target = ahead ? std::max(anchor_, caret_) : std::min(anchor_, caret_);
      } else {
        target = ahead ? NextCharacter(caret_) : PreviousCharacter(caret_);
      }
      break;
    }
    case Move::WordLeft:
    case Move::WordRight:
      target = forward(move == Move::WordRight) ? NextWordStart(caret_) : PreviousWordStart(caret_);
      break;
    case Move::Up:
      target = to_row(-1);
      break;
    case Move::Down:
      target = to_row(1);
      break;
    case Move::PageUp:
      target = to_row(-rows_in_view);
      break;
    case Move::PageDown:
      target = to_row(rows_in_view);
      break;
    case Move::RowStart:
      target = RowRange(RowOf(caret_)).first;
      break;
    case Move::RowEnd:
      target = RowEnd(RowOf(caret_));
      break;
    case Move::TextStart:
      target = 0;
      break;
    case Move::TextEnd:
      target = text_.size();
      break;
  }
  if (!vertical) goal_x_ = -1;
  SetSelection(extend ? anchor_ : target, target);
  Show(caret_);
}

void Model::Press(double x, double y, Unit unit, bool extend) {
  const std::size_t offset = OffsetAt(x, y);
  goal_x_ = -1;
  press_unit_ = unit;
  switch (unit) {
    case Unit::Character:
      pressed_ = {offset, offset};
      SetSelection(extend ? anchor_ : offset, offset);
      break;
    case Unit::Word:
      pressed_ = WordAt(offset);
      SetSelection(pressed_.first, pressed_.second);
      break;
    case Unit::Line:
      pressed_ = ParagraphAt(offset);
      SetSelection(pressed_.first, pressed_.second);
      break;
  }
  Show(caret_);
}

void Model::DragTo(double x, double y) {
  const std::size_t offset = OffsetAt(x, y);
  goal_x_ = -1;
  if (press_unit_ == Unit::Character) {
    SetSelection(anchor_, offset);
  } else {
    const auto reached = press_unit_ == Unit::Word ? WordAt(offset) : ParagraphAt(offset);
    // The first word or line stays selected; the selection grows by whole units from it.
    if (offset < pressed_.first) {
      SetSelection(pressed_.second, reached.first);
    } else {
      SetSelection(pressed_.first, std::max(pressed_.second, reached.second));
    }
  }
  Show(caret_);
}

// ---- The view's scroll ----

bool Model::ScrollTo(double x, double y) {
  x = std::clamp(x, 0.0, std::max(0.0, ContentWidth() - view_width_));
  y = std::clamp(y, 0.0, std::max(0.0, ContentHeight() - view_height_));
  if (x == scroll_x_ && y == scroll_y_) return false;
  scroll_x_ = x;
  scroll_y_ = y;
  return true;
}

bool Model::Show(std::size_t offset) {
  const Box caret = CaretBox(offset);
  double x = scroll_x_;
  double y = scroll_y_;
  if (caret.left < x) x = caret.left;
  if (caret.left + caret.width > x + view_width_) x = caret.left + caret.width - view_width_;
  if (caret.top < y) y = caret.top;
  if (caret.top + caret.height > y + view_height_) y = caret.top + caret.height - view_height_;
  return ScrollTo(x, y);
}

}  // namespace pane
