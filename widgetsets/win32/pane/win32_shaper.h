// The pane's shaper on Windows: Uniscribe's low-level calls (ScriptItemize, ScriptShape,
// ScriptPlace, ScriptLayout, ScriptBreak, ScriptCPtoX, ScriptXtoCP, ScriptTextOut) on
// the pane's font, with fonts of our own choosing for what that face lacks.
//
// A piece is itemized into runs of one script and direction; each character cluster
// (Marquill's characters: extended grapheme clusters) whose glyphs the pane's face lacks
// is shaped, with the clusters around it that lack the same, in the first fallback face
// that has every glyph of it, so a cluster is never split between two faces. Which face
// covers a character is remembered, so that the search runs once per character.
//
// A shaped piece holds its runs' glyphs, kept by the model for painting and for placing
// the caret (shaper.h).
//
// FIXME: laying out Arabic (switching wrap with much of it held) is many times slower
// under Wine than plain text (docs/figures.md); where the time goes is not yet found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "widgetsets/pane/shaper.h"
#include "widgetsets/win32/win32_api.h"

#include <usp10.h>

namespace win32set {

class Win32Shaper final : public pane::Shaper {
 public:
  Win32Shaper();
  ~Win32Shaper() override;
  Win32Shaper(const Win32Shaper&) = delete;
  Win32Shaper& operator=(const Win32Shaper&) = delete;

  // The pane's face; fallback faces are made at its height and weight. Everything kept
  // is forgotten, and pieces shaped before are not to be drawn: the model is to lay the
  // text out again. The font stays the caller's.
  void SetFont(HFONT font);
  int Ascent() const { return ascent_; }

  double RowHeight() const override { return row_height_; }
  std::unique_ptr<pane::ShapedPiece> Shape(std::u16string_view text, pane::Direction direction) override;
  std::size_t RowBreak(std::u16string_view text, double width, pane::Direction direction, bool anywhere) override;
  double CaretX(const pane::ShapedPiece& piece, std::size_t offset) override;
  std::size_t OffsetAt(const pane::ShapedPiece& piece, double x) override;
  std::pair<double, double> CharacterSpan(const pane::ShapedPiece& piece, std::size_t from, std::size_t to) override;

  // Draws the piece with its left edge at (x, top of the row), in the DC's text colour;
  // the units [selected_from, selected_to) of it on `selection` in `selected_text`.
  void Draw(HDC dc, const pane::ShapedPiece& piece, int x, int top, std::size_t selected_from,
            std::size_t selected_to, HBRUSH selection, COLORREF selected_text);


 private:
  struct Face {
    HFONT font = nullptr;
    bool owned = false;
    SCRIPT_CACHE cache = nullptr;
    WORD missing_glyph = 0;  // the glyph the face draws for a character it lacks
    int ascent = 0;
  };
  // Characters of one script, direction and face, shaped together.
  struct Run {
    std::size_t start = 0;  // in the piece
    std::size_t length = 0;
    SCRIPT_ANALYSIS analysis{};
    std::size_t face = 0;
    std::vector<WORD> glyphs;
    std::vector<WORD> clusters;  // per unit: its first glyph
    std::vector<SCRIPT_VISATTR> attributes;
    std::vector<int> advances;
    std::vector<GOFFSET> offsets;
    int width = 0;
    int left = 0;  // from the piece's left edge
  };
  struct Shaped final : pane::ShapedPiece {
    double Width() const override { return width; }
    std::vector<Run> runs;  // left to right
    int width = 0;
  };

  static const Shaped& Of(const pane::ShapedPiece& piece) { return static_cast<const Shaped&>(piece); }
  Shaped ShapeRuns(std::u16string_view text, pane::Direction direction);
  // Shapes an item of one script, split into runs by the face that has its clusters.
  void ShapeItem(std::u16string_view text, std::size_t start, std::size_t end, const SCRIPT_ANALYSIS& analysis,
                 std::vector<Run>& runs);
  bool ShapeRun(std::u16string_view text, Run& run);
  // The face that has every glyph of the cluster: the pane's own first, then each fallback.
  std::size_t FaceFor(std::u16string_view cluster);
  bool Covers(std::size_t face, std::u16string_view cluster);
  Face& FaceAt(std::size_t index);
  HDC Dc() const { return dc_; }
  void ForgetFaces();

  HDC dc_ = nullptr;  // a memory DC to measure in
  HFONT font_ = nullptr;
  LOGFONTW description_{};
  std::vector<std::unique_ptr<Face>> faces_;  // [0] the pane's; others made on first need
  std::vector<bool> faces_tried_;
  std::unordered_map<std::u16string, std::size_t> face_of_;  // by the cluster
  double row_height_ = 16;
  int ascent_ = 13;
  bool outline_face_ = true;  // the pane's face is TrueType or OpenType, not a bitmap face
};

}  // namespace win32set
