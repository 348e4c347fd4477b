#include "widgetsets/qt/qt_pane_accessible.h"

#include <algorithm>
#include <climits>

#include "widgetsets/qt/qt_pane.h"

namespace qtset {

namespace {

int ToInt(qsizetype value) { return static_cast<int>(std::clamp<qsizetype>(value, 0, INT_MAX)); }

PaneEventObserver observer = nullptr;

}  // namespace

bool PaneEventsWanted() { return observer != nullptr || QAccessible::isActive(); }

void NotifyPaneEvent(QAccessibleEvent& event) {
  if (observer != nullptr) observer(event);
  QAccessible::updateAccessibility(&event);
}

void SetPaneEventObserver(PaneEventObserver new_observer) { observer = new_observer; }

void RegisterPaneAccessibility(QtPane& pane) {
  // The cache maps the widget to the interface from now on, and frees the interface when
  // the widget goes.
  QAccessible::registerAccessibleInterface(new PaneAccessible(pane));
}

PaneAccessible::PaneAccessible(QtPane& pane) : QAccessibleWidget(&pane, QAccessible::EditableText) {}

QtPane& PaneAccessible::Pane() const { return *static_cast<QtPane*>(widget()); }

QAccessible::State PaneAccessible::state() const {
  QAccessible::State state = QAccessibleWidget::state();
  state.readOnly = true;
  state.editable = false;
  state.multiLine = true;
  state.selectableText = true;
  state.focusable = true;
  return state;
}

QString PaneAccessible::text(QAccessible::Text kind) const {
  if (kind == QAccessible::Value) return Pane().Text().toString();
  return QAccessibleWidget::text(kind);
}

void* PaneAccessible::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
  return QAccessibleWidget::interface_cast(type);
}

void PaneAccessible::selection(int selection_index, int* start_offset, int* end_offset) const {
  *start_offset = *end_offset = 0;
  if (selection_index != 0 || selectionCount() == 0) return;
  *start_offset = ToInt(std::min(Pane().Anchor(), Pane().Caret()));
  *end_offset = ToInt(std::max(Pane().Anchor(), Pane().Caret()));
}

int PaneAccessible::selectionCount() const { return Pane().Anchor() != Pane().Caret() ? 1 : 0; }

void PaneAccessible::addSelection(int start_offset, int end_offset) { setSelection(0, start_offset, end_offset); }

void PaneAccessible::removeSelection(int selection_index) {
  if (selection_index == 0) Pane().SetCaret(Pane().Caret());
}

void PaneAccessible::setSelection(int selection_index, int start_offset, int end_offset) {
  if (selection_index == 0) Pane().SetSelection(start_offset, end_offset);
}

int PaneAccessible::cursorPosition() const { return ToInt(Pane().Caret()); }

void PaneAccessible::setCursorPosition(int position) {
  Pane().SetCaret(position);
  Pane().EnsureCaretVisible();
}

QString PaneAccessible::text(int start_offset, int end_offset) const {
  const QStringView text = Pane().Text();
  const qsizetype start = std::clamp<qsizetype>(start_offset, 0, text.size());
  const qsizetype end = std::clamp<qsizetype>(end_offset, start, text.size());
  return text.mid(start, end - start).toString();
}

QString PaneAccessible::Row(int row, int* start, int* end) const {
  const auto [row_start, row_end] = Pane().RowRange(row);
  *start = ToInt(row_start);
  *end = ToInt(row_end);
  return text(*start, *end);
}

QString PaneAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const {
  if (type != QAccessible::LineBoundary) return QAccessibleTextInterface::textBeforeOffset(offset, type, start, end);
  const int row = Pane().RowOf(offset);
  if (row == 0) {
    *start = *end = -1;
    return {};
  }
  return Row(row - 1, start, end);
}

QString PaneAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const {
  if (type != QAccessible::LineBoundary) return QAccessibleTextInterface::textAfterOffset(offset, type, start, end);
  const int row = Pane().RowOf(offset);
  if (row + 1 >= Pane().RowCount()) {
    *start = *end = -1;
    return {};
  }
  return Row(row + 1, start, end);
}

QString PaneAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const {
  if (type != QAccessible::LineBoundary) return QAccessibleTextInterface::textAtOffset(offset, type, start, end);
  return Row(Pane().RowOf(offset), start, end);
}

int PaneAccessible::characterCount() const { return ToInt(Pane().Text().size()); }

QRect PaneAccessible::characterRect(int offset) const {
  const QRect box = Pane().CharacterRect(offset).toAlignedRect();
  if (box.isNull()) return {};
  return QRect(Pane().mapToGlobal(box.topLeft()), box.size());
}

int PaneAccessible::offsetAtPoint(const QPoint& point) const {
  const QPoint local = Pane().mapFromGlobal(point);
  if (!Pane().contentsRect().contains(local)) return -1;
  return ToInt(Pane().OffsetAt(local));
}

void PaneAccessible::scrollToSubstring(int start_index, int end_index) {
  // Shows the substring's end, then its start: the start wins where both do not fit.
  Pane().ShowOffset(end_index);
  Pane().ShowOffset(start_index);
}

QString PaneAccessible::attributes(int offset, int* start_offset, int* end_offset) const {
  // One look for the whole text: no attributes of its own.
  static_cast<void>(offset);
  *start_offset = 0;
  *end_offset = characterCount();
  return {};
}

}  // namespace qtset
