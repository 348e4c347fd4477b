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
// Each call into Uniscribe and GDI costs much the same however little it is given (under
// Wine most of all), so what the model says it will ask for next (ShapeAhead) is shaped
// at once: one itemization, one GetGlyphIndicesW an item and, for each face an item
// needs, one ScriptShape and ScriptPlace a stretch of it (up to about a piece, between
// white space), its runs cut out of that where they meet white space. A piece is then
// cut out of it where nothing of its shape depends on what lies beyond it: it begins and
// ends between white space the pane's face has and a character that is none, all of it
// runs at the paragraph's own level, no cluster of its glyphs reaches across its ends,
// no glyph at an end is kerned against one outside, and its width comes out as
// ScriptPlace's would alone. Every other piece is shaped on its own, as it always was.
//
// What shaping ahead learns of each unit (its width, where a row may break) is kept from
// one layout to the next (Kept), so that laying all the text out again (a wrap switch)
// measures the pieces made of what was kept by arithmetic, and shapes only those drawn.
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
  std::size_t ShapedRowBreak(const pane::ShapedPiece& piece, std::u16string_view text, double width,
                             pane::Direction direction, bool anywhere, double left) override;
  void ShapeAhead(std::u16string_view text, pane::Direction direction) override;
  void TextChanged(std::u16string_view text, std::size_t from) override;
  // Whether what shaping ahead learns is kept for the next layout of all the text (Kept);
  // a one-line field, which never lays its text out again, keeps nothing.
  void SetKeeping(bool keeping);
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
    std::vector<std::int16_t> glyph_widths;  // by glyph: its A + B + C, once asked; kUnknownWidth before
  };
  // How ScriptPlace's ABC width of a run came out of its glyphs: the sum of their advances,
  // or of their own ABC widths (where pairs are kerned, Wine's).
  enum class WidthRule : unsigned char { Unknown, Advances, GlyphWidths };
  // The glyphs of one call to ScriptShape and ScriptPlace, shared by the runs cut out of it.
  struct Glyphs {
    std::vector<WORD> glyphs;
    std::vector<SCRIPT_VISATTR> attributes;
    std::vector<int> advances;
    std::vector<GOFFSET> offsets;
  };
  // Characters of one script, direction and face, shaped together.
  struct Run {
    std::size_t start = 0;  // in the piece
    std::size_t length = 0;
    SCRIPT_ANALYSIS analysis{};
    std::size_t face = 0;
    std::shared_ptr<const Glyphs> shaped;  // its glyphs are [first, first + count) of these
    std::size_t first = 0;
    std::size_t count = 0;
    std::vector<WORD> clusters;  // per unit: its first glyph, from `first`; a piece's in the piece's
    int width = 0;
    int left = 0;  // from the piece's left edge
    WidthRule rule = WidthRule::Unknown;  // found for runs shaped ahead

    const WORD* GlyphData() const { return shaped->glyphs.data() + first; }
    const SCRIPT_VISATTR* Attributes() const { return shaped->attributes.data() + first; }
    const int* Advances() const { return shaped->advances.data() + first; }
    const GOFFSET* Offsets() const { return shaped->offsets.data() + first; }
  };
  struct Shaped final : pane::ShapedPiece {
    double Width() const override { return width; }
    // Made when first drawn or asked about (Filled), where the width came from what was kept.
    mutable std::vector<Run> runs;  // left to right
    mutable std::vector<WORD> clusters;  // per unit: its first glyph in its run
    int width = 0;
    mutable std::u16string unshaped;  // the piece's text while its glyphs are not made
    pane::Direction direction = pane::Direction::LeftToRight;
  };
  static const WORD* ClustersOf(const Shaped& shaped, const Run& run) { return shaped.clusters.data() + run.start; }
  // What shaping ahead learnt of each unit, kept from one layout to the next (a wrap
  // switch or a new width lays all the text out again): its logical width and where a row
  // may break, by the place the text lies at. A segment runs from one place a piece may be
  // cut at to the next, its units' widths summing to what its glyphs give cut out; a piece
  // made of whole segments, its units unchanged since, is shaped as it was, whatever lies
  // around it now, so its width and its row's break are found by arithmetic, and its
  // glyphs are made only when it is drawn. Units are kept by their offset in the model's text, as
  // long as the model tells of no change at or before them (TextChanged).
  // Kept in blocks, made as shaping ahead reaches them: no room is held for text not shaped ahead.
  struct KeptBlock {
    static constexpr std::size_t kUnits = 4096;
    std::uint8_t widths[kUnits];
    std::uint8_t flags[kUnits];  // kKnown, kSegmentStart, ... (win32_shaper.cpp)
  };
  struct Kept {
    std::vector<std::unique_ptr<KeptBlock>> blocks;
    std::size_t Size() const { return blocks.size() * KeptBlock::kUnits; }
    std::uint8_t FlagsAt(std::size_t unit) const {
      const std::size_t block = unit / KeptBlock::kUnits;
      return block < blocks.size() && blocks[block] ? blocks[block]->flags[unit % KeptBlock::kUnits] : 0;
    }
  };
  // A stretch shaped ahead, its runs in logical order.
  struct Ahead {
    std::u16string text;
    std::uintptr_t source = 0;  // where the text lay when it was told
    pane::Direction direction = pane::Direction::LeftToRight;
    std::vector<Run> runs;
    std::vector<std::pair<std::size_t, std::size_t>> items;
    std::vector<bool> missing;             // the units the pane's face lacks
    std::vector<bool> cuttable;            // per boundary, text.size() + 1 of them
    std::vector<std::uint32_t> unsure;     // how many units before each boundary no piece is cut from
  };

  static const Shaped& Of(const pane::ShapedPiece& piece) { return static_cast<const Shaped&>(piece); }
  Shaped ShapeRuns(std::u16string_view text, pane::Direction direction);
  // Runs in logical order, put left to right and placed.
  // Their clusters are `clusters` where given, else each run's own.
  static Shaped Placed(std::vector<Run> runs, std::vector<WORD> clusters = {});
  // The piece cut out of what was shaped ahead; false where it is to be shaped on its own.
  bool FromAhead(std::u16string_view text, pane::Direction direction, Shaped& shaped);
  void ShapeItemAhead(std::size_t start, std::size_t end, const SCRIPT_ANALYSIS& analysis);
  std::size_t RowBreakOf(const Shaped& shaped, std::u16string_view text, double width, bool anywhere);
  // Where the row of `text` breaks, from each unit's width and break opportunities.
  static std::size_t RowBreakIn(std::u16string_view text, const std::vector<int>& widths,
                                const std::vector<SCRIPT_LOGATTR>& breaks, double width, bool anywhere);
  // The piece's glyphs, made now where they were not.
  const Shaped& Filled(const pane::ShapedPiece& piece);
  // What was shaped ahead, kept unit by unit (Kept).
  void KeepAhead();
  // ScriptBreak's answer for a run, remembered for short runs (the same words come again).
  void BreaksOf(std::u16string_view text, const SCRIPT_ANALYSIS& analysis, SCRIPT_LOGATTR* breaks);
  // Where the piece lies among the units kept, where it is made of whole segments kept in
  // its direction and comes out as it was, with its width; kNotKept where not.
  std::size_t KeptAt(std::u16string_view text, pane::Direction direction, int* width) const;
  // Whether every unit of the text is kept as it is now.
  bool AllKept(std::u16string_view text, pane::Direction direction) const;
  // Where `text` lies in the model's text, as an offset; kNotKept where it lies elsewhere.
  std::size_t OffsetInText(std::u16string_view text) const;
  // Which units of text[start, end) the pane's face lacks.
  std::vector<bool> MissingUnits(std::u16string_view text, std::size_t start, std::size_t end);
  // Where an item is split by the face that has its clusters: [from, to) and the face.
  struct FaceRun {
    std::size_t from;
    std::size_t to;
    std::size_t face;
  };
  std::vector<FaceRun> FaceRuns(std::u16string_view text, std::size_t start, std::size_t end,
                                const std::vector<bool>& missing, bool shaped);
  void Select(HFONT font);
  // Units [from, to) of a shaped run (in the run's own terms) as a run of their own, its
  // clusters written to `clusters`; false where a cluster of glyphs reaches across either
  // end, a glyph at a cut end is kerned against its neighbour outside, or the run's width
  // rule is not known.
  bool CutRun(const Run& run, std::size_t from, std::size_t to, Run& cut, WORD* clusters);
  int GlyphWidth(std::size_t face, WORD glyph);
  // Finds how the run's width came out of its glyphs, for runs to be cut out of it.
  void FindWidthRule(Run& run);
  // Units [from, to) of one script, to be shaped in a face (ShapeRun).
  static Run Unshaped(std::size_t from, std::size_t to, const SCRIPT_ANALYSIS& analysis, std::size_t face);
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
  std::unordered_map<std::u16string, std::size_t> face_of_;  // by the cluster, of more than one unit
  std::unordered_map<std::u16string, std::vector<SCRIPT_LOGATTR>> breaks_of_;  // by analysis and text
  std::vector<std::uint8_t> face_of_unit_;  // by the cluster of one unit; kUnknownFace where not yet known
  HFONT selected_ = nullptr;  // in dc_
  Ahead ahead_;
  Kept kept_;
  bool keeping_ = true;
  std::u16string_view model_text_;  // as the model last told of it
  std::vector<int> unit_widths_;  // for a row's break: each unit's width
  std::vector<SCRIPT_LOGATTR> unit_breaks_;  // and where a line may break
  double row_height_ = 16;
  int ascent_ = 13;
  bool outline_face_ = true;  // the pane's face is TrueType or OpenType, not a bitmap face
};

}  // namespace win32set
