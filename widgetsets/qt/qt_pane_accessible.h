// What screen readers see of the pane: read-only, multi-line text with the text interface
// (text, caret, selection, character boxes, text at an offset by character, word and
// row) and no editable-text interface, so that no accessibility client can rewrite it.
// The pane sends a text-inserted event for each tick itself.
#pragma once

#include <QAccessibleWidget>

namespace qtset {

class QtPane;

// Makes Qt's accessibility find our interface for the pane: the pane is a plain QFrame to
// Qt's own lookup (it has no meta-object of its own), which would describe it as a frame.
void RegisterPaneAccessibility(QtPane& pane);

// Whether anyone listens to the pane's accessibility events: a screen reader through the
// platform, or the observer.
bool PaneEventsWanted();
// Hands the event to the platform's screen reader bridge and to the observer.
void NotifyPaneEvent(QAccessibleEvent& event);
// Sees every accessibility event of every pane, also where the platform has no bridge
// (Qt's offscreen platform, in tests). Null for none.
using PaneEventObserver = void (*)(QAccessibleEvent& event);
void SetPaneEventObserver(PaneEventObserver observer);

class PaneAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit PaneAccessible(QtPane& pane);

  QAccessible::State state() const override;
  QString text(QAccessible::Text kind) const override;
  void* interface_cast(QAccessible::InterfaceType type) override;

  void selection(int selection_index, int* start_offset, int* end_offset) const override;
  int selectionCount() const override;
  void addSelection(int start_offset, int end_offset) override;
  void removeSelection(int selection_index) override;
  void setSelection(int selection_index, int start_offset, int end_offset) override;
  int cursorPosition() const override;
  void setCursorPosition(int position) override;
  QString text(int start_offset, int end_offset) const override;
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override;
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override;
  QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override;
  int characterCount() const override;
  QRect characterRect(int offset) const override;
  int offsetAtPoint(const QPoint& point) const override;
  void scrollToSubstring(int start_index, int end_index) override;
  QString attributes(int offset, int* start_offset, int* end_offset) const override;

 private:
  QtPane& Pane() const;
  // The row's text and where it runs, for offsets by line.
  QString Row(int row, int* start, int* end) const;
};

}  // namespace qtset
