/*
 * Shows read-only text with a caret, a selection and scrolling, all held by model_, while this
 * widget translates Qt's events into model calls and paints the result. Handlers that move the
 * caret note the old anchor, caret and scroll, call the model, then hand the old values to
 * Changed, which repaints as little as it can and tells assistive technology. Points pass through
 * ToText on the way into the model and its boxes through ToWidget on the way out. Two timers serve
 * it: one blinks the caret, the other keeps a drag past the edge scrolling.
 */
#include "widgetsets/qt/qt_pane.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QWheelEvent>
#include <algorithm>
#include <climits>
#include <cmath>

#include "widgetsets/qt/qt_pane_accessible.h"

namespace qtset {

namespace {

// Room between the frame and the text, as a text document leaves it.
constexpr int kMargin = 4;
// How often a drag past the edge scrolls on.
constexpr int kDragScrollMs = 40;

// Qt's accessibility and layout calls take int offsets; larger ones stop at INT_MAX instead of
// turning negative.
int ToInt(std::size_t value) { return static_cast<int>(std::min<std::size_t>(value, INT_MAX)); }

QString ToQString(std::u16string_view text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

// The named parameter gives a temporary event an lvalue to pass on; the event lives until the call
// is over.
void Notify(QAccessibleEvent&& event) { NotifyPaneEvent(event); }

}  // namespace

QtPane::QtPane(QWidget* parent) : QFrame(parent), shaper_(this), model_(shaper_) {
  RegisterPaneAccessibility(*this);
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  setFocusPolicy(Qt::StrongFocus);
  // Qt no longer clears the background before painting, so paintEvent has to fill every pixel of
  // the contents it is asked for, margins included.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setCursor(Qt::IBeamCursor);
  NewFont();
}

QtPane::~QtPane() = default;

// ---- The text ----

QStringView QtPane::Text() const {
  const std::u16string& text = model_.Text();
  return QStringView(text.data(), static_cast<qsizetype>(text.size()));
}

void QtPane::SetText(const QString& text) {
  // The old text is copied before the model replaces it, and only if somebody listens, since it
  // can be large.
  const QString old = PaneEventsWanted() ? Text().toString() : QString();
  model_.SetText(std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())));
  update();
  if (PaneEventsWanted()) Notify(QAccessibleTextUpdateEvent(this, 0, old, text));
}

void QtPane::Append(QStringView tail) {
  if (tail.isEmpty()) return;
  // Taken before the append: the old end is where the new text starts, which the insert event has
  // to report.
  const std::size_t position = model_.Text().size();
  const pane::Damage damage = model_.Append(std::u16string_view(tail.utf16(), static_cast<std::size_t>(tail.size())));
  // The rows laid out again and all below; the row above too, which marks drawn above a
  // letter may reach into.
  const double top = ToWidget(0, (damage.first_row - 1) * model_.RowHeight()).y();
  // If the first damaged row is 0, the top lies a row above the text; the intersection cuts the
  // area back to the contents. Rows above the damage are not painted again.
  update(QRect(contentsRect().left(), static_cast<int>(std::floor(top)), contentsRect().width(),
               contentsRect().bottom() - static_cast<int>(std::floor(top)) + 1) &
         contentsRect());
  if (PaneEventsWanted()) Notify(QAccessibleTextInsertEvent(this, ToInt(position), tail.toString()));
}

void QtPane::SetWordWrap(bool wrap) {
  if (wrap == model_.WordWrap()) return;
  model_.SetWordWrap(wrap);
  // Wrapping moves the caret to another row, so it is brought back into view. The result can be
  // ignored, as everything is repainted anyway.
  model_.Show(model_.Caret());
  update();
}

// ---- Where things are ----

QRectF QtPane::View() const { return QRectF(contentsRect()).adjusted(kMargin, kMargin, -kMargin, -kMargin); }

QPointF QtPane::ToWidget(double x, double y) const {
  // A text y of 100, scrolled down by 30 in a view that starts at y = 5, is drawn at y = 75;
  // ToText is the exact inverse.
  return View().topLeft() + QPointF(x - model_.ScrollX(), y - model_.ScrollY());
}

QPointF QtPane::ToText(QPointF point) const {
  return point - View().topLeft() + QPointF(model_.ScrollX(), model_.ScrollY());
}

// The model sees the area inside the margins only: contents 200 px wide give it 192.
void QtPane::FitView() { model_.SetView(View().width(), View().height()); }

void QtPane::NewFont() {
  // The shaper needs the new font before the model lays the text out again, or the rows would be
  // measured with the old one.
  shaper_.SetFont(font());
  model_.LayOutAgain();
  FitView();
}

QRectF QtPane::CaretRect(qsizetype offset) const {
  const pane::Box box = model_.CaretBox(Offset(offset));
  return QRectF(ToWidget(box.left, box.top), QSizeF(box.width, box.height));
}

QRectF QtPane::CharacterRect(qsizetype offset) const {
  // The end of the text is a place for the caret but has no character, so it gives an empty
  // rectangle here and a real one in CaretRect.
  if (offset < 0 || offset >= Text().size()) return {};
  const pane::Box box = model_.CharacterBox(Offset(offset));
  return QRectF(ToWidget(box.left, box.top), QSizeF(box.width, box.height));
}

qsizetype QtPane::OffsetAt(QPointF point) const {
  const QPointF at = ToText(point);
  return static_cast<qsizetype>(model_.OffsetAt(at.x(), at.y()));
}

std::pair<qsizetype, qsizetype> QtPane::RowRange(int row) const {
  const auto [start, end] = model_.RowRange(row);
  return {static_cast<qsizetype>(start), static_cast<qsizetype>(end)};
}

// ---- Caret, selection and scroll ----

void QtPane::SetSelection(qsizetype anchor, qsizetype caret) {
  const std::size_t old_anchor = model_.Anchor();
  const std::size_t old_caret = model_.Caret();
  model_.SetSelection(Offset(anchor), Offset(caret));
  // The scroll is read after the change, so Changed sees none. Bringing the caret into view is a
  // separate step for the caller, unlike with the keys and the mouse.
  Changed(old_anchor, old_caret, model_.ScrollX(), model_.ScrollY());
}

void QtPane::ShowOffset(qsizetype offset) {
  if (model_.Show(Offset(offset))) update();
}

QString QtPane::SelectedText() const { return ToQString(model_.SelectedText()); }

// Expects the state from before the model was changed. If neither the selection nor the scroll
// differs, nothing is repainted and the blink goes on undisturbed.
void QtPane::Changed(std::size_t old_anchor, std::size_t old_caret, double old_scroll_x, double old_scroll_y) {
  const bool scrolled = old_scroll_x != model_.ScrollX() || old_scroll_y != model_.ScrollY();
  const bool moved = old_anchor != model_.Anchor() || old_caret != model_.Caret();
  if (!moved && !scrolled) return;
  RestartBlink();
  // The short way needs no selection both before and after, since highlighted text would have to
  // be repainted too, and no scroll, since all rows would have moved.
  if (!scrolled && old_anchor == old_caret && !model_.HasSelection()) {
    // Only the caret moved: repaint where it was and where it is.
    UpdateCaret(old_caret);
    UpdateCaret(model_.Caret());
  } else {
    update();
  }
  // Scrolling alone is not reported, as no offset changed.
  if (!moved || !PaneEventsWanted()) return;
  if (old_caret != model_.Caret()) Notify(QAccessibleTextCursorEvent(this, ToInt(model_.Caret())));
  // A selection is reported where one is shown now or was shown before.
  if (old_anchor != old_caret || model_.HasSelection()) {
    const std::size_t start = std::min(model_.Anchor(), model_.Caret());
    const std::size_t end = std::max(model_.Anchor(), model_.Caret());
    Notify(QAccessibleTextSelectionEvent(this, ToInt(start), ToInt(end)));
  }
}

void QtPane::UpdateCaret(std::size_t offset) {
  // The place is worked out with the current scroll, so for an old caret it is right only if the
  // view has not scrolled since.
  update(CaretRect(static_cast<qsizetype>(offset)).toAlignedRect().adjusted(-1, 0, 1, 0));
}

void QtPane::CopyTo(int mode_number) const {
  const auto clipboard_mode = static_cast<QClipboard::Mode>(mode_number);
  QClipboard* clipboard = QApplication::clipboard();
  // With nothing selected the clipboard keeps what it has; it is not emptied.
  if (!model_.HasSelection() || clipboard == nullptr) return;
  if (clipboard_mode == QClipboard::Selection && !clipboard->supportsSelection()) return;
  clipboard->setText(SelectedText(), clipboard_mode);
}

void QtPane::SelectAll() {
  const std::size_t old_anchor = model_.Anchor();
  const std::size_t old_caret = model_.Caret();
  const double x = model_.ScrollX();
  const double y = model_.ScrollY();
  // The anchor goes to the start and the caret to the end, so showing the caret scrolls to the end
  // of the text.
  model_.SetSelection(0, model_.Text().size());
  model_.Show(model_.Caret());
  Changed(old_anchor, old_caret, x, y);
  CopyTo(QClipboard::Selection);
}

void QtPane::RestartBlink() {
  // Starts with the caret visible, so that it does not vanish while it is being moved.
  caret_shown_ = true;
  const int flash = QApplication::cursorFlashTime();
  if (hasFocus() && flash > 0) {
    // The flash time is a full cycle, on and off: 1000 ms toggles the caret every 500 ms. A time
    // of 0 or less leaves it shown steadily.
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
  const QPointF from = ToText(area.topLeft());
  const std::size_t selection_start = std::min(model_.Anchor(), model_.Caret());
  const std::size_t selection_end = std::max(model_.Anchor(), model_.Caret());
  QTextCharFormat selected;
  selected.setBackground(palette().brush(QPalette::Highlight));
  selected.setForeground(palette().brush(QPalette::HighlightedText));
  // Only the pieces that touch the repainted area are visited, which keeps the cost down to what
  // is on screen, however long the text.
  model_.ForEachPieceIn({from.x(), from.y(), qreal(area.width()), qreal(area.height())},
                        [&](const pane::PlacedPiece& piece) {
                          QList<QTextLayout::FormatRange> selections;
                          const std::size_t low = std::max(selection_start, piece.start);
                          const std::size_t high = std::min(selection_end, piece.end);
                          // The selection is cut to the piece and made relative to its start: a
                          // selection of 3 to 10 over a piece of 5 to 20 gives start 0, length 5.
                          if (low < high) selections.append({ToInt(low - piece.start), ToInt(high - low), selected});
                          shaper_.Layout(piece.index, model_.PieceText(piece), piece.direction)
                              .draw(&painter, ToWidget(piece.left, piece.top), selections);
                        });
  // The caret shows while a selection does too, so the focus stays visible.
  if (hasFocus() && caret_shown_) painter.fillRect(CaretRect(Caret()), palette().color(QPalette::Text));
}

void QtPane::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  FitView();
  update();
}

void QtPane::changeEvent(QEvent* event) {
  QFrame::changeEvent(event);
  // The direction counts as well as the font, because both go into how the rows are laid out.
  if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange) {
    NewFont();
    update();
  }
}

void QtPane::keyPressEvent(QKeyEvent* event) {
  // The platform's shortcuts are matched before the movement keys, so a key bound to copying never
  // also moves the caret.
  if (event == QKeySequence::Copy) return CopyTo(QClipboard::Clipboard);
  if (event == QKeySequence::SelectAll) return SelectAll();
  if ((event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) || event->key() == Qt::Key_Menu) {
    return ShowMenu(mapToGlobal(CaretRect(Caret()).bottomLeft().toPoint()));
  }
  const bool extend = event->modifiers() & Qt::ShiftModifier;
  const bool control = event->modifiers() & Qt::ControlModifier;
  pane::Move move;
  switch (event->key()) {
    case Qt::Key_Left:
      move = control ? pane::Move::WordLeft : pane::Move::Left;
      break;
    case Qt::Key_Right:
      move = control ? pane::Move::WordRight : pane::Move::Right;
      break;
    case Qt::Key_Up:
      move = pane::Move::Up;
      break;
    case Qt::Key_Down:
      move = pane::Move::Down;
      break;
    case Qt::Key_PageUp:
      move = pane::Move::PageUp;
      break;
    case Qt::Key_PageDown:
      move = pane::Move::PageDown;
      break;
    case Qt::Key_Home:
      move = control ? pane::Move::TextStart : pane::Move::RowStart;
      break;
    case Qt::Key_End:
      move = control ? pane::Move::TextEnd : pane::Move::RowEnd;
      break;
    default:
      // Other keys go to the base class, which leaves them unaccepted, so that a parent widget can
      // still use them.
      return QFrame::keyPressEvent(event);
  }
  const std::size_t old_anchor = model_.Anchor();
  const std::size_t old_caret = model_.Caret();
  const double x = model_.ScrollX();
  const double y = model_.ScrollY();
  model_.Key(move, extend);
  Changed(old_anchor, old_caret, x, y);
  // A selection made with the keys is offered to X11's middle button.
  if (extend) CopyTo(QClipboard::Selection);
}

void QtPane::Press(QMouseEvent* event, pane::Unit unit) {
  const std::size_t old_anchor = model_.Anchor();
  const std::size_t old_caret = model_.Caret();
  const double x = model_.ScrollX();
  const double y = model_.ScrollY();
  const QPointF at = ToText(event->position());
  // Shift extends the selection only on a single click; double and triple clicks start a new one
  // by word or line.
  model_.Press(at.x(), at.y(), unit, unit == pane::Unit::Character && (event->modifiers() & Qt::ShiftModifier));
  model_.Show(model_.Caret());
  selecting_ = true;
  // Kept so that the scroll timer has a point to work with even if no move follows.
  drag_point_ = event->position();
  Changed(old_anchor, old_caret, x, y);
}

void QtPane::DragTo(QPointF point) {
  const std::size_t old_anchor = model_.Anchor();
  const std::size_t old_caret = model_.Caret();
  const double x = model_.ScrollX();
  const double y = model_.ScrollY();
  // The point is converted with the current scroll. When the timer repeats the same widget point,
  // it falls on text further along, because the last Show has scrolled.
  const QPointF at = ToText(point);
  model_.DragTo(at.x(), at.y());
  model_.Show(model_.Caret());
  Changed(old_anchor, old_caret, x, y);
}

void QtPane::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QFrame::mousePressEvent(event);
  // A third click soon after a double click, near it, takes the whole line.
  const bool third = since_double_click_.isValid() &&
                     since_double_click_.elapsed() < QApplication::doubleClickInterval() &&
                     (event->position() - double_click_point_).manhattanLength() < QApplication::startDragDistance();
  // Cleared on every left press, so a fourth click is a plain one again and not another line
  // selection.
  since_double_click_.invalidate();
  Press(event, third ? pane::Unit::Line : pane::Unit::Character);
}

void QtPane::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QFrame::mouseDoubleClickEvent(event);
  // Qt sends the third click as an ordinary press; this time and place let mousePressEvent
  // recognise it.
  since_double_click_.start();
  double_click_point_ = event->position();
  Press(event, pane::Unit::Word);
}

void QtPane::mouseMoveEvent(QMouseEvent* event) {
  // The flag leaves out drags whose press did not start in the text; the button test leaves out
  // moves after a release that never arrived.
  if (!selecting_ || !(event->buttons() & Qt::LeftButton)) return QFrame::mouseMoveEvent(event);
  drag_point_ = event->position();
  DragTo(drag_point_);
  // Past the edge, the view scrolls on while the button is held.
  if (View().contains(drag_point_)) {
    drag_scroll_.stop();
  } else if (!drag_scroll_.isActive()) {
    drag_scroll_.start(kDragScrollMs, this);
  }
}

void QtPane::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QFrame::mouseReleaseEvent(event);
  selecting_ = false;
  drag_scroll_.stop();
  // The selection made is offered to X11's middle button once, not on every move.
  CopyTo(QClipboard::Selection);
}

void QtPane::ShowMenu(QPoint global) {
  QMenu menu(this);
  QAction* copy = menu.addAction(QStringLiteral("&Copy"), [this] { CopyTo(QClipboard::Clipboard); });
  copy->setShortcut(QKeySequence::Copy);
  // The entries are set up afresh for each menu, so they match the selection and text of the
  // moment it opens.
  copy->setEnabled(model_.HasSelection());
  menu.addSeparator();
  QAction* all = menu.addAction(QStringLiteral("Select All"), [this] { SelectAll(); });
  all->setShortcut(QKeySequence::SelectAll);
  all->setEnabled(!model_.Text().empty());
  // Runs until the menu closes, which is why the menu can live on the stack.
  menu.exec(global);
}

void QtPane::contextMenuEvent(QContextMenuEvent* event) {
  // From the keyboard, the menu opens at the caret.
  const QPoint at = event->reason() == QContextMenuEvent::Mouse
                        ? event->globalPos()
                        : mapToGlobal(CaretRect(Caret()).bottomLeft().toPoint());
  ShowMenu(at);
}

void QtPane::wheelEvent(QWheelEvent* event) {
  // Touchpads and the like report exact pixels, which are used as they are; the wheel's notches
  // are converted only when there are none.
  QPointF step = event->pixelDelta();
  if (step.isNull()) {
    // One notch is 120 units: with 3 lines a notch and rows 16 px high it scrolls 48 px.
    step = QPointF(event->angleDelta()) / 120.0 * QApplication::wheelScrollLines() * model_.RowHeight();
  }
  // Shift turns the wheel sideways where the text is wider than the pane.
  if (!model_.WordWrap() && (event->modifiers() & Qt::ShiftModifier) && step.x() == 0) step = QPointF(step.y(), 0);
  // Turning the wheel away gives a positive step, which is taken off the scroll and so moves
  // towards the start. Nothing is repainted if the model did not move.
  if (model_.ScrollTo(model_.ScrollX() - step.x(), model_.ScrollY() - step.y())) update();
  event->accept();
}

void QtPane::focusInEvent(QFocusEvent* event) {
  QFrame::focusInEvent(event);
  // Restarted on both focus changes: with the focus the timer starts, without it the timer stops.
  // The caret's place is then repainted, as paintEvent draws it only with the focus.
  RestartBlink();
  UpdateCaret(model_.Caret());
}

void QtPane::focusOutEvent(QFocusEvent* event) {
  QFrame::focusOutEvent(event);
  RestartBlink();
  UpdateCaret(model_.Caret());
}

void QtPane::timerEvent(QTimerEvent* event) {
  if (event->timerId() == drag_scroll_.timerId()) {
    // The button is asked for directly, so scrolling ends even if the release event went
    // elsewhere.
    if (selecting_ && (QApplication::mouseButtons() & Qt::LeftButton)) {
      DragTo(drag_point_);
    } else {
      drag_scroll_.stop();
    }
    return;
  }
  if (event->timerId() != blink_.timerId()) return QFrame::timerEvent(event);
  caret_shown_ = !caret_shown_;
  // Changes the caret's small area only, so a blink does not repaint the text.
  UpdateCaret(model_.Caret());
}

QVariant QtPane::inputMethodQuery(Qt::InputMethodQuery query) const {
  // Input methods see the row the caret is in: a whole paragraph may be megabytes.
  const auto [row_start, row_end] = RowRange(RowOf(Caret()));
  switch (query) {
    case Qt::ImEnabled:
      return false;  // nothing can be typed into the pane
    case Qt::ImReadOnly:
      return true;
    case Qt::ImHints:
      return int(Qt::ImhMultiLine);
    case Qt::ImCursorRectangle:
      return CaretRect(Caret()).toAlignedRect();
    case Qt::ImFont:
      return font();
    case Qt::ImSurroundingText:
      // The text and both positions below must use the same row start, or the offsets would not
      // fit the text given.
      return Text().mid(row_start, row_end - row_start).toString();
    case Qt::ImCursorPosition:
      // A caret at 250 in a row of 200 to 280 is reported as 50. An anchor outside the row, say at
      // 10, is moved to the row's start and reported as 0.
      return static_cast<int>(std::clamp(Caret(), row_start, row_end) - row_start);
    case Qt::ImAnchorPosition:
      return static_cast<int>(std::clamp(Anchor(), row_start, row_end) - row_start);
    case Qt::ImCurrentSelection:
      return SelectedText();
    default:
      return QFrame::inputMethodQuery(query);
  }
}

}  // namespace qtset
