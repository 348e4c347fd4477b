#include "widgetsets/pane/pane_model.h"

#include <utf8proc.h>

#include <algorithm>
#include <cmath>

#include "widgetsets/pane/characters.h"
#include "widgetsets/pane/cutting.h"

namespace pane {

namespace {

// How far the text is read to find where a piece of a row ends: a window past its start,
// and a character more; for a piece that may have taken in the next cut, a window past
// its end, where FieldPieceEnd looked at the cut it did not take.
std::size_t ReadsUpTo(std::size_t start, std::size_t end) {
  return (end - start <= kLongestFieldPiece ? end : start) + kLongestPiece + 4;
}

}  // namespace

Model::Model(Shaper& shaper) : shaper_(shaper) {
  row_height_ = std::max(1.0, shaper_.RowHeight());
  LayOutFrom(0);
}

// ---- The text ----

void Model::SetText(std::u16string text) {
  text_ = std::move(text);
  // Room to grow: a new text comes as large as it is, and the tick after it would copy all
  // of it to append a character.
  text_.reserve(text_.size() + text_.size() / 2 + kLongestPiece);
  shaper_.TextChanged(text_, 0);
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
  // FIXME: the tick whose character outgrows the room copies the whole text, once each
  // time it doubles: Text() hands out one contiguous string, which every reader uses.
  const std::size_t old_size = text_.size();
  text_.append(tail);
  shaper_.TextChanged(text_, old_size);
  std::size_t last = pieces_.size() - 1;
  // Signs cut off after a run against the paragraph because the text ended there: what
  // comes now may make them part of the run, which is laid out again with them. Such a
  // cut is made only where the run's piece reached the end, so the search back is short.
  // Pieces of signs alone behind the last are laid out again too (what ends a row there may
  // change with what comes), but not behind a piece cut after its tab, unless a run that
  // may take in the signs stands before them.
  const std::size_t laid_out = pieces_[last].end;
  std::size_t run = last;
  while (run > 0 && pieces_[run - 1].paragraph == pieces_[run].paragraph &&
         laid_out - pieces_[run - 1].start <= kLongestPiece && !HasStrong(text_, pieces_[run].start, pieces_[run].end)) {
    --run;
  }
  if (MovesNeighbours(text_, pieces_[run].start, pieces_[run].end)) {
    last = run;
  } else {
    const Direction direction = paragraphs_[pieces_[last].paragraph].direction;
    while (last > run && !CutAfterTab(text_, pieces_[last - 1].start, pieces_[last - 1].end, text_.size(), direction)) {
      --last;
    }
  }
  // On one row a piece's end may read further: each piece that read the old end is cut again.
  while (single_line_ && last > 0 && ReadsUpTo(pieces_[last - 1].start, pieces_[last - 1].end) > laid_out) --last;
  // In a left-to-right paragraph the pieces before stay where they stood, unless a group
  // placed in reverse takes in the pieces laid out again.
  const std::size_t paragraph = pieces_[last].paragraph;
  const Direction direction = paragraphs_[paragraph].direction;
  const bool left_stays = direction == Direction::LeftToRight && pieces_[last].group < 0;
  // The pieces laid out again from the old text alone are shaped as before: their shapes
  // are kept for the layout to take again, and where they stand as they stood, nothing
  // of them changed on screen.
  const std::vector<Piece> before(pieces_.begin() + static_cast<std::ptrdiff_t>(last), pieces_.end());
  for (std::size_t index = last; index < pieces_.size() && pieces_[index].end <= old_size; ++index) {
    if (const auto kept = shapes_.find(index); kept != shapes_.end()) {
      const Piece& piece = pieces_[index];
      reusable_.push_back({piece.start, piece.end, ShapedDirection(index),
                           direction == Direction::LeftToRight && !piece.against ? piece.advance : 0.0,
                           std::move(kept->second.shaped)});
    }
  }
  LayOutFrom(last);
  reusable_.clear();
  const auto stands_as_before = [](const Piece& now, const Piece& then) {
    return now.start == then.start && now.end == then.end && now.advance == then.advance && now.width == then.width &&
           now.row == then.row && now.group < 0 && then.group < 0 && now.against == then.against;
  };
  std::size_t changed = last;
  while (changed < pieces_.size() && changed - last < before.size() &&
         stands_as_before(pieces_[changed], before[changed - last])) {
    ++changed;
  }
  // A mark or a joiner appended may have made the end of the text part of a character.
  anchor_ = Boundary(anchor_);
  caret_ = Boundary(caret_);
  // A paragraph whose direction only now became known was laid out again from its start.
  if (paragraphs_[paragraph].direction != direction) {
    const Piece& first = pieces_[paragraphs_[paragraph].first_piece];
    return {first.row, -std::numeric_limits<double>::infinity(), first.start};
  }
  // Where nothing changed (a high surrogate waits for its pair outside the layout), the
  // last piece is told of, as ever.
  if (changed == pieces_.size()) --changed;
  Damage damage{pieces_[changed].row};
  if (left_stays && pieces_[changed].group < 0) damage.left = pieces_[changed].advance;
  damage.from = pieces_[changed].start;
  return damage;
}

// ---- Editing ----

void Model::SetSingleLine(bool single) {
  if (single == single_line_) return;
  single_line_ = single;
  if (single) wrap_ = false;
  LayOutAgain();
  ScrollTo(scroll_x_, scroll_y_);
}

void Model::Replace(std::size_t from, std::size_t to, std::u16string_view text) {
  to = std::min(to, text_.size());
  from = std::min(from, to);
  if (from == to && text.empty()) return;
  const auto moved = [&](std::size_t offset) {
    if (offset >= to) return offset - (to - from) + text.size();
    return std::min(offset, from);
  };
  // Room to grow by a quarter: a paste of a long text then a keystroke would double its
  // room, and a field keeps its text for as long as it is open.
  const std::size_t size = text_.size() - (to - from) + text.size();
  if (size > text_.capacity()) text_.reserve(size + size / 4);
  const std::size_t old_laid = LaidOutSize();
  if (single_line_ && old_laid > 0) {
    ReplaceInLine(from, to, text);
  } else {
    text_.replace(from, to - from, text);
    shaper_.TextChanged(text_, from);
    if (single_line_) {
      LayOutAgain();
    } else {
      // With paragraphs, from the edited one to the end: the field, the only one that
      // edits, is one paragraph and never wraps, so this costs it nothing.
      std::size_t paragraph = ParagraphOf(from);
      if (paragraph > 0 && from == paragraphs_[paragraph].start) --paragraph;
      Paragraph& edited = paragraphs_[paragraph];
      edited.direction_found = false;
      edited.direction = Direction::LeftToRight;
      edited.scanned = edited.start;
      widest_closed_ = 0;
      if (!wrap_) {
        for (std::size_t closed = 0; closed < paragraph; ++closed) {
          widest_closed_ = std::max(widest_closed_, ParagraphWidth(closed));
        }
      }
      LayOutFrom(edited.first_piece);
    }
  }
  anchor_ = Boundary(moved(anchor_));
  caret_ = Boundary(moved(caret_));
  goal_x_ = -1;
  ScrollTo(scroll_x_, scroll_y_);
}

std::size_t Model::MemoryBytes() const {
  // A node of the map: its value and, as libstdc++ and libc++ lay it out, a colour and
  // three links.
  constexpr std::size_t kShapeNode = sizeof(std::pair<const std::size_t, Shape>) + 4 * sizeof(void*);
  return sizeof(*this) + text_.capacity() * sizeof(char16_t) + pieces_.capacity() * sizeof(Piece) +
         rows_.capacity() * sizeof(std::size_t) + groups_.capacity() * sizeof(Group) +
         paragraphs_.capacity() * sizeof(Paragraph) + shapes_.size() * kShapeNode;
}

std::size_t Model::LaidOutSize() const {
  // A high surrogate that ends the text is half of a character still to come: it waits
  // for its other half outside the layout, so that no cut falls before a character that
  // is not whole yet.
  return !text_.empty() && IsHighSurrogate(text_.back()) ? text_.size() - 1 : text_.size();
}

std::size_t Model::ParagraphEndFrom(std::size_t from, std::size_t size) const {
  return single_line_ ? size : ParagraphEnd(text_, from, size);
}

namespace {

// Whether the character that begins at `at` is drawn with a width of its own, as far as
// its first code point tells: not a mark, a format character (U+200B, U+00AD, ZWJ) or a
// lone surrogate.
bool TakesRoom(std::u16string_view text, std::size_t at) {
  std::size_t length = 0;
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(CodePointAt(text, at, &length)))) {
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_ME:
    case UTF8PROC_CATEGORY_CF:
    case UTF8PROC_CATEGORY_CS:
      return false;
    default:
      return true;
  }
}

}  // namespace

bool Model::CutDrawsTheSame(std::size_t start, std::size_t cut, std::size_t end, Direction direction) const {
  // The cut must be a character boundary, found from the piece's start, which is one,
  // between two characters that take room: pieces of nothing to draw are drawn as one
  // with what stands at their place, so a cut next to them moves what is drawn there.
  std::size_t at = start;
  std::size_t last = start;
  while (at < cut) {
    last = at;
    at = ClusterEnd(at, end);
  }
  if (at != cut || cut == start || cut >= end || !TakesRoom(text_, last) || !TakesRoom(text_, cut)) return false;
  // Pieces of the paragraph's own direction follow each other in order, so a cut between
  // them changes nothing drawn; runs against it and explicit embeddings are cut only
  // where the layout from the start would cut them.
  // FIXME: so inside a long run against the paragraph an edit cuts on (without shaping)
  // until its cuts meet the old ones, which may be the run's end.
  const Direction against = Opposite(direction);
  for (at = start; at < end;) {
    std::size_t length = 0;
    const char32_t code_point = CodePointAt(text_, at, &length);
    if (IsEmbedding(code_point)) return false;
    at += length;
  }
  std::size_t strong_at = start;
  while (const auto strong = FindStrong(text_, &strong_at, end)) {
    if (*strong == against) return false;
  }
  return true;
}

void Model::ReplaceInLine(std::size_t from, std::size_t to, std::u16string_view text) {
  // The pieces whose cuts read the edited text: where a piece ends depends on its text up
  // to a window past it (ReadsUpTo), and on the character before the edit.
  std::size_t first = PieceAt(from > 0 ? from - 1 : 0);
  while (first > 0 && ReadsUpTo(pieces_[first - 1].start, pieces_[first - 1].end) > from) --first;
  const std::ptrdiff_t delta = static_cast<std::ptrdiff_t>(text.size()) - static_cast<std::ptrdiff_t>(to - from);
  Paragraph& line = paragraphs_[0];
  // Where the first strong character begins (it ends at `scanned`).
  std::size_t strong_start = line.scanned;
  if (line.direction_found) {
    const bool pair = line.scanned >= 2 && IsLowSurrogate(text_[line.scanned - 1]) &&
                      IsHighSurrogate(text_[line.scanned - 2]);
    strong_start -= pair ? 2 : 1;
  }
  text_.replace(from, to - from, text);
  shaper_.TextChanged(text_, from);
  const std::size_t size = LaidOutSize();
  // A search for a strong character goes by code points from the text's start. An edit
  // may join or part the halves of a surrogate pair on either side of it (a lone half
  // reads as a letter): the search starts again at a high surrogate before the edit, and
  // goes on to the unit after the new text.
  const auto code_point_start = [&](std::size_t at) { return at > 0 && IsHighSurrogate(text_[at - 1]) ? at - 1 : at; };
  const std::size_t inserted_end = std::min(from + text.size() + 1, size);

  // The direction: the first strong character may have gone, or one may have come before it.
  const Direction before = line.direction;
  line.end = size;
  if (!line.direction_found) {
    // Nothing strong before the edit or after it: only the new text may hold one.
    std::size_t at = code_point_start(from);
    if (const auto strong = FindStrong(text_, &at, inserted_end)) {
      line.direction = *strong;
      line.direction_found = true;
      line.scanned = at;
    } else {
      line.scanned = size;
    }
  } else if (from < line.scanned) {
    std::size_t at = code_point_start(from);
    if (to < strong_start) {
      // The first strong character stays, moved, unless the new text holds one before it.
      line.scanned = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(line.scanned) + delta);
      if (const auto strong = FindStrong(text_, &at, inserted_end)) {
        line.direction = *strong;
        line.scanned = at;
      }
    } else {
      line.direction_found = false;
      line.direction = Direction::LeftToRight;
      line.scanned = code_point_start(std::min(from, strong_start));
      FindDirection(line);
    }
  }
  if (line.direction != before || size == 0) {
    LayOutAgain();
    return;
  }

  // Lays the edited stretch out again, its widths estimated, until a piece of the old
  // layout begins where the new one has come to: from there on, the old pieces are kept,
  // moved, with their widths.
  std::size_t kept = first;  // the first old piece after the edit that may be kept
  std::vector<Piece> fresh;
  std::size_t at = pieces_[first].start;
  double advance = pieces_[first].advance;
  bool joined = false;
  const auto moved_start = [&](std::size_t index) {
    return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(pieces_[index].start) + delta);
  };
  while (at < size) {
    while (kept < pieces_.size() && (pieces_[kept].start < to || moved_start(kept) < at)) ++kept;
    std::size_t cut = FieldPieceEnd(text_, at, size, line.direction);
    if (kept < pieces_.size()) {
      const std::size_t old_start = moved_start(kept);
      if (old_start == at) {
        joined = true;
        break;
      }
      if (old_start < cut && !pieces_[kept].against &&
          CutDrawsTheSame(at, old_start, moved_start(kept) + (pieces_[kept].end - pieces_[kept].start), line.direction)) {
        cut = old_start;
      }
    }
    const double width = Estimate(at, cut);
    fresh.push_back({at, cut, advance, width, 0, -1, 0, RunsAgainst(text_, at, cut, line.direction), false});
    advance += width;
    at = cut;
  }
  if (!joined) kept = pieces_.size();

  // The old pieces from `kept` on move by the edit's length and by the change in width
  // before them; their shapes stay theirs.
  const std::ptrdiff_t index_shift = static_cast<std::ptrdiff_t>(fresh.size()) - static_cast<std::ptrdiff_t>(kept - first);
  for (std::size_t index = kept; index < pieces_.size(); ++index) {
    Piece& piece = pieces_[index];
    piece.start = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(piece.start) + delta);
    piece.end = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(piece.end) + delta);
  }
  std::map<std::size_t, Shape> shapes;
  for (auto& [index, shape] : shapes_) {
    if (index < first) {
      shapes.emplace(index, std::move(shape));
    } else if (index >= kept) {
      shapes.emplace(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(index) + index_shift), std::move(shape));
    }
  }
  shapes_ = std::move(shapes);
  pieces_.erase(pieces_.begin() + static_cast<std::ptrdiff_t>(first), pieces_.begin() + static_cast<std::ptrdiff_t>(kept));
  pieces_.insert(pieces_.begin() + static_cast<std::ptrdiff_t>(first), fresh.begin(), fresh.end());
  SumAdvances(first + fresh.size(), first + fresh.size());
  // Without a run against the paragraph there is no group to mend.
  const bool joins_runs = first > 0 && first < pieces_.size() && pieces_[first - 1].against && pieces_[first].against;
  if (!groups_.empty() || joins_runs ||
      std::any_of(fresh.begin(), fresh.end(), [](const Piece& piece) { return piece.against; })) {
    RebuildGroups();
  }
}

void Model::RebuildGroups() {
  groups_.clear();
  for (Piece& piece : pieces_) piece.group = -1;
  for (std::size_t index = 1; index < pieces_.size(); ++index) JoinGroup(index);
}

void Model::JoinGroup(std::size_t index) {
  Piece& piece = pieces_[index];
  if (!piece.against || index == 0) return;
  Piece& before = pieces_[index - 1];
  if (!before.against || before.row != piece.row || before.paragraph != piece.paragraph) return;
  if (before.group < 0) {
    before.group = static_cast<std::int32_t>(groups_.size());
    groups_.push_back({index - 1, index});
  } else {
    groups_.back().last = index;
  }
  piece.group = before.group;
}

// ---- Layout ----

void Model::SetWordWrap(bool wrap) {
  if (single_line_) wrap = false;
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
  Settle();
}

void Model::LayOutFrom(std::size_t first) {
  const std::size_t size = LaidOutSize();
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
    open.end = ParagraphEndFrom(std::max(pieces_[first].start, open.start), size);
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
    const std::size_t end = ParagraphEndFrom(from, size);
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
  // Where the shaper measures a piece's tabs from: in a left-to-right paragraph, a piece
  // of its direction begins `at` into its row, where the whole row's tab stops lie.
  const auto tabs_left = [&](std::size_t start, std::size_t stop, double at) {
    return direction == Direction::LeftToRight && shaped_direction(start, stop) == direction ? at : 0.0;
  };
  const auto shape = [&](std::size_t start, std::size_t stop, double at) -> std::unique_ptr<ShapedPiece> {
    for (Reusable& kept : reusable_) {
      if (kept.start == start && kept.end == stop && kept.shaped && kept.direction == shaped_direction(start, stop) &&
          kept.tabs_left == tabs_left(start, stop, at)) {
        return std::move(kept.shaped);
      }
    }
    return shaper_.ShapeInRow(std::u16string_view(text_).substr(start, stop - start), shaped_direction(start, stop),
                              tabs_left(start, stop, at));
  };
  // The shaper is told of the text ahead a stretch at a time, each long enough for many
  // pieces and beginning where a piece does.
  std::size_t ahead_end = from;
  while (from < end) {
    if (from + kLongestPiece > ahead_end && ahead_end < end) {
      ahead_end = std::min(end, from + kShapedAhead);
      shaper_.ShapeAhead(std::u16string_view(text_).substr(from, ahead_end - from), direction);
    }
    if (single_line_) {
      const std::size_t cut = FieldPieceEnd(text_, from, end, direction);
      // On one row only what is in view is shaped (Settle); the rest is estimated.
      const double estimate = Estimate(from, cut);
      AddPiece(paragraph, from, cut, row, advance, nullptr, estimate);
      advance += estimate;
      from = cut;
      continue;
    }
    std::size_t cut = JoinedPieceEnd(text_, from, end, direction);
    std::unique_ptr<ShapedPiece> shaped = shape(from, cut, advance);
    if (wrap_ && advance + shaped->Width() > view_width_) {
      // Of a piece that does not fit, the cuts joined in it that fit stay in the row, as
      // they would apart; a tab that ends one hangs past the row's edge where it begins
      // inside the row, as it does in a layout of the whole row. Joined cuts run left to
      // right, so a cut's right edge is the caret's x after it.
      std::size_t fit = from;
      std::size_t next = PieceEnd(text_, from, end, direction);
      bool hangs = false;
      while (true) {
        const bool fits = next < cut && advance + shaper_.CaretX(*shaped, next - from) <= view_width_;
        hangs = !fits && CutAfterTab(text_, fit, next, end, direction) &&
                advance + shaper_.CaretX(*shaped, next - 1 - from) <= view_width_;
        if (!fits && !hangs) break;
        fit = next;
        if (hangs || fit == cut) break;
        next = PieceEnd(text_, fit, end, direction);
      }
      if (hangs || fit > from) {
        // The cut after those that fit is broken where the row ends, as below; where all
        // of it fits after all (its spaces hang), the row goes on after it, and after a
        // tab that hangs, the next piece begins past the edge, and so the next row.
        bool row_ends = false;
        if (!hangs) {
          const double fit_left = advance + shaper_.CaretX(*shaped, fit - from);
          const std::size_t fits = shaper_.RowBreakInRow(std::u16string_view(text_).substr(fit, next - fit),
                                                         view_width_ - fit_left, direction, false,
                                                         tabs_left(fit, next, fit_left));
          row_ends = fits < next - fit;
          fit = !row_ends ? next : fits == 0 ? fit : BoundaryFrom(fit, fit + fits, next);
        }
        if (fit != cut) shaped = shape(from, fit, advance);
        const double width = shaped->Width();
        AddPiece(paragraph, from, fit, row, advance, std::move(shaped));
        advance += width;
        from = fit;
        if (row_ends) {
          ++row;
          advance = 0;
        }
        continue;
      }
      // Not even the first cut fits: it is broken as any piece.
      if (next < cut) {
        cut = next;
        shaped = shape(from, cut, advance);
      }
    }
    if (wrap_ && advance + shaped->Width() > view_width_) {
      // Whatever of it fits in what is left of the row, up to a break opportunity; on an
      // empty row, a word wider than the pane is broken anywhere.
      const bool empty_row = advance == 0;
      const std::size_t fits = shaper_.ShapedRowBreak(*shaped, std::u16string_view(text_).substr(from, cut - from),
                                                      view_width_ - advance, shaped_direction(from, cut), empty_row,
                                                      tabs_left(from, cut, advance));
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
        AddPiece(paragraph, from, cut, row, advance, shape(from, cut, advance));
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
                     std::unique_ptr<ShapedPiece> shaped, double estimate) {
  const std::size_t index = pieces_.size();
  const bool against = RunsAgainst(text_, start, end, paragraphs_[paragraph].direction);
  const double width = shaped ? shaped->Width() : estimate;
  pieces_.push_back(
      {start, end, advance, width, row, -1, static_cast<std::uint32_t>(paragraph), against, shaped || start == end});
  // Kept: the pane draws the piece just laid out, and a tick asks for the caret in it.
  if (shaped && keep_shapes_) Keep(index, std::move(shaped));
  if (rows_.size() <= static_cast<std::size_t>(row)) rows_.push_back(index);
  JoinGroup(index);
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
  // As LayOutParagraph shaped it: its tabs measured from its row's start.
  const Piece& placed = pieces_[piece];
  const bool tabs_in_row = !single_line_ && paragraphs_[placed.paragraph].direction == Direction::LeftToRight &&
                           !placed.against;
  Keep(piece, shaper_.ShapeInRow(TextOf(piece), ShapedDirection(piece), tabs_in_row ? placed.advance : 0.0));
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

PlacedPiece Model::PieceHolding(std::size_t offset) const {
  const std::size_t index = PieceAt(offset);
  const Piece& piece = pieces_[index];
  return {index, piece.start, piece.end, ShapedDirection(index), PieceLeft(index), piece.row * row_height_, piece.width};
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

std::vector<std::pair<double, double>> Model::SelectedSpans(const PlacedPiece& piece) const {
  std::vector<std::pair<double, double>> spans;
  const std::size_t from = std::max(std::min(anchor_, caret_), piece.start);
  const std::size_t to = std::min(std::max(anchor_, caret_), piece.end);
  if (from >= to) return spans;
  if (from == piece.start && to == piece.end) return {{piece.left, piece.left + piece.width}};
  const ShapedPiece& shaped = ShapeOf(piece.index);
  for (std::size_t at = from; at < to;) {
    const std::size_t next = std::min(NextCharacter(at), to);
    const auto [low, high] = shaper_.CharacterSpan(shaped, at - piece.start, next - piece.start);
    if (high > low) spans.emplace_back(piece.left + low, piece.left + high);
    at = next;
  }
  std::sort(spans.begin(), spans.end());
  std::size_t joined = 0;
  for (std::size_t i = 1; i < spans.size(); ++i) {
    if (spans[i].first <= spans[joined].second) {
      spans[joined].second = std::max(spans[joined].second, spans[i].second);
    } else {
      spans[++joined] = spans[i];
    }
  }
  if (!spans.empty()) spans.resize(joined + 1);
  return spans;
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
  std::size_t found = Boundary(offset);
  if (found != offset) {
    const std::size_t after = std::min(NextCharacter(found), piece.end);
    if (after - offset < offset - found) found = after;
  }
  // Where a row wraps, its end is the next row's start, and a caret there stands on the
  // next row: the row's last stop is the one before.
  const std::size_t last = RowPieceEnd(row) - 1;
  const bool wrapped = last + 1 < pieces_.size() && pieces_[last + 1].start == pieces_[last].end;
  if (wrapped && found == pieces_[last].end && found > pieces_[RowFirstPiece(row)].start) return PreviousCharacter(found);
  return found;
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
  const double old_x = scroll_x_;
  const double old_y = scroll_y_;
  scroll_x_ = std::clamp(x, 0.0, std::max(0.0, ContentWidth() - view_width_));
  scroll_y_ = std::clamp(y, 0.0, std::max(0.0, ContentHeight() - view_height_));
  Settle();
  return scroll_x_ != old_x || scroll_y_ != old_y;
}

bool Model::Show(std::size_t offset) {
  const double old_x = scroll_x_;
  const double old_y = scroll_y_;
  // On one row the pieces that come into view are shaped, which may move the caret
  // again: a few rounds, each with more of the view exact.
  for (int round = 0; round < 8; ++round) {
    const Box caret = CaretBox(offset);
    double x = scroll_x_;
    double y = scroll_y_;
    if (caret.left < x) x = caret.left;
    if (caret.left + caret.width > x + view_width_) x = caret.left + caret.width - view_width_;
    if (caret.top < y) y = caret.top;
    if (caret.top + caret.height > y + view_height_) y = caret.top + caret.height - view_height_;
    if (!ScrollTo(x, y) || !single_line_) break;
  }
  return scroll_x_ != old_x || scroll_y_ != old_y;
}

// ---- Shaping on one row, as far as the view reaches ----

void Model::SumAdvances(std::size_t from, std::size_t widths_end) {
  // Summed one after the other, as a layout from the start sums them, so that a row
  // shaped bit by bit places its pieces exactly where one shaped at once does.
  // Past the widths that changed, where one comes out as it was, so do all after it:
  // they were summed from it.
  if (from == 0 && !pieces_.empty()) pieces_[0].advance = 0;
  for (std::size_t index = std::max<std::size_t>(from, 1); index < pieces_.size(); ++index) {
    const double advance = pieces_[index - 1].advance + pieces_[index - 1].width;
    if (advance == pieces_[index].advance && index >= widths_end) break;
    pieces_[index].advance = advance;
  }
}

double Model::Estimate(std::size_t start, std::size_t end) const {
  const double per_unit = units_measured_ > 0 ? width_measured_ / static_cast<double>(units_measured_) : row_height_ / 2;
  return per_unit * static_cast<double>(end - start);
}

void Model::Settle() {
  if (!single_line_ || pieces_.empty()) return;
  const Direction direction = paragraphs_[0].direction;
  for (int round = 0; round < 64; ++round) {
    // The view in the row's own terms: distances from its starting edge.
    double low = scroll_x_;
    double high = scroll_x_ + view_width_;
    if (direction == Direction::RightToLeft) {
      const double edge = std::max(view_width_, ParagraphWidth(0));
      low = edge - high;
      high = edge - scroll_x_;
    }
    // The first piece that reaches the view (pieces of nothing to draw at its edge too).
    const auto it = std::partition_point(pieces_.begin(), pieces_.end() - 1,
                                         [low](const Piece& piece) { return piece.advance + piece.width < low; });
    std::size_t first = static_cast<std::size_t>(it - pieces_.begin());
    // A group placed in reverse is shaped whole: where its members stand depends on all of them.
    // FIXME: so a long run against the paragraph (a Hebrew text after one Latin word) is
    // shaped all at once when any of it comes into view; estimating a group's members
    // from its far end would need the group's width kept apart.
    if (pieces_[first].group >= 0) first = groups_[static_cast<std::size_t>(pieces_[first].group)].first;
    std::size_t last = first;
    while (last < pieces_.size() && (pieces_[last].advance <= high || (pieces_[last].group >= 0 && last > first &&
                                                                     pieces_[last].group == pieces_[last - 1].group))) {
      ++last;
    }
    bool any = false;
    for (std::size_t index = first; index < last && !any; ++index) any = !pieces_[index].exact;
    if (!any) return;
    // The piece at the view's centre stays where it is on screen: the view is kept still
    // where pieces on either side of it change width.
    const double middle = (low + high) / 2;
    const std::size_t centre = static_cast<std::size_t>(
        std::partition_point(pieces_.begin(), pieces_.end() - 1,
                             [middle](const Piece& piece) { return piece.advance + piece.width < middle; }) -
        pieces_.begin());
    const auto start_edge = [&] {
      const double left = PieceLeft(centre);
      return direction == Direction::LeftToRight ? left : left + pieces_[centre].width;
    };
    const double before = start_edge();
    for (std::size_t index = first; index < last; ++index) {
      Piece& piece = pieces_[index];
      if (piece.exact) continue;
      const double width = ShapeOf(index).Width();
      width_measured_ += width;
      units_measured_ += piece.end - piece.start;
      piece.width = width;
      piece.exact = true;
    }
    SumAdvances(first + 1, last);
    scroll_x_ += start_edge() - before;
    scroll_x_ = std::clamp(scroll_x_, 0.0, std::max(0.0, ContentWidth() - view_width_));
  }
}

}  // namespace pane
