// What the pane's fuzzers check of a model after every step: it holds the text written,
// caret and anchor are character boundaries, the selection is the text between them, and
// the pieces drawn, row by row with the line breaks between paragraphs, make the text
// written; and the rows and stretches drawn, to compare with a model given the whole
// text at once. Also the text the fuzzers write.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/fake_shaper.h"
#include "widgetsets/pane/pane_model.h"

namespace pane_checks {

inline void Require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "pane fuzzer: %s\n", what);
  std::abort();
}

// Text to write: any UTF-16, long lines of hard pieces, or one character of those easy to
// get wrong.
inline std::u16string TextFrom(FuzzedDataProvider& data) {
  switch (data.ConsumeIntegralInRange(0, 2)) {
    case 0: {  // UTF-16 units as they come: lone surrogates too
      std::u16string units;
      const int count = data.ConsumeIntegralInRange(0, 24);
      for (int i = 0; i < count; ++i) units += data.ConsumeIntegral<char16_t>();
      return units;
    }
    case 1: {  // a very long line: one hard piece many times
      static constexpr std::u16string_view kParts[] = {u"ab ", u"\u05e9\u05dc\u05d5\u05dd ", u"\u200b", u"\u00ad",
                                                       u"x", u"\u0645\u0631 ", u"12 "};
      const std::u16string_view part = kParts[data.ConsumeIntegralInRange<std::size_t>(0, std::size(kParts) - 1)];
      std::u16string text;
      for (int i = data.ConsumeIntegralInRange(1, 120); i > 0; --i) text += part;
      return text;
    }
    default: {  // one of the characters that are easy to get wrong
      static constexpr std::u16string_view kHard[] = {
          u"\r", u"\n", u"\r\n", u"\u2028", u"\u2029", u"\t", u" ", u"\u0301", u"\u200D", u"\u202E", u"\u2067",
          u"\u2069", u"\U0001F468\u200D\U0001F469", u"\U0001F1EB", u"\U0001F1EB\U0001F1F7",
          u"\u0645\u0631\u062D\u0628\u0627", u"\u05e9\u05dc\u05d5\u05dd", u"abc", u"123",
          u"\u0928\u092E\u0938\u094D\u0924\u0947", u"\xD800", u"\xDC00", std::u16string_view(u"\0", 1)};
      return std::u16string(kHard[data.ConsumeIntegralInRange<std::size_t>(0, std::size(kHard) - 1)]);
    }
  }
}

// The rows, and the stretches of text drawn side by side in them: what a reader sees.
// Where a piece is cut may differ between a text laid out whole and one that grew or was
// edited, at places where a cut changes nothing drawn, so neighbouring pieces are joined
// first: those that follow each other in the text, or with only what takes no room
// between them (pieces of nothing to draw are passed over where they stand), and touch.
inline std::string Layout(const pane::Model& model) {
  pane::FakeShaper ruler;
  const std::u16string& text = model.Text();
  const auto takes_no_room = [&](std::size_t from, std::size_t to) {
    return from == to || (from < to && ruler.Shape(std::u16string_view(text).substr(from, to - from),
                                                   pane::Direction::LeftToRight)->Width() == 0);
  };
  struct Stretch {
    std::size_t start;
    std::size_t end;
    double left;
    double top;
    double width;
  };
  std::vector<Stretch> stretches;
  // Joins the last stretch into the one before where they follow each other in the text
  // and touch on screen, either way round.
  const auto join = [&] {
    while (stretches.size() >= 2) {
      Stretch& before = stretches[stretches.size() - 2];
      const Stretch& last = stretches.back();
      if (before.top != last.top || !takes_no_room(before.end, last.start)) return;
      if (std::abs(before.left + before.width - last.left) < 1e-6) {
        before.width += last.width;
      } else if (std::abs(last.left + last.width - before.left) < 1e-6) {
        before.left = last.left;
        before.width += last.width;
      } else {
        return;
      }
      before.end = last.end;
      stretches.pop_back();
    }
  };
  model.ForEachPieceIn({-1e12, 0, 2e12, model.ContentHeight()}, [&](const pane::PlacedPiece& piece) {
    stretches.push_back({piece.start, piece.end, piece.left, piece.top, piece.width});
    join();
  });
  std::string out;
  for (const Stretch& stretch : stretches) {
    char line[160];
    std::snprintf(line, sizeof line, "%zu-%zu @%.6f,%.0f w%.6f\n", stretch.start, stretch.end, stretch.left,
                  stretch.top, stretch.width);
    out += line;
  }
  return out;
}

// The text again, from the pieces drawn in order, row by row. Between paragraphs comes
// their line break; pieces of nothing to draw are passed over (they stand at one place,
// drawn as one), so the text between two pieces drawn, but for that line break, must
// take no room. A high surrogate that ends the text waits outside the layout.
inline std::u16string Rebuilt(const pane::Model& model, const std::u16string& written) {
  pane::FakeShaper ruler;
  const auto takes_no_room = [&](std::size_t from, std::size_t to) {
    return from == to ||
           ruler.Shape(std::u16string_view(written).substr(from, to - from), pane::Direction::LeftToRight)->Width() == 0;
  };
  const auto is_line_break = [](char16_t unit) {
    return unit == u'\r' || unit == u'\n' || unit == 0x2028 || unit == 0x2029;
  };
  std::u16string rebuilt;
  std::size_t reached = 0;
  double top = 0;
  model.ForEachPieceIn({-1e12, 0, 2e12, model.ContentHeight()}, [&](const pane::PlacedPiece& piece) {
    Require(piece.start >= reached && piece.start <= piece.end && piece.end <= written.size(),
            "pieces overlap, come out of order, or lie outside the text");
    std::size_t from = reached;
    if (piece.top != top && from < piece.start && is_line_break(written[from])) {
      const std::size_t length = written[from] == u'\r' && from + 1 < piece.start && written[from + 1] == u'\n' ? 2 : 1;
      rebuilt += written.substr(from, length);
      from += length;
    }
    Require(takes_no_room(from, piece.start), "text that no piece draws");
    rebuilt += written.substr(from, piece.start - from);
    rebuilt += model.PieceText(piece);
    reached = piece.end;
    top = piece.top;
  });
  const bool waiting = reached + 1 == written.size() && written.back() >= 0xD800 && written.back() <= 0xDBFF;
  Require(reached == written.size() || waiting, "the pieces end before the text");
  if (waiting) rebuilt += written.back();
  return rebuilt;
}

inline void Check(const pane::Model& model, const std::u16string& written) {
  Require(model.Text() == written, "the model does not hold what was written");
  const std::size_t size = written.size();
  Require(model.Caret() <= size && model.Anchor() <= size, "caret or anchor past the end");
  Require(model.Boundary(model.Caret()) == model.Caret(), "the caret inside a character");
  Require(model.Boundary(model.Anchor()) == model.Anchor(), "the anchor inside a character");
  const std::size_t from = std::min(model.Anchor(), model.Caret());
  Require(model.SelectedText() == std::u16string_view(written).substr(from, std::max(model.Anchor(), model.Caret()) - from),
          "the selection is not the text between anchor and caret");
  Require(model.RowCount() >= 1, "no row");
  model.ForEachPieceIn({-1e12, 0, 2e12, model.ContentHeight()}, [&](const pane::PlacedPiece& piece) {
    Require(model.Boundary(piece.start) == piece.start, "a piece starts inside a character");
  });
  Require(Rebuilt(model, written) == written, "the pieces and line breaks do not make the text written");
}

}  // namespace pane_checks
