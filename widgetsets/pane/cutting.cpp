#include "widgetsets/pane/cutting.h"

#include <utf8proc.h>

#include <algorithm>
#include <iterator>

#include "widgetsets/pane/characters.h"

namespace pane {

namespace {

const utf8proc_property_t& PropertyOf(char32_t code_point) {
  return *utf8proc_get_property(static_cast<utf8proc_int32_t>(code_point));
}

// Which way a strong character writes; none for every other.
enum class Strong : unsigned char { None, LeftToRight, RightToLeft };

Strong StrongOf(char32_t code_point) {
  switch (PropertyOf(code_point).bidi_class) {
    case UTF8PROC_BIDI_CLASS_L:
      return Strong::LeftToRight;
    case UTF8PROC_BIDI_CLASS_R:
    case UTF8PROC_BIDI_CLASS_AL:
      return Strong::RightToLeft;
    default:
      return Strong::None;
  }
}

Strong StrongOf(Direction direction) {
  return direction == Direction::LeftToRight ? Strong::LeftToRight : Strong::RightToLeft;
}

bool IsSpace(char32_t code_point) {
  const auto bidi = PropertyOf(code_point).bidi_class;
  return bidi == UTF8PROC_BIDI_CLASS_WS || bidi == UTF8PROC_BIDI_CLASS_S;
}

// Follows where the signs and spaces after a run begin, a code point at a time: letters
// and numbers make the run, a "%" or "$" after a number and marks and format characters
// go with what they follow, and the rest (spaces, signs) come after it.
struct RunEnd {
  bool in_run = false;
  bool after_number = false;
  std::size_t neutrals_from = 0;  // where the signs after the last run begin; 0 before any

  void Take(utf8proc_propval_t bidi, std::size_t at, bool starts_character) {
    switch (bidi) {
      case UTF8PROC_BIDI_CLASS_L:
      case UTF8PROC_BIDI_CLASS_R:
      case UTF8PROC_BIDI_CLASS_AL:
        in_run = true;
        after_number = false;
        return;
      case UTF8PROC_BIDI_CLASS_EN:
      case UTF8PROC_BIDI_CLASS_AN:
        in_run = true;
        after_number = true;
        return;
      case UTF8PROC_BIDI_CLASS_ET:
        if (after_number) return;
        break;
      case UTF8PROC_BIDI_CLASS_NSM:
      case UTF8PROC_BIDI_CLASS_BN:
        return;
      default:
        break;
    }
    // A sign that is part of the character before it (an emoji modifier after a letter)
    // stays with it.
    if (!starts_character) return;
    if (in_run) neutrals_from = at;
    in_run = false;
    after_number = false;
  }
};

// +1 for a character that opens an explicit embedding, override or isolate, -1 for one
// that closes it.
int EmbeddingStep(char32_t code_point) {
  if ((code_point >= 0x202A && code_point <= 0x202B) || (code_point >= 0x202D && code_point <= 0x202E) ||
      (code_point >= 0x2066 && code_point <= 0x2068)) {
    return 1;
  }
  if (code_point == 0x202C || code_point == 0x2069) return -1;
  return 0;
}

// Whether a character that begins with this code point is an emoji or a flag: drawn from a
// font of its own, it shapes alone as it shapes between its neighbours.
bool IsEmoji(char32_t code_point) {
  const auto boundclass = PropertyOf(code_point).boundclass;
  return boundclass == UTF8PROC_BOUNDCLASS_EXTENDED_PICTOGRAPHIC || boundclass == UTF8PROC_BOUNDCLASS_REGIONAL_INDICATOR;
}

// Whether a code point is an ideograph or a kana that may end a line before or after any
// other such (neither a small kana nor the prolonged sound mark, which never begin one;
// no punctuation): between two of them a line breaks as it may between two emoji, and
// each is shaped alone as in its line.
bool IsIdeograph(char32_t code_point) {
  if ((code_point >= 0x3400 && code_point <= 0x4DBF) || (code_point >= 0x4E00 && code_point <= 0x9FFF) ||
      (code_point >= 0xF900 && code_point <= 0xFAFF) || (code_point >= 0x20000 && code_point <= 0x3FFFD)) {
    return true;
  }
  // Hiragana and katakana, but for their small letters.
  static constexpr char16_t kSmallKana[] = {0x3041, 0x3043, 0x3045, 0x3047, 0x3049, 0x3063, 0x3083, 0x3085,
                                            0x3087, 0x308E, 0x3095, 0x3096, 0x30A1, 0x30A3, 0x30A5, 0x30A7,
                                            0x30A9, 0x30C3, 0x30E3, 0x30E5, 0x30E7, 0x30EE, 0x30F5, 0x30F6};
  if ((code_point >= 0x3041 && code_point <= 0x3096) || (code_point >= 0x30A1 && code_point <= 0x30FA)) {
    return std::find(std::begin(kSmallKana), std::end(kSmallKana), code_point) == std::end(kSmallKana);
  }
  return false;
}

// Whether a row may break between a tab and this code point, which begins a piece of its
// own after the tab: another tab, a Latin letter, a digit, an ideograph or kana (no sign,
// space or mark, which keep to the tab). A piece that ends after a tab ends on a tab stop,
// so the tabs in the next piece keep the stops they had in the piece that held both.
bool BeginsAfterTab(char32_t code_point) {
  if (code_point == u'\t' || (code_point >= u'0' && code_point <= u'9') || IsIdeograph(code_point)) return true;
  const auto category = PropertyOf(code_point).category;
  const bool letter = category == UTF8PROC_CATEGORY_LU || category == UTF8PROC_CATEGORY_LL ||
                      category == UTF8PROC_CATEGORY_LT || category == UTF8PROC_CATEGORY_LO;
  return letter && code_point < 0x250;
}

// Whether a code point may move what stands around it in a left-to-right paragraph: a
// right-to-left letter, an Arabic digit, an explicit embedding or isolate.
bool MovesNeighbours(char32_t code_point) {
  switch (PropertyOf(code_point).bidi_class) {
    case UTF8PROC_BIDI_CLASS_R:
    case UTF8PROC_BIDI_CLASS_AL:
    case UTF8PROC_BIDI_CLASS_AN:
      return true;
    default:
      return EmbeddingStep(code_point) != 0;
  }
}

}  // namespace

std::optional<Direction> FindStrong(std::u16string_view text, std::size_t* at, std::size_t end) {
  while (*at < end) {
    std::size_t length = 0;
    const Strong strong = StrongOf(CodePointAt(text, *at, &length));
    *at += length;
    if (strong != Strong::None) return strong == Strong::RightToLeft ? Direction::RightToLeft : Direction::LeftToRight;
  }
  return std::nullopt;
}

namespace {

// PieceEnd, telling whether it cut between two ideographs or kana or after a tab, where
// the pieces on both sides may be shaped as one (JoinedPieceEnd).
std::size_t CutEnd(std::u16string_view text, std::size_t from, std::size_t end, Direction paragraph, bool* joinable) {
  *joinable = false;
  const std::size_t limit = from + kLongestPiece;
  const std::size_t scan_end = std::min(end, limit + 1);
  const Strong against = StrongOf(Opposite(paragraph));
  Strong last_strong = Strong::None;
  bool after_space = false;
  int depth = 0;
  std::size_t last_place = 0;
  char32_t before = 0;
  // Where the signs and spaces after the last run begin: between a run against the
  // paragraph and what comes back to its direction they go the paragraph's way, as after
  // a run that ends the paragraph. Numbers, a "%" after one, and marks stay in the run.
  RunEnd run;
  utf8proc_int32_t grapheme_state = 0;
  // Between two emoji of a left-to-right paragraph a piece ends, so that a tick shapes only
  // the emoji it writes, while nothing before in the piece may reorder them (the emoji
  // take the direction of what is around them).
  char32_t cluster_first = 0;  // the first code point of the character before `at`
  bool moved = false;          // whether text[from, at) holds a code point that moves its neighbours
  bool emoji_first = false;    // whether the piece begins with an emoji
  std::size_t at = from;
  while (at < scan_end) {
    std::size_t length = 0;
    const char32_t code_point = CodePointAt(text, at, &length);
    const Strong strong = StrongOf(code_point);
    // Whether a character begins here: marks, joiners and letters such as U+FF9E, which
    // joins the space before it, do not begin one.
    const bool breaks = at == from || utf8proc_grapheme_break_stateful(static_cast<utf8proc_int32_t>(before),
                                                                      static_cast<utf8proc_int32_t>(code_point),
                                                                      &grapheme_state);
    if (paragraph == Direction::LeftToRight && at > from && at <= limit && breaks && depth == 0) {
      if (!moved && IsEmoji(cluster_first) && IsEmoji(code_point)) return at;
      // So between two ideographs or kana: a tick shapes and breaks only the one it writes.
      // And after a tab: a piece of tabs is not laid out again as it grows (CutAfterTab).
      if (!moved && ((IsIdeograph(cluster_first) && IsIdeograph(code_point)) ||
                     (before == u'\t' && BeginsAfterTab(code_point)))) {
        *joinable = true;
        return at;
      }
      // After emoji a run that could reorder them begins a piece of its own: they keep
      // the paragraph's direction, as in the whole line after the emoji before them.
      if (emoji_first && MovesNeighbours(code_point)) return at;
    }
    if (at > from && at <= limit && after_space && strong != Strong::None && last_strong != Strong::None &&
        depth == 0 && breaks) {
      // White space between two strong characters: a place to cut. Where the direction
      // changes, the piece ends there, so that no piece mixes a run with what it runs
      // against; where a run against the paragraph ends, before the signs after it.
      if (strong != last_strong) {
        return last_strong == against && !run.in_run && run.neutrals_from > from ? run.neutrals_from : at;
      }
      last_place = at;
    }
    if (strong != Strong::None) last_strong = strong;
    run.Take(PropertyOf(code_point).bidi_class, at, breaks);
    after_space = IsSpace(code_point);
    depth = std::max(0, depth + EmbeddingStep(code_point));
    if (breaks) cluster_first = code_point;
    if (at == from) emoji_first = IsEmoji(code_point);
    moved = moved || MovesNeighbours(code_point);
    before = code_point;
    at += length;
  }
  if (end - from <= kLongestPiece) {
    // The paragraph's end: signs after a run against it go its way. At the end of the
    // text the next character may still join them to the run: Append lays the run out again.
    if (last_strong == against && depth == 0 && !run.in_run && run.neutrals_from > from) return run.neutrals_from;
    return end;
  }
  if (last_place != 0) return last_place;
  // No place in the window: the last character boundary that fits, or the end of a
  // character longer than a piece.
  std::size_t cut = ClusterEnd(text, from, end);
  while (cut < end) {
    const std::size_t next = ClusterEnd(text, cut, end);
    if (next > limit) break;
    cut = next;
  }
  return cut;
}

}  // namespace

bool MovesNeighbours(std::u16string_view text, std::size_t start, std::size_t end) {
  for (std::size_t at = start; at < end;) {
    std::size_t length = 0;
    if (MovesNeighbours(CodePointAt(text, at, &length))) return true;
    at += length;
  }
  return false;
}

std::size_t PieceEnd(std::u16string_view text, std::size_t from, std::size_t end, Direction paragraph) {
  bool joinable = false;
  return CutEnd(text, from, end, paragraph, &joinable);
}

std::size_t JoinedPieceEnd(std::u16string_view text, std::size_t from, std::size_t end, Direction paragraph) {
  bool joinable = false;
  std::size_t cut = CutEnd(text, from, end, paragraph, &joinable);
  // The pieces joined hold nothing that moves its neighbours (a cut between ideographs or
  // after a tab is made only where the piece before has none), so they draw in one left-
  // to-right run as apart. A piece that reaches the paragraph's end is the last, laid out
  // again as the text grows; any other cut found past `cut` lies before what was read, so
  // the join does not change as the paragraph grows.
  while (joinable && cut < end) {
    // A tab before another is cut after, as CutEnd would find it (a row of tabs is joined
    // again from each row's start).
    const bool tabs = text[cut] == u'\t' && cut + 1 < end && text[cut + 1] == u'\t';
    const std::size_t next = tabs ? cut + 1 : CutEnd(text, cut, end, paragraph, &joinable);
    if (next - from > kLongestJoinedPiece || (!joinable && (next != end || MovesNeighbours(text, cut, next)))) break;
    cut = next;
  }
  return cut;
}

namespace {

// How a piece runs, as far as joining it with its neighbours goes.
enum class Run : unsigned char { Own, Against, Embedded };

Run RunOf(std::u16string_view text, std::size_t start, std::size_t end, Direction paragraph) {
  for (std::size_t at = start; at < end;) {
    std::size_t length = 0;
    if (EmbeddingStep(CodePointAt(text, at, &length)) != 0) return Run::Embedded;
    at += length;
  }
  return RunsAgainst(text, start, end, paragraph) ? Run::Against : Run::Own;
}

}  // namespace

std::size_t FieldPieceEnd(std::u16string_view text, std::size_t from, std::size_t end, Direction paragraph) {
  std::size_t cut = PieceEnd(text, from, end, paragraph);
  if (cut - from >= kLongestFieldPiece) return cut;
  const Run run = RunOf(text, from, cut, paragraph);
  if (run == Run::Embedded) return cut;
  while (cut < end) {
    const std::size_t next = PieceEnd(text, cut, end, paragraph);
    if (next - from > kLongestFieldPiece || RunOf(text, cut, next, paragraph) != run) break;
    cut = next;
  }
  return cut;
}

bool IsEmbedding(char32_t code_point) { return EmbeddingStep(code_point) != 0; }

bool CutAfterTab(std::u16string_view text, std::size_t start, std::size_t end, std::size_t paragraph_end,
                 Direction paragraph) {
  if (paragraph != Direction::LeftToRight || end <= start || text[end - 1] != u'\t') return false;
  std::size_t length = 0;
  if (end < paragraph_end && !BeginsAfterTab(CodePointAt(text, end, &length))) return false;
  return !MovesNeighbours(text, start, end);
}

bool HasStrong(std::u16string_view text, std::size_t start, std::size_t end) {
  for (std::size_t at = start; at < end;) {
    std::size_t length = 0;
    if (StrongOf(CodePointAt(text, at, &length)) != Strong::None) return true;
    at += length;
  }
  return false;
}

bool RunsAgainst(std::u16string_view text, std::size_t start, std::size_t end, Direction paragraph) {
  const Strong own = StrongOf(paragraph);
  bool against = false;
  for (std::size_t at = start; at < end;) {
    std::size_t length = 0;
    const char32_t code_point = CodePointAt(text, at, &length);
    if (EmbeddingStep(code_point) != 0) return false;
    const Strong strong = StrongOf(code_point);
    if (strong == own) return false;
    if (strong != Strong::None) against = true;
    at += length;
  }
  return against;
}

}  // namespace pane
