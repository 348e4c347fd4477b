#include "widgetsets/qt/qt_pane.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QResizeEvent>
#include <QStyleHints>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "widgetsets/qt/qt_pane_accessible.h"

namespace qtset {

namespace {

// Room between the frame and the text, as a text document leaves it.
constexpr int kMargin = 4;

// The named parameter gives a temporary event an lvalue to pass on; the event lives until the call
// is over.
void Notify(QAccessibleEvent&& event) { NotifyPaneEvent(event); }

}  // namespace

QtPane::QtPane(QWidget* parent) : QFrame(parent), shaper_(this), model_(shaper_), controller_(model_) {
  RegisterTextAccessibility(*this, *this);
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  setFocusPolicy(Qt::StrongFocus);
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
  // Screen readers lose what they were told, and what was waiting for them is gone.
  const QString old = PaneEventsWanted() ? Text().left(static_cast<qsizetype>(Told().length)).toString() : QString();
  model_.SetText(std::u16string(ToU16(text)));
  controller_.TextReplaced();
  RepaintAll();
  news_.Replaced();
  if (PaneEventsWanted()) Notify(QAccessibleTextUpdateEvent(this, 0, old, text));
}

void QtPane::Append(QStringView tail) {
  if (tail.isEmpty()) return;
  // Where the text ended: what is laid out again stood from the change to there. And the
  // shape of the piece that ended it, which may grow.
  const std::size_t old_size = model_.Text().size();
  const pane::Box old_end = model_.CaretBox(old_size);
  const double height = model_.RowHeight();
  const pane::PlacedPiece old_last = model_.PieceHolding(old_size);
  // Only a piece whose ink reaches rows away (a stack of marks) costs much to paint again:
  // of any other, what it grows by is not told apart, nor drawn over.
  const pane::ShapedPiece& last_shape = model_.Shaped(old_last);
  const QRectF old_ink = shaper_.Ink(last_shape);
  const std::shared_ptr<const QtShaper::Shaped> old_shape =
      old_ink.top() < -height || old_ink.bottom() > 2 * height ? QtShaper::Hold(last_shape) : nullptr;
  const pane::Damage damage = model_.Append(ToU16(tail));
  const QRect contents = contentsRect();
  const QRectF view(ToText(contents.topLeft()), QSizeF(contents.size()));
  const QRectF near = view.adjusted(-reach_.right(), -reach_.bottom(), reach_.left(), reach_.top());
  const double first_top = damage.first_row * height;
  // In its row, what stands before the change stays where it was, in a left-to-right row.
  const double from = std::isfinite(damage.left) ? std::max(damage.left, near.left()) : near.left();
  // What is painted again: the pieces laid out again where they stand now, with their
  // ink (which may reach further than any before), and where they stood, as far as ink
  // reached; in the rows they took up, and nowhere else.
  QRegion region;
  const auto measure = [&](std::size_t unit) {
    MeasureInk(QRectF(QPointF(from, first_top), QPointF(near.right(), first_top + height)) & near, &region, unit);
    MeasureInk(QRectF(QPointF(near.left(), first_top + height), near.bottomRight()) & near, &region, unit);
  };
  // What is new after all that stands as it stood, at the end of a left-to-right row and
  // with nothing selected of it, is drawn over what is drawn: a whole paint draws it last
  // there too. So are the glyphs a piece that ended the text grew by, where those it had
  // stand as they stood.
  const bool unselected = model_.Anchor() == model_.Caret() || std::max(model_.Anchor(), model_.Caret()) <= damage.from;
  const bool after_all = damage.from >= old_size;
  bool grew = false;
  if (old_shape && std::isfinite(damage.left) && unselected && !after_all && damage.from == old_last.start) {
    // The first piece that changed is the one that ended the text, in its place, longer.
    const pane::PlacedPiece grown = model_.PieceHolding(damage.from);
    const pane::ShapedPiece& shaped = model_.Shaped(grown);
    const int kept = ToInt(old_last.end - grown.start);
    grew = grown.left == old_last.left && grown.top == old_last.top && grown.end > old_last.end &&
           shaper_.GrewFrom(*old_shape, shaped, kept);
    if (grew) {
      TakeReach(grown, shaper_.Ink(shaped));
      const QRectF ink = QtShaper::InkFrom(shaped, kept).translated(ToWidget(grown.left, grown.top));
      region += ink.toAlignedRect().adjusted(-1, -1, 1, 1) & contents;
      measure(grown.end);
    }
  }
  if (after_all || grew) {
    if (after_all) measure(damage.from);
    // The caret left the old end. What is new is drawn over where that saves painting
    // again what stood around: ink rows high.
    const QRectF old_caret(ToWidget(old_end.left, old_end.top), QSizeF(old_end.width, old_end.height));
    const QRect caret = old_caret.toAlignedRect().adjusted(-1, 0, 1, 0) & contents;
    if (grew || (std::isfinite(damage.left) && unselected && region.boundingRect().height() > 3 * height)) {
      Repaint(caret);
      DrawOver(region, grew ? old_last.end : damage.from);
    } else {
      Repaint(region + caret);
    }
  } else {
    measure(damage.from);
    const QMargins reach = reach_ + QMargins(1, 1, 1, 1);
    const auto stood = [&](double left, double right, double top, double bottom) {
      const QRectF box(ToWidget(std::max(left, near.left()), std::max(top, near.top())),
                       ToWidget(std::min(right, near.right()), std::min(bottom, near.bottom())));
      if (box.isValid()) region += box.toAlignedRect().marginsAdded(reach) & contents;
    };
    const double end_top = std::max(old_end.top, first_top);
    if (!std::isfinite(damage.left)) {
      stood(near.left(), near.right(), first_top, end_top + height);
    } else if (end_top == first_top) {
      stood(from, old_end.left + old_end.width, first_top, first_top + height);
    } else {
      stood(from, near.right(), first_top, first_top + height);
      stood(near.left(), near.right(), first_top + height, end_top);
      stood(near.left(), old_end.left + old_end.width, end_top, end_top + height);
    }
    Repaint(region);
  }
  // Laying out again never scrolls but where the text outgrew a clamp.
  FollowScroll();
  news_.News(Telling::WithTheWrites);
}

void QtPane::SetWordWrap(bool wrap) { Apply(controller_.SetWordWrap(wrap)); }

// ---- Where things are ----

QRectF QtPane::View() const { return QRectF(contentsRect()).adjusted(kMargin, kMargin, -kMargin, -kMargin); }

QPoint QtPane::PixelScroll() const {
  return {static_cast<int>(std::lround(model_.ScrollX())), static_cast<int>(std::lround(model_.ScrollY()))};
}

QPointF QtPane::Corner() const {
  return View().topLeft() + QPointF(model_.ScrollX(), model_.ScrollY()) - QPointF(PixelScroll());
}

QPointF QtPane::ToWidget(double x, double y) const { return qtset::ToWidget(model_, Corner(), x, y); }

pane::Point QtPane::ToView(QPointF point) const {
  const QPointF corner = Corner();
  return {point.x() - corner.x(), point.y() - corner.y()};
}

QPointF QtPane::ToText(QPointF point) const { return qtset::ToText(model_, Corner(), point); }

// The model sees the area inside the margins only: contents 200 px wide give it 192.
void QtPane::FitView() { model_.SetView(View().width(), View().height()); }

void QtPane::NewFont() {
  shaper_.SetFont(font());
  reach_ = QMargins();
  model_.LayOutAgain();
  FitView();
}

qsizetype QtPane::OffsetAt(QPointF point) const {
  const QPointF at = ToText(point);
  return static_cast<qsizetype>(model_.OffsetAt(at.x(), at.y()));
}

std::pair<qsizetype, qsizetype> QtPane::RowRange(int row) const {
  const auto [start, end] = model_.RowRange(row);
  return {static_cast<qsizetype>(start), static_cast<qsizetype>(end)};
}

std::pair<qsizetype, qsizetype> QtPane::CharacterAt(qsizetype offset) const {
  const auto [start, end] = model_.UnitAt(Offset(offset), pane::ReadingUnit::Character);
  return {static_cast<qsizetype>(start), static_cast<qsizetype>(end)};
}

// ---- Caret, selection and scroll ----

void QtPane::SetSelection(qsizetype anchor, qsizetype caret, Telling telling) {
  Apply(controller_.SetSelection(Offset(anchor), Offset(caret)), telling);
}

void QtPane::ShowOffset(qsizetype offset) { Apply(controller_.Show(Offset(offset))); }

QString QtPane::SelectedText() const { return ToQString(model_.SelectedText()); }

void QtPane::Apply(const pane::Response& response, Telling telling) {
  const pane::Change& change = response.change;
  if (change.Any()) {
    RestartBlink();
    if (change.relaid || change.HighlightMoved()) {
      RepaintAll();
    } else if (change.scrolled) {
      // The caret's pixels moved with the text: where it stood is painted over.
      FollowScroll();
      UpdateCaret(change.old_caret);
      UpdateCaret(change.caret);
    } else if (change.CaretMoved()) {
      UpdateCaret(change.old_caret);
      UpdateCaret(change.caret);
    }
    if (change.SelectionMoved()) news_.News(telling);
  }
  if (response.copy) ToClipboard(*response.copy, QClipboard::Clipboard);
  if (response.offer_selection) ToClipboard(model_.SelectedText(), QClipboard::Selection);
  if (response.drag_on) {
    if (!drag_scroll_.isActive()) drag_scroll_.start(kDragScrollMs, this);
  } else {
    drag_scroll_.stop();
  }
  if (response.menu) ShowMenu(*response.menu);
}

// ---- What screen readers hear ----

bool QtPane::ReadersListen() const { return PaneEventsWanted(); }

void QtPane::TellReaders(const pane::ReaderBatch& batch, const pane::ReaderView& now) {
  if (batch.inserted) {
    const auto [start, end] = *batch.inserted;
    const QStringView inserted = Text().mid(static_cast<qsizetype>(start), static_cast<qsizetype>(end - start));
    Notify(QAccessibleTextInsertEvent(this, ToInt(start), inserted.toString()));
  }
  if (batch.caret_moved) Notify(QAccessibleTextCursorEvent(this, ToInt(now.caret)));
  if (batch.selection_changed) {
    Notify(QAccessibleTextSelectionEvent(this, ToInt(std::min(now.anchor, now.caret)),
                                         ToInt(std::max(now.anchor, now.caret))));
  }
}

void QtPane::UpdateCaret(std::size_t offset) {
  // The caret is drawn inside the contents only: a caret below the view asks for no paint
  // of the frame, which costs as much as a tick's text.
  Repaint(CaretRect(static_cast<qsizetype>(offset)).toAlignedRect().adjusted(-1, 0, 1, 0) & contentsRect());
}

// ---- Painting, and scrolling by moving pixels ----

void QtPane::Repaint(const QRegion& region) {
  if (all_waiting_ || region.isEmpty()) return;
  waiting_ += region;
  update(region);
}

void QtPane::DrawOver(const QRegion& region, std::size_t from) {
  if (all_waiting_ || region.isEmpty()) return;
  over_ += region;
  over_from_ = std::min(over_from_, from);
  update(region);
}

bool QtPane::KeepsWhatIsDrawn() const {
  // Qt's backing store on X11 leaves the pixels where a paint is to come as they were,
  // unless the window's pixels hold alpha, and so does the one without a screen. Wayland's
  // clears them first (its shared buffers hold alpha), and others may.
  const QString platform = QGuiApplication::platformName();
  const QWindow* handle = window()->windowHandle();
  return handle != nullptr && !handle->format().hasAlpha() &&
         (platform == QLatin1String("xcb") || platform == QLatin1String("offscreen"));
}

void QtPane::RepaintAll() {
  all_waiting_ = true;
  waiting_ = QRegion();
  over_ = QRegion();
  over_from_ = kNothingOver;
  drawn_scroll_ = PixelScroll();
  update();
}

void QtPane::MeasureInk(const QRectF& area, QRegion* drawn, std::size_t from) {
  if (area.isEmpty()) return;
  const double height = model_.RowHeight();
  const QRect contents = contentsRect();
  model_.ForEachPieceIn({area.x(), area.y(), area.width(), area.height()}, [&](const pane::PlacedPiece& piece) {
    if (piece.end <= from && piece.start < from) return;
    const QRectF ink = shaper_.Ink(model_.Shaped(piece));
    const QRectF box(0, 0, piece.width, height);
    if (drawn) {
      *drawn += QRectF(ToWidget(piece.left, piece.top) + (ink | box).topLeft(), (ink | box).size())
                    .toAlignedRect()
                    .adjusted(-1, -1, 1, 1) &
                contents;
    }
    TakeReach(piece, ink);
  });
}

void QtPane::TakeReach(const pane::PlacedPiece& piece, const QRectF& ink) {
  if (ink.isEmpty()) return;
  // A pixel more each way, for the edges antialiasing blends.
  const auto whole = [](double beyond) { return beyond > 0 ? static_cast<int>(std::ceil(beyond)) + 1 : 0; };
  reach_.setLeft(std::max(reach_.left(), whole(-ink.left())));
  reach_.setTop(std::max(reach_.top(), whole(-ink.top())));
  reach_.setRight(std::max(reach_.right(), whole(ink.right() - piece.width)));
  reach_.setBottom(std::max(reach_.bottom(), whole(ink.bottom() - model_.RowHeight())));
}

bool QtPane::CanMovePixels(QPoint by) const {
  const QRect area = contentsRect();
  // Whole logical pixels are whole pixels of the screen only at a whole ratio.
  const qreal ratio = devicePixelRatioF();
  return isVisible() && ratio == std::floor(ratio) && std::abs(by.x()) < area.width() &&
         std::abs(by.y()) < area.height();
}

void QtPane::FollowScroll() {
  const QPoint now = PixelScroll();
  const QPoint by = drawn_scroll_ - now;
  if (by.isNull() || all_waiting_) {
    drawn_scroll_ = now;
    return;
  }
  if (!CanMovePixels(by)) return RepaintAll();
  drawn_scroll_ = now;
  // What waits to be drawn over is painted anew where its pixels went.
  waiting_ += std::exchange(over_, QRegion());
  over_from_ = kNothingOver;
  const QRect area = contentsRect();
  // What waits to be painted moves along: its pixels moved are stale.
  const QRegion moved = (waiting_ & area).translated(by) & area;
  waiting_ = (waiting_ - area) + moved;
  // Sideways, where what waits covers all the rows of text (a tick that laid out the
  // whole row in view again), moving pixels would keep none: the rest is bare.
  const int top = static_cast<int>(std::floor(ToWidget(0, -reach_.top()).y()));
  const int bottom = static_cast<int>(std::ceil(ToWidget(0, model_.ContentHeight() + reach_.bottom()).y())) - 1;
  const QRect inked = QRect(QPoint(area.left(), top), QPoint(area.right(), bottom)) & area;
  const QRegion uncovered = QRegion(area) - area.translated(by);
  if (by.y() == 0) {
    if ((QRegion(inked) - moved - uncovered).isEmpty()) {
      update(moved + (uncovered & inked));
      return;
    }
    // Only the rows of text hold anything to move.
    scroll(by.x(), 0, inked);
    if (!moved.isEmpty()) update(moved);
    return;
  }
  // Qt moves what it holds drawn and asks for a paint of what the move uncovers, or of
  // all the area where it cannot move it (a sibling above the pane, a backing store that
  // cannot scroll).
  scroll(by.x(), by.y(), area);
  if (!moved.isEmpty()) update(moved);
}

// ---- Qt's events ----

void QtPane::paintEvent(QPaintEvent* event) {
  const QRect contents = contentsRect();
  // The style's frame costs as much as a tick's text: drawn only where it is to be painted.
  if (!contents.contains(event->rect())) QFrame::paintEvent(event);
  // Drawn over are only the parts asked for so and for nothing else; where Qt asks for
  // more than the pane did (a backing store lost), all is painted anew.
  const QRegion asked = event->region();
  QPainter painter(this);
  QRegion over;
  const std::size_t over_from = over_from_;
  if (!over_.isEmpty()) {
    // And only where glyphs can be drawn apart, as a piece that grew is drawn over, and
    // where what is repainted keeps what was drawn there.
    if (!all_waiting_ && KeepsWhatIsDrawn() && QtShaper::Painting(shaper_, painter).DrawsApart() &&
        (asked - waiting_ - over_).isEmpty()) {
      over = (over_ - waiting_) & asked;
    }
    // What waits to be drawn over and is not now is painted anew later: the glyphs drawn
    // over now are in no pixel twice.
    if (const QRegion later = over_ - asked; !later.isEmpty()) {
      waiting_ += later;
      update(later);
    }
    over_ = QRegion();
    over_from_ = kNothingOver;
  }
  all_waiting_ = false;
  waiting_ -= asked;
  // What is to be painted in parts, each of the rectangles that touch: a tick asks for a
  // part of its row and a strip a scroll uncovered. A piece is drawn once in each part.
  std::vector<QRegion> parts;
  for (const QRect& rectangle : over.isEmpty() ? asked : asked - over) {
    const QRect area = contents & rectangle;
    if (area.isEmpty()) continue;
    const QRect touching = area.adjusted(-1, -1, 1, 1);
    const auto part = std::find_if(parts.begin(), parts.end(),
                                   [&](const QRegion& part) { return part.boundingRect().intersects(touching); });
    if (part == parts.end()) {
      parts.emplace_back(area);
    } else {
      *part += area;
    }
  }
  for (const QRegion& part : parts) {
    const QRect bounds = part.boundingRect();
    painter.setClipRegion(part);
    for (const QRect& area : part) painter.fillRect(area, palette().color(QPalette::Base));
    // Pieces around the part whose ink reaches into it are drawn too (glyphs past their
    // boxes, marks above their letters), also from rows out of view: pixels a scroll
    // moved show them too. Those met first may reach further than any before.
    const auto around = [&] { return bounds.adjusted(-reach_.right(), -reach_.bottom(), reach_.left(), reach_.top()); };
    QMargins measured;
    do {
      measured = reach_;
      MeasureInk(QRectF(ToText(around().topLeft()), QSizeF(around().size())));
    } while (reach_ != measured);
    const QRect reached = around();
    PaintPieces(painter, shaper_, model_, QRectF(ToText(reached.topLeft()), QSizeF(reached.size())), ToWidget(0, 0),
                palette(), {}, part);
  }
  if (!over.isEmpty()) {
    // The new pieces' ink lies inside what is drawn over: they are drawn there alone.
    const QRect bounds = over.boundingRect();
    painter.setClipRegion(over);
    PaintPieces(painter, shaper_, model_, QRectF(ToText(bounds.topLeft()), QSizeF(bounds.size())), ToWidget(0, 0),
                palette(), {}, over, over_from);
  }
  painter.setClipRect(contentsRect() & event->rect());
  // The caret shows while a selection does too, so the focus stays visible.
  if (hasFocus() && blink_.Shown()) painter.fillRect(CaretRect(Caret()), palette().color(QPalette::Text));
}

void QtPane::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  FitView();
  RepaintAll();
}

void QtPane::changeEvent(QEvent* event) {
  QFrame::changeEvent(event);
  switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::LayoutDirectionChange:
      NewFont();
      RepaintAll();
      break;
    // Qt paints all again for these; what it holds drawn is no longer to be moved.
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
    case QEvent::EnabledChange:
    case QEvent::ActivationChange:
      RepaintAll();
      break;
    default:
      break;
  }
}

void QtPane::keyPressEvent(QKeyEvent* event) {
  const pane::Response response = controller_.KeyDown(KeyOf(event->key()), ModifiersOf(event->modifiers()));
  if (!response.handled) return QFrame::keyPressEvent(event);
  Apply(response);
}

void QtPane::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QFrame::mousePressEvent(event);
  Apply(controller_.Press(ToView(event->position()), ModifiersOf(event->modifiers()),
                          static_cast<std::uint32_t>(event->timestamp()), ClickRules(),
                          event->type() == QEvent::MouseButtonDblClick));
}

// Qt tells a double click in place of the second press; the controller counts on from it.
void QtPane::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void QtPane::mouseMoveEvent(QMouseEvent* event) {
  if (!controller_.Dragging() || !(event->buttons() & Qt::LeftButton)) return QFrame::mouseMoveEvent(event);
  Apply(controller_.DragTo(ToView(event->position())));
}

void QtPane::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QFrame::mouseReleaseEvent(event);
  Apply(controller_.Release());
}

void QtPane::ShowMenu(const pane::Menu& offer) {
  QMenu menu(this);
  QAction* copy = menu.addAction(QStringLiteral("&Copy"), [this] { Apply(controller_.Choose(pane::Command::Copy)); });
  copy->setShortcut(QKeySequence::Copy);
  copy->setEnabled(offer.can_copy);
  menu.addSeparator();
  QAction* all =
      menu.addAction(QStringLiteral("Select All"), [this] { Apply(controller_.Choose(pane::Command::SelectAll)); });
  all->setShortcut(QKeySequence::SelectAll);
  all->setEnabled(offer.can_select_all);
  menu.exec(mapToGlobal((Corner() + QPointF(offer.at.x, offer.at.y)).toPoint()));
}

void QtPane::contextMenuEvent(QContextMenuEvent* event) {
  // From the keyboard, the menu opens at the caret.
  std::optional<pane::Point> at;
  if (event->reason() == QContextMenuEvent::Mouse) at = ToView(event->pos());
  Apply(controller_.ContextMenu(at));
}

void QtPane::wheelEvent(QWheelEvent* event) {
  const pane::Modifiers modifiers = ModifiersOf(event->modifiers());
  const QPoint pixels = event->pixelDelta();
  const QPointF notches = QPointF(event->angleDelta()) / 120.0;
  Apply(pixels.isNull() ? controller_.Wheel(notches.x(), notches.y(), modifiers, QApplication::wheelScrollLines())
                        : controller_.ScrollBy(pixels.x(), pixels.y(), modifiers));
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
  // What waits is told before screen readers hear where the focus went.
  news_.TellNow();
  const Qt::FocusReason reason = event->reason();
  if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) controller_.FocusMovedOn();
  QFrame::focusOutEvent(event);
  RestartBlink();
  UpdateCaret(model_.Caret());
}

void QtPane::timerEvent(QTimerEvent* event) {
  if (event->timerId() == batch_.timerId()) {
    news_.BatchDue();
    return;
  }
  if (event->timerId() == drag_scroll_.timerId()) {
    if (!(QApplication::mouseButtons() & Qt::LeftButton)) controller_.CancelDrag();
    Apply(controller_.DragOn());
    return;
  }
  if (!blink_.Turned(*event)) return QFrame::timerEvent(event);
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
