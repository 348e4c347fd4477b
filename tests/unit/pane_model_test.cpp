// The pane's model on the fake shaper: text appended a character at a time is laid out as
// the whole text is, every cut and every caret stop is a character boundary, a tick shapes
// a bounded amount of text whatever the pane holds, runs against the paragraph read in
// order across pieces, and the keys and the mouse select what a user expects.
#include <gtest/gtest.h>
#include <utf8proc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "tests/support/fake_shaper.h"
#include "widgetsets/pane/pane_model.h"

namespace {

using pane::Box;
using pane::FakeShaper;
using pane::Model;
using pane::Move;
using pane::Unit;

std::u16string Repeat(std::u16string_view part, std::size_t times) {
  std::u16string text;
  for (std::size_t i = 0; i < times; ++i) text += part;
  return text;
}

// Every piece as placed: its units, row and place.
std::string Layout(const Model& model) {
  std::string out;
  model.ForEachPieceIn({-1e12, 0, 2e12, model.ContentHeight()}, [&](const pane::PlacedPiece& piece) {
    char line[160];
    std::snprintf(line, sizeof line, "%zu-%zu @%.3f,%.0f w%.3f\n", piece.start, piece.end, piece.left, piece.top,
                  piece.width);
    out += line;
  });
  return out;
}

// The character boundaries of a text, found apart from the model: utf8proc's grapheme
// rule on the code points, and no stop inside "\r\n".
std::set<std::size_t> Boundaries(const std::u16string& text) {
  std::set<std::size_t> result = {0, text.size()};
  utf8proc_int32_t state = 0;
  char32_t previous = 0;
  for (std::size_t at = 0; at < text.size();) {
    char32_t code_point = text[at];
    std::size_t length = 1;
    if (code_point >= 0xD800 && code_point <= 0xDBFF && at + 1 < text.size() && text[at + 1] >= 0xDC00 &&
        text[at + 1] <= 0xDFFF) {
      code_point = 0x10000 + ((code_point - 0xD800) << 10) + (text[at + 1] - 0xDC00);
      length = 2;
    }
    if (at == 0 || utf8proc_grapheme_break_stateful(static_cast<utf8proc_int32_t>(previous),
                                                    static_cast<utf8proc_int32_t>(code_point), &state)) {
      result.insert(at);
    }
    previous = code_point;
    at += length;
  }
  return result;
}

// The hard texts: each once short, and once long enough to be cut into many pieces.
struct Sample {
  const char* name;
  std::u16string text;
};

std::vector<Sample> Samples() {
  return {
      {"plain words", Repeat(u"Testing typing ", 40)},
      {"one endless word", Repeat(u"x", 700)},
      {"zero-width spaces", Repeat(u"\u200b", 600)},
      {"soft hyphens", Repeat(u"ab\u00ad", 300)},
      {"combining marks", u"e" + Repeat(u"\u0301", 300) + u" and more"},
      {"emoji sequences and flags",
       Repeat(u"\U0001F468\u200D\U0001F469\u200D\U0001F467\U0001F1EB\U0001F1F7\U0001F44D\U0001F3FD ", 40)},
      {"a right-to-left run in a left-to-right line",
       Repeat(u"ten ", 40) + Repeat(u"\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd ", 40) + u"end"},
      {"a right-to-left line", Repeat(u"\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd ", 40) + u"!"},
      {"Arabic with Latin words", Repeat(u"\u0645\u0631\u062d\u0628\u0627 abc \u0628\u0627\u0644\u0639\u0627\u0644\u0645 ", 30)},
      {"line breaks of every kind", Repeat(u"one\rtwo\nthree\r\nfour\u2028five\u2029\r\n\n", 20)},
      {"an endless right-to-left word", Repeat(u"\u0645", 500)},
      {"short words before zero-width spaces", u"\u0645\u0631 \u0645\u0631 " + Repeat(u"\u200b", 300)},
      // U+FF9E is a letter that joins the space before it into one character.
      {"spaces joined by the letter after them", Repeat(u"ab \uff9ecd \u0645\u0631 \uff9e", 30)},
      {"ideographs and kana, with punctuation that keeps to them",
       Repeat(u"\u6587\u5B57\u306F\u3001\u300C\u7A7A\u300D\u3063\u3066\u30FC\u6587\u5B57\u3002", 40)},
      {"tabs among words and signs", Repeat(u"\t\tab\tc\t\t,d\t x\t1\t\u6587\t", 40)},
      {"tabs after a right-to-left run", Repeat(u"ab \u05e9\u05dc\u05d5\u05dd\t\t\t\u05dd\t\t x\t", 30)},
      {"signs and numbers after runs against the paragraph",
       Repeat(u"ab \u05e9\u05dc\u05d5\u05dd! \u05e2 12% (x) \u05dd\U0001F3FD, cd ", 30)},
  };
}

// ---- Appended text is laid out as the whole text ----

TEST(PaneModel, AppendedTextIsLaidOutAsTheWholeText) {
  for (const Sample& sample : Samples()) {
    for (const bool wrap : {false, true}) {
      for (const double width : {42.0, 95.0, 400.0}) {
        SCOPED_TRACE(std::string(sample.name) + (wrap ? ", wrapped at " : ", unwrapped, view ") + std::to_string(width));
        FakeShaper whole_shaper;
        Model whole(whole_shaper);
        whole.SetWordWrap(wrap);
        whole.SetView(width, 200);
        whole.SetText(sample.text);

        FakeShaper typed_shaper;
        Model typed(typed_shaper);
        typed.SetWordWrap(wrap);
        typed.SetView(width, 200);
        // A unit at a time: surrogate pairs and "\r\n" arrive split, as the worst writer would.
        for (const char16_t unit : sample.text) typed.Append(std::u16string_view(&unit, 1));

        ASSERT_EQ(typed.Text(), sample.text);
        EXPECT_EQ(Layout(typed), Layout(whole));
        EXPECT_EQ(typed.RowCount(), whole.RowCount());
      }
    }
  }
}

TEST(PaneModel, EveryCutAndCaretStopIsACharacterBoundary) {
  for (const Sample& sample : Samples()) {
    SCOPED_TRACE(sample.name);
    const std::set<std::size_t> boundaries = Boundaries(sample.text);
    FakeShaper shaper;
    Model model(shaper);
    model.SetView(95, 200);
    model.SetText(sample.text);
    for (const bool wrap : {false, true}) {
      model.SetWordWrap(wrap);
      model.ForEachPieceIn({-1e12, 0, 2e12, model.ContentHeight()}, [&](const pane::PlacedPiece& piece) {
        EXPECT_TRUE(boundaries.count(piece.start)) << "a piece starts at " << piece.start;
        EXPECT_TRUE(boundaries.count(piece.end) || sample.text[piece.end] == u'\r' ||
                    sample.text[piece.end] == u'\n' || sample.text[piece.end] == 0x2028 ||
                    sample.text[piece.end] == 0x2029)
            << "a piece ends at " << piece.end;
      });
    }
    // Walking the whole text with Right and back with Left stops at boundaries only, and
    // at the same ones both ways.
    model.SetSelection(0, 0);
    std::vector<std::size_t> forward = {0};
    while (model.Caret() < sample.text.size()) {
      const std::size_t before = model.Caret();
      model.Key(model.DirectionAt(before) == pane::Direction::LeftToRight ? Move::Right : Move::Left, false);
      ASSERT_GT(model.Caret(), before);
      ASSERT_TRUE(boundaries.count(model.Caret())) << model.Caret();
      ASSERT_FALSE(model.Caret() > 0 && sample.text[model.Caret() - 1] == u'\r' && sample.text[model.Caret()] == u'\n');
      forward.push_back(model.Caret());
    }
    std::vector<std::size_t> backward = {model.Caret()};
    while (model.Caret() > 0) {
      model.SetSelection(model.Caret(), model.Caret());
      backward.push_back(model.PreviousCharacter(model.Caret()));
      model.SetSelection(backward.back(), backward.back());
    }
    EXPECT_EQ(std::vector<std::size_t>(backward.rbegin(), backward.rend()), forward);
  }
}

TEST(PaneModel, AMarkAppendedAfterTheCaretTakesTheCaretBackToItsLetter) {
  FakeShaper shaper;
  Model model(shaper);
  model.SetText(u"abe");
  model.SetSelection(1, 3);
  model.Append(u"\u0301");
  EXPECT_EQ(model.Anchor(), 1);
  EXPECT_EQ(model.Caret(), 2) << "not between the e and its accent";
}

// ---- A tick's cost ----

TEST(PaneModel, ATickShapesAsMuchAtOneHundredThousandCharactersAsAtTheStart) {
  // The most a piece laid out again may hold: ideographs and tabs are joined into short ones.
  constexpr std::size_t kPiece = 128;
  constexpr std::size_t kJoined = 32;
  struct Case {
    const char* name;
    std::u16string character;
    std::size_t piece;
  };
  const std::vector<Case> characters = {
      {"a letter", u"x", kPiece},
      {"a word", u"word ", kPiece},
      {"a zero-width space", u"\u200b", kPiece},
      {"a soft hyphen", u"\u00ad", kPiece},
      {"a letter with 60 marks", u"e" + Repeat(u"\u0301", 60), kPiece},
      {"a Hebrew letter", u"\u05e9", kPiece},
      {"a Hebrew word", u"\u05e9\u05dc\u05d5\u05dd ", kPiece},
      {"an ideograph", u"\u6587", kJoined},
      {"a tab", u"\t", kJoined},
  };
  for (const auto& [name, character, piece] : characters) {
    for (const bool wrap : {false, true}) {
      SCOPED_TRACE(std::string(name) + (wrap ? ", wrapped" : ", unwrapped"));
      FakeShaper shaper;
      Model model(shaper);
      model.SetWordWrap(wrap);
      model.SetView(400, 200);
      std::size_t most = 0;
      for (std::size_t tick = 0; tick < 100000 / character.size(); ++tick) {
        shaper.units_shaped = 0;
        model.Append(character);
        most = std::max(most, shaper.units_shaped);
      }
      // The last piece shaped again (at most a piece), and at most once more where it is
      // broken into a row.
      EXPECT_LE(most, 3 * piece + 3 * character.size());
    }
  }
}

// A new text has room to grow: the ticks after it do not copy it all to append a character
// (of a long text, the slowest ticks by far).
TEST(PaneModel, TheTicksAfterANewTextDoNotMoveIt) {
  for (const std::size_t size : {std::size_t{0}, std::size_t{1000}, std::size_t{100000}}) {
    SCOPED_TRACE(size);
    FakeShaper shaper;
    Model model(shaper);
    model.SetView(400, 200);
    model.SetText(Repeat(u"x", size));
    const char16_t* const held = model.Text().data();
    for (int tick = 0; tick < 128; ++tick) model.Append(u"y");
    EXPECT_EQ(model.Text().data(), held);
  }
}

// ---- The shapes the model keeps ----

// Paints the view as a pane does, each piece from its shape: how many it had to make.
std::size_t ShapesMadeToPaint(const Model& model, const FakeShaper& shaper) {
  const std::size_t before = shaper.shapes_made;
  model.ForEachPieceIn({model.ScrollX(), model.ScrollY(), model.ViewWidth(), model.ViewHeight()},
                       [&](const pane::PlacedPiece& piece) { model.Shaped(piece); });
  return shaper.shapes_made - before;
}

// Text typed on far beyond the view, many more pieces than shapes are kept: the view
// is painted again without shaping anything, whether it follows the end (repainted as
// the text grows) or stays at the start (not repainted meanwhile), and the shapes kept
// stay bounded.
TEST(PaneModel, TheShapesInViewAreKeptWhileTextIsAppendedBeyondThem) {
  const std::u16string chunk = Repeat(u"Testing typing ", 4);
  for (const bool follow : {true, false}) {
    for (const bool wrap : {false, true}) {
      SCOPED_TRACE(std::string(follow ? "the view following the end" : "the view at the start") +
                   (wrap ? ", wrapped" : ", unwrapped"));
      FakeShaper shaper;
      Model model(shaper);
      model.SetWordWrap(wrap);
      model.SetView(3000, 200);  // a few pieces wide
      model.SetText(chunk);
      ShapesMadeToPaint(model, shaper);
      std::size_t most_kept = 0;
      std::size_t made_to_paint = 0;
      for (std::size_t tick = 0; tick < 2 * Model::kShapesKept * 128 / chunk.size(); ++tick) {
        model.Append(chunk);
        if (follow) {
          model.Show(model.Text().size());
          made_to_paint += ShapesMadeToPaint(model, shaper);
        }
        most_kept = std::max(most_kept, shaper.shapes_alive);
      }
      made_to_paint += ShapesMadeToPaint(model, shaper);
      EXPECT_EQ(made_to_paint, 0u);
      EXPECT_LE(most_kept, Model::kShapesKept);
      EXPECT_GT(model.Text().size(), 2 * Model::kShapesKept * 100) << "more pieces than shapes kept";
    }
  }
}

// A tick shapes only the pieces it changed: a piece of the old text laid out again to
// the same place takes the shape it had. The damage it tells begins at the first piece
// that changed; the pieces before it stand as they stood.
TEST(PaneModel, ATickShapesAndTellsOnlyThePiecesItChanged) {
  const std::u16string marked = u"e" + std::u16string(60, u'\u0301');
  const struct {
    const char* what;
    std::u16string text;
  } texts[] = {
      {"words", Repeat(u"Testing typing ", 30)},
      {"letters with 60 marks each", Repeat(marked, 40)},
      {"an endless word", std::u16string(600, u'x')},
  };
  struct Placed {
    std::size_t start, end;
    double left, top;
  };
  const auto pieces = [](const Model& model) {
    std::vector<Placed> all;
    model.ForEachPieceIn({-1e12, 0, 2e12, model.ContentHeight()}, [&](const pane::PlacedPiece& piece) {
      all.push_back({piece.start, piece.end, piece.left, piece.top});
    });
    return all;
  };
  for (const auto& test : texts) {
    for (const bool wrap : {false, true}) {
      SCOPED_TRACE(std::string(test.what) + (wrap ? ", wrapped" : ", unwrapped"));
      FakeShaper shaper;
      Model model(shaper);
      model.SetWordWrap(wrap);
      model.SetView(400, 200);
      std::size_t from = 0;
      for (const std::size_t to : Boundaries(test.text)) {
        if (to == 0) continue;
        const std::vector<Placed> before = pieces(model);
        shaper.units_shaped = 0;
        const pane::Damage damage = model.Append(std::u16string_view(test.text).substr(from, to - from));
        const std::vector<Placed> after = pieces(model);
        // Shaped: the changed pieces' text, from the damage on, and no more; where a row
        // ends, a piece is also broken and the part that fits shaped again.
        const bool rows_end = !before.empty() && after.back().top != before.back().top;
        if (!rows_end) {
          EXPECT_LE(shaper.units_shaped, to - damage.from) << "at " << to;
        }
        // As before up to the piece the damage begins at.
        std::size_t same = 0;
        while (same < before.size() && same < after.size() && before[same].start == after[same].start &&
               before[same].end == after[same].end && before[same].left == after[same].left &&
               before[same].top == after[same].top) {
          ++same;
        }
        ASSERT_LT(same, after.size()) << "at " << to;
        EXPECT_EQ(damage.from, after[same].start) << "at " << to;
        EXPECT_EQ(damage.first_row, static_cast<int>(after[same].top / model.RowHeight())) << "at " << to;
        EXPECT_EQ(damage.left, after[same].left) << "at " << to;
        from = to;
      }
    }
  }
}

// A piece laid out again is drawn from its new shape, a text replaced lets go of the
// shapes of every piece it had, and a text laid out whole keeps none of those it made
// on the way: the view is shaped when it is painted.
TEST(PaneModel, AShapeGoesWithItsPiece) {
  FakeShaper shaper;
  Model model(shaper);
  model.SetWordWrap(true);
  model.SetView(400, 200);
  model.SetText(Repeat(u"Testing typing ", 1000));
  EXPECT_EQ(shaper.shapes_alive, 0u);
  EXPECT_LE(ShapesMadeToPaint(model, shaper), 11u) << "more than a piece for each of the 11 rows the view meets";
  EXPECT_EQ(ShapesMadeToPaint(model, shaper), 0u);
  model.SetWordWrap(false);
  model.SetText(u"abc");
  EXPECT_EQ(shaper.shapes_alive, 0u);
  EXPECT_EQ(model.CaretBox(3).left, 3 * FakeShaper::kWidth);
  EXPECT_EQ(shaper.shapes_alive, 1u);
  model.Append(u"d");
  EXPECT_EQ(shaper.shapes_alive, 1u);
  EXPECT_EQ(model.CaretBox(4).left, 4 * FakeShaper::kWidth) << "the caret placed in the shape of \"abc\"";
  model.SetText(u"");
  EXPECT_EQ(shaper.shapes_alive, 0u);
}

// ---- Right-to-left runs, in order across pieces ----

TEST(PaneModel, ARunAgainstTheParagraphReadsInOrderAcrossPieces) {
  // Left to right: "ten ten ... W1 W2 ... W80 end": the Hebrew words, right to left as a
  // whole, then "end" right of them all.
  const std::u16string words = Repeat(u"\u05e9\u05dc\u05d5\u05dd ", 80);
  const std::u16string text = Repeat(u"ten ", 40) + words + u"end";
  FakeShaper shaper;
  Model model(shaper);
  model.SetWordWrap(false);
  model.SetView(300, 100);
  for (const char16_t unit : text) model.Append(std::u16string_view(&unit, 1));
  const std::size_t run = 160;
  const std::size_t end = run + words.size();
  // Each Hebrew word's first letter lies left of the word before it.
  for (std::size_t word = run + 5; word < end - 1; word += 5) {
    EXPECT_LT(model.CharacterBox(word).left, model.CharacterBox(word - 5).left) << word;
  }
  EXPECT_GT(model.CharacterBox(end).left, model.CharacterBox(run).left);
  EXPECT_GT(model.CharacterBox(run).left, model.CharacterBox(run - 2).left);
}

// Spaces and signs between a run against the paragraph and what comes back to its
// direction go the paragraph's way, numbers after a run stay in it, and a sign that ends
// the text is placed again when a letter of the run follows it.
TEST(PaneModel, SignsAfterARunAgainstTheParagraphGoItsWay) {
  struct Story {
    const char* name;
    std::u16string text;
    // Offsets whose boxes lie left to right in this order.
    std::vector<std::size_t> left_to_right;
  };
  const Story stories[] = {
      // "abc " W1 W2 "! café": the Hebrew right to left, "!" after it on the right.
      {"a sign after a right-to-left run", u"abc \u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd! caf\u00e9",
       {3, 12, 9, 7, 4, 13, 15}},
      {"a number after a right-to-left run", u"abc \u05e9\u05dc\u05d5\u05dd 12 caf\u00e9", {3, 9, 4, 12}},
      {"a sign after a left-to-right run, right to left", u"\u05e9\u05dc\u05d5\u05dd abc! \u05e2\u05d5\u05dc\u05dd",
       {10, 8, 5, 7, 0}},
      {"a sign that ends the text", u"abc \u05e9\u05dc\u05d5\u05dd!", {0, 7, 4, 8}},
      {"the same sign once a letter of the run follows", u"abc \u05e9\u05dc\u05d5\u05dd! \u05e2", {0, 10, 8, 7, 4}},
  };
  for (const Story& story : stories) {
    SCOPED_TRACE(story.name);
    FakeShaper shaper;
    Model model(shaper);
    model.SetWordWrap(false);
    model.SetView(400, 100);
    for (const char16_t unit : story.text) model.Append(std::u16string_view(&unit, 1));
    for (std::size_t i = 1; i < story.left_to_right.size(); ++i) {
      EXPECT_LT(model.CharacterBox(story.left_to_right[i - 1]).left, model.CharacterBox(story.left_to_right[i]).left)
          << story.left_to_right[i - 1] << " before " << story.left_to_right[i];
    }
  }
}

TEST(PaneModel, AParagraphTakesTheDirectionOfItsFirstStrongCharacter) {
  FakeShaper shaper;
  Model model(shaper);
  model.SetWordWrap(false);
  model.SetView(300, 100);
  // "123 " has no strong character: the paragraph turns right to left at the Hebrew word,
  // and the "!" of a right-to-left line stands at its left end.
  for (const char16_t unit : std::u16string(u"123 \u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd!\nabc")) {
    model.Append(std::u16string_view(&unit, 1));
  }
  EXPECT_EQ(model.DirectionAt(0), pane::Direction::RightToLeft);
  EXPECT_EQ(model.DirectionAt(16), pane::Direction::LeftToRight);
  EXPECT_LT(model.CharacterBox(13).left, model.CharacterBox(4).left);  // "!" left of the first word
  EXPECT_NEAR(model.CaretBox(0).left, 300, 1e-9);  // aligned to the right
  EXPECT_EQ(model.CharacterBox(15).left, 0);       // "abc" on the left
}

TEST(PaneModel, EveryCaretStopIsFoundAgainWhereItIsDrawn) {
  for (const Sample& sample : Samples()) {
    for (const bool wrap : {false, true}) {
      SCOPED_TRACE(std::string(sample.name) + (wrap ? ", wrapped" : ", unwrapped"));
      FakeShaper shaper;
      Model model(shaper);
      model.SetWordWrap(wrap);
      model.SetView(95, 200);
      model.SetText(sample.text);
      std::size_t offset = 0;
      while (true) {
        const Box caret = model.CaretBox(offset);
        const std::size_t found = model.OffsetAt(caret.left, caret.top + caret.height / 2);
        // Two stops may share a place (the end of a row and the start of the next, either
        // side of a zero-width character): the one found is drawn there too.
        const Box again = model.CaretBox(found);
        ASSERT_NEAR(again.left, caret.left, 1e-9) << offset << " found as " << found;
        ASSERT_EQ(again.top, caret.top) << offset << " found as " << found;
        if (offset == sample.text.size()) break;
        offset = model.NextCharacter(offset);
      }
    }
  }
}

// ---- Keys and the mouse ----

TEST(PaneModel, KeysMoveByCharacterWordRowAndText) {
  struct Case {
    const char* story;
    std::u16string text;
    std::size_t caret;
    Move move;
    bool extend;
    std::size_t expected_anchor;
    std::size_t expected_caret;
    std::u16string selected;
    double wrap_at = 0;  // the view's width with word wrap on; off where 0
    int presses = 1;
  };
  const std::u16string family = u"\U0001F468\u200D\U0001F469\u200D\U0001F467";  // 8 units
  const std::u16string flag = u"\U0001F1EB\U0001F1F7";                         // 4 units
  // "w000-w001-...-w079-": at 255 units wide each row holds five words and wraps after a
  // hyphen, the last row as wide as the others.
  std::u16string hyphens;
  for (char16_t tens = u'0'; tens < u'8'; ++tens) {
    for (char16_t ones = u'0'; ones <= u'9'; ++ones) hyphens += std::u16string{u'w', u'0', tens, ones, u'-'};
  }
  const std::u16string above_hyphens = Repeat(u"x", 25) + u"\n" + hyphens;  // a first row as wide
  const std::u16string unbreakable = Repeat(u"x", 75);                      // three rows of 25
  const std::vector<Case> cases = {
      {"Shift+Right takes a whole emoji, never half a pair", u"a\U0001F600b", 1, Move::Right, true, 1, 3,
       u"\U0001F600"},
      {"Shift+Right after a family takes the whole flag", family + flag, 8, Move::Right, true, 8, 12, flag},
      {"Right steps over \"\\r\\n\" at once", u"ab\r\ncd", 2, Move::Right, false, 4, 4, u""},
      {"Left steps back over \"\\r\\n\" at once", u"ab\r\ncd", 4, Move::Left, false, 2, 2, u""},
      {"Shift+Right over an accent takes the letter with it", u"e\u0301x", 0, Move::Right, true, 0, 2, u"e\u0301"},
      {"Ctrl+Right goes to the next word's start", u"one two, three", 0, Move::WordRight, false, 4, 4, u""},
      {"Ctrl+Right stops at a sign between words", u"one two, three", 4, Move::WordRight, false, 7, 7, u""},
      {"Ctrl+Left goes back to the word's start", u"one two, three", 12, Move::WordLeft, false, 9, 9, u""},
      {"Ctrl+Shift+Left selects the word before", u"one two", 7, Move::WordLeft, true, 7, 4, u"two"},
      {"Ctrl+Left at a line's start goes to the line before", u"ab\r\ncd", 4, Move::WordLeft, false, 2, 2, u""},
      {"Home goes to the row's start", u"ab\ncd ef", 7, Move::RowStart, false, 3, 3, u""},
      {"End goes to the row's end", u"ab\ncd ef", 3, Move::RowEnd, false, 8, 8, u""},
      {"Ctrl+Shift+Home selects back to the start", u"ab\ncd", 4, Move::TextStart, true, 4, 0, u"ab\nc"},
      {"Down keeps the column", u"abcd\nabcd", 2, Move::Down, false, 7, 7, u""},
      {"Down on the last row goes nowhere else", u"abcd\nabcd", 7, Move::Down, false, 7, 7, u""},
      {"Right in a right-to-left line goes back", u"\u05e9\u05dc\u05d5\u05dd", 2, Move::Right, false, 1, 1, u""},
      // The offset a wrapped row ends at is where the next one begins, and a caret there
      // stands on the next row: Up and Down stop before it.
      {"Up from the end goes to the row above, wrapped after a hyphen", hyphens, 400, Move::Up, false, 374, 374, u"",
       255},
      {"Up twice from the end goes up two rows", hyphens, 400, Move::Up, false, 349, 349, u"", 255, 2},
      {"Shift+Up three times from the end selects three rows and a hyphen", hyphens, 400, Move::Up, true, 400, 324,
       hyphens.substr(324), 255, 3},
      {"Up from within a row keeps the column", hyphens, 385, Move::Up, false, 360, 360, u"", 255},
      {"Down from a row's end stays before the hyphen of the row below", above_hyphens, 25, Move::Down, false, 50, 50,
       u"", 255},
      {"Down twice from a row's end goes down two rows", above_hyphens, 25, Move::Down, false, 75, 75, u"", 255, 2},
      {"Shift+Down twice from a row's end selects two rows", above_hyphens, 25, Move::Down, true, 25, 75,
       above_hyphens.substr(25, 50), 255, 2},
      {"Down from within a row keeps the column", above_hyphens, 36, Move::Down, false, 61, 61, u"", 255},
      {"Up from the end of a word broken where it did not fit", unbreakable, 75, Move::Up, false, 49, 49, u"", 255},
      {"Shift+Up twice from the end of a broken word selects two rows", unbreakable, 75, Move::Up, true, 75, 24,
       unbreakable.substr(24), 255, 2},
      {"Down from the start of a broken word's rows keeps the column", unbreakable, 0, Move::Down, false, 25, 25, u"",
       255},
      {"Up from a row as wide as the row above and its space goes before the space", u"aaa bbbb", 8, Move::Up, false,
       3, 3, u"", 45},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.story);
    FakeShaper shaper;
    Model model(shaper);
    model.SetWordWrap(c.wrap_at > 0);
    model.SetView(c.wrap_at > 0 ? c.wrap_at : 400, 200);
    model.SetText(c.text);
    model.SetSelection(c.caret, c.caret);
    for (int press = 0; press < c.presses; ++press) model.Key(c.move, c.extend);
    EXPECT_EQ(model.Anchor(), c.expected_anchor);
    EXPECT_EQ(model.Caret(), c.expected_caret);
    EXPECT_EQ(std::u16string(model.SelectedText()), c.selected);
  }
}

// The highlight of a selection: one span for a run of characters, from the caret at one
// end to the caret at the other, whichever way the run goes.
TEST(PaneModel, TheSelectionIsHighlightedBetweenItsCarets) {
  struct Case {
    const char* story;
    std::u16string text;
    std::size_t anchor;
    std::size_t caret;
  };
  const Case cases[] = {
      {"inside a word", u"abcdef", 1, 4},
      {"backwards over accents", u"e\u0301e\u0301e\u0301x", 6, 2},
      {"inside a right-to-left word", u"\u05e9\u05dc\u05d5\u05dd", 1, 3},
      {"a whole piece", u"abc", 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.story);
    FakeShaper shaper;
    Model model(shaper);
    model.SetWordWrap(false);
    model.SetView(400, 100);
    model.SetText(c.text);
    model.SetSelection(c.anchor, c.caret);
    std::vector<std::pair<double, double>> spans;
    model.ForEachPieceIn({-1e6, 0, 2e6, 100}, [&](const pane::PlacedPiece& piece) {
      for (const auto& span : model.SelectedSpans(piece)) spans.push_back(span);
    });
    const double a = model.CaretBox(c.anchor).left;
    const double b = model.CaretBox(c.caret).left;
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0], std::make_pair(std::min(a, b), std::max(a, b)));
  }
}

// What a screen reader reads by: whole characters, words as the word keys find them
// (with the spaces after them), rows with their line break, paragraphs.
TEST(PaneModel, ReadingUnitsHoldWholeCharactersWordsRowsAndParagraphs) {
  using pane::ReadingUnit;
  // A flag, a thumb with its skin tone, "e" with a combining accent, "\r\n", two Arabic words.
  const std::u16string text =
      u"\U0001F1EB\U0001F1F7 \U0001F44D\U0001F3FD e\u0301\r\n\u0645\u0631\u062D\u0628\u0627 \u0628\u0643\u0645 end";
  ASSERT_EQ(text.size(), 27u);
  struct Case {
    std::size_t offset;
    ReadingUnit unit;
    std::size_t start;
    std::size_t end;
  };
  const std::vector<Case> cases = {
      {2, ReadingUnit::Character, 0, 4},    {6, ReadingUnit::Character, 5, 9},
      {11, ReadingUnit::Character, 10, 12}, {13, ReadingUnit::Character, 12, 14},
      {27, ReadingUnit::Character, 27, 27}, {1, ReadingUnit::Word, 0, 5},
      {4, ReadingUnit::Word, 0, 5},         {7, ReadingUnit::Word, 5, 10},
      {10, ReadingUnit::Word, 10, 12},      {12, ReadingUnit::Word, 12, 14},
      {16, ReadingUnit::Word, 14, 20},      {21, ReadingUnit::Word, 20, 24},
      {27, ReadingUnit::Word, 24, 27},      {3, ReadingUnit::Row, 0, 14},
      {14, ReadingUnit::Row, 14, 27},       {27, ReadingUnit::Row, 14, 27},
      {13, ReadingUnit::Paragraph, 0, 14},  {20, ReadingUnit::Paragraph, 14, 27},
  };
  FakeShaper shaper;
  Model model(shaper);
  model.SetWordWrap(false);
  model.SetView(400, 200);
  model.SetText(text);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "offset " << c.offset << ", unit " << static_cast<int>(c.unit));
    EXPECT_EQ(model.UnitAt(c.offset, c.unit), std::make_pair(c.start, c.end));
  }

  // Wrapped rows: each with the space it wraps after.
  model.SetWordWrap(true);
  model.SetView(45, 200);
  model.SetText(u"aaa bbb ccc");
  EXPECT_EQ(model.UnitAt(4, ReadingUnit::Row), std::make_pair(std::size_t{4}, std::size_t{8}));
  EXPECT_EQ(model.UnitAt(7, ReadingUnit::Row), std::make_pair(std::size_t{4}, std::size_t{8}));
  EXPECT_EQ(model.UnitAt(11, ReadingUnit::Row), std::make_pair(std::size_t{8}, std::size_t{11}));
}

TEST(PaneModel, ClicksSelectCharactersWordsAndLinesAndDragsExtendByThem) {
  FakeShaper shaper;
  Model model(shaper);
  model.SetWordWrap(false);
  model.SetView(400, 200);
  model.SetText(u"alpha beta gamma\r\nsecond line");
  const auto x_of = [&](std::size_t offset) { return model.CaretBox(offset).left + 1; };
  // A double click on "beta", dragged into "gamma": both whole words.
  model.Press(x_of(7), 10, Unit::Word, false);
  EXPECT_EQ(std::u16string(model.SelectedText()), u"beta");
  model.DragTo(x_of(13), 10);
  EXPECT_EQ(std::u16string(model.SelectedText()), u"beta gamma");
  // Dragged back before it: the first word stays, the selection runs back by words.
  model.DragTo(x_of(1), 10);
  EXPECT_EQ(std::u16string(model.SelectedText()), u"alpha beta");
  // A triple click takes the line, not its line break; a drag to the next takes both.
  model.Press(x_of(3), 10, Unit::Line, false);
  EXPECT_EQ(std::u16string(model.SelectedText()), u"alpha beta gamma");
  model.DragTo(5, 30);
  EXPECT_EQ(std::u16string(model.SelectedText()), u"alpha beta gamma\r\nsecond line");
  // Shift+click extends from the anchor.
  model.Press(x_of(2), 10, Unit::Character, false);
  model.Press(x_of(8), 10, Unit::Character, true);
  EXPECT_EQ(std::u16string(model.SelectedText()), u"pha be");
}

TEST(PaneModel, TheViewFollowsTheCaretAndStaysInsideTheText) {
  FakeShaper shaper;
  Model model(shaper);
  model.SetWordWrap(false);
  model.SetView(100, 40);
  model.SetText(Repeat(u"x", 50) + u"\n\n\n\n");
  model.SetSelection(50, 50);
  EXPECT_TRUE(model.Show(50));
  EXPECT_NEAR(model.ScrollX(), 50 * FakeShaper::kWidth + 1 - 100, 1e-9);
  model.Key(Move::TextEnd, false);
  EXPECT_EQ(model.ScrollY(), model.ContentHeight() - 40);
  EXPECT_EQ(model.ScrollX(), 0);
  model.ScrollTo(-5, 1e9);
  EXPECT_EQ(model.ScrollX(), 0);
  EXPECT_EQ(model.ScrollY(), model.ContentHeight() - 40);
}

// ---- Edits anywhere ----

// What is drawn, row by row: pieces that follow each other in the text and touch on
// screen are joined, since an edit may leave a cut at a place where a cut changes nothing
// drawn, and the layout from the start another.
std::string Drawn(const Model& model) {
  struct Stretch {
    std::size_t start, end;
    double left, top, width;
  };
  std::vector<Stretch> stretches;
  model.ForEachPieceIn({-1e12, 0, 2e12, model.ContentHeight()}, [&](const pane::PlacedPiece& piece) {
    stretches.push_back({piece.start, piece.end, piece.left, piece.top, piece.width});
    while (stretches.size() >= 2) {
      Stretch& before = stretches[stretches.size() - 2];
      const Stretch& last = stretches.back();
      if (before.top != last.top || before.end != last.start) break;
      if (std::abs(before.left + before.width - last.left) < 1e-6) {
      } else if (std::abs(last.left + last.width - before.left) < 1e-6) {
        before.left = last.left;
      } else {
        break;
      }
      before.width += last.width;
      before.end = last.end;
      stretches.pop_back();
    }
  });
  std::string out;
  for (const Stretch& stretch : stretches) {
    char line[160];
    std::snprintf(line, sizeof line, "%zu-%zu @%.3f,%.0f w%.3f\n", stretch.start, stretch.end, stretch.left,
                  stretch.top, stretch.width);
    out += line;
  }
  return out;
}

// Edits at the start, in the middle and at the end of every hard text, on one row and in
// paragraphs: each laid out as the same text from the start is, with the caret moved
// with the text after the edit.
TEST(PaneModel, AnEditAnywhereIsLaidOutAsTheWholeText) {
  struct EditCase {
    const char* name;
    std::size_t removed;
    std::u16string inserted;
  };
  const EditCase edits[] = {
      {"a letter typed", 0, u"x"},
      {"a word typed", 0, u"word "},
      {"a family typed", 0, u"\U0001F468\u200D\U0001F469\u200D\U0001F467"},
      {"a mark typed", 0, u"\u0301"},
      {"a line break typed", 0, u"\r\n"},
      {"a Hebrew word typed", 0, u"\u05e9\u05dc\u05d5\u05dd "},
      {"three units deleted", 3, u""},
      {"a stretch replaced", 40, u"ab \u0645\u0631 cd"},
  };
  for (const Sample& sample : Samples()) {
    for (const bool single : {true, false}) {
      for (const EditCase& edit : edits) {
        for (const double where : {0.0, 0.5, 1.0}) {
          std::size_t from = static_cast<std::size_t>(where * static_cast<double>(sample.text.size()));
          from = std::min(from, sample.text.size() - std::min(sample.text.size(), edit.removed));
          SCOPED_TRACE(std::string(sample.name) + ", " + edit.name + " at " + std::to_string(from) +
                       (single ? ", one row" : ", paragraphs"));
          FakeShaper shaper;
          Model model(shaper);
          model.SetSingleLine(single);
          model.SetWordWrap(false);
          model.SetView(300, 100);
          model.SetText(sample.text);
          model.SetSelection(sample.text.size(), sample.text.size());
          std::u16string text = sample.text;
          text.replace(from, edit.removed, edit.inserted);
          model.Replace(from, from + edit.removed, edit.inserted);

          FakeShaper whole_shaper;
          Model whole(whole_shaper);
          whole.SetSingleLine(single);
          whole.SetWordWrap(false);
          whole.SetView(300, 100);
          whole.SetText(text);
          ASSERT_EQ(model.Text(), text);
          // On one row only the view is shaped: a view that takes it all shapes it all.
          EXPECT_EQ(model.Caret(), whole.Boundary(text.size()));
          model.SetView(1e9, 100);
          whole.SetView(1e9, 100);
          EXPECT_EQ(Drawn(model), Drawn(whole));
          EXPECT_EQ(model.RowCount(), whole.RowCount());
          if (single) {
            EXPECT_EQ(model.RowCount(), 1);
          }
          EXPECT_DOUBLE_EQ(model.ContentWidth(), whole.ContentWidth());
        }
      }
    }
  }
}

// A keystroke in the middle or at the end of a long row shapes what the changed pieces
// hold, not the text after them.
TEST(PaneModel, AnEditInALongRowShapesOnlyTheChangedPieces) {
  const std::vector<std::pair<const char*, std::u16string>> texts = {
      {"prose", Repeat(u"Marquill types ", 7000)},
      {"families", Repeat(u"\U0001F468\u200D\U0001F469\u200D\U0001F467", 12000)},
  };
  for (const auto& [name, text] : texts) {
    for (const double where : {0.5, 1.0}) {
      SCOPED_TRACE(std::string(name) + (where < 1 ? ", in the middle" : ", at the end"));
      FakeShaper shaper;
      Model model(shaper);
      model.SetSingleLine(true);
      model.SetView(300, 20);
      model.SetText(text);
      const std::size_t at = model.Boundary(static_cast<std::size_t>(where * static_cast<double>(text.size())));
      for (const std::u16string_view typed : {u"x", u"\u0301", u" "}) {
        shaper.units_shaped = 0;
        model.Replace(at, at, typed);
        EXPECT_LE(shaper.units_shaped, 6 * 128u);
        shaper.units_shaped = 0;
        model.Replace(at, at + typed.size(), {});
        EXPECT_LE(shaper.units_shaped, 6 * 128u);
      }
      EXPECT_EQ(model.Text(), text);
    }
  }
}

TEST(PaneModel, AThreeMillionCharacterLineKeepsItsPiecesEdgeToEdge) {
  // A character a third of a unit wide: no binary fraction holds it, so that positions
  // summed in single precision would drift apart from the pieces' edges, by more than a
  // pixel at the line's end.
  constexpr double kThird = 1.0 / 3;
  FakeShaper shaper(kThird);
  Model model(shaper);
  model.SetWordWrap(false);
  model.SetView(400, 100);
  model.SetText(Repeat(u"ab c\u0301", 750000));  // 3M characters that take room
  double right = 0;
  double widest_gap = 0;  // between a piece's right edge and the next one's left
  std::size_t count = 0;
  model.ForEachPieceIn({-1, 0, 1e12, 20}, [&](const pane::PlacedPiece& piece) {
    if (count++ > 0) widest_gap = std::max(widest_gap, std::abs(piece.left - right));
    right = piece.left + piece.width;
  });
  EXPECT_GT(count, 20000u);
  EXPECT_LT(widest_gap, 1e-6);
  EXPECT_NEAR(right, 3000000 * kThird, 1e-3);
}

}  // namespace
