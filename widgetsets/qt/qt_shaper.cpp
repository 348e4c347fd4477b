#include "widgetsets/qt/qt_shaper.h"

#include <QFontMetricsF>
#include <QTextLine>
#include <algorithm>
#include <climits>
#include <cmath>

namespace qtset {

namespace {

// Shaped pieces kept for painting before the cache starts afresh: a screenful many times.
constexpr std::size_t kLayoutsKept = 512;
// Wide enough for any piece.
constexpr qreal kUnbounded = 1e7;

QString ToQString(std::u16string_view text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

int ToInt(std::size_t value) { return static_cast<int>(std::min<std::size_t>(value, INT_MAX)); }

}  // namespace

void QtShaper::SetFont(const QFont& font) {
  font_ = font;
  const QFontMetricsF metrics(font_, device_);
  row_height_ = std::max(1.0, std::ceil(metrics.height()));
  ascent_ = metrics.ascent();
  layouts_.clear();
}

QTextOption QtShaper::Option(pane::Direction direction, QTextOption::WrapMode wrap) const {
  // The paragraph's direction, given: on its own, a piece that begins with a word of the
  // other direction would be taken for a paragraph of that direction.
  QTextOption option;
  option.setTextDirection(direction == pane::Direction::RightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
  option.setWrapMode(wrap);
  return option;
}

QTextLayout& QtShaper::Layout(std::size_t piece, std::u16string_view text, pane::Direction direction) {
  const auto found = layouts_.find(piece);
  // The model forgets a piece before it is laid out again, so the kept shape is the
  // piece's own: its length and direction only guard against a model that forgot to.
  if (found != layouts_.end() && found->second->text().size() == static_cast<qsizetype>(text.size()) &&
      found->second->textOption().textDirection() == Option(direction, QTextOption::NoWrap).textDirection()) {
    return *found->second;
  }
  if (layouts_.size() >= kLayoutsKept) layouts_.clear();
  auto layout = std::make_unique<QTextLayout>(ToQString(text), font_, device_);
  layout->setTextOption(Option(direction, QTextOption::NoWrap));
  layout->setCacheEnabled(true);
  layout->beginLayout();
  QTextLine line = layout->createLine();
  line.setLineWidth(kUnbounded);
  // Every piece of a row on one baseline, whatever fonts its characters came from.
  line.setPosition(QPointF(0, ascent_ - line.ascent()));
  layout->endLayout();
  QTextLayout& kept = *layout;
  layouts_[piece] = std::move(layout);
  return kept;
}

double QtShaper::Measure(std::size_t piece, std::u16string_view text, pane::Direction direction) {
  return Layout(piece, text, direction).lineAt(0).naturalTextWidth();
}

std::size_t QtShaper::RowBreak(std::u16string_view text, double width, pane::Direction direction, bool anywhere) {
  if (width <= 0 || text.empty()) return 0;
  QTextLayout layout(ToQString(text), font_, device_);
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

double QtShaper::CaretX(std::size_t piece, std::u16string_view text, pane::Direction direction, std::size_t offset) {
  return Layout(piece, text, direction).lineAt(0).cursorToX(ToInt(offset));
}

std::size_t QtShaper::OffsetAt(std::size_t piece, std::u16string_view text, pane::Direction direction, double x) {
  return static_cast<std::size_t>(std::max(0, Layout(piece, text, direction).lineAt(0).xToCursor(x)));
}

std::pair<double, double> QtShaper::CharacterSpan(std::size_t piece, std::u16string_view text,
                                                  pane::Direction direction, std::size_t from, std::size_t to) {
  // The edges of each unit's own glyphs: at a run's edge, the caret positions around the
  // character belong to different runs.
  const QTextLine line = Layout(piece, text, direction).lineAt(0);
  double low = INFINITY;
  double high = -INFINITY;
  for (std::size_t at = from; at < to; ++at) {
    int position = ToInt(at);
    const double leading = line.cursorToX(&position, QTextLine::Leading);
    position = ToInt(at);
    const double trailing = line.cursorToX(&position, QTextLine::Trailing);
    low = std::min({low, leading, trailing});
    high = std::max({high, leading, trailing});
  }
  if (low > high) low = high = line.cursorToX(ToInt(from));
  return {low, high};
}

void QtShaper::Forget(std::size_t first) { layouts_.erase(layouts_.lower_bound(first), layouts_.end()); }

}  // namespace qtset
