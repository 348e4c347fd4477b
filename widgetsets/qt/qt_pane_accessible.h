// What screen readers see of the widgets on the pane's model: the pane and the field.
// Both are text with the text interface (text, caret, selection, character boxes, text at
// an offset by character, word, sentence, paragraph and row). The pane is read-only,
// multi-line, selectable text named "Output", with no editable-text interface, so that no
// accessibility client can rewrite it; the field is a single-line entry named by its frame,
// with the editable-text interface, whose writes go through its editor as a user's would.
// A character is one as a tick writes it (a grapheme cluster). Each widget tells its news
// itself through NotifyPaneEvent, and every answer here is of the text as told
// (ReadableText): the pane tells in batches (widgetsets/pane/screen_reader.h), and between
// two batches a reader finds the text up to the last one's end; the field tells each
// change as it is made.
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
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QStringView>
#include <memory>
#include <utility>
#include <vector>

#include "widgetsets/pane/screen_reader.h"

namespace qtset {

// What a widget on the pane's model shows screen readers, in its own offsets (UTF-16 units
// of its text, on character boundaries).
class ReadableText {
 public:
  // The text as screen readers have been told of it, and their caret and selection in it.
  virtual QStringView ToldText() const = 0;
  virtual pane::ReaderView ToldView() const = 0;
  // The character (as one tick writes it) that holds the offset; at the end, none.
  virtual std::pair<qsizetype, qsizetype> CharacterAt(qsizetype offset) const = 0;
  virtual int RowCount() const = 0;
  virtual int RowOf(qsizetype offset) const = 0;
  // The offsets a row runs between, line breaks left out.
  virtual std::pair<qsizetype, qsizetype> RowRange(int row) const = 0;
  // The character's box where it is drawn, in widget coordinates (empty at the end).
  virtual QRectF CharacterRect(qsizetype offset) const = 0;
  // The offset nearest to a point in widget coordinates.
  virtual qsizetype OffsetAt(QPointF point) const = 0;
  // The area text is shown in, widget coordinates.
  virtual QRect TextArea() const = 0;
  // A screen reader moves the selection, or asks to see an offset: done and told at once.
  virtual void SelectForReader(qsizetype anchor, qsizetype caret) = 0;
  virtual void ShowOffset(qsizetype offset) = 0;
  // Whether a screen reader may rewrite the text; ReplaceForReader replaces [from, to)
  // with `text`, as the user's paste would.
  virtual bool Editable() const { return false; }
  virtual void ReplaceForReader(qsizetype from, qsizetype to, QStringView text) {
    static_cast<void>(from), static_cast<void>(to), static_cast<void>(text);
  }

 protected:
  ~ReadableText() = default;
};

// Makes Qt's accessibility find our interface for the widget: the pane and the field are
// plain QFrames to Qt's own lookup (they have no meta-object of their own), which would
// describe them as frames.
void RegisterTextAccessibility(QWidget& widget, ReadableText& text);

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
// kStride code points, made as far as conversions ask, so a conversion walks at most
// kStride code points (after a binary search over the marks) beyond the marks it makes. A
// text that only grew keeps its marks; one changed from an offset on keeps those before it
// (ForgetFrom); one that was replaced (Forget) or shrank is indexed again from its start.
class CodePointIndex {
 public:
  static constexpr qsizetype kStride = 512;

  // The UTF-16 offset of code point `points` (clamped to the end).
  qsizetype Units(QStringView text, qsizetype points);
  // The code points before UTF-16 offset `units` (clamped); an offset inside a surrogate
  // pair counts the pair.
  qsizetype Points(QStringView text, qsizetype units);
  void Forget() { marks_.assign(1, 0); }
  // The text changed from UTF-16 offset `units` on: the marks before it hold.
  void ForgetFrom(qsizetype units);

 private:
  // One more mark, kStride code points after the last; false at the end of the text.
  bool AddMark(QStringView text);
  std::vector<qsizetype> marks_ = {0};  // the UTF-16 offset of code point k * kStride
};

class TextAccessible final : public QAccessibleWidget,
                             public QAccessibleTextInterface,
                             public QAccessibleEditableTextInterface {
 public:
  TextAccessible(QWidget& widget, ReadableText& text);
  // The widget's event with its offsets in characters, as screen readers count them (the
  // widget counts UTF-16 units); null for an event without offsets.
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

  void deleteText(int start_offset, int end_offset) override;
  void insertText(int offset, const QString& text) override;
  void replaceText(int start_offset, int end_offset, const QString& text) override;

 private:
  ReadableText& Readable() const { return text_; }
  // The text as screen readers have been told of it.
  QStringView Told() const;
  int ToPoints(qsizetype units) const;
  qsizetype ToUnits(int points) const;
  // The segment of the text the offset (UTF-16) lies in, by the boundary type, in UTF-16
  // units; the end of the text lies in the last segment.
  std::pair<qsizetype, qsizetype> SegmentAt(qsizetype offset, QAccessible::TextBoundaryType type) const;
  QString Answer(std::pair<qsizetype, qsizetype> segment, int* start, int* end) const;

  ReadableText& text_;
  mutable CodePointIndex index_;
};

}  // namespace qtset
