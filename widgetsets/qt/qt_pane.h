// The pane under the Qt memo: a read-only, multi-line text view of our own whose tick
// costs the characters it adds, not the characters it holds.
//
// It keeps the text exactly as written (UTF-16, "\r", "\n" and "\r\n" as they came) and a
// list of segments: each visual line with word wrap on, each chunk of a line with word
// wrap off (chunks cut at character boundaries, at a space where one is near, their
// widths summed into the left edge of the next). Text breaks lines at "\r\n", "\r",
// "\n", U+2028 and U+2029. Appending lays out only from the start of the last segment
// on, and repaints only what changed; a resize, a font change or switching word wrap lays
// the whole text out once. Painting lays out (and caches) only the segments in view;
// each segment is shaped as a whole, so every character is drawn as the text field draws
// it (emoji sequences, flags, joined scripts, right-to-left runs in order).
//
// What a read-only pane does for a user: focus in the Tab order and a caret in the
// letters' colour; mouse selection (click, drag, double-click on a word, Shift+click);
// arrows, Home/End, Ctrl+Home/End, Page Up/Down, each with Shift, Ctrl+A; Ctrl+C and the
// X11 primary selection copy the selection as held; a context menu with Copy and Select
// All; the wheel scrolls (no scroll bars); input-method queries. There is no way to edit.
//
// Colours and font are the widget's own (palette Base and Text, font()), as QtControl
// sets them: the pane chooses none itself.
#pragma once

#include <QBasicTimer>
#include <QFrame>
#include <QRectF>
#include <QString>
#include <QTextLayout>
#include <cstddef>
#include <map>
#include <memory>
#include <vector>

namespace qtset {

class QtPane final : public QFrame {
 public:
  explicit QtPane(QWidget* parent);
  ~QtPane() override;

  const QString& Text() const { return text_; }
  // Replaces the text; caret and selection keep their offsets, clamped to the new end.
  void SetText(const QString& text);
  // Adds to the end; caret and selection stay where they are.
  void Append(QStringView tail);

  // Offsets in UTF-16 units of the text. The selection runs between anchor and caret.
  qsizetype Caret() const { return caret_; }
  qsizetype Anchor() const { return anchor_; }
  void SetSelection(qsizetype anchor, qsizetype caret);
  void SetCaret(qsizetype offset) { SetSelection(offset, offset); }
  QString SelectedText() const;
  // Scrolls the caret, or the place of an offset, into view.
  void EnsureCaretVisible() { ShowOffset(caret_); }
  void ShowOffset(qsizetype offset);

  bool WordWrap() const { return wrap_; }
  void SetWordWrap(bool wrap);
  // The pane never lets the user edit; this only records what the toolkit asked for.
  bool ReadOnly() const { return read_only_; }
  void SetReadOnly(bool read_only) { read_only_ = read_only; }

  // Visual lines: rows of the pane.
  int RowCount() const;
  // The row an offset is shown in, and where in the pane's widget a caret there stands
  // (its left edge and the row's height).
  int RowOf(qsizetype offset) const;
  QRectF CaretRect(qsizetype offset) const;
  // The character's box in widget coordinates (empty at the end).
  QRectF CharacterRect(qsizetype offset) const;
  // The offset nearest to a point in widget coordinates.
  qsizetype OffsetAt(QPointF point) const;
  // The offsets a row runs between, line breaks left out.
  std::pair<qsizetype, qsizetype> RowRange(int row) const;

  QSize sizeHint() const override { return {256, 192}; }
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  struct Segment {
    qsizetype start;  // first UTF-16 unit
    qsizetype end;    // one past the last unit shown (a line break is not)
    int row;
    float x;  // left edge in its row: the widths of the chunks before it
    float width;
  };

  // Where the text is drawn from in the widget, scrolled.
  QPointF Origin() const;
  QRectF View() const;  // the area text is drawn in, widget coordinates
  qreal WrapWidth() const;
  int RowHeight() const { return row_height_; }

  void LayOutAll();
  // Drops the segments from `first` on and lays out the text from its start to the end.
  void LayOutFrom(std::size_t first);
  // Each returns the row after the paragraph's last.
  int LayOutParagraphWrapped(qsizetype from, qsizetype end, int row);
  void LayOutParagraphChunked(qsizetype from, qsizetype end, int row, float x);
  qsizetype ChunkEnd(qsizetype from, qsizetype end) const;
  void DropLayoutsFrom(std::size_t first);
  QTextOption TextOption() const;

  // The segment an offset lies in: the last one that starts at or before it.
  std::size_t SegmentAt(qsizetype offset) const;
  // The first and last segment of a row, and the one at x in it (text coordinates).
  std::size_t FirstSegmentOfRow(int row) const;
  std::size_t LastSegmentOfRow(int row) const;
  std::size_t SegmentOfRowAt(int row, qreal x) const;
  QTextLayout& LayoutOf(std::size_t segment) const;
  qreal XOf(qsizetype offset) const;  // in the text's own coordinates
  QRectF SegmentRect(std::size_t segment) const;  // widget coordinates
  qsizetype OffsetInRow(int row, qreal x) const;
  // Where End puts the caret in a row.
  qsizetype RowEnd(int row) const;

  qsizetype NextPosition(qsizetype offset) const;
  qsizetype PreviousPosition(qsizetype offset) const;
  std::pair<qsizetype, qsizetype> WordAt(qsizetype offset) const;

  // Moves the caret (with the anchor unless extending) and tells whoever listens.
  void MoveCaret(qsizetype caret, bool extend);
  void SelectionChanged(qsizetype old_anchor, qsizetype old_caret);
  void CopyTo(int clipboard_mode) const;  // a QClipboard::Mode
  void ScrollTo(qreal x, qreal y);
  qreal ContentHeight() const;
  qreal ContentWidth() const;
  void RestartBlink();

  QString text_;
  std::vector<Segment> segments_;
  // Shaped segments, by index; only those painted or measured lately are kept.
  mutable std::map<std::size_t, std::unique_ptr<QTextLayout>> layouts_;
  qreal widest_ = 0;  // the widest row, with word wrap off
  qreal laid_out_width_ = 0;  // the wrap width the segments were laid out for
  int row_height_ = 1;
  qreal ascent_ = 0;
  qsizetype caret_ = 0;
  qsizetype anchor_ = 0;
  qreal scroll_x_ = 0;
  qreal scroll_y_ = 0;
  bool wrap_ = true;
  bool read_only_ = true;
  bool caret_shown_ = true;
  bool selecting_ = false;
  QBasicTimer blink_;
};

}  // namespace qtset
