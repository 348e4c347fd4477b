// Selecting through Devanagari conjuncts in the pane or the field, as the pixels on screen
// show it against Uniscribe's own shaping of the word: the caret and the highlight stand
// at the same boundary at every step, and it is one where Uniscribe's caret stops.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/win32/msaa_client.h"
#include "tests/win32/user_input.h"
#include "widgetsets/win32/win32_api.h"

#include <usp10.h>

namespace wintest {

// A conjunct in each half, of several of our characters each: क्ष and त्रि.
inline const std::u16string kConjuncts = u"\u0915\u094D\u0937\u0924\u094D\u0930\u093F\u092F";

// The word as Uniscribe shapes it alone in the face Windows draws Devanagari in, at the
// window's font's height and weight: where its caret stands before each unit (and at the
// end), which units it stops at, and the edges of its glyph clusters.
struct Shaping {
  bool found = false;  // the face is there and has the word's letters
  std::vector<int> caret;
  std::vector<bool> stop;
  std::vector<int> cluster_edges;
};

inline Shaping ShapeAlone(HWND window, const std::u16string& word) {
  Shaping shaping;
  LOGFONTW description{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)), sizeof description, &description);
  wcscpy_s(description.lfFaceName, L"Nirmala UI");
  HFONT font = CreateFontIndirectW(&description);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  const auto* units = reinterpret_cast<const wchar_t*>(word.c_str());
  const int length = static_cast<int>(word.size());
  wchar_t face[LF_FACESIZE] = {};
  GetTextFaceW(dc, LF_FACESIZE, face);
  SCRIPT_ITEM items[4] = {};
  int item_count = 0;
  SCRIPT_CACHE cache = nullptr;
  std::vector<WORD> glyphs(word.size() * 2 + 8);
  std::vector<WORD> clusters(word.size());
  std::vector<SCRIPT_VISATTR> attributes(glyphs.size());
  std::vector<int> advances(glyphs.size());
  std::vector<GOFFSET> offsets(glyphs.size());
  int glyph_count = 0;
  ABC abc{};
  SCRIPT_FONTPROPERTIES properties{};
  properties.cBytes = sizeof properties;
  if (std::wstring_view(face) == L"Nirmala UI" &&
      SUCCEEDED(ScriptItemize(units, length, 3, nullptr, nullptr, items, &item_count)) && item_count == 1 &&
      SUCCEEDED(ScriptShape(dc, &cache, units, length, static_cast<int>(glyphs.size()), &items[0].a, glyphs.data(),
                            clusters.data(), attributes.data(), &glyph_count)) &&
      SUCCEEDED(ScriptPlace(dc, &cache, glyphs.data(), glyph_count, attributes.data(), &items[0].a, advances.data(),
                            offsets.data(), &abc)) &&
      SUCCEEDED(ScriptGetFontProperties(dc, &cache, &properties))) {
    shaping.found = std::none_of(glyphs.begin(), glyphs.begin() + glyph_count,
                                 [&](WORD glyph) { return glyph == properties.wgDefault; });
    std::vector<SCRIPT_LOGATTR> logical(word.size());
    ScriptBreak(units, length, &items[0].a, logical.data());
    for (int unit = 0; unit <= length; ++unit) {
      int x = 0;
      const bool end = unit == length;
      ScriptCPtoX(end ? unit - 1 : unit, end ? TRUE : FALSE, length, glyph_count, clusters.data(), attributes.data(),
                  advances.data(), &items[0].a, &x);
      shaping.caret.push_back(x);
      shaping.stop.push_back(end || logical[static_cast<std::size_t>(unit)].fCharStop);
    }
    int x = 0;
    for (int glyph = 0; glyph < glyph_count; ++glyph) {
      if (attributes[static_cast<std::size_t>(glyph)].fClusterStart) shaping.cluster_edges.push_back(x);
      x += advances[static_cast<std::size_t>(glyph)];
    }
    shaping.cluster_edges.push_back(x);
  }
  ScriptFreeCache(&cache);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(font);
  return shaping;
}

// The pixels `draw` leaves on a bitmap `width` by `height` (given its device context): a
// row after another, each pixel 0x00RRGGBB as far as its low 24 bits go.
template <typename Draw>
std::vector<std::uint32_t> PixelsDrawn(int width, int height, Draw&& draw) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, bitmap);
  draw(dc);
  GdiFlush();
  const auto* pixels = static_cast<const std::uint32_t*>(bits);
  std::vector<std::uint32_t> drawn(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return drawn;
}

// The pixels the window shows in the rows from `top`, `height` high, the width of its
// client area, as PixelsDrawn gives them.
inline std::vector<std::uint32_t> ShownRows(HWND window, int top, int height) {
  RECT client{};
  GetClientRect(window, &client);
  const int width = client.right;
  HDC screen = GetDC(window);
  std::vector<std::uint32_t> shown = PixelsDrawn(width, height, [&](HDC dc) {
    // The system caret inverts the pixels under it: it is off while they are read.
    HideCaret(window);
    BitBlt(dc, 0, 0, width, height, screen, 0, top, SRCCOPY);
    ShowCaret(window);
  });
  ReleaseDC(window, screen);
  return shown;
}

// What the window shows in a row of pixels from `top`, `height` high: the left and right
// edges of the pixels in `color`, or -1 and -1 where none is.
inline std::pair<int, int> ColoredSpan(HWND window, int top, int height, COLORREF color) {
  const std::vector<std::uint32_t> pixels = ShownRows(window, top, height);
  const std::size_t width = height > 0 ? pixels.size() / static_cast<std::size_t>(height) : 0;
  const std::uint32_t wanted = (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
  int left = -1;
  int right = -1;
  for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
    for (std::size_t x = 0; x < width; ++x) {
      if ((pixels[y * width + x] & 0xFFFFFF) != wanted) continue;
      const int column = static_cast<int>(x);
      if (left < 0 || column < left) left = column;
      right = std::max(right, column + 1);
    }
  }
  return {left, right};
}

// End, then Shift+Left through the word that ends the text until the caret stands before
// it, and back with Shift+Right to the end. At every step the caret stands before a unit
// Uniscribe stops at, where Uniscribe puts a caret there, and the highlight runs from the
// anchor's caret to the caret's, its edges at glyph clusters' edges: never part of a glyph
// the caret does not bound. `text` is the window's (Caret(), Anchor()).
template <typename TextWindow>
void ExpectTheHighlightEndsWhereTheCaretStands(HWND window, const TextWindow& text, const std::u16string& word) {
  const Shaping shaping = ShapeAlone(window, word);
  ASSERT_TRUE(shaping.found) << "no Devanagari face as Nirmala UI (scripts/lib.sh puts Lohit Devanagari in the prefix)";
  const std::size_t word_start = text.Text().size() - word.size();
  SetFocus(window);
  const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
  const auto settle = [] { HandleMessagesFor(40); };  // a frame and the paint it asks for
  Press(window, VK_END);
  settle();
  POINT end_caret{};
  GetCaretPos(&end_caret);
  const RECT row = text.CharacterBox(word_start);
  // Each step as drawn: the caret's offset and x, and the highlight's edges.
  struct Step {
    std::size_t caret;
    int x;
    std::pair<int, int> highlighted;
  };
  std::vector<Step> steps;
  for (const bool left : {true, false}) {
    for (bool through = false; !through;) {
      Press(window, left ? VK_LEFT : VK_RIGHT, true);
      settle();
      POINT caret{};
      GetCaretPos(&caret);
      steps.push_back({text.Caret(), caret.x, ColoredSpan(window, row.top, row.bottom - row.top, highlight)});
      through = left ? text.Caret() <= word_start : text.Caret() == text.Text().size();
      ASSERT_LT(steps.size(), 4 * word.size()) << "the caret does not reach the word's end";
    }
  }
  // The caret before the word, once the steps left reached it: x from there.
  const auto before = std::find_if(steps.begin(), steps.end(), [&](const Step& step) { return step.caret == word_start; });
  ASSERT_NE(before, steps.end());
  const int origin = before->x;
  EXPECT_EQ(end_caret.x - origin, shaping.caret.back()) << "End";
  const auto is_edge = [&](int x) {
    return std::find(shaping.cluster_edges.begin(), shaping.cluster_edges.end(), x - origin) != shaping.cluster_edges.end();
  };
  for (std::size_t at = 0; at < steps.size(); ++at) {
    const Step& step = steps[at];
    SCOPED_TRACE(testing::Message() << "step " << at << ", the caret before unit " << step.caret);
    ASSERT_GE(step.caret, word_start);
    const std::size_t unit = step.caret - word_start;
    EXPECT_TRUE(shaping.stop[unit]) << "Uniscribe's caret does not stop there";
    EXPECT_EQ(step.x - origin, shaping.caret[unit]) << "the caret stands where Uniscribe puts it";
    EXPECT_TRUE(is_edge(step.x)) << "the caret stands inside a glyph";
    // The anchor stays at the word's end.
    const int anchor = end_caret.x;
    const auto [low, high] = step.highlighted;
    if (step.x == anchor) {
      EXPECT_LT(low, 0) << "nothing highlighted while the caret stands where the anchor does";
      continue;
    }
    EXPECT_EQ(low, std::min(step.x, anchor)) << "the highlight's left edge";
    EXPECT_EQ(high, std::max(step.x, anchor)) << "the highlight's right edge";
    EXPECT_TRUE(is_edge(low) && is_edge(high)) << "the highlight covers part of a glyph";
  }
}

}  // namespace wintest
