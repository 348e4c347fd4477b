// The Win32 pane under the memo, driven in this process as the user's keys and clicks
// reach it, and its drawing compared with Uniscribe's own layout of a whole line.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <numeric>
#include <string>
#include <tuple>
#include <vector>

#include "tests/win32/memo_window.h"
#include "tests/win32/msaa_client.h"
#include "tests/win32/selection_drawing.h"
#include "tests/win32/user_input.h"
#include "widgetsets/pane/characters.h"
#include "widgetsets/pane/cutting.h"
#include "widgetsets/pane/pane_model.h"
#include "widgetsets/pane/screen_reader.h"
#include "widgetsets/win32/win32_edit.h"
#include "widgetsets/win32/pane/win32_shaper.h"
#include "widgetsets/win32/win32_memo.h"
#include "widgetsets/win32/win32_widgetset.h"
#include "widgetsets/win32/win32_window.h"

namespace {

using wintest::Click;
using wintest::Clipboard;
using wintest::Press;

class Win32PaneTest : public win32test::MemoWindowTest {
 protected:
  // The centre of the character's box, so that a click lands inside it and not on an edge shared
  // with a neighbour: a box from 40 to 48 gives 44.
  POINT Middle(std::size_t offset) {
    const RECT box = Pane().CharacterBox(offset);
    return {(box.left + box.right) / 2, (box.top + box.bottom) / 2};
  }
};

// Character boundaries as Uniscribe finds them (fCharStop), as the model keeps them.
std::vector<std::size_t> CharacterStarts(const std::u16string& line) {
  std::vector<SCRIPT_LOGATTR> attributes(line.size());
  SCRIPT_ANALYSIS analysis{};
  ScriptBreak(reinterpret_cast<const wchar_t*>(line.c_str()), static_cast<int>(line.size()), &analysis,
              attributes.data());
  std::vector<std::size_t> starts;
  for (std::size_t unit = 0; unit < line.size(); ++unit) {
    // A unit that only continues a character is no stop: "e", U+0301 and a space give the starts 0
    // and 2.
    if (attributes[unit].fCharStop) starts.push_back(unit);
  }
  return starts;
}

// The characters' left-to-right order as the whole line is laid out by Uniscribe's own
// ScriptString calls, in the pane's font, in the paragraph's direction.
std::vector<std::size_t> WholeLineOrder(HWND pane, const std::u16string& line, const std::vector<std::size_t>& starts,
                                        bool right_to_left) {
  HDC dc = GetDC(pane);
  // Measured in the pane's own font; the previous font goes back into the device context before it
  // is released.
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(pane, WM_GETFONT, 0, 0)));
  SCRIPT_STATE state{};
  state.uBidiLevel = right_to_left ? 1 : 0;
  SCRIPT_STRING_ANALYSIS analysis = nullptr;
  // The direction is given twice, as the embedding level and as SSA_RTL, and the two must agree.
  // Glyph room is one and a half per unit plus 16, so 100 units get 166.
  const HRESULT made = ScriptStringAnalyse(dc, line.c_str(), static_cast<int>(line.size()),
                                           static_cast<int>(line.size() * 3 / 2 + 16), -1,
                                           SSA_GLYPHS | SSA_FALLBACK | (right_to_left ? SSA_RTL : 0), 0, nullptr,
                                           &state, nullptr, nullptr, nullptr, &analysis);
  std::vector<double> middles;
  for (std::size_t start : starts) {
    int leading = 0;
    int trailing = 0;
    if (SUCCEEDED(made)) {
      ScriptStringCPtoX(analysis, static_cast<int>(start), FALSE, &leading);
      ScriptStringCPtoX(analysis, static_cast<int>(start), TRUE, &trailing);
    }
    // In a right-to-left run the leading edge lies to the right of the trailing one, and the
    // middle is the same either way: 30 and 20 give 25. If the analysis failed, every middle is 0
    // and the stable sort below leaves the characters in text order.
    middles.push_back((leading + trailing) / 2.0);
  }
  if (SUCCEEDED(made)) ScriptStringFree(&analysis);
  SelectObject(dc, old);
  ReleaseDC(pane, dc);
  std::vector<std::size_t> order(starts.size());
  std::iota(order.begin(), order.end(), 0);
  // Sorts indices into starts, not text units: middles of 5, 25 and 15 give the order 0, 2, 1.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return middles[a] < middles[b]; });
  return order;
}

std::u16string Repeated(std::u16string_view part, int times) {
  std::u16string text;
  for (int i = 0; i < times; ++i) text += part;
  return text;
}

// A line far longer than a piece, of any script, is drawn in the order the platform
// draws the line whole: right-to-left runs in order across pieces, whichever way the
// paragraph runs.
TEST_F(Win32PaneTest, ALongMixedLineIsDrawnInTheOrderOfTheWholeLine) {
  const std::u16string arabic = u"\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645";
  const std::u16string hebrew = u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD";
  // The direction flag goes only to the Uniscribe layout. The pane is given the text alone, so the
  // orders can agree only if it settles on the same paragraph direction.
  const struct {
    const char* what;
    std::u16string line;
    bool right_to_left;
  } lines[] = {
      {"Arabic words inside English", Repeated(u"ten abc " + arabic + u" end ", 30), false},
      {"a long Arabic run inside English", u"start " + Repeated(arabic + u" ", 40) + u"end", false},
      {"a right-to-left paragraph", Repeated(hebrew + u"! ", 40), true},
      {"numbers inside Hebrew", Repeated(hebrew + u" 12345 " + hebrew + u" 678 ", 20), true},
      {"English inside Hebrew", Repeated(hebrew + u" abc def ", 30) + hebrew, true},
      {"a sign after Hebrew inside English", Repeated(u"abc " + hebrew + u"! def ", 30), false},
      {"a sign after English inside Hebrew", Repeated(hebrew + u" abc def! ", 30) + hebrew, true},
      {"an Arabic word without end", u"a " + Repeated(u"\u0628\u0627\u0644\u0639", 100) + u" z", false},
      {"emoji, flags and marks", Repeated(u"x \U0001F1EB\U0001F1F7 e\u0301 \U0001F44D\U0001F3FD y ", 30), false},
  };
  // Without wrap a line stays on one row; otherwise horizontal positions from several rows would
  // be mixed in one sort.
  memo_->SetWordWrap(false);
  for (const auto& [what, line, right_to_left] : lines) {
    // Both character types are 16 bits wide on Windows, so the copy keeps surrogate pairs and
    // offsets as they are.
    memo_->SetText(toolkit::Narrow(std::wstring(line.begin(), line.end())));
    const std::vector<std::size_t> starts = CharacterStarts(line);
    std::vector<double> lefts;
    for (std::size_t start : starts) {
      const RECT box = Pane().CharacterBox(start);
      // Stores the middle of the box, the same measure WholeLineOrder sorts by.
      lefts.push_back((box.left + box.right) / 2.0);
    }
    std::vector<std::size_t> drawn(starts.size());
    std::iota(drawn.begin(), drawn.end(), 0);
    std::stable_sort(drawn.begin(), drawn.end(), [&](std::size_t a, std::size_t b) { return lefts[a] < lefts[b]; });
    const std::vector<std::size_t> whole = WholeLineOrder(PaneWindow(), line, starts, right_to_left);
    // Both orders have one entry per start, as this form of mismatch requires. The message is
    // evaluated only on failure, when neither iterator is at the end.
    const auto differs = std::mismatch(drawn.begin(), drawn.end(), whole.begin());
    EXPECT_TRUE(differs.first == drawn.end())
        << what << ": the " << (differs.first - drawn.begin()) << "th character from the left is unit "
        << starts[*differs.first] << " in the pane, unit " << starts[*differs.second] << " in the whole line";
  }
}

// What a shaped piece draws, in black on white, from a row's top at the bitmap's left edge,
// with its middle units selected: the pixels, row by row.
std::vector<std::uint32_t> Drawing(win32set::Win32Shaper& shaper, const pane::ShapedPiece& piece, std::size_t length) {
  const int width = static_cast<int>(piece.Width()) + 16;
  const int height = static_cast<int>(shaper.RowHeight()) + 8;
  return wintest::PixelsDrawn(width, height, [&](HDC dc) {
    RECT all{0, 0, width, height};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetTextColor(dc, RGB(0, 0, 0));
    shaper.Draw(dc, piece, 8, 4, length / 3, length * 2 / 3, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)),
                RGB(255, 255, 255));
  });
}

// Texts of every kind the shaper cuts pieces out of stretches for, each repeated `times`
// times: right to left, runs against the paragraph, faces the pane's lacks, marks, tabs.
struct ShapedText {
  const char* what;
  std::u16string text;
};
std::vector<ShapedText> ShapedTexts(int times) {
  const std::u16string arabic = u"\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645 ";
  const std::u16string hebrew = u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD ";
  return {
      {"plain", Repeated(u"Testing Testing Testing ", 4 * times / 3)},
      {"Arabic", Repeated(arabic, 2 * times)},
      {"Arabic with marks and numbers", Repeated(u"\u0628\u0650\u0633\u0652\u0645\u0650 \u0661\u0662 12 " + arabic, times)},
      {"Hebrew inside English", Repeated(u"ten abc " + hebrew + u"end ", times)},
      {"English inside Arabic", Repeated(arabic + u"abc def ", times)},
      {"CJK between spaces", Repeated(u"\u6F22\u5B57 \u4EEE\u540D\u4EA4\u3058\u308A \u6587 ", 2 * times)},
      {"emoji, flags and marks", Repeated(u"x \U0001F468\u200D\U0001F469\u200D\U0001F467 \U0001F1EB\U0001F1F7 e\u0301\u0302 y ", times)},
      {"tabs and words", Repeated(u"a\tbc \t\tdef ", 2 * times)},
  };
}

// The faces the shaper is held to: the pane's bitmap face, and outline faces with
// OpenType shaping; bold, as the pane's.
template <typename Test>
void InEachFace(const Test& test) {
  for (const wchar_t* face : {L"System", L"Tahoma", L"DejaVu Sans", L"Liberation Serif"}) {
    HFONT font = CreateFontW(-13, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH, face);
    ASSERT_NE(font, nullptr);
    SCOPED_TRACE(win32set::Narrow(face));
    test(font);
    DeleteObject(font);
  }
}

// Pieces the shaper cuts out of a stretch it shaped ahead come out as those it shapes
// alone: the same width, caret at every offset, row break at any width, and the same
// pixels drawn.
TEST(Win32Shaper, PiecesShapedAheadAreThoseShapedAlone) {
  InEachFace([](HFONT font) {
    for (const auto& [what, text] : ShapedTexts(30)) {
      SCOPED_TRACE(what);
      win32set::Win32Shaper ahead;
      win32set::Win32Shaper alone;
      ahead.SetFont(font);
      alone.SetFont(font);
      std::size_t strong_at = 0;
      const pane::Direction paragraph = pane::FindStrong(text, &strong_at, text.size()).value_or(pane::Direction::LeftToRight);
      ahead.ShapeAhead(text, paragraph);
      std::size_t pieces = 0;
      for (std::size_t from = 0; from < text.size(); ++pieces) {
        const std::size_t cut = pane::PieceEnd(text, from, text.size(), paragraph);
        // Now and then a piece broken where a row ends, and what follows it.
        const std::size_t end = pieces % 3 == 2 ? from + (cut - from) / 2 : cut;
        const std::u16string_view piece = std::u16string_view(text).substr(from, end - from);
        const pane::Direction direction =
            pane::RunsAgainst(text, from, end, paragraph) ? pane::Opposite(paragraph) : paragraph;
        const auto cut_out = ahead.Shape(piece, direction);
        const auto own = alone.Shape(piece, direction);
        ASSERT_EQ(cut_out->Width(), own->Width()) << "the piece at " << from << " to " << end << ": " << win32set::Narrow(std::wstring(piece.begin(), piece.end()));
        for (std::size_t offset = 0; offset <= piece.size(); ++offset) {
          ASSERT_EQ(ahead.CaretX(*cut_out, offset), alone.CaretX(*own, offset)) << "at " << from << " + " << offset;
        }
        for (const double width : {20.0, 75.0, own->Width() / 2}) {
          ASSERT_EQ(ahead.ShapedRowBreak(*cut_out, piece, width, direction, true, 0),
                    alone.RowBreak(piece, width, direction, true))
              << "the piece at " << from << ", " << width << " wide";
        }
        ASSERT_EQ(Drawing(ahead, *cut_out, piece.size()), Drawing(alone, *own, piece.size())) << "the piece at " << from;
        from = end;
      }
    }
  });
}

// The Win32 shaper told nothing ahead: every piece shaped alone, from scratch.
class ShapedAlone final : public pane::Shaper {
 public:
  explicit ShapedAlone(win32set::Win32Shaper& shaper) : shaper_(shaper) {}
  double RowHeight() const override { return shaper_.RowHeight(); }
  std::unique_ptr<pane::ShapedPiece> Shape(std::u16string_view text, pane::Direction direction) override {
    return shaper_.Shape(text, direction);
  }
  std::size_t RowBreak(std::u16string_view text, double width, pane::Direction direction, bool anywhere) override {
    return shaper_.RowBreak(text, width, direction, anywhere);
  }
  std::size_t ShapedRowBreak(const pane::ShapedPiece& piece, std::u16string_view text, double width,
                             pane::Direction direction, bool anywhere, double left) override {
    return shaper_.ShapedRowBreak(piece, text, width, direction, anywhere, left);
  }
  double CaretX(const pane::ShapedPiece& piece, std::size_t offset) override { return shaper_.CaretX(piece, offset); }
  std::size_t OffsetAt(const pane::ShapedPiece& piece, double x) override { return shaper_.OffsetAt(piece, x); }
  std::pair<double, double> CharacterSpan(const pane::ShapedPiece& piece, std::size_t from, std::size_t to) override {
    return shaper_.CharacterSpan(piece, from, to);
  }

 private:
  win32set::Win32Shaper& shaper_;
};

// The pane's model over a shaper of its own, the view as the pane's; `alone`, every
// piece shaped on its own.
struct Laid {
  Laid(HFONT font, bool alone) : alone_shaper(shaper), model(alone ? static_cast<pane::Shaper&>(alone_shaper) : shaper) {
    shaper.SetFont(font);
    model.SetView(300, 200);
  }
  win32set::Win32Shaper shaper;
  ShapedAlone alone_shaper;
  pane::Model model;
};

// Every piece where it is placed and what it draws, and every caret stop, as in a model
// given the same text and wrap from scratch, every piece of it shaped alone.
void ExpectLaidOutAfresh(Laid& laid, HFONT font) {
  Laid fresh(font, true);
  fresh.model.SetWordWrap(laid.model.WordWrap());
  fresh.model.SetText(laid.model.Text());
  ASSERT_EQ(laid.model.RowCount(), fresh.model.RowCount());
  const auto placed = [](Laid& in) {
    std::vector<pane::PlacedPiece> pieces;
    in.model.ForEachPieceIn({-1e9, -1e9, 2e9, 2e9}, [&](const pane::PlacedPiece& piece) { pieces.push_back(piece); });
    return pieces;
  };
  const std::vector<pane::PlacedPiece> pieces = placed(laid);
  const std::vector<pane::PlacedPiece> fresh_pieces = placed(fresh);
  ASSERT_EQ(pieces.size(), fresh_pieces.size());
  for (std::size_t index = 0; index < pieces.size(); ++index) {
    const pane::PlacedPiece& piece = pieces[index];
    const pane::PlacedPiece& fresh_piece = fresh_pieces[index];
    ASSERT_EQ(std::make_tuple(piece.start, piece.end, piece.left, piece.top, piece.width),
              std::make_tuple(fresh_piece.start, fresh_piece.end, fresh_piece.left, fresh_piece.top, fresh_piece.width))
        << "piece " << index;
    ASSERT_EQ(Drawing(laid.shaper, laid.model.Shaped(piece), piece.end - piece.start),
              Drawing(fresh.shaper, fresh.model.Shaped(fresh_piece), piece.end - piece.start))
        << "the piece at " << piece.start;
  }
  for (std::size_t offset = 0; offset <= laid.model.Text().size(); ++offset) {
    const pane::Box caret = laid.model.CaretBox(offset);
    const pane::Box fresh_caret = fresh.model.CaretBox(offset);
    ASSERT_EQ(std::make_pair(caret.left, caret.top), std::make_pair(fresh_caret.left, fresh_caret.top)) << "at " << offset;
  }
}

// What the shaper kept of a text is not met where the model's text changed since: an
// edit in the middle of a paragraph (narrower letters in place, a long insert that moves
// the text to a larger room, a deletion), or text appended past the room that goes on
// with the last word. The layout after it, and wrap switched both ways after that, come
// out as layouts from scratch.
TEST(Win32Shaper, WhatWasKeptOfTextChangedSinceIsNotMet) {
  std::u16string text;
  for (int paragraph = 0; paragraph < 4; ++paragraph) text += Repeated(u"wide WWWW ", 60) + u"\n";
  text.resize(text.size() - 2);  // ending in a word
  const std::size_t middle = text.size() / 2 + 3;
  std::u16string narrower = text.substr(middle, 300);
  std::replace(narrower.begin(), narrower.end(), u'W', u'i');
  const struct {
    const char* what;
    std::function<void(pane::Model&)> edit;
  } edits[] = {
      {"narrower letters in place", [&](pane::Model& model) { model.Replace(middle, middle + 300, narrower); }},
      {"a long insert", [&](pane::Model& model) { model.Replace(middle, middle, Repeated(u"iiii WW ", 2000)); }},
      {"a deletion", [&](pane::Model& model) { model.Replace(middle, middle + 35, u""); }},
      {"appended past the room", [&](pane::Model& model) { model.Append(u"WWi" + Repeated(u" iiii WW", 2000)); }},
  };
  InEachFace([&](HFONT font) {
    for (const auto& [what, edit] : edits) {
      SCOPED_TRACE(what);
      Laid laid(font, false);
      laid.model.SetWordWrap(false);
      laid.model.SetText(text);
      laid.model.SetWordWrap(true);
      edit(laid.model);
      for (const bool wrap : {true, false, true}) {
        SCOPED_TRACE(wrap ? "wrap on" : "wrap off");
        laid.model.SetWordWrap(wrap);
        ExpectLaidOutAfresh(laid, font);
        if (HasFatalFailure()) return;
      }
    }
  });
}

// Laying all the text out again (a wrap switch either way, and after ticks at the end)
// from what the layouts before kept comes out as a layout from scratch, every piece
// shaped alone.
TEST(Win32Shaper, LayingOutAgainFromWhatWasKeptIsLayingOutAfresh) {
  InEachFace([](HFONT font) {
    // Long enough for the model to tell the shaper of it in several stretches.
    for (const auto& [what, text] : ShapedTexts(240)) {
      SCOPED_TRACE(what);
      Laid laid(font, false);
      laid.model.SetWordWrap(false);
      laid.model.SetText(text);
      // The text's own first characters, written at its end a character a tick.
      std::vector<std::u16string> ticks;
      for (std::size_t at = 0; ticks.size() < 12;) {
        const std::size_t next = pane::ClusterEnd(text, at, text.size());
        ticks.emplace_back(text.substr(at, next - at));
        at = next;
      }
      for (const bool ticked : {false, true}) {
        for (const bool wrap : {true, false}) {
          SCOPED_TRACE(std::string(ticked ? "after ticks, " : "") + (wrap ? "wrap on" : "wrap off"));
          if (ticked) {
            for (const std::u16string& tick : ticks) laid.model.Append(tick);
          }
          laid.model.SetWordWrap(wrap);
          ExpectLaidOutAfresh(laid, font);
          if (HasFatalFailure()) return;
        }
      }
    }
  });
}

// The keys reach the pane's controller (whose own tests hold what each selects): they
// move and select by whole characters and words, copy exactly what is selected, and
// never change the text.
TEST_F(Win32PaneTest, KeysSelectWholeCharactersAndCopyThemExactly) {
  const std::u16string text = u"a\U0001F44D\U0001F3FD b\r\nword two";
  memo_->SetText(toolkit::Narrow(std::wstring(text.begin(), text.end())));
  SetFocus(PaneWindow());
  memo_->SetCaret(1);
  Press(PaneWindow(), VK_RIGHT, true);
  EXPECT_EQ(Pane().Anchor(), 1u);
  EXPECT_EQ(Pane().Caret(), 5u) << "Shift+Right takes the thumb with its skin tone, four units";
  Press(PaneWindow(), 'C', false, true);
  EXPECT_EQ(Clipboard(PaneWindow()), u"\U0001F44D\U0001F3FD");
  Pane().SetSelection(7, 7);
  Press(PaneWindow(), VK_RIGHT);
  EXPECT_EQ(Pane().Caret(), 9u) << "over \\r\\n as one";
  Press(PaneWindow(), VK_RIGHT, true, true);
  Press(PaneWindow(), VK_INSERT, false, true);
  EXPECT_EQ(Clipboard(PaneWindow()).substr(0, 4), u"word");
  Press(PaneWindow(), 'A', false, true);
  Press(PaneWindow(), 'C', false, true);
  EXPECT_EQ(Clipboard(PaneWindow()), text) << "Ctrl+A, Ctrl+C: all of it, as held";
  for (WPARAM key : {WPARAM{VK_DELETE}, WPARAM{VK_BACK}, WPARAM{'X'}}) Press(PaneWindow(), key, false, key == 'X');
  SendMessageW(PaneWindow(), WM_CHAR, L'z', 1);
  EXPECT_EQ(Pane().Text(), text) << "nothing typed changes the text";
}

TEST_F(Win32PaneTest, TwoClicksSelectAWordAndThreeTheLine) {
  memo_->SetWordWrap(false);
  memo_->SetText("first line\r\nsecond words here\r\nthird");
  const POINT at = Middle(21);  // in "words", units 19 to 24
  Click(PaneWindow(), at);
  EXPECT_EQ(Pane().Caret(), Pane().Anchor());
  Click(PaneWindow(), at);
  // The smaller and larger of the two ends are compared, so the test doesn't care at which end the
  // caret is left.
  EXPECT_EQ(std::min(Pane().Anchor(), Pane().Caret()), 19u);
  EXPECT_EQ(std::max(Pane().Anchor(), Pane().Caret()), 24u);
  Click(PaneWindow(), at);
  // The second line starts at 12, after ten units and the line break, and its 17 units end at 29.
  // The upper bound is open so that the selection may take the line break too.
  EXPECT_EQ(std::min(Pane().Anchor(), Pane().Caret()), 12u);
  EXPECT_GE(std::max(Pane().Anchor(), Pane().Caret()), 29u) << "the whole second line";
}

// Inside a Devanagari conjunct, where several of our characters are drawn as one glyph
// and Uniscribe's caret stops at the glyph's edges, the highlight ends where the caret
// stands: the word alone, and after letters of the pane's own face.
TEST_F(Win32PaneTest, TheHighlightEndsWhereTheCaretStands) {
  memo_->SetWordWrap(false);
  for (const std::u16string& text : {wintest::kConjuncts, u"ab " + wintest::kConjuncts}) {
    SCOPED_TRACE(text.size() == wintest::kConjuncts.size() ? "the word alone" : "after Latin letters");
    memo_->SetText(toolkit::Narrow(std::wstring(text.begin(), text.end())));
    wintest::ExpectTheHighlightEndsWhereTheCaretStands(PaneWindow(), Pane(), wintest::kConjuncts);
  }
}

// The wheel scrolls the pane down; Shift, or a tilt, sideways where rows do not wrap.
TEST_F(Win32PaneTest, TheWheelReachesTheController) {
  memo_->SetWordWrap(false);
  std::string text;
  for (int row = 0; row < 40; ++row) text += std::string(120, 'x') + "\r\n";
  memo_->SetText(text);
  const RECT start = Pane().CharacterBox(0);
  const LPARAM at = MAKELPARAM(50, 50);
  SendMessageW(PaneWindow(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), at);
  EXPECT_LT(Pane().CharacterBox(0).top, start.top) << "down the text";
  EXPECT_EQ(Pane().CharacterBox(0).left, start.left);
  SendMessageW(PaneWindow(), WM_MOUSEWHEEL, MAKEWPARAM(MK_SHIFT, static_cast<WORD>(-WHEEL_DELTA)), at);
  const LONG shifted = Pane().CharacterBox(0).left;
  EXPECT_LT(shifted, start.left) << "Shift: sideways";
  SendMessageW(PaneWindow(), WM_MOUSEHWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), at);
  EXPECT_GT(Pane().CharacterBox(0).left, shifted) << "a tilt to the left goes back";
}

// Switching word wrap lays the text out again in the same window: nothing is made anew.
TEST_F(Win32PaneTest, SwitchingWrapKeepsTheWindowTheTextAndTheCaret) {
  memo_->SetWordWrap(false);
  // The 300 letters have no space to break at and are wider than the pane, so turning wrap on
  // really changes the layout around the caret at 120.
  memo_->SetText(std::string(300, 'w') + " end");
  memo_->SetCaret(120);
  SetFocus(PaneWindow());
  // Taken before the switch: a window made anew would show up as a different handle.
  const HWND before = PaneWindow();
  EXPECT_NE(GetWindowLongPtrW(before, GWL_STYLE) & ES_AUTOHSCROLL, 0) << "no wrap: scrolls sideways, as an EDIT says";
  memo_->SetWordWrap(true);
  EXPECT_EQ(PaneWindow(), before);
  EXPECT_EQ(GetWindowLongPtrW(before, GWL_STYLE) & ES_AUTOHSCROLL, 0);
  EXPECT_NE(GetWindowLongPtrW(before, GWL_STYLE) & ES_READONLY, 0);
  EXPECT_EQ(win32set::WindowText(before), std::string(300, 'w') + " end");
  EXPECT_EQ(memo_->Caret(), 120u);
  EXPECT_EQ(GetFocus(), before);
}

// A tick as the memo writes it: the character appended, the caret put behind it and shown.
void Tick(win32set::Win32Memo& memo, const std::string& character) {
  memo.AppendText(character);
  memo.SetCaret(static_cast<std::size_t>(-1));  // the end, clamped
}

// The window's client area as shown, the caret off while it is read.
std::vector<std::uint32_t> Shown(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  return wintest::ShownRows(window, 0, client.bottom);
}

// A tick paints only what it changed: a run written a character a tick, each painted
// before the next, shows what the whole pane painted at once shows. Marks stacked high
// reach into the rows above, and a row may fill and the next begin.
TEST_F(Win32PaneTest, TicksPaintWhatAWholePaintShows) {
  std::string marks = "e";
  for (int i = 0; i < 60; ++i) marks += "\xCC\x81";  // U+0301
  const struct {
    const char* what;
    std::vector<std::string> characters;
    bool wrap;
  } runs[] = {
      {"words, wrap on", {"T", "e", "s", "t", "i", "n", "g", " "}, true},
      {"e with 60 marks, wrap on", {marks}, true},
      {"e with 60 marks, wrap off", {marks}, false},
  };
  for (const auto& [what, characters, wrap] : runs) {
    SCOPED_TRACE(what);
    memo_->SetWordWrap(wrap);
    std::string start;
    for (int i = 0; i < 100; ++i) start += characters[static_cast<std::size_t>(i) % characters.size()];
    memo_->SetText(start);
    memo_->SetCaret(static_cast<std::size_t>(-1));
    wintest::HandleMessagesFor(40);
    RECT client{};
    GetClientRect(PaneWindow(), &client);
    for (int tick = 0; tick < 60; ++tick) {
      Tick(*memo_, characters[static_cast<std::size_t>(tick) % characters.size()]);
      wintest::HandleMessagesFor(17);  // a frame: the tick's paint
      const std::vector<std::uint32_t> ticked = Shown(PaneWindow());
      RedrawWindow(PaneWindow(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
      const std::vector<std::uint32_t> whole = Shown(PaneWindow());
      ASSERT_EQ(ticked.size(), whole.size());
      const auto differs = std::mismatch(ticked.begin(), ticked.end(), whole.begin());
      ASSERT_TRUE(differs.first == ticked.end())
          << "tick " << tick << ": the pixel at x " << (differs.first - ticked.begin()) % client.right << ", y "
          << (differs.first - ticked.begin()) / client.right << " differs";
    }
  }
}

// A run at 1 ms, as a screen reader in another process would hear it: at most one value
// change and one caret move a period, each value read as it is heard a longer start of
// the run, the last all of it; between two batches, a reader reads only a value it has
// heard of. MSAA's object is named, never by its text.
TEST_F(Win32PaneTest, ScreenReadersHearARunInBatches) {
  const std::string characters[] = {"a", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", " ", "e\xCC\x81",
                                    "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7", "\r\n"};
  constexpr int kTicks = 600;
  SetFocus(PaneWindow());
  wintest::PaneNewsRecorder recorder(PaneWindow());
  ASSERT_TRUE(recorder.Hooked());
  std::wstring run;
  std::vector<std::wstring> read_between;
  const auto start = std::chrono::steady_clock::now();
  for (int tick = 0; tick < kTicks; ++tick) {
    if (tick % 10 == 5) read_between.push_back(wintest::ReadAccessible(PaneWindow()).value);
    const std::string& character = characters[static_cast<std::size_t>(tick) % std::size(characters)];
    run += win32set::Widen(character);
    Tick(*memo_, character);
    recorder.Listen(1);
  }
  const auto heard_all = [&] {
    for (const auto& heard : recorder.heard) {
      if (heard.event == EVENT_OBJECT_VALUECHANGE && heard.value == run) return true;
    }
    return false;
  };
  for (int waited = 0; waited < 10000 && !heard_all(); waited += 10) recorder.Listen(10);
  const double elapsed_ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  ASSERT_TRUE(heard_all()) << "the last batch within a period";
  const std::size_t heard_by_then = recorder.heard.size();
  recorder.Listen(3 * pane::kReaderBatchMs);
  EXPECT_EQ(recorder.heard.size(), heard_by_then) << "nothing after the last batch";

  std::vector<std::wstring> values = {L""};
  int carets = 0;
  for (const auto& heard : recorder.heard) {
    if (heard.event != EVENT_OBJECT_VALUECHANGE) {
      ++carets;
      continue;
    }
    EXPECT_GT(heard.value.size(), values.back().size()) << "each batch adds";
    EXPECT_EQ(run.substr(0, heard.value.size()), heard.value) << "the run's start, in order";
    values.push_back(heard.value);
  }
  const int batches = static_cast<int>(values.size()) - 1;
  EXPECT_LE(batches, elapsed_ms / (0.9 * pane::kReaderBatchMs) + 2) << "in " << elapsed_ms << " ms";
  EXPECT_LT(batches, kTicks / 4) << "batches, not ticks";
  EXPECT_GE(carets, 1);
  EXPECT_LE(carets, batches) << "a caret move a batch at most";
  for (const std::wstring& read : read_between) {
    EXPECT_NE(std::find(values.begin(), values.end(), read), values.end())
        << "read between batches: " << read.size() << " units, never heard of";
  }
  EXPECT_EQ(wintest::ReadAccessible(PaneWindow()).name, L"Output");
}

// Lime letters stay readable on the frame colour, whatever the system's frame colour is.
TEST(Win32Colors, TheFrameColourKeepsLimeReadable) {
  const COLORREF lime = RGB(0, 255, 0);
  EXPECT_LT(win32set::ContrastRatio(RGB(158, 158, 158), lime), 3.0) << "Wine's frame colour, as it was";
  EXPECT_GE(win32set::ContrastRatio(win32set::kDarkFrameColor, lime), 3.0);
  const auto frame = win32set::ResolveColor(toolkit::clWindowFrame);
  // Stops the test here if the colour has no value, before it is dereferenced below.
  ASSERT_TRUE(frame.has_value());
  EXPECT_GE(win32set::ContrastRatio(*frame, lime), 3.0);
  // The system colour differs between machines, so it is expected unchanged only where it reaches
  // the ratio of 3.0; elsewhere the check above is the whole requirement.
  if (win32set::ContrastRatio(GetSysColor(COLOR_WINDOWFRAME), lime) >= 3.0) {
    EXPECT_EQ(*frame, GetSysColor(COLOR_WINDOWFRAME)) << "the system's own where it is dark enough";
  }
}

}  // namespace
