#include "widgetsets/qt/qt_shaper.h"

#include <QFontMetricsF>
#include <QTextLine>
#include <algorithm>
#include <climits>
#include <cmath>

namespace qtset {

namespace {

// Wide enough for any piece.
constexpr qreal kUnbounded = 1e7;

// The piece's own copy, each line break in it shaped as a space: a single-line model hands
// them over inside a piece (Qt would end the line at U+2028 and draw "\n" as a box).
QString PieceText(std::u16string_view text) {
  QString copy(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
  for (QChar& unit : copy) {
    const char16_t code = unit.unicode();
    if (code == u'\r' || code == u'\n' || code == 0x2028 || code == 0x2029) unit = QLatin1Char(' ');
  }
  return copy;
}

int ToInt(std::size_t value) { return static_cast<int>(std::min<std::size_t>(value, INT_MAX)); }

class QtShapedPiece final : public pane::ShapedPiece {
 public:
  QtShapedPiece(std::u16string_view text, const QFont& font, QPaintDevice* device)
      : layout(PieceText(text), font, device) {}
  double Width() const override { return width; }

  QTextLayout layout;
  double width = 0;
};

QTextLine Line(const pane::ShapedPiece& piece) {
  return static_cast<const QtShapedPiece&>(piece).layout.lineAt(0);
}

}  // namespace

void QtShaper::SetFont(const QFont& font) {
  font_ = font;
  const QFontMetricsF metrics(font_, device_);
  row_height_ = std::max(1.0, std::ceil(metrics.height()));
  ascent_ = metrics.ascent();
}

QTextOption QtShaper::Option(pane::Direction direction, QTextOption::WrapMode wrap) const {
  // The paragraph's direction, given: on its own, a piece that begins with a word of the
  // other direction would be taken for a paragraph of that direction.
  QTextOption option;
  option.setTextDirection(direction == pane::Direction::RightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
  option.setWrapMode(wrap);
  return option;
}

std::unique_ptr<pane::ShapedPiece> QtShaper::Shape(std::u16string_view text, pane::Direction direction) {
  auto shaped = std::make_unique<QtShapedPiece>(text, font_, device_);
  QTextLayout& layout = shaped->layout;
  layout.setTextOption(Option(direction, QTextOption::NoWrap));
  layout.setCacheEnabled(true);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  line.setLineWidth(kUnbounded);
  // Every piece of a row on one baseline, whatever fonts its characters came from.
  line.setPosition(QPointF(0, ascent_ - line.ascent()));
  layout.endLayout();
  shaped->width = line.naturalTextWidth();
  return shaped;
}

const QTextLayout& QtShaper::Layout(const pane::ShapedPiece& piece) {
  return static_cast<const QtShapedPiece&>(piece).layout;
}

std::size_t QtShaper::RowBreak(std::u16string_view text, double width, pane::Direction direction, bool anywhere) {
  if (width <= 0 || text.empty()) return 0;
  QTextLayout layout(PieceText(text), font_, device_);
  layout.setTextOption(
      Option(direction, anywhere ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::WordWrap));
  layout.beginLayout();
  QTextLine line = layout.createLine();
  line.setLineWidth(width);
  const auto length = static_cast<std::size_t>(line.textStart() + line.textLength());
  // Qt keeps a character on a line that is too narrow for it: here that is nothing fitting.
  const bool overflows = line.naturalTextWidth() > width + 0.5;
  layout.endLayout();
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
