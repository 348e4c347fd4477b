#include "widgetsets/qt/qt_pane.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTextBoundaryFinder>
#include <QWheelEvent>
#include <algorithm>
#include <climits>
#include <cmath>

#include "widgetsets/qt/qt_pane_accessible.h"

namespace qtset {

namespace {

// Room between the frame and the text, as a text document leaves it.
constexpr int kMargin = 4;
// A chunk of a line without word wrap holds at most this many UTF-16 units; it is cut
// after a space within the last kSpaceReach units where there is one.
constexpr qsizetype kChunk = 64;
constexpr qsizetype kSpaceReach = 16;
// A wrapped row is found in a window of the text from its start: this many units at first,
// then twice the row before it, doubled while the row fills the window. A very long
// paragraph is never shaped whole at once.
constexpr qsizetype kFirstWrapWindow = 16;
// Shaped segments kept for painting before the cache starts afresh.
constexpr std::size_t kLayoutsKept = 512;
// Wide enough for any segment: a line without wrap never reaches it.
constexpr qreal kUnbounded = 1e7;

bool IsLineBreak(QChar c) {
  const char16_t u = c.unicode();
  return u == u'\n' || u == u'\r' || u == 0x2028 || u == 0x2029;
}

int ToInt(qsizetype value) { return static_cast<int>(std::clamp<qsizetype>(value, 0, INT_MAX)); }

void Notify(QAccessibleEvent&& event) { NotifyPaneEvent(event); }

}  // namespace

QtPane::QtPane(QWidget* parent) : QFrame(parent) {
  RegisterPaneAccessibility(*this);
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setCursor(Qt::IBeamCursor);
  const QFontMetricsF metrics(font());
  row_height_ = std::max(1, static_cast<int>(std::ceil(metrics.height())));
  ascent_ = metrics.ascent();
  LayOutAll();
}

QtPane::~QtPane() = default;

// ---- The text and its layout ----

void QtPane::SetText(const QString& text) {
  const QString old = std::exchange(text_, text);
  anchor_ = std::min(anchor_, text_.size());
  caret_ = std::min(caret_, text_.size());
  LayOutAll();
  ScrollTo(scroll_x_, scroll_y_);
  update();
  if (PaneEventsWanted()) Notify(QAccessibleTextUpdateEvent(this, 0, old, text_));
}

void QtPane::Append(QStringView tail) {
  if (tail.isEmpty()) return;
  const qsizetype position = text_.size();
  text_.append(tail);
  // A hidden pane gets its resize events only once it is shown.
  if (wrap_ && laid_out_width_ != WrapWidth()) {
    LayOutAll();
    update();
  }
  const std::size_t first = segments_.size() - 1;
  LayOutFrom(first);
  // What changed on screen: the first segment laid out again, to the right edge, and
  // every row below it.
  const QRectF from = SegmentRect(first);
  update(QRectF(from.left(), from.top(), width() - from.left(), height() - from.top()).toAlignedRect() &
         contentsRect());
  if (PaneEventsWanted()) Notify(QAccessibleTextInsertEvent(this, ToInt(position), tail.toString()));
}

void QtPane::SetWordWrap(bool wrap) {
  if (wrap == wrap_) return;
  wrap_ = wrap;
  LayOutAll();
  ScrollTo(scroll_x_, scroll_y_);
  EnsureCaretVisible();
  update();
}

void QtPane::LayOutAll() {
  laid_out_width_ = WrapWidth();
  widest_ = 0;
  segments_.clear();
  LayOutFrom(0);
}

void QtPane::LayOutFrom(std::size_t first) {
  DropLayoutsFrom(first);
  qsizetype from = 0;
  int row = 0;
  float x = 0;
  if (first < segments_.size()) {
    from = segments_[first].start;
    row = segments_[first].row;
    x = segments_[first].x;
    segments_.resize(first);
  }
  const qsizetype size = text_.size();
  // An empty line after a "\r" that a "\n" has since joined: the pair is one break.
  if (from > 0 && from < size && text_[from - 1] == u'\r' && text_[from] == u'\n') ++from;
  while (true) {
    qsizetype end = from;
    while (end < size && !IsLineBreak(text_[end])) ++end;
    if (wrap_) {
      row = LayOutParagraphWrapped(from, end, row);
    } else {
      LayOutParagraphChunked(from, end, row, x);
      ++row;
    }
    if (end == size) break;
    from = end + (text_[end] == u'\r' && end + 1 < size && text_[end + 1] == u'\n' ? 2 : 1);
    x = 0;
  }
}

int QtPane::LayOutParagraphWrapped(qsizetype from, qsizetype end, int row) {
  if (from == end) {
    segments_.push_back({from, from, row, 0, 0});
    return row + 1;
  }
  const qreal width = WrapWidth();
  qsizetype start = from;
  qsizetype window = kFirstWrapWindow;
  while (start < end) {
    qsizetype window_end = end;
    if (end - start > window) {
      window_end = start + window;
      if (text_[window_end].isLowSurrogate()) --window_end;
    }
    // Each row is the first line of a layout that starts where the row does, whether the
    // text came whole or a character at a time, so both make the same rows.
    QTextLayout layout(text_.mid(start, window_end - start), font(), this);
    QTextOption option = TextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(width);
    const qsizetype line_end = std::max(start + line.textStart() + line.textLength(), start + 1);
    const qreal line_width = line.naturalTextWidth();
    layout.endLayout();
    if (line_end >= window_end && window_end < end) {
      window *= 2;  // the window may have cut the row short
      continue;
    }
    segments_.push_back({start, std::min(line_end, end), row++, 0, static_cast<float>(line_width)});
    window = std::max(kFirstWrapWindow, 2 * (line_end - start) + 16);
    start = line_end;
  }
  return row;
}

void QtPane::LayOutParagraphChunked(qsizetype from, qsizetype end, int row, float x) {
  qsizetype start = from;
  do {
    const qsizetype cut = ChunkEnd(start, end);
    segments_.push_back({start, cut, row, x, 0});
    // Measuring shapes the chunk: the layout is kept for painting it.
    const float width = static_cast<float>(LayoutOf(segments_.size() - 1).lineAt(0).naturalTextWidth());
    segments_.back().width = width;
    x += width;
    start = cut;
  } while (start < end);
  widest_ = std::max(widest_, static_cast<qreal>(x));
}

qsizetype QtPane::ChunkEnd(qsizetype from, qsizetype end) const {
  if (end - from <= kChunk) return end;
  const qsizetype cut = from + kChunk;
  for (qsizetype after = cut; after > cut - kSpaceReach; --after) {
    if (text_[after - 1].isSpace()) return after;
  }
  // No space near: the last character boundary before the cut, found in a window around it.
  const qsizetype low = std::max(from, cut - 32);
  const qsizetype high = std::min(end, cut + 32);
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text_.constData() + low, ToInt(high - low));
  finder.setPosition(ToInt(cut - low));
  if (finder.isAtBoundary()) return cut;
  const qsizetype before = finder.toPreviousBoundary();
  if (before > 0) return low + before;
  finder.setPosition(ToInt(cut - low));
  const qsizetype after = finder.toNextBoundary();
  return after > 0 ? low + after : high;
}

QTextOption QtPane::TextOption() const {
  // Every row and chunk in the widget's direction: on its own, a row that begins with a
  // right-to-left word would be taken for a right-to-left paragraph and put its other
  // runs in the wrong order.
  QTextOption option;
  option.setTextDirection(layoutDirection());
  return option;
}

void QtPane::DropLayoutsFrom(std::size_t first) { layouts_.erase(layouts_.lower_bound(first), layouts_.end()); }

QTextLayout& QtPane::LayoutOf(std::size_t index) const {
  const auto found = layouts_.find(index);
  if (found != layouts_.end()) return *found->second;
  if (layouts_.size() >= kLayoutsKept) layouts_.clear();
  const Segment& segment = segments_[index];
  auto layout = std::make_unique<QTextLayout>(text_.mid(segment.start, segment.end - segment.start), font(),
                                              const_cast<QtPane*>(this));
  QTextOption option = TextOption();
  option.setWrapMode(QTextOption::NoWrap);
  layout->setTextOption(option);
  layout->setCacheEnabled(true);
  layout->beginLayout();
  QTextLine line = layout->createLine();
  line.setLineWidth(kUnbounded);
  // Every segment of a row on one baseline, whatever fonts its characters came from.
  line.setPosition(QPointF(0, ascent_ - line.ascent()));
  layout->endLayout();
  return *layouts_.emplace(index, std::move(layout)).first->second;
}

// ---- Where things are ----

QRectF QtPane::View() const { return QRectF(contentsRect()).adjusted(kMargin, kMargin, -kMargin, -kMargin); }

QPointF QtPane::Origin() const { return View().topLeft() - QPointF(scroll_x_, scroll_y_); }

qreal QtPane::WrapWidth() const { return std::max<qreal>(1, View().width()); }

int QtPane::RowCount() const { return segments_.back().row + 1; }

std::size_t QtPane::SegmentAt(qsizetype offset) const {
  const auto after = std::upper_bound(segments_.begin(), segments_.end(), offset,
                                      [](qsizetype value, const Segment& segment) { return value < segment.start; });
  return after == segments_.begin() ? 0 : static_cast<std::size_t>(after - segments_.begin() - 1);
}

std::size_t QtPane::FirstSegmentOfRow(int row) const {
  const auto found = std::lower_bound(segments_.begin(), segments_.end(), row,
                                      [](const Segment& segment, int value) { return segment.row < value; });
  return std::min(static_cast<std::size_t>(found - segments_.begin()), segments_.size() - 1);
}

int QtPane::RowOf(qsizetype offset) const { return segments_[SegmentAt(offset)].row; }

std::size_t QtPane::LastSegmentOfRow(int row) const {
  const auto after = std::upper_bound(segments_.begin(), segments_.end(), row,
                                      [](int value, const Segment& segment) { return value < segment.row; });
  return after == segments_.begin() ? 0 : static_cast<std::size_t>(after - segments_.begin() - 1);
}

std::size_t QtPane::SegmentOfRowAt(int row, qreal x) const {
  // The last segment of the row that starts at or left of x.
  const auto first = segments_.begin() + static_cast<std::ptrdiff_t>(FirstSegmentOfRow(row));
  const auto end = segments_.begin() + static_cast<std::ptrdiff_t>(LastSegmentOfRow(row)) + 1;
  const auto after = std::upper_bound(first, end, x, [](qreal value, const Segment& segment) { return value < segment.x; });
  return static_cast<std::size_t>((after == first ? first : after - 1) - segments_.begin());
}

qsizetype QtPane::RowEnd(int row) const {
  const std::size_t last = LastSegmentOfRow(row);
  const Segment& segment = segments_[last];
  // A row wrapped after a space ends before it: its end is where the next row begins,
  // and a caret there stands at that row's start.
  const bool wrapped = last + 1 < segments_.size() && segments_[last + 1].start == segment.end;
  return wrapped && segment.end > segment.start && text_[segment.end - 1].isSpace() ? segment.end - 1 : segment.end;
}

std::pair<qsizetype, qsizetype> QtPane::RowRange(int row) const {
  return {segments_[FirstSegmentOfRow(row)].start, segments_[LastSegmentOfRow(row)].end};
}

qreal QtPane::XOf(qsizetype offset) const {
  const std::size_t index = SegmentAt(offset);
  const Segment& segment = segments_[index];
  const qsizetype within = std::clamp(offset, segment.start, segment.end) - segment.start;
  return segment.x + LayoutOf(index).lineAt(0).cursorToX(ToInt(within));
}

QRectF QtPane::CaretRect(qsizetype offset) const {
  const QPointF origin = Origin();
  return QRectF(origin.x() + XOf(offset), origin.y() + qreal(RowOf(offset)) * row_height_, 1, row_height_);
}

QRectF QtPane::CharacterRect(qsizetype offset) const {
  if (offset < 0 || offset >= text_.size()) return {};
  const QRectF left = CaretRect(offset);
  const Segment& segment = segments_[SegmentAt(offset)];
  if (offset >= segment.end) return QRectF(left.topLeft(), QSizeF(0, left.height()));  // a line break
  const qreal right = CaretRect(std::min(offset + 1, segment.end)).left();
  return QRectF(QPointF(std::min(left.left(), right), left.top()), QPointF(std::max(left.left(), right), left.bottom()));
}

QRectF QtPane::SegmentRect(std::size_t index) const {
  const Segment& segment = segments_[index];
  const QPointF origin = Origin();
  return QRectF(origin.x() + segment.x, origin.y() + qreal(segment.row) * row_height_, segment.width, row_height_);
}

qsizetype QtPane::OffsetInRow(int row, qreal x) const {
  const std::size_t index = SegmentOfRowAt(row, x);
  const Segment& segment = segments_[index];
  return segment.start + LayoutOf(index).lineAt(0).xToCursor(x - segment.x);
}

qsizetype QtPane::OffsetAt(QPointF point) const {
  const QPointF at = point - Origin();
  const int row = std::clamp(static_cast<int>(std::floor(at.y() / row_height_)), 0, RowCount() - 1);
  return OffsetInRow(row, at.x());
}

qreal QtPane::ContentHeight() const { return qreal(RowCount()) * row_height_; }

qreal QtPane::ContentWidth() const { return wrap_ ? 0 : widest_ + 1; }

// ---- Moving through the text ----

qsizetype QtPane::NextPosition(qsizetype offset) const {
  const std::size_t index = SegmentAt(offset);
  const Segment& segment = segments_[index];
  if (offset < segment.end) {
    return segment.start + LayoutOf(index).nextCursorPosition(ToInt(offset - segment.start));
  }
  // Over the line break to the next line.
  return index + 1 < segments_.size() ? segments_[index + 1].start : offset;
}

qsizetype QtPane::PreviousPosition(qsizetype offset) const {
  const std::size_t index = SegmentAt(offset);
  const Segment& segment = segments_[index];
  if (offset > segment.end) return segment.end;
  if (offset > segment.start) {
    return segment.start + LayoutOf(index).previousCursorPosition(ToInt(offset - segment.start));
  }
  if (index == 0) return 0;
  const Segment& before = segments_[index - 1];
  if (before.end < offset) return before.end;  // back over a line break
  return before.start + LayoutOf(index - 1).previousCursorPosition(ToInt(offset - before.start));
}

std::pair<qsizetype, qsizetype> QtPane::WordAt(qsizetype offset) const {
  const qsizetype low = std::max<qsizetype>(0, offset - 256);
  const qsizetype high = std::min(text_.size(), offset + 256);
  if (low == high) return {offset, offset};
  QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text_.constData() + low, ToInt(high - low));
  const int at = ToInt(std::min(offset, high - 1) - low);
  finder.setPosition(at + 1);
  qsizetype start = finder.toPreviousBoundary();
  finder.setPosition(at);
  qsizetype end = finder.toNextBoundary();
  if (start < 0) start = 0;
  if (end < 0) end = high - low;
  return {low + start, low + end};
}

void QtPane::SetSelection(qsizetype anchor, qsizetype caret) {
  const qsizetype old_anchor = anchor_;
  const qsizetype old_caret = caret_;
  anchor_ = std::clamp<qsizetype>(anchor, 0, text_.size());
  caret_ = std::clamp<qsizetype>(caret, 0, text_.size());
  SelectionChanged(old_anchor, old_caret);
}

void QtPane::MoveCaret(qsizetype caret, bool extend) {
  SetSelection(extend ? anchor_ : caret, caret);
  EnsureCaretVisible();
  if (anchor_ != caret_) CopyTo(QClipboard::Selection);
}

void QtPane::SelectionChanged(qsizetype old_anchor, qsizetype old_caret) {
  if (old_anchor == anchor_ && old_caret == caret_) return;
  RestartBlink();
  if (old_anchor == old_caret && anchor_ == caret_) {
    // Only the caret moved: repaint where it was and where it is.
    update(CaretRect(old_caret).toAlignedRect().adjusted(-1, 0, 1, 0));
    update(CaretRect(caret_).toAlignedRect().adjusted(-1, 0, 1, 0));
  } else {
    update();
  }
  if (!PaneEventsWanted()) return;
  if (old_caret != caret_) Notify(QAccessibleTextCursorEvent(this, ToInt(caret_)));
  if (old_anchor != anchor_ || (old_anchor != old_caret) || anchor_ != caret_) {
    Notify(QAccessibleTextSelectionEvent(this, ToInt(std::min(anchor_, caret_)), ToInt(std::max(anchor_, caret_))));
  }
}

QString QtPane::SelectedText() const {
  return text_.mid(std::min(anchor_, caret_), std::abs(caret_ - anchor_));
}

void QtPane::CopyTo(int mode_number) const {
  const auto clipboard_mode = static_cast<QClipboard::Mode>(mode_number);
  QClipboard* clipboard = QApplication::clipboard();
  if (anchor_ == caret_ || clipboard == nullptr) return;
  if (clipboard_mode == QClipboard::Selection && !clipboard->supportsSelection()) return;
  clipboard->setText(SelectedText(), clipboard_mode);
}

void QtPane::ShowOffset(qsizetype offset) {
  const QRectF view = View();
  const qreal x = XOf(offset);
  const qreal y = qreal(RowOf(offset)) * row_height_;
  qreal scroll_x = scroll_x_;
  qreal scroll_y = scroll_y_;
  if (x < scroll_x) scroll_x = x;
  if (x + 1 > scroll_x + view.width()) scroll_x = x + 1 - view.width();
  if (y < scroll_y) scroll_y = y;
  if (y + row_height_ > scroll_y + view.height()) scroll_y = y + row_height_ - view.height();
  ScrollTo(scroll_x, scroll_y);
}

void QtPane::ScrollTo(qreal x, qreal y) {
  const QRectF view = View();
  x = std::clamp<qreal>(x, 0, std::max<qreal>(0, ContentWidth() - view.width()));
  y = std::clamp<qreal>(y, 0, std::max<qreal>(0, ContentHeight() - view.height()));
  if (x == scroll_x_ && y == scroll_y_) return;
  scroll_x_ = x;
  scroll_y_ = y;
  update();
}

void QtPane::RestartBlink() {
  caret_shown_ = true;
  const int flash = QApplication::cursorFlashTime();
  if (hasFocus() && flash > 0) {
    blink_.start(flash / 2, this);
  } else {
    blink_.stop();
  }
}

// ---- Qt's events ----

void QtPane::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  QPainter painter(this);
  const QRect area = contentsRect() & event->rect();
  painter.fillRect(area, palette().color(QPalette::Base));
  painter.setClipRect(area);
  painter.setPen(palette().color(QPalette::Text));
  const QPointF origin = Origin();
  const int first_row = std::max(0, static_cast<int>(std::floor((area.top() - origin.y()) / row_height_)));
  const int last_row = std::min(RowCount() - 1, static_cast<int>(std::floor((area.bottom() - origin.y()) / row_height_)));
  const qsizetype selection_start = std::min(anchor_, caret_);
  const qsizetype selection_end = std::max(anchor_, caret_);
  QTextCharFormat selected;
  selected.setBackground(palette().brush(QPalette::Highlight));
  selected.setForeground(palette().brush(QPalette::HighlightedText));
  for (int row = first_row; row <= last_row; ++row) {
    for (std::size_t index = SegmentOfRowAt(row, area.left() - origin.x());
         index < segments_.size() && segments_[index].row == row; ++index) {
      const Segment& segment = segments_[index];
      const QRectF place = SegmentRect(index);
      if (place.left() > area.right() + 1) break;
      QList<QTextLayout::FormatRange> selections;
      const qsizetype from = std::max(selection_start, segment.start);
      const qsizetype to = std::min(selection_end, segment.end);
      if (from < to) selections.append({ToInt(from - segment.start), ToInt(to - from), selected});
      LayoutOf(index).draw(&painter, place.topLeft(), selections);
    }
  }
  if (hasFocus() && caret_shown_ && anchor_ == caret_) {
    painter.fillRect(CaretRect(caret_), palette().color(QPalette::Text));
  }
}

void QtPane::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  if (wrap_ && laid_out_width_ != WrapWidth()) LayOutAll();
  ScrollTo(scroll_x_, scroll_y_);
  update();
}

void QtPane::changeEvent(QEvent* event) {
  QFrame::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange) {
    const QFontMetricsF metrics(font());
    row_height_ = std::max(1, static_cast<int>(std::ceil(metrics.height())));
    ascent_ = metrics.ascent();
    layouts_.clear();
    LayOutAll();
    ScrollTo(scroll_x_, scroll_y_);
    update();
  }
}

void QtPane::keyPressEvent(QKeyEvent* event) {
  if (event == QKeySequence::Copy) {
    CopyTo(QClipboard::Clipboard);
    return;
  }
  if (event == QKeySequence::SelectAll) {
    SetSelection(0, text_.size());
    EnsureCaretVisible();
    CopyTo(QClipboard::Selection);
    return;
  }
  const bool extend = event->modifiers() & Qt::ShiftModifier;
  const bool whole_text = event->modifiers() & Qt::ControlModifier;
  const int rows_in_view = std::max(1, static_cast<int>(View().height()) / row_height_);
  const auto to_row = [this](int rows) {
    const int row = std::clamp(RowOf(caret_) + rows, 0, RowCount() - 1);
    return OffsetInRow(row, XOf(caret_));
  };
  qsizetype target = caret_;
  switch (event->key()) {
    case Qt::Key_Left:
      target = !extend && anchor_ != caret_ ? std::min(anchor_, caret_) : PreviousPosition(caret_);
      break;
    case Qt::Key_Right:
      target = !extend && anchor_ != caret_ ? std::max(anchor_, caret_) : NextPosition(caret_);
      break;
    case Qt::Key_Up:
      target = to_row(-1);
      break;
    case Qt::Key_Down:
      target = to_row(1);
      break;
    case Qt::Key_PageUp:
      target = to_row(-rows_in_view);
      break;
    case Qt::Key_PageDown:
      target = to_row(rows_in_view);
      break;
    case Qt::Key_Home:
      target = whole_text ? 0 : RowRange(RowOf(caret_)).first;
      break;
    case Qt::Key_End:
      target = whole_text ? text_.size() : RowEnd(RowOf(caret_));
      break;
    default:
      QFrame::keyPressEvent(event);
      return;
  }
  MoveCaret(target, extend);
}

void QtPane::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QFrame::mousePressEvent(event);
  selecting_ = true;
  MoveCaret(OffsetAt(event->position()), event->modifiers() & Qt::ShiftModifier);
}

void QtPane::mouseMoveEvent(QMouseEvent* event) {
  if (!selecting_ || !(event->buttons() & Qt::LeftButton)) return QFrame::mouseMoveEvent(event);
  MoveCaret(OffsetAt(event->position()), true);
}

void QtPane::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QFrame::mouseReleaseEvent(event);
  selecting_ = false;
}

void QtPane::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QFrame::mouseDoubleClickEvent(event);
  const auto [start, end] = WordAt(OffsetAt(event->position()));
  SetSelection(start, end);
  MoveCaret(end, true);
  selecting_ = false;
}

void QtPane::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  // The words Qt's own text widgets use, in the user's language where Qt has them.
  QAction* copy = menu.addAction(QCoreApplication::translate("QWidgetTextControl", "&Copy"),
                                 [this] { CopyTo(QClipboard::Clipboard); });
  copy->setShortcut(QKeySequence::Copy);
  copy->setEnabled(anchor_ != caret_);
  menu.addSeparator();
  QAction* all = menu.addAction(QCoreApplication::translate("QWidgetTextControl", "Select All"), [this] {
    SetSelection(0, text_.size());
    CopyTo(QClipboard::Selection);
  });
  all->setShortcut(QKeySequence::SelectAll);
  all->setEnabled(!text_.isEmpty());
  menu.exec(event->globalPos());
}

void QtPane::wheelEvent(QWheelEvent* event) {
  QPointF step = event->pixelDelta();
  if (step.isNull()) step = QPointF(event->angleDelta()) / 120.0 * QApplication::wheelScrollLines() * row_height_;
  if (wrap_ || event->modifiers() & Qt::ShiftModifier) {
    if (!wrap_ && step.x() == 0) step = QPointF(step.y(), 0);
  }
  ScrollTo(scroll_x_ - step.x(), scroll_y_ - step.y());
  event->accept();
}

void QtPane::focusInEvent(QFocusEvent* event) {
  QFrame::focusInEvent(event);
  RestartBlink();
  update(CaretRect(caret_).toAlignedRect().adjusted(-1, 0, 1, 0));
}

void QtPane::focusOutEvent(QFocusEvent* event) {
  QFrame::focusOutEvent(event);
  RestartBlink();
  update(CaretRect(caret_).toAlignedRect().adjusted(-1, 0, 1, 0));
}

void QtPane::timerEvent(QTimerEvent* event) {
  if (event->timerId() != blink_.timerId()) return QFrame::timerEvent(event);
  caret_shown_ = !caret_shown_;
  update(CaretRect(caret_).toAlignedRect().adjusted(-1, 0, 1, 0));
}

QVariant QtPane::inputMethodQuery(Qt::InputMethodQuery query) const {
  // Input methods see the row the caret is in: a whole paragraph may be megabytes.
  const auto [row_start, row_end] = RowRange(RowOf(caret_));
  switch (query) {
    case Qt::ImEnabled:
      return false;  // nothing can be typed into the pane
    case Qt::ImReadOnly:
      return true;
    case Qt::ImHints:
      return int(Qt::ImhMultiLine);
    case Qt::ImCursorRectangle:
      return CaretRect(caret_).toAlignedRect();
    case Qt::ImFont:
      return font();
    case Qt::ImSurroundingText:
      return text_.mid(row_start, row_end - row_start);
    case Qt::ImCursorPosition:
      return ToInt(std::clamp(caret_, row_start, row_end) - row_start);
    case Qt::ImAnchorPosition:
      return ToInt(std::clamp(anchor_, row_start, row_end) - row_start);
    case Qt::ImCurrentSelection:
      return SelectedText();
    default:
      return QFrame::inputMethodQuery(query);
  }
}

}  // namespace qtset
