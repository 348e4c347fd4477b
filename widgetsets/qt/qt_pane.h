// The pane under the Qt memo: a read-only, multi-line text view on the pane's model
// (widgetsets/pane/pane_model.h), which keeps the text, lays it out in pieces and rows,
// and holds the caret, the selection and the scroll. This widget paints the pieces in
// view with the shapes QtShaper made, and hands Qt's input to the pane's controller
// (widgetsets/pane/pane_controller.h), carrying out what it answers.
//
// What a read-only pane does for a user: focus in the Tab order and a caret in the
// letters' colour (shown while a selection is too, so the focus stays visible); mouse
// selection (click, drag, and on past the edge; double click and drag by words; triple
// click for a line; Shift+click); arrows, Ctrl+arrows by word, Home/End, Ctrl+Home/End,
// Page Up/Down, each with Shift, Ctrl+A; Ctrl+C copies the selection as held, and a
// selection made puts it in the X11 primary selection; a context menu with Copy and Select
// All (right click, Shift+F10, the Menu key); the wheel scrolls (no scroll bars);
// input-method queries. There is no way to edit.
//
// Colours and font are the widget's own (palette Base and Text, font()), as QtControl
// sets them: the pane chooses none itself.
//
// Screen readers hear of the program's writes in batches, and read the pane as told
// (widgetsets/pane/screen_reader.h; the interface is qt_pane_accessible.h).
#pragma once

#include <QBasicTimer>
#include <QFrame>
#include <QMargins>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QRegion>
#include <QString>
#include <QStringView>
#include <cstddef>
#include <limits>

#include "widgetsets/pane/pane_controller.h"
#include "widgetsets/pane/pane_model.h"
#include "widgetsets/pane/screen_reader.h"
#include "widgetsets/qt/qt_pane_accessible.h"
#include "widgetsets/qt/qt_pane_parts.h"
#include "widgetsets/qt/qt_shaper.h"

namespace qtset {

class QtPane final : public QFrame, public ReadableText, private pane::ReaderPlatform {
 public:
  explicit QtPane(QWidget* parent);
  ~QtPane() override;

  // When screen readers hear of a change of the selection.
  using Telling = pane::Telling;

  QStringView Text() const;
  // Replaces the text; caret and selection keep their offsets, clamped to the new end.
  // Screen readers are told at once.
  void SetText(const QString& text);
  // Adds to the end; caret and selection stay where they are. Screen readers hear of it
  // with the next batch.
  void Append(QStringView tail);

  // Offsets in UTF-16 units of the text, on character boundaries. The selection runs
  // between anchor and caret.
  qsizetype Caret() const { return static_cast<qsizetype>(model_.Caret()); }
  qsizetype Anchor() const { return static_cast<qsizetype>(model_.Anchor()); }
  void SetSelection(qsizetype anchor, qsizetype caret, Telling telling = Telling::Now);
  void SetCaret(qsizetype offset, Telling telling = Telling::Now) { SetSelection(offset, offset, telling); }
  // The program's caret after its writes: placed and scrolled into view while the pane
  // follows the writes, which the user's caret and selection stop (pane::Controller).
  void FollowWrites(qsizetype caret) { Apply(controller_.FollowWrites(Offset(caret)), Telling::WithTheWrites); }
  bool FollowsWrites() const { return controller_.FollowsWrites(); }
  QString SelectedText() const;
  // Scrolls the caret, or the place of an offset, into view.
  void EnsureCaretVisible() { ShowOffset(Caret()); }
  void ShowOffset(qsizetype offset) override;

  bool WordWrap() const { return model_.WordWrap(); }
  void SetWordWrap(bool wrap);

  // Visual lines: rows of the pane.
  int RowCount() const override { return model_.RowCount(); }
  int RowOf(qsizetype offset) const override { return model_.RowOf(Offset(offset)); }
  // Where in the pane's widget a caret before the offset stands (its left edge and the
  // row's height).
  QRectF CaretRect(qsizetype offset) const { return qtset::CaretRect(model_, Corner(), Offset(offset)); }
  // The character's box where it is drawn, in widget coordinates (empty at the end).
  QRectF CharacterRect(qsizetype offset) const override {
    return qtset::CharacterRect(model_, Corner(), offset);
  }
  // The offset nearest to a point in widget coordinates.
  qsizetype OffsetAt(QPointF point) const override;
  // The offsets a row runs between, line breaks left out.
  std::pair<qsizetype, qsizetype> RowRange(int row) const override;
  // The character (as one tick writes it) that holds the offset; at the end, none.
  std::pair<qsizetype, qsizetype> CharacterAt(qsizetype offset) const override;

  // The pane as screen readers have been told of it.
  const pane::ReaderView& Told() const { return news_.Told(); }
  // ReadableText
  QStringView ToldText() const override { return Text().left(static_cast<qsizetype>(Told().length)); }
  pane::ReaderView ToldView() const override { return Told(); }
  QRect TextArea() const override { return contentsRect(); }
  void SelectForReader(qsizetype anchor, qsizetype caret) override { SetSelection(anchor, caret); }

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
  static std::size_t Offset(qsizetype offset) { return static_cast<std::size_t>(std::max<qsizetype>(0, offset)); }
  QRectF View() const;  // the area text is drawn in, widget coordinates
  // The view's scroll as the text is drawn: the model's, to the nearest whole pixel, so
  // that a scroll moves the pixels already drawn and each glyph stays where it stood
  // within its pixel. Corner() is the view's top left corner in the helpers' terms
  // (qt_pane_parts.h), which take the model's own scroll off it.
  QPoint PixelScroll() const;
  QPointF Corner() const;
  // Between the model's text coordinates and the widget's.
  QPointF ToWidget(double x, double y) const;
  QPointF ToText(QPointF point) const;
  void FitView();
  void NewFont();

  // Between the widget's coordinates and the controller's view.
  pane::Point ToView(QPointF point) const;
  // Carries out what the controller answered: repaints, restarts the blink, tells screen
  // readers of a moved selection, copies, runs the drag's timer, opens the menu.
  void Apply(const pane::Response& response, Telling telling = Telling::Now);
  // pane::ReaderPlatform
  bool ReadersListen() const override;
  pane::ReaderView ReaderNow() const override { return {model_.Text().size(), model_.Anchor(), model_.Caret()}; }
  void TellReaders(const pane::ReaderBatch& batch, const pane::ReaderView& now) override;
  bool StartBatchTimer(std::uint32_t ms) override {
    batch_.start(static_cast<int>(ms), this);
    return true;
  }
  void StopBatchTimer() override { batch_.stop(); }
  void ShowMenu(const pane::Menu& menu);
  void RestartBlink() { blink_.Restart(this, hasFocus()); }
  // Asks for a repaint, in widget coordinates, remembered until it is painted (a scroll
  // carries it along with the pixels).
  void Repaint(const QRegion& region);
  void RepaintAll();
  // Asks for the pieces that begin at or after the unit `from` to be drawn over what is
  // drawn in the region (widget coordinates), where nothing else is to be painted: pieces
  // new at the end of a left-to-right row, drawn last in a whole paint too.
  void DrawOver(const QRegion& region, std::size_t from);
  // Whether the window's pixels where a paint is to come are still those drawn before it.
  bool KeepsWhatIsDrawn() const;
  // The view scrolled: the pixels drawn move by as much, and only what they uncover is
  // painted, where they can be moved exactly; otherwise everything is painted again.
  void FollowScroll();
  bool CanMovePixels(QPoint by) const;
  // Takes in how far the ink of the pieces that meet the area (text coordinates), but
  // those wholly before the unit `from`, stands outside their boxes; adds where they are
  // drawn, boxes and ink, to `drawn` (widget coordinates).
  void MeasureInk(const QRectF& area, QRegion* drawn = nullptr, std::size_t from = 0);
  // Takes in how far the piece's ink stands outside its box.
  void TakeReach(const pane::PlacedPiece& piece, const QRectF& ink);
  void UpdateCaret(std::size_t offset);

  QtShaper shaper_;
  pane::Model model_;
  pane::Controller controller_;
  CaretBlink blink_;
  QBasicTimer drag_scroll_;
  pane::ReaderNews news_{*this};
  QBasicTimer batch_;  // while it runs, the writes wait for it
  QPoint drawn_scroll_;  // PixelScroll() as the widget's pixels show it, or will once painted
  QRegion waiting_;      // asked to be painted and not yet painted
  bool all_waiting_ = true;
  static constexpr std::size_t kNothingOver = std::numeric_limits<std::size_t>::max();
  QRegion over_;  // asked to be drawn over, from over_from_ on, and not yet painted
  std::size_t over_from_ = kNothingOver;
  // How far, in whole pixels, the ink of the pieces drawn or laid out in view has stood
  // outside their boxes, with the font: what a repaint of an area has to draw from around it.
  // FIXME: it only grows until the font changes, so after one letter with a tall stack of
  // marks every repaint draws the pieces of the rows around it; keeping it by row would
  // need the rows' ink kept apart.
  QMargins reach_;
};

}  // namespace qtset
