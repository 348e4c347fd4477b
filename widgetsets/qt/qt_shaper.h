// The pane's shaper on Qt's text engine: each piece a QTextLayout of one line, in its
// paragraph's direction, which the model keeps for painting and for placing carets.
//
// Short pieces are shaped once for every text they hold and shared: the model cuts a line
// of emoji into one piece each, and a font of colour glyphs decodes each glyph's image
// whenever Qt shapes or draws it. Pieces drawn in colour glyphs alone are painted from
// images kept of them, each drawn once by Qt at the same fraction of a pixel, so they show
// exactly as Qt draws them.
#pragma once

#include <QColor>
#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QList>
#include <QRawFont>
#include <QRectF>
#include <QRegion>
#include <QString>
#include <QTextLayout>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "widgetsets/pane/shaper.h"

class QPaintDevice;
class QPainter;

namespace qtset {

class QtShaper final : public pane::Shaper {
 public:
  explicit QtShaper(QPaintDevice* device) : device_(device) {}

  // A new font: the model is to lay the text out again, with shapes in it.
  void SetFont(const QFont& font);
  double Ascent() const { return ascent_; }

  double RowHeight() const override { return row_height_; }
  std::unique_ptr<pane::ShapedPiece> Shape(std::u16string_view text, pane::Direction direction) override;
  std::size_t RowBreak(std::u16string_view text, double width, pane::Direction direction, bool anywhere) override;
  std::unique_ptr<pane::ShapedPiece> ShapeInRow(std::u16string_view text, pane::Direction direction,
                                                double left) override;
  std::size_t RowBreakInRow(std::u16string_view text, double width, pane::Direction direction, bool anywhere,
                            double left) override;
  double CaretX(const pane::ShapedPiece& piece, std::size_t offset) override;
  std::size_t OffsetAt(const pane::ShapedPiece& piece, double x) override;
  std::pair<double, double> CharacterSpan(const pane::ShapedPiece& piece, std::size_t from, std::size_t to) override;
  // Where the piece's glyphs are drawn, from where Painting::Draw places the piece: marks
  // and glyphs may stand far outside the piece's own box.
  QRectF Ink(const pane::ShapedPiece& piece);

  struct Shaped;
  // A piece's shape, held past the piece's own life: to tell whether the piece shaped
  // again as it grew draws what it drew.
  static std::shared_ptr<const Shaped> Hold(const pane::ShapedPiece& piece);
  // Whether the piece's glyphs, in one run of one font as `before`'s, are those `before`
  // drew, where it drew them, and then glyphs of the units from `units` on: those that
  // Painting::DrawFrom draws over what `before` drew.
  bool GrewFrom(const Shaped& before, const pane::ShapedPiece& piece, int units);
  // The ink of the glyphs of the piece's units from `unit` on, as Ink measures all of it.
  static QRectF InkFrom(const pane::ShapedPiece& piece, int unit);


  // One paint's drawing of pieces this shaper shaped.
  class Painting {
   public:
    Painting(QtShaper& shaper, QPainter& painter);
    // Draws a piece with its left edge at `at`, as its layout draws itself.
    void Draw(const pane::ShapedPiece& piece, QPointF at, const QList<QTextLayout::FormatRange>& selections);
    // Draws, of a piece with its left edge at `at`, only the glyphs whose ink meets one of
    // the rectangles of `clip`, each as its layout draws it: a stack of marks may pass
    // through a repaint that holds few of its glyphs, and a row's pieces along the edge of
    // a strip a scroll uncovered. False, and nothing drawn, where its glyphs cannot be
    // drawn apart so (glyphs in colour, lines drawn along the text, a painter that scales
    // or blends).
    bool DrawMeeting(const pane::ShapedPiece& piece, QPointF at, const QList<QRectF>& clip);
    // Whether glyphs can be drawn apart from their piece, each as the whole layout draws it.
    bool DrawsApart() const { return whole_pixels_; }
    // Draws, of a piece with its left edge at `at`, only the glyphs of its units from
    // `unit` on (where DrawsApart).
    void DrawFrom(const pane::ShapedPiece& piece, QPointF at, int unit);

   private:
    QtShaper& shaper_;
    QPainter& painter_;
    bool whole_pixels_ = false;
  };

  // The most texts kept shaped, and images of pieces kept drawn.
  static constexpr std::size_t kShapesKept = 1024;
  static constexpr std::size_t kImagesKept = 512;

 private:
  QTextOption Option(pane::Direction direction, QTextOption::WrapMode wrap) const;
  // `shift`: how far past a tab stop of its row the text begins (0 on one).
  std::shared_ptr<Shaped> ShapeText(std::u16string_view text, pane::Direction direction, double shift = 0);
  std::size_t BreakRow(std::u16string_view text, double width, pane::Direction direction, bool anywhere, double shift);
  // Whether every glyph of a text kept is from a colour font or blank, found once.
  bool Colour(const Shaped& shaped);
  bool InColour(const QList<QGlyphRun>& runs);
  bool ColourFont(const QRawFont& font);
  // The glyph runs of a text kept, each glyph's ink measured, found once.
  struct GlyphBoxes;
  const GlyphBoxes& Glyphs(const Shaped& shaped);
  static const QRectF& Bounds(const Shaped& shaped);
  // The glyph runs of a text kept, found once: Qt builds them anew at every call.
  static const QList<QGlyphRun>& Runs(const Shaped& shaped);

  QPaintDevice* device_;
  QFont font_;
  double row_height_ = 1;
  double ascent_ = 0;
  double tab_stop_ = 0;

  std::uint64_t uses_ = 0;
  std::uint64_t serials_ = 0;
  struct KeptShape {
    std::shared_ptr<const Shaped> shaped;
    std::uint64_t used;
  };
  std::unordered_map<std::u16string, KeptShape> shapes_;  // by the text, its direction last
  struct KeptImage {
    QImage image;
    QPoint offset;  // of the image's corner from the pixel the piece's origin falls in
    std::uint64_t used;
  };
  std::unordered_map<std::u16string, KeptImage> images_;  // by shape, fraction and pen
  QHash<QRawFont, bool> colour_fonts_;
  // The last text shaped that was too long to keep, and its shape, where its glyphs stand
  // as written.
  std::u16string grown_text_;
  std::shared_ptr<const Shaped> grown_;
};

}  // namespace qtset
