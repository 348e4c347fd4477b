#include "widgetsets/qt/qt_shaper.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPaintDevice>
#include <QPainter>
#include <QRawFont>
#include <QTextLine>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "widgetsets/pane/characters.h"
#include "widgetsets/qt/qt_pane_parts.h"

namespace qtset {

struct QtShaper::GlyphBoxes {
  // Whether each glyph may be drawn on its own as its layout draws it: none in colour and
  // no line drawn along the text.
  bool apart = false;
  struct Run {
    QGlyphRun run;
    QList<quint32> indexes;
    QList<QPointF> positions;
    // Each glyph's ink, in the layout's coordinates: tested at every draw, as plain edges.
    struct Box {
      qreal left, top, right, bottom;
    };
    std::vector<Box> boxes;
    Box bounds;  // of all its boxes
  };
  std::vector<Run> runs;
};

// What one text shaped comes to, shared by every piece that holds that text.
struct QtShaper::Shaped {
  Shaped(const QString& text, const QFont& font, QPaintDevice* device) : layout(text, font, device) {}
  QTextLayout layout;
  double width = 0;
  std::uint64_t serial = 0;  // 0 where it is not kept
  // Whether each of its glyphs is from a colour font or blank (-1 until asked), and where
  // they are drawn, in the layout's coordinates (until asked, not known).
  mutable int colour = -1;
  mutable std::optional<QRectF> bounds;
  // Where the glyphs of the text it grew from were drawn, and the first unit whose glyphs
  // are still to be measured: the rest stand as they stood.
  QRectF ink_before;
  int ink_from = 0;
  // Its glyphs to draw apart, and its glyph runs (until asked, not known).
  mutable std::optional<GlyphBoxes> glyphs;
  mutable std::optional<QList<QGlyphRun>> runs;
};

namespace {

// Wide enough for any piece.
constexpr qreal kUnbounded = 1e7;
// The longest text kept shaped: an emoji of several joined is a few dozen units.
constexpr std::size_t kLongestKept = 32;
// How far back from its end a text's glyphs may change when a letter is added to it (a
// ligature or a contextual form of a few letters).
constexpr std::size_t kJoinReach = 8;

// Whether a text's glyphs stand where they do whatever follows it, but near its end: a line
// of Latin letters, digits and signs (no marks, no controls, no other direction) shaped left
// to right.
bool StandsAsWritten(std::u16string_view text, pane::Direction direction) {
  return direction == pane::Direction::LeftToRight &&
         std::all_of(text.begin(), text.end(), [](char16_t unit) { return unit >= 0x20 && unit < 0x300; });
}

// The piece's own copy, each line break in it shaped as a space: a single-line model hands
// them over inside a piece (Qt would end the line at U+2028 and draw "\n" as a box).
QString PieceText(std::u16string_view text) {
  QString copy = ToQString(text);
  for (QChar& unit : copy) {
    const char16_t code = unit.unicode();
    if (code == u'\r' || code == u'\n' || code == 0x2028 || code == 0x2029) unit = QLatin1Char(' ');
  }
  return copy;
}

class QtShapedPiece final : public pane::ShapedPiece {
 public:
  explicit QtShapedPiece(std::shared_ptr<const QtShaper::Shaped> shaped) : shaped(std::move(shaped)) {}
  double Width() const override;

  std::shared_ptr<const QtShaper::Shaped> shaped;
};

const QtShaper::Shaped& ShapedOf(const pane::ShapedPiece& piece) {
  return *static_cast<const QtShapedPiece&>(piece).shaped;
}

QTextLine Line(const pane::ShapedPiece& piece) { return ShapedOf(piece).layout.lineAt(0); }

// How far past a tab stop of its row a piece that begins `left` into it begins, where it
// holds a tab: 0 where it has none or begins on a stop.
double TabShift(std::u16string_view text, double left, double stop) {
  if (left <= 0 || stop <= 0 || text.find(u'\t') == std::u16string_view::npos) return 0;
  return std::fmod(left, stop);
}

// Lays `text` out in one line of `width` with the row's tab stops, which lie `shift` past
// the text's own: Qt measures tabs from its layout's start, and past the stops it is given
// goes on from there, so it is given as many as the line reaches.
QTextLine LayOutLine(QTextLayout& layout, QTextOption option, qreal width, double shift, double stop) {
  qsizetype stops = 8;
  while (true) {
    if (shift > 0) {
      QList<qreal> array;
      for (qsizetype k = 1; k <= stops; ++k) array.push_back(static_cast<qreal>(k) * stop - shift);
      option.setTabArray(array);
    }
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(width);
    if (shift <= 0 || line.naturalTextWidth() < static_cast<qreal>(stops) * stop - shift) return line;
    layout.endLayout();
    layout.clearLayout();
    stops *= 2;
  }
}

// Whether every character of a text shows as a glyph wherever it stands in a row: none is a
// space, a control, a format character or a soft hyphen, nor a lone surrogate.
bool Visible(std::u16string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    std::size_t length = 0;
    switch (QChar::category(pane::CodePointAt(text, at, &length))) {
      case QChar::Separator_Space:
      case QChar::Separator_Line:
      case QChar::Separator_Paragraph:
      case QChar::Other_Control:
      case QChar::Other_Format:
      case QChar::Other_Surrogate:
      case QChar::Other_NotAssigned:
        return false;
      default:
        break;
    }
    at += length;
  }
  return !text.empty();
}

// What a text shaped is kept by: the text, its direction last.
std::u16string ShapeKey(std::u16string_view text, pane::Direction direction) {
  std::u16string key(text);
  key.push_back(direction == pane::Direction::RightToLeft ? u'R' : u'L');
  return key;
}

// Appends the bits of a value to a key.
template <typename T>
void AddToKey(std::u16string& key, T value) {
  char16_t units[(sizeof(T) + 1) / 2] = {};
  std::memcpy(units, &value, sizeof(T));
  key.append(units, std::size(units));
}

// Drops the half of a cache least recently used.
template <typename Map>
void DropHalf(Map& map) {
  std::vector<std::pair<std::uint64_t, typename Map::const_iterator>> by_use;
  by_use.reserve(map.size());
  for (auto it = map.cbegin(); it != map.cend(); ++it) by_use.emplace_back(it->second.used, it);
  const auto middle = by_use.begin() + static_cast<std::ptrdiff_t>(by_use.size() / 2);
  std::nth_element(by_use.begin(), middle, by_use.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto it = by_use.begin(); it != middle; ++it) map.erase(it->second);
}

}  // namespace

double QtShapedPiece::Width() const { return shaped->width; }

void QtShaper::SetFont(const QFont& font) {
  font_ = font;
  const QFontMetricsF metrics(font_, device_);
  row_height_ = std::max(1.0, std::ceil(metrics.height()));
  ascent_ = metrics.ascent();
  // Qt's distance between tab stops where it is given none: where it sets what follows a
  // tab (a tab that ends its line has no width there).
  QTextLayout tab(QStringLiteral("\tx"), font_, device_);
  tab.beginLayout();
  QTextLine line = tab.createLine();
  line.setLineWidth(kUnbounded);
  tab_stop_ = line.cursorToX(1);
  tab.endLayout();
  shapes_.clear();
  images_.clear();
  grown_.reset();
}

QTextOption QtShaper::Option(pane::Direction direction, QTextOption::WrapMode wrap) const {
  // The paragraph's direction, given: on its own, a piece that begins with a word of the
  // other direction would be taken for a paragraph of that direction.
  QTextOption option;
  option.setTextDirection(direction == pane::Direction::RightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
  option.setWrapMode(wrap);
  return option;
}

std::shared_ptr<QtShaper::Shaped> QtShaper::ShapeText(std::u16string_view text, pane::Direction direction,
                                                      double shift) {
  auto shaped = std::make_shared<Shaped>(PieceText(text), font_, device_);
  QTextLayout& layout = shaped->layout;
  layout.setCacheEnabled(true);
  QTextLine line = LayOutLine(layout, Option(direction, QTextOption::NoWrap), kUnbounded, shift, tab_stop_);
  // Every piece of a row on one baseline, whatever fonts its characters came from.
  line.setPosition(QPointF(0, ascent_ - line.ascent()));
  layout.endLayout();
  shaped->width = line.naturalTextWidth();
  return shaped;
}

std::unique_ptr<pane::ShapedPiece> QtShaper::Shape(std::u16string_view text, pane::Direction direction) {
  if (text.size() > kLongestKept) {
    std::shared_ptr<Shaped> shaped = ShapeText(text, direction);
    // The model shapes the last piece again at every tick as the text grows: only the ink
    // of what was added is measured, near where it was joined.
    if (!StandsAsWritten(text, direction)) {
      grown_.reset();
    } else {
      if (grown_ && grown_->bounds && text.size() > grown_text_.size() && text.starts_with(grown_text_)) {
        shaped->ink_before = *grown_->bounds;
        shaped->ink_from = ToInt(grown_text_.size() - std::min(grown_text_.size(), kJoinReach));
      }
      grown_text_.assign(text);
      grown_ = shaped;
    }
    return std::make_unique<QtShapedPiece>(std::move(shaped));
  }
  std::u16string key = ShapeKey(text, direction);
  if (const auto kept = shapes_.find(key); kept != shapes_.end()) {
    kept->second.used = ++uses_;
    return std::make_unique<QtShapedPiece>(kept->second.shaped);
  }
  std::shared_ptr<Shaped> shaped = ShapeText(text, direction);
  shaped->serial = ++serials_;
  if (shapes_.size() >= kShapesKept) DropHalf(shapes_);
  shapes_.emplace(std::move(key), KeptShape{shaped, ++uses_});
  return std::make_unique<QtShapedPiece>(std::move(shaped));
}

std::unique_ptr<pane::ShapedPiece> QtShaper::ShapeInRow(std::u16string_view text, pane::Direction direction,
                                                        double left) {
  const double shift = TabShift(text, left, tab_stop_);
  // Tabs off their row's stops are rare: such a piece is shaped for its place, not kept.
  if (shift <= 0) return Shape(text, direction);
  return std::make_unique<QtShapedPiece>(ShapeText(text, direction, shift));
}

bool QtShaper::InColour(const QList<QGlyphRun>& runs) {
  if (runs.isEmpty()) return false;
  for (const QGlyphRun& run : runs) {
    const QRawFont font = run.rawFont();
    if (!font.isValid()) return false;
    if (ColourFont(font)) continue;
    // Glyphs of another font draw in the pen's colour, blended as Qt blends text: only
    // blank ones (spaces) may be in the image.
    for (const quint32 glyph : run.glyphIndexes()) {
      if (!font.boundingRect(glyph).isEmpty()) return false;
    }
  }
  return true;
}

bool QtShaper::ColourFont(const QRawFont& font) {
  // Known by the font itself: a font installed without a family name has none to ask
  // for (Qt's familyName() does not return for it).
  auto known = colour_fonts_.find(font);
  if (known == colour_fonts_.end()) {
    // Bitmaps in colour (CBDT, located by CBLC; Apple's sbix), or layers in colour (COLR).
    const bool colour = !font.fontTable("CBLC").isEmpty() || !font.fontTable("sbix").isEmpty() ||
                        !font.fontTable("COLR").isEmpty();
    known = colour_fonts_.insert(font, colour);
  }
  return known.value();
}

const QtShaper::GlyphBoxes& QtShaper::Glyphs(const Shaped& shaped) {
  if (!shaped.glyphs) {
    GlyphBoxes glyphs;
    glyphs.apart = true;
    for (const QGlyphRun& run : Runs(shaped)) {
      const QRawFont font = run.rawFont();
      if (!font.isValid() || ColourFont(font) || run.underline() || run.overline() || run.strikeOut()) {
        glyphs.apart = false;
        glyphs.runs.clear();
        break;
      }
      GlyphBoxes::Run measured{run, run.glyphIndexes(), run.positions(), {}, {INFINITY, INFINITY, -INFINITY, -INFINITY}};
      measured.boxes.reserve(static_cast<std::size_t>(measured.indexes.size()));
      for (qsizetype k = 0; k < measured.indexes.size(); ++k) {
        const QRectF box = font.boundingRect(measured.indexes[k]).translated(measured.positions[k]);
        measured.boxes.push_back({box.left(), box.top(), box.right(), box.bottom()});
        GlyphBoxes::Run::Box& all = measured.bounds;
        all = {std::min(all.left, box.left()), std::min(all.top, box.top()), std::max(all.right, box.right()),
               std::max(all.bottom, box.bottom())};
      }
      glyphs.runs.push_back(std::move(measured));
    }
    shaped.glyphs = std::move(glyphs);
  }
  return *shaped.glyphs;
}

bool QtShaper::Colour(const Shaped& shaped) {
  if (shaped.colour < 0) {
    // Colour fonts draw emoji and symbols: a text of none has no glyph from one.
    const QString& text = shaped.layout.text();
    const bool symbols = std::any_of(text.begin(), text.end(), [](QChar unit) {
      return unit.unicode() >= 0x2000 || unit.unicode() == 0xA9 || unit.unicode() == 0xAE;
    });
    shaped.colour = symbols && InColour(Runs(shaped)) ? 1 : 0;
  }
  return shaped.colour == 1;
}

const QRectF& QtShaper::Bounds(const Shaped& shaped) {
  if (!shaped.bounds) {
    QRectF bounds = shaped.ink_before;
    if (shaped.ink_from == 0) {
      for (const QGlyphRun& run : Runs(shaped)) bounds |= run.boundingRect();
    } else {
      for (const QGlyphRun& run : shaped.layout.glyphRuns(shaped.ink_from)) bounds |= run.boundingRect();
    }
    shaped.bounds = bounds;
  }
  return *shaped.bounds;
}

const QList<QGlyphRun>& QtShaper::Runs(const Shaped& shaped) {
  if (!shaped.runs) shaped.runs = shaped.layout.glyphRuns();
  return *shaped.runs;
}

QRectF QtShaper::Ink(const pane::ShapedPiece& piece) { return Bounds(ShapedOf(piece)); }

std::shared_ptr<const QtShaper::Shaped> QtShaper::Hold(const pane::ShapedPiece& piece) {
  return static_cast<const QtShapedPiece&>(piece).shaped;
}

bool QtShaper::GrewFrom(const Shaped& before, const pane::ShapedPiece& piece, int units) {
  const Shaped& shaped = ShapedOf(piece);
  if (Colour(shaped) || Colour(before)) return false;
  const QList<QGlyphRun>& then = Runs(before);
  if (then.size() != 1 || then[0].underline() || then[0].overline() || then[0].strikeOut()) return false;
  // All in one run of one font, drawn in the order a whole paint draws them: those kept,
  // then those added.
  if (Runs(shaped).size() != 1 || ColourFont(then[0].rawFont())) return false;
  const QList<QGlyphRun> kept = shaped.layout.glyphRuns(0, units);
  return kept.size() == 1 && kept[0] == then[0];
}

QRectF QtShaper::InkFrom(const pane::ShapedPiece& piece, int unit) {
  QRectF ink;
  for (const QGlyphRun& run : ShapedOf(piece).layout.glyphRuns(unit)) ink |= run.boundingRect();
  return ink;
}

QtShaper::Painting::Painting(QtShaper& shaper, QPainter& painter) : shaper_(shaper), painter_(painter) {
  const QTransform& transform = painter.deviceTransform();
  // An image drawn at whole pixels is the glyphs drawn where they are only on a painter
  // that neither scales nor blends otherwise.
  whole_pixels_ = transform.type() <= QTransform::TxTranslate && transform.dx() == std::floor(transform.dx()) &&
                  transform.dy() == std::floor(transform.dy()) && painter.device()->devicePixelRatio() == 1 &&
                  painter.opacity() == 1 && painter.compositionMode() == QPainter::CompositionMode_SourceOver;
}

void QtShaper::Painting::Draw(const pane::ShapedPiece& piece, QPointF at,
                              const QList<QTextLayout::FormatRange>& selections) {
  const Shaped& shaped = ShapedOf(piece);
  if (!selections.isEmpty() || shaped.serial == 0 || !whole_pixels_ || !shaper_.Colour(shaped)) {
    return shaped.layout.draw(&painter_, at, selections);
  }
  // Drawn once for each fraction of a pixel the piece stands at, in the pen's colour: Qt
  // places each glyph's bitmap by where the piece's origin falls.
  const QPointF pixel(std::floor(at.x()), std::floor(at.y()));
  const QPointF fraction = at - pixel;
  std::u16string key;
  AddToKey(key, shaped.serial);
  AddToKey(key, fraction.x());
  AddToKey(key, fraction.y());
  AddToKey(key, painter_.pen().color().rgba64());
  AddToKey(key, static_cast<int>(painter_.renderHints()));
  auto& images = shaper_.images_;
  auto kept = images.find(key);
  if (kept == images.end()) {
    const QRect area = Bounds(shaped).toAlignedRect().adjusted(-2, -2, 3, 3);
    QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter drawing(&image);
    drawing.setRenderHints(painter_.renderHints());
    drawing.setPen(painter_.pen());
    shaped.layout.draw(&drawing, fraction - QPointF(area.topLeft()));
    drawing.end();
    if (images.size() >= kImagesKept) DropHalf(images);
    kept = images.emplace(std::move(key), KeptImage{std::move(image), area.topLeft(), 0}).first;
  }
  kept->second.used = ++shaper_.uses_;
  painter_.drawImage(pixel + QPointF(kept->second.offset), kept->second.image);
}

bool QtShaper::Painting::DrawMeeting(const pane::ShapedPiece& piece, QPointF at, const QList<QRectF>& clip) {
  const Shaped& shaped = ShapedOf(piece);
  if (!whole_pixels_ || (shaped.serial != 0 && shaper_.Colour(shaped))) return false;
  const GlyphBoxes& glyphs = shaper_.Glyphs(shaped);
  if (!glyphs.apart) return false;
  // A glyph's ink is measured in whole font units: a pixel around it takes what blending
  // and rounding spread past it.
  std::vector<GlyphBoxes::Run::Box> areas;
  areas.reserve(static_cast<std::size_t>(clip.size()));
  for (const QRectF& area : clip) {
    const QRectF near = area.translated(-at).adjusted(-1, -1, 1, 1);
    areas.push_back({near.left(), near.top(), near.right(), near.bottom()});
  }
  const auto meets = [](const GlyphBoxes::Run::Box& box, const GlyphBoxes::Run::Box& area) {
    return box.right > area.left && box.left < area.right && box.bottom > area.top && box.top < area.bottom;
  };
  std::vector<GlyphBoxes::Run::Box> within;
  QList<quint32> indexes;
  QList<QPointF> positions;
  for (const GlyphBoxes::Run& measured : glyphs.runs) {
    // Each glyph is tested against the rectangles its run meets, most often one.
    within.clear();
    for (const GlyphBoxes::Run::Box& area : areas) {
      if (meets(measured.bounds, area)) within.push_back(area);
    }
    if (within.empty()) continue;
    indexes.clear();
    positions.clear();
    for (std::size_t k = 0; k < measured.boxes.size(); ++k) {
      const GlyphBoxes::Run::Box& box = measured.boxes[k];
      if (std::none_of(within.begin(), within.end(), [&](const auto& area) { return meets(box, area); })) continue;
      indexes.push_back(measured.indexes[static_cast<qsizetype>(k)]);
      positions.push_back(measured.positions[static_cast<qsizetype>(k)]);
    }
    if (indexes.isEmpty()) continue;
    QGlyphRun part = measured.run;
    part.setGlyphIndexes(indexes);
    part.setPositions(positions);
    painter_.drawGlyphRun(at, part);
  }
  return true;
}

void QtShaper::Painting::DrawFrom(const pane::ShapedPiece& piece, QPointF at, int unit) {
  for (const QGlyphRun& run : ShapedOf(piece).layout.glyphRuns(unit)) painter_.drawGlyphRun(at, run);
}

std::size_t QtShaper::RowBreak(std::u16string_view text, double width, pane::Direction direction, bool anywhere) {
  return BreakRow(text, width, direction, anywhere, 0);
}

std::size_t QtShaper::RowBreakInRow(std::u16string_view text, double width, pane::Direction direction, bool anywhere,
                                    double left) {
  return BreakRow(text, width, direction, anywhere,
                  TabShift(text, left, tab_stop_));
}

std::size_t QtShaper::BreakRow(std::u16string_view text, double width, pane::Direction direction, bool anywhere,
                               double shift) {
  if (width <= 0 || text.empty()) return 0;
  // One character: it fits or it does not, as its shape kept says. Shaping it again would
  // decode an emoji's glyphs' images again, and a new layout looks up again the fonts that
  // hold the characters the pane's own font lacks (ideographs, kana), which costs a new
  // row's tick more than all the rest of its layout. Spaces, controls and signs that show
  // only at a row's end (a soft hyphen) are measured in a layout as ever.
  if (text.size() <= kLongestKept && pane::ClusterEnd(text, 0, text.size()) == text.size()) {
    const auto kept = shapes_.find(ShapeKey(text, direction));
    if (kept != shapes_.end() && Colour(*kept->second.shaped)) {
      return kept->second.shaped->width > width + 0.5 ? 0 : text.size();
    }
    if (Visible(text)) {
      const auto shaped = Shape(text, direction);
      return ShapedOf(*shaped).width > width + 0.5 ? 0 : text.size();
    }
  }
  QTextLayout layout(PieceText(text), font_, device_);
  QTextLine line = LayOutLine(
      layout, Option(direction, anywhere ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::WordWrap), width,
      shift, tab_stop_);
  const auto length = static_cast<std::size_t>(line.textStart() + line.textLength());
  // Qt keeps a character on a line that is too narrow for it: here that is nothing fitting.
  const bool overflows = line.naturalTextWidth() > width + 0.5;
  // But a tab that begins the text inside the row and reaches past its edge hangs there,
  // and the row ends after it, as in a layout of the whole row (laid out alone, the tab
  // makes a line of its own too wide for it).
  const bool tab_hangs = overflows && text.front() == u'\t' && length == 1;
  layout.endLayout();
  if (tab_hangs) return 1;
  return overflows ? 0 : std::min(length, text.size());
}

double QtShaper::CaretX(const pane::ShapedPiece& piece, std::size_t offset) {
  return Line(piece).cursorToX(ToInt(offset));
}

std::size_t QtShaper::OffsetAt(const pane::ShapedPiece& piece, double x) {
  return static_cast<std::size_t>(std::max(0, Line(piece).xToCursor(x)));
}

std::pair<double, double> QtShaper::CharacterSpan(const pane::ShapedPiece& piece, std::size_t from, std::size_t to) {
  // The edges of the glyphs of each place inside it that Qt's caret stops at: at a run's
  // edge, the caret positions around the character belong to different runs. Qt moves a
  // caret inside one of its clusters to that cluster's end (a Devanagari conjunct may hold
  // several of our characters): a character with no stop of its own inside it is drawn
  // where the caret before it is, with no width, as the caret draws it.
  const QTextLine line = Line(piece);
  double low = INFINITY;
  double high = -INFINITY;
  for (std::size_t at = from; at < to; ++at) {
    int position = ToInt(at);
    const double leading = line.cursorToX(&position, QTextLine::Leading);
    if (position != ToInt(at)) continue;
    const double trailing = line.cursorToX(&position, QTextLine::Trailing);
    low = std::min({low, leading, trailing});
    high = std::max({high, leading, trailing});
  }
  if (low > high) low = high = line.cursorToX(ToInt(from));
  return {low, high};
}

}  // namespace qtset
