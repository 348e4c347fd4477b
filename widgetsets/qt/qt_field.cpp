/*
 * Turns Qt's events into calls on the pane editor and carries out the pane::Response that comes
 * back: repainting, the caret's blink, accessibility events, clipboard, menu and drag scrolling.
 * Input that may change the text goes through Edit(), which keeps the text that could be removed
 * while screen readers listen, makes the call and hands the answer to Apply(); pure selection and
 * pointer work goes to Apply() directly. Apply() can lead back into Edit(), because the editor
 * asks for a paste and the field fetches the clipboard's text for it. Positions come from View(),
 * worked out afresh from the style, and FitView() has to pass it on to the model whenever size,
 * font or style changes. An open composition is ended before a click is acted on and when the
 * focus leaves for anything but a popup.
 */
#include "widgetsets/qt/qt_field.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <algorithm>
#include <cmath>

namespace qtset {

namespace {

// Room between the style's contents rectangle and the text, as line edits leave it.
constexpr int kTextMargin = 2;
constexpr int kVerticalMargin = 1;
// How much text either side of the caret an input method sees, in UTF-16 units.
constexpr std::size_t kInputWindow = 1024;
// How much text either side of the caret is kept while an edit is made, for screen
// readers to hear what it removed: more than a character or a composition may hold.
constexpr std::size_t kKeptReach = 256;

// Text a key types: any but control characters (Enter, Tab, Escape and Ctrl+letters
// bring those), format characters such as the zero-width joiner included.
bool Typable(const QString& text) {
  if (text.isEmpty()) return false;
  // Looked up by code point, since a character outside the basic plane is two units in a QString
  // and neither half has the character's own category. One control character is enough to refuse
  // the whole text.
  for (const char32_t code : text.toUcs4()) {
    if (QChar::category(code) == QChar::Other_Control) return false;
  }
  return true;
}

// The keys the field takes from the window's shortcuts while it has the focus.
bool TakesKey(const QKeyEvent& key) {
  const Qt::KeyboardModifiers held = key.modifiers();
  // Left to menu mnemonics and the window's shortcuts. This decides only who gets the key first:
  // text typed with AltGr can still arrive in keyPressEvent().
  if (held & (Qt::AltModifier | Qt::MetaModifier)) return false;
  switch (key.key()) {
    case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Home: case Qt::Key_End:
    case Qt::Key_Backspace: case Qt::Key_Delete: case Qt::Key_Insert:
      return true;
    case Qt::Key_A: case Qt::Key_C: case Qt::Key_X: case Qt::Key_V: case Qt::Key_Z: case Qt::Key_Y:
      // Without Ctrl these letters leave the switch and are judged as ordinary text by the last
      // line.
      if (held & Qt::ControlModifier) return true;
      break;
    default:
      break;
  }
  // Shift+A brings "A" and is taken; Enter brings a control character and stays with the window,
  // so a default button still answers to it.
  return !(held & Qt::ControlModifier) && Typable(key.text());
}

// Whether a paste would have text to paste, for the menu's Paste.
bool ClipboardHasText() {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  const QMimeData* data = clipboard ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
  return data != nullptr && data->hasText();
}

}  // namespace

// The model is built on the shaper and the editor on the model, so the header must go on declaring
// them in this order.
QtField::QtField(QWidget* parent) : QFrame(parent), shaper_(this), model_(shaper_), editor_(model_) {
  model_.SetWordWrap(false);
  model_.SetSingleLine(true);
  RegisterTextAccessibility(*this, *this);
  setFrameStyle(QFrame::NoFrame);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  // Each key press then comes as an event of its own, not several merged into one event's text.
  setAttribute(Qt::WA_KeyCompression, false);
  setCursor(Qt::IBeamCursor);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Gives the shaper its font and the model its first layout and view, which sizeHint() and
  // painting rely on.
  NewFont();
}

QtField::~QtField() = default;

// ---- The text ----

QStringView QtField::Shown() const {
  // The view points into the model's own string, so it holds only until the next change of the
  // text. Copy it before an edit if it is needed afterwards.
  const std::u16string& text = model_.Text();
  return QStringView(text.data(), static_cast<qsizetype>(text.size()));
}

void QtField::SetText(std::u16string text) {
  // The old text may go as a whole, so with Reach::All the whole of it is kept for screen readers.
  Edit([&] { return editor_.SetText(std::move(text)); }, Reach::All);
}

// ---- Where things are ----

QStyleOptionFrame QtField::FrameOption() const {
  QStyleOptionFrame option;
  option.initFrom(this);
  option.rect = rect();
  option.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
  option.midLineWidth = 0;
  // The frame style is NoFrame, so the look comes from this option alone; sunken is how a style
  // knows a line edit's panel.
  option.state |= QStyle::State_Sunken;
  option.features = QStyleOptionFrame::None;
  return option;
}

QRectF QtField::View() const {
  const QStyleOptionFrame option = FrameOption();
  const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this)
                             .adjusted(kTextMargin, kVerticalMargin, -kTextMargin, -kVerticalMargin);
  // The row in the middle, as a line edit taller than its font shows it.
  const double row = model_.RowHeight();
  // Rounded down to a whole pixel: contents 24 high and a row of 17 leave 3.5 above, drawn as 3. A
  // row of 18 in contents 15 high gives -1.5, hence -2, and runs over both edges.
  const double top = contents.top() + std::floor((contents.height() - row) / 2);
  // A field narrower than its margins would have a negative width here; the model is given at
  // least 1.
  return QRectF(contents.left(), top, std::max(1, contents.width()), row);
}

QPointF QtField::ToWidget(double x, double y) const { return qtset::ToWidget(model_, View().topLeft(), x, y); }

pane::Point QtField::ToView(QPointF point) const {
  // The result may be negative or lie beyond the view, as it does when a drag leaves the field.
  const QRectF view = View();
  return {point.x() - view.left(), point.y() - view.top()};
}

void QtField::FitView() {
  const QRectF view = View();
  model_.SetView(view.width(), view.height());
  // A narrower view can leave the caret outside it, so the model is asked to bring it back.
  model_.Show(model_.Caret());
}

void QtField::NewFont() {
  // The order matters: the model lays out with the shaper's new font, View() in FitView() centres
  // the row by the model's new height, and the size hints asked for after updateGeometry() use
  // that height too.
  shaper_.SetFont(font());
  model_.LayOutAgain();
  FitView();
  updateGeometry();
}

qsizetype QtField::OffsetAt(QPointF point) const {
  const QPointF at = ToText(model_, View().topLeft(), point);
  // The height is held within the one row, so a point above or below the text still gives the
  // offset at its x. In a row 17 high, a y of 40 counts as 16.
  return static_cast<qsizetype>(model_.OffsetAt(at.x(), std::clamp(at.y(), 0.0, model_.RowHeight() - 1)));
}

std::pair<qsizetype, qsizetype> QtField::CharacterAt(qsizetype offset) const {
  const auto [start, end] = model_.UnitAt(Offset(offset), pane::ReadingUnit::Character);
  return {static_cast<qsizetype>(start), static_cast<qsizetype>(end)};
}

QSize QtField::sizeHint() const {
  // Room for a few words of the font, and its row between the margins.
  const QFontMetricsF metrics(font());
  // Twenty average characters: at 7.3 pixels each that is 146, and 150 with both margins. The
  // style adds its own frame around this below.
  const int width = static_cast<int>(std::ceil(metrics.averageCharWidth() * 20)) + 2 * kTextMargin;
  const int height = static_cast<int>(std::ceil(model_.RowHeight())) + 2 * kVerticalMargin;
  const QStyleOptionFrame option = FrameOption();
  return style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(width, height), this);
}

QSize QtField::minimumSizeHint() const {
  // The width may shrink to the margins alone, but the height keeps the full row, so that the text
  // is not cut off from below.
  const int height = static_cast<int>(std::ceil(model_.RowHeight())) + 2 * kVerticalMargin;
  const QStyleOptionFrame option = FrameOption();
  return style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(2 * kTextMargin, height), this);
}

// ---- What the program and screen readers do ----

void QtField::SelectForReader(qsizetype anchor, qsizetype caret) {
  // Nothing can be removed here, so there is no text to keep and Edit() is not needed.
  Apply(editor_.Pointer().SetSelection(Offset(anchor), Offset(caret)));
}

void QtField::ShowOffset(qsizetype offset) { Apply(editor_.Pointer().Show(Offset(offset))); }

void QtField::ReplaceForReader(qsizetype from, qsizetype to, QStringView text) {
  // A disabled field is closed to screen readers' changes as it is to the keyboard.
  if (!isEnabled()) return;
  // The range becomes the selection, which Edit() keeps in full however long it is, so the default
  // Reach::Near is enough for the deletion or paste that follows.
  Apply(editor_.Pointer().SetSelection(Offset(from), Offset(to)));
  const std::u16string_view replacement = ToU16(text);
  if (replacement.empty()) {
    Edit([&] { return editor_.Choose(pane::Command::Delete); });
  } else {
    Edit([&] { return editor_.Paste(replacement); });
  }
}

// ---- Carrying out what the editor answered ----

void QtField::Edit(const std::function<pane::Response()>& act, Reach reach) {
  // The copy has to be made before the editor runs, as the removed text is gone afterwards. When
  // no screen reader listens, the cost is saved.
  if (PaneEventsWanted()) {
    const std::u16string& text = model_.Text();
    std::size_t low = 0;
    std::size_t high = text.size();
    if (reach != Reach::All) {
      const std::size_t caret = model_.Caret();
      // With the caret at 1000 in 5000 units and nothing selected, 744 to 1256 is kept. The test
      // before the subtraction keeps the unsigned offset from wrapping near the start of the text.
      low = std::min({model_.Anchor(), caret, caret > kKeptReach ? caret - kKeptReach : 0});
      high = std::max({model_.Anchor(), caret, std::min(text.size(), caret + kKeptReach)});
      if (reach == Reach::Words) {
        // Ctrl+Backspace and Ctrl+Delete reach the word's edges, however far.
        low = std::min(low, model_.PreviousWordStart(caret));
        high = std::max(high, model_.NextWordStart(caret));
      }
      // A composition may be longer than the reach on either side of the caret, and committing or
      // cancelling it removes all of it.
      if (const auto composition = editor_.Composition()) {
        low = std::min(low, composition->first);
        high = std::max(high, composition->second);
      }
    }
    // The start is stored with the text so that TellEdit() can turn offsets in the whole text into
    // offsets in this piece.
    kept_ = Kept{low, text.substr(low, high - low)};
  }
  const pane::Response response = act();
  Apply(response);
  // Dropped only after Apply(), whose TellEdit() reads it.
  kept_.reset();
}

void QtField::Apply(const pane::Response& response) {
  if (response.copy) ToClipboard(*response.copy, QClipboard::Clipboard);
  const pane::Change& change = response.change;
  if (response.edit) {
    update();
    // Told before the selection and caret below, so that a screen reader knows the new text by the
    // time it hears of a position in it.
    TellEdit(*response.edit);
  }
  if (change.Any() || response.edit) {
    // The blink starts over, so that the caret does not vanish in the middle of typing or moving.
    RestartBlink();
    if (change.RepaintsAll()) {
      update();
    } else if (change.CaretMoved()) {
      // The old place is repainted to wipe the caret out and the new one to draw it.
      UpdateCaret(change.old_caret);
      UpdateCaret(change.caret);
    }
    if (change.SelectionMoved() || response.edit) {
      // An edit counts as a caret move even if the offset stays: Delete takes the character after
      // the caret, which then stands before another one.
      if (tell_selection_) TellSelection(change.HighlightMoved(), change.CaretMoved() || response.edit);
      if (hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImQueryInput);
    }
  }
  if (response.offer_selection) ToClipboard(model_.SelectedText(), QClipboard::Selection);
  if (response.drag_on) {
    // A running timer is left alone, since starting it again on each mouse move would keep putting
    // off its next tick.
    if (!drag_scroll_.isActive()) drag_scroll_.start(kDragScrollMs, this);
  } else {
    drag_scroll_.stop();
  }
  if (response.menu) {
    // The menu asked for by a key is offered again with what the clipboard holds.
    const pane::Response offer = editor_.ContextMenu(response.menu->at, ClipboardHasText());
    if (offer.menu) ShowMenu(*offer.menu);
  }
  if (response.paste) {
    // This comes last because the nested Edit() replaces and then clears kept_, which the outer
    // edit's TellEdit() has finished with by now.
    const QString pasted = ClipboardText(QClipboard::Clipboard);
    Edit([&] { return editor_.Paste(ToU16(pasted)); });
  }
}

void QtField::TellSelection(bool highlight_moved, bool caret_moved) {
  if (!PaneEventsWanted()) return;
  if (highlight_moved) {
    // The anchor lies after the caret in a selection made backwards, and the event wants the lower
    // offset first. With nothing selected both are equal, which tells that the selection has gone.
    QAccessibleTextSelectionEvent selected(this, ToInt(std::min(model_.Anchor(), model_.Caret())),
                                           ToInt(std::max(model_.Anchor(), model_.Caret())));
    NotifyPaneEvent(selected);
  }
  if (caret_moved) {
    QAccessibleTextCursorEvent moved(this, ToInt(model_.Caret()));
    NotifyPaneEvent(moved);
  }
}

void QtField::TellEdit(const pane::TextEdit& edit) {
  if (!PaneEventsWanted()) return;
  const int at = ToInt(edit.at);
  // A replacement is told as a removal and then an insertion at the same offset.
  if (edit.removed > 0) {
    QString removed;
    // With 512 units kept from 744, Backspace at 1000 removes one unit at 999, which is found at
    // 255 in the kept text.
    if (kept_ && edit.at >= kept_->from && edit.at + edit.removed <= kept_->from + kept_->text.size()) {
      removed = ToQString(std::u16string_view(kept_->text).substr(edit.at - kept_->from, edit.removed));
    } else {
      // FIXME: an edit reached beyond the text kept for it; readers hear its length only.
      removed = QString(static_cast<qsizetype>(edit.removed), QChar(QChar::ObjectReplacementCharacter));
    }
    QAccessibleTextRemoveEvent event(this, at, removed);
    NotifyPaneEvent(event);
  }
  if (edit.inserted > 0) {
    // Read from the text as it now stands, so this must run after the editor has made the edit.
    QAccessibleTextInsertEvent event(
        this, at, Shown().mid(static_cast<qsizetype>(edit.at), static_cast<qsizetype>(edit.inserted)).toString());
    NotifyPaneEvent(event);
  }
}

QString QtField::ClipboardText(QClipboard::Mode mode) const {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  // Where the platform has no primary selection, asking for it gives an empty string instead of
  // the clipboard's text.
  if (clipboard == nullptr || (mode == QClipboard::Selection && !clipboard->supportsSelection())) return {};
  // Kept exactly, line breaks and all, as Qt's own line edit pastes.
  return clipboard->text(mode);
}

void QtField::ShowMenu(const pane::Menu& offer) {
  QMenu menu(this);
  // Adds one entry. Its handler copies the command, because it runs inside menu.exec(), long after
  // this call has returned.
  const auto add = [&](const char* text, QKeySequence::StandardKey keys, bool enabled, pane::Command command) {
    // The texts as Qt's line edit has them, so that Qt's own translations name them.
    QAction* action = menu.addAction(QCoreApplication::translate("QLineEdit", text), [this, command] {
      // Undo and redo may remove text far from the caret, so the whole text is kept for them; the
      // other commands work at the selection or the caret.
      const bool history = command == pane::Command::Undo || command == pane::Command::Redo;
      Edit([&] { return editor_.Choose(command); }, history ? Reach::All : Reach::Near);
    });
    // The menu lives only while it is open, so this mostly shows the key beside the text; at other
    // times keyPressEvent() handles it.
    if (keys != QKeySequence::UnknownKey) action->setShortcut(keys);
    action->setEnabled(enabled);
  };
  add("&Undo", QKeySequence::Undo, offer.can_undo, pane::Command::Undo);
  add("&Redo", QKeySequence::Redo, offer.can_redo, pane::Command::Redo);
  menu.addSeparator();
  add("Cu&t", QKeySequence::Cut, offer.can_cut, pane::Command::Cut);
  add("&Copy", QKeySequence::Copy, offer.can_copy, pane::Command::Copy);
  add("&Paste", QKeySequence::Paste, offer.can_paste, pane::Command::Paste);
  add("Delete", QKeySequence::UnknownKey, offer.can_delete, pane::Command::Delete);
  menu.addSeparator();
  add("Select All", QKeySequence::SelectAll, offer.can_select_all, pane::Command::SelectAll);
  // The offer's point counts from the view's corner, not the widget's, so the corner is added
  // before the change to screen coordinates. The call returns once the menu has closed, with any
  // chosen command already carried out.
  menu.exec(mapToGlobal((View().topLeft() + QPointF(offer.at.x, offer.at.y)).toPoint()));
}

void QtField::EndComposition() {
  if (!Composing()) return;
  // The input method may answer at once through inputMethodEvent(), which is why the composition
  // is looked up again below and not remembered from before.
  QGuiApplication::inputMethod()->commit();
  // An input method that did not commit leaves its text as shown.
  if (const auto composition = editor_.Composition()) {
    // Copied out, since Commit() changes the text it is read from.
    const std::u16string shown(model_.Text().substr(composition->first, composition->second - composition->first));
    Edit([&] { return editor_.Commit(shown); });
  }
}

void QtField::UpdateCaret(std::size_t offset) {
  // Repaints the caret's strip alone, with a pixel to spare on either side of its rounded-out
  // rectangle, so that a blink does not redraw the row.
  update(CaretRect(static_cast<qsizetype>(offset)).toAlignedRect().adjusted(-1, 0, 1, 0));
}

// ---- Qt's events ----

bool QtField::event(QEvent* event) {
  // Accepting this event makes Qt deliver the key as a normal key press, even if the window has a
  // shortcut on it, such as Ctrl+C or Delete.
  if (event->type() == QEvent::ShortcutOverride && TakesKey(*static_cast<QKeyEvent*>(event))) {
    event->accept();
    return true;
  }
  return QFrame::event(event);
}

void QtField::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QStyleOptionFrame option = FrameOption();
  style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
  const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
  const QRect area = contents & event->rect();
  if (area.isEmpty()) return;
  // Text scrolled sideways is longer than the row on screen; the clip keeps it off the panel's
  // frame.
  painter.setClipRect(area);
  // Where the start of the text falls in the widget. Taking it away turns the area into text
  // coordinates: with the start at x = -50, an area beginning at x = 4 asks for the pieces from 54
  // on.
  const QPointF origin = ToWidget(0, 0);
  PaintPieces(painter, shaper_, model_, QRectF(QPointF(area.topLeft()) - origin, QSizeF(area.size())), origin, palette(),
              {editor_.Composition()});
  // Drawn after the text so that it stays on top, and only in the shown half of the blink.
  if (hasFocus() && isEnabled() && blink_.Shown()) {
    painter.fillRect(CaretRect(Caret()), palette().color(QPalette::Text));
  }
}

void QtField::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  FitView();
  update();
}

void QtField::changeEvent(QEvent* event) {
  QFrame::changeEvent(event);
  switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::LayoutDirectionChange:
      NewFont();
      update();
      break;
    case QEvent::StyleChange:
      // A new style may have other margins, which changes the view but not the shapes of the text,
      // so no new layout is asked for.
      FitView();
      update();
      break;
    case QEvent::EnabledChange:
      // The field is already disabled here, so inputMethodEvent() turns away whatever the input
      // method commits; it is the fallback in EndComposition() that keeps the text.
      if (!isEnabled()) EndComposition();
      RestartBlink();
      update();
      break;
    default:
      break;
  }
}

void QtField::keyPressEvent(QKeyEvent* event) {
  const pane::Key key = KeyOf(event->key());
  const pane::Modifiers modifiers = ModifiersOf(event->modifiers());
  // Undo and redo may reach anywhere in the text, the word keys to a word's edges.
  const Reach reach = !modifiers.control                                ? Reach::Near
                      : key == pane::Key::Z || key == pane::Key::Y    ? Reach::All
                      : key == pane::Key::Backspace || key == pane::Key::Delete ? Reach::Words
                                                                      : Reach::Near;
  // Cleared when the editor has no use for the key and it types nothing. The key then goes to
  // QFrame, which ignores it, and so on to the parent: this is how Enter reaches a dialog.
  bool handled = true;
  Edit(
      [&] {
        // The editor is asked first and typing comes second, both within one Edit(), so a key
        // leads to a single response.
        pane::Response response = editor_.KeyDown(key, modifiers);
        if (response.handled) return response;
        // A key of text: typed, unless Ctrl asks for something else (Ctrl+Alt is AltGr).
        const QString text = event->text();
        const bool control = (event->modifiers() & Qt::ControlModifier) && !(event->modifiers() & Qt::AltModifier);
        if (!control && Typable(text)) return editor_.Type(ToU16(text));
        handled = false;
        return pane::Response{};
      },
      reach);
  if (!handled) QFrame::keyPressEvent(event);
}

void QtField::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton) {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr || !clipboard->supportsSelection()) return QFrame::mousePressEvent(event);
    // Ended before the paste, because the end of a composition can change the text and the point
    // is to be looked up in the text as it then is.
    EndComposition();
    const QString pasted = ClipboardText(QClipboard::Selection);
    const pane::Point at = ToView(event->position());
    Edit([&] { return editor_.PasteAt(at, ToU16(pasted)); });
    return;
  }
  if (event->button() != Qt::LeftButton) return QFrame::mousePressEvent(event);
  EndComposition();
  Apply(editor_.Pointer().Press(ToView(event->position()), ModifiersOf(event->modifiers()),
                                static_cast<std::uint32_t>(event->timestamp()), ClickRules(),
                                event->type() == QEvent::MouseButtonDblClick));
}

// Qt tells a double click in place of the second press; the controller counts on from it.
void QtField::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void QtField::mouseMoveEvent(QMouseEvent* event) {
  // Moves count only for a drag that began in this field and whose button is still down.
  if (!editor_.Pointer().Dragging() || !(event->buttons() & Qt::LeftButton)) return QFrame::mouseMoveEvent(event);
  Apply(editor_.Pointer().DragTo(ToView(event->position())));
}

void QtField::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QFrame::mouseReleaseEvent(event);
  Apply(editor_.Pointer().Release());
}

void QtField::contextMenuEvent(QContextMenuEvent* event) {
  // From the keyboard, the menu opens at the caret.
  std::optional<pane::Point> at;
  // Any other reason leaves the point empty, and the editor picks the place.
  if (event->reason() == QContextMenuEvent::Mouse) at = ToView(event->pos());
  // The clipboard has been looked at already, so the offer goes straight to ShowMenu(); Apply()
  // would ask the editor for it a second time.
  const pane::Response response = editor_.ContextMenu(at, ClipboardHasText());
  if (response.menu) ShowMenu(*response.menu);
}

void QtField::focusInEvent(QFocusEvent* event) {
  QFrame::focusInEvent(event);
  // Tabbing into a line edit selects its text, as the platform's own does.
  const Qt::FocusReason reason = event->reason();
  // A click is left out, as the press that brought the focus sets the caret itself.
  if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason) {
    pane::Response response = editor_.Pointer().SelectAll();
    // Merely tabbing through a window must not replace what the user last selected elsewhere for a
    // middle click.
    response.offer_selection = false;
    // Screen readers hear of it after the focus, which Qt tells once this returns: Orca
    // takes a field whose caret moves while it has the focus for the focus, silently, and
    // would then never say the field's name.
    tell_selection_ = false;
    Apply(response);
    tell_selection_ = true;
    const pane::Change change = response.change;
    if (change.SelectionMoved()) {
      // The change is captured by value because the call runs later, from the event loop. With the
      // field as its context, Qt drops the call if the field is destroyed first.
      QMetaObject::invokeMethod(
          this, [this, change] { TellSelection(change.HighlightMoved(), change.CaretMoved()); },
          Qt::QueuedConnection);
    }
  }
  RestartBlink();
  UpdateCaret(model_.Caret());
}

void QtField::focusOutEvent(QFocusEvent* event) {
  const Qt::FocusReason reason = event->reason();
  // The two tests differ on purpose: switching to another window ends the composition but leaves
  // the selection, while a popup such as the field's own menu leaves both.
  if (reason != Qt::PopupFocusReason) EndComposition();
  // The selection goes when the focus moves on, not to a menu or another window.
  if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && model_.HasSelection()) {
    Apply(editor_.Pointer().SetSelection(model_.Caret(), model_.Caret()));
  }
  QFrame::focusOutEvent(event);
  RestartBlink();
  UpdateCaret(model_.Caret());
}

void QtField::timerEvent(QTimerEvent* event) {
  if (event->timerId() == drag_scroll_.timerId()) {
    // The button may have been let go without a release event reaching the field; without this the
    // text would go on scrolling by itself.
    if (!(QApplication::mouseButtons() & Qt::LeftButton)) editor_.Pointer().CancelDrag();
    Apply(editor_.Pointer().DragOn());
    return;
  }
  // A timer that is not the blink's belongs to the base class.
  if (!blink_.Turned(*event)) return QFrame::timerEvent(event);
  UpdateCaret(model_.Caret());
}

// ---- Input methods ----

void QtField::inputMethodEvent(QInputMethodEvent* event) {
  if (!isEnabled()) return event->ignore();
  const QString commit = event->commitString();
  const QString preedit = event->preeditString();
  // The composition's cursor stands at its end unless an attribute places it, and a place outside
  // the preedit text is brought back to its nearest end.
  qsizetype cursor = preedit.size();
  for (const QInputMethodEvent::Attribute& attribute : event->attributes()) {
    if (attribute.type == QInputMethodEvent::Cursor) cursor = std::clamp<qsizetype>(attribute.start, 0, preedit.size());
  }
  const bool replaces = event->replacementStart() != 0 || event->replacementLength() > 0;
  if (!commit.isEmpty() || replaces) {
    if (replaces) {
      // The range is the input method's, around the caret in the program's text.
      if (Composing()) Edit([&] { return editor_.CancelComposition(); });
      const auto caret = static_cast<qsizetype>(model_.Caret());
      const qsizetype size = Shown().size();
      // With the caret at 10, a start of -3 and a length of 3 select 7 to 10, which the commit
      // below then replaces. The clamps keep the range inside the text.
      const qsizetype from = std::clamp<qsizetype>(caret + event->replacementStart(), 0, size);
      const qsizetype to = std::clamp<qsizetype>(from + event->replacementLength(), from, size);
      Apply(editor_.Pointer().SetSelection(Offset(from), Offset(to)));
    }
    if (commit.isEmpty()) {
      // Text around the caret deleted: a commit of nothing would only end the composition.
      Edit([&] { return editor_.Choose(pane::Command::Delete); });
    } else {
      Edit([&] { return editor_.Commit(ToU16(commit)); });
    }
  }
  // Handled after the commit, since one event may both finish a word and begin the next, and the
  // new composition belongs behind the committed text.
  if (!preedit.isEmpty()) {
    Edit([&] { return editor_.Compose(ToU16(preedit), static_cast<std::size_t>(cursor)); });
  } else if (Composing()) {
    // An empty preedit means the input method has withdrawn its text or has just committed it;
    // what is still open is taken out.
    Edit([&] { return editor_.CancelComposition(); });
  }
  update();
  event->accept();
}

std::pair<std::size_t, std::size_t> QtField::InputWindow() const {
  const std::size_t size = model_.Text().size();
  const auto composition = editor_.Composition();
  const std::size_t from = composition ? composition->first : model_.Caret();
  const std::size_t to = composition ? composition->second : model_.Caret();
  // Moved to a character boundary so that the window does not begin inside a character. With the
  // caret at 5000 of 20000 units, the window is about 3976 to 6024.
  const std::size_t low = from > kInputWindow ? model_.Boundary(from - kInputWindow) : 0;
  const std::size_t high = size - to > kInputWindow ? model_.Boundary(to + kInputWindow) : size;
  return {low, high};
}

QVariant QtField::inputMethodQuery(Qt::InputMethodQuery query) const {
  const std::u16string_view text = model_.Text();
  const auto composition = editor_.Composition();
  // Around the caret, the composition left out: what the program's text holds there.
  const auto [low, high] = InputWindow();
  // A composition lies between caret and after, and the answers below skip that stretch; without
  // one the two are equal and nothing is skipped.
  const std::size_t caret = composition ? composition->first : model_.Caret();
  const std::size_t after = composition ? composition->second : model_.Caret();
  // An anchor far outside the window is reported at its edge, so that it remains a valid position
  // in the surrounding text.
  const std::size_t anchor = composition ? caret : std::clamp(model_.Anchor(), low, high);
  switch (query) {
    case Qt::ImEnabled:
      return isEnabled();
    case Qt::ImReadOnly:
      return false;
    case Qt::ImHints:
      return int(inputMethodHints());
    case Qt::ImCursorRectangle:
      // Uses the shown caret, not the one above, so that the candidate window follows the cursor
      // inside the composition.
      return CaretRect(Caret()).toAlignedRect();
    case Qt::ImAnchorRectangle:
      return CaretRect(static_cast<qsizetype>(anchor)).toAlignedRect();
    case Qt::ImFont:
      return font();
    case Qt::ImAbsolutePosition:
      return static_cast<qlonglong>(caret);
    case Qt::ImSurroundingText:
      return ToQString(text.substr(low, caret - low)) + ToQString(text.substr(after, high - after));
    case Qt::ImTextBeforeCursor:
      return ToQString(text.substr(low, caret - low));
    case Qt::ImTextAfterCursor:
      return ToQString(text.substr(after, high - after));
    case Qt::ImCursorPosition:
      // Counted from the start of the window, to match the surrounding text: a caret at 5000 in a
      // window from 3976 is at 1024. Only ImAbsolutePosition counts from the start of the whole
      // text.
      return ToInt(caret - low);
    case Qt::ImAnchorPosition:
      return ToInt((anchor <= caret ? anchor : anchor - (after - caret)) - low);
    case Qt::ImCurrentSelection: {
      if (composition) return QString();
      // Cut to the window: with all of 20000 units selected and the caret at the end, the last
      // 1024 or so are given.
      const std::size_t start = std::max(std::min(model_.Anchor(), model_.Caret()), low);
      const std::size_t end = std::min(std::max(model_.Anchor(), model_.Caret()), high);
      return start < end ? ToQString(text.substr(start, end - start)) : QString();
    }
    case Qt::ImMaximumTextLength:
      // An empty value tells the input method that there is no limit.
      return QVariant();
    default:
      return QFrame::inputMethodQuery(query);
  }
}

}  // namespace qtset
