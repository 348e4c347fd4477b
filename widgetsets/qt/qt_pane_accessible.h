// What screen readers see of the pane: read-only, multi-line, selectable text named
// "Output", with the text interface (text, caret, selection, character boxes, text at an
// offset by character, word, sentence, paragraph and row) and no editable-text interface,
// so that no accessibility client can rewrite it. A character is one as a tick writes it
// (a grapheme cluster). The pane tells its news itself, in batches, through
// NotifyPaneEvent, and every answer here is of the pane as told (QtPane::Told,
// widgetsets/pane/screen_reader.h): between two batches, the text up to the last one's end.
//
// Offsets here count characters as AT-SPI does, one a code point, in every call and every
// event, where the pane counts UTF-16 units: an index of the text (CodePointIndex) turns
// one into the other at a cost that does not grow with the text held, and the text
// around an offset by word, sentence or paragraph is cut from a window of the text around
// it, so a screen reader's question costs the same with a line or with megabytes held.
// FIXME: Qt's AT-SPI bridge takes an insertion's length from its text in UTF-16 units,
// so a text-inserted event counts 2 for each character beyond 16 bits in it (its position
// and its text are right). The same bridge (Qt 6.4) passes the selectable-text state on
// for no widget: the pane's interface says it, and screen readers do not hear it yet.
#pragma once

#include <QAccessibleWidget>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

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

// Where each code point of a text starts in UTF-16 units. It keeps a mark every
// kStride code points, made as the text grows, so a conversion walks at most kStride code
// points (after a binary search over the marks). A text that only grew keeps its marks; one
// that was replaced (Forget) or shrank is indexed again from its start.
class CodePointIndex {
 public:
  static constexpr qsizetype kStride = 512;

  // The UTF-16 offset of code point `points` (clamped to the end).
  qsizetype Units(QStringView text, qsizetype points);
  // The code points before UTF-16 offset `units` (clamped); an offset inside a surrogate
  // pair counts the pair.
  qsizetype Points(QStringView text, qsizetype units);
  void Forget() { marks_.assign(1, 0); }

 private:
  void Extend(QStringView text);
  std::vector<qsizetype> marks_ = {0};  // the UTF-16 offset of code point k * kStride
};

class PaneAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit PaneAccessible(QtPane& pane);
  // The pane's event with its offsets in characters, as screen readers count them (the
  // pane counts UTF-16 units); null for an event without offsets.
  std::unique_ptr<QAccessibleEvent> TranslatedEvent(const QAccessibleEvent& event);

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
  // The text as screen readers have been told of it.
  QStringView Told() const;
  int ToPoints(qsizetype units) const;
  qsizetype ToUnits(int points) const;
  // The segment of the text the offset (UTF-16) lies in, by the boundary type, in UTF-16
  // units; the end of the text lies in the last segment.
  std::pair<qsizetype, qsizetype> SegmentAt(qsizetype offset, QAccessible::TextBoundaryType type) const;
  QString Answer(std::pair<qsizetype, qsizetype> segment, int* start, int* end) const;

  mutable CodePointIndex index_;
};

}  // namespace qtset
