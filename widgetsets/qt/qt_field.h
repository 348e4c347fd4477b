// The field under the Qt edit: a single-line text field on the pane's model in
// single-line mode (widgetsets/pane/pane_model.h) and its editor
// (widgetsets/pane/editor.h), which keep the text, cut it into pieces, and decide what
// each key, click, command and composition does. This widget draws as the platform's
// style draws a line edit (its panel and frame, its margins, the row centred), paints only
// the pieces in view with the shapes QtShaper made, and hands Qt's input to the editor,
// carrying out what it answers. Nothing here reads the whole text on a keystroke, a
// paint or a blink: an input method sees a window of it around the caret.
//
// What it does for a user is what a line edit does: typing, deleting, selecting by mouse
// and keys, cut, copy and paste (the X11 primary selection too: a selection made is
// offered to it, a middle click pastes it at the pointer), undo and redo, the context
// menu, input methods (the composition shown underlined at the caret, the candidate
// window placed there), the caret's blink at the platform's rate, no caret and the
// disabled colours while disabled. A paste keeps its text exactly: line breaks are shown
// as spaces. Up, Down, the page keys, Enter and Tab are not the field's.
//
// Colours and font are the widget's own (palette Base and Text, font()), as QtControl
// sets them. Screen readers meet an entry with the editable-text interface
// (qt_pane_accessible.h), told of each change as it is made.
#pragma once

#include <QBasicTimer>
#include <QFrame>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringView>
#include <QStyleOptionFrame>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "widgetsets/pane/editor.h"
#include "widgetsets/pane/pane_controller.h"
#include "widgetsets/pane/pane_model.h"
#include "widgetsets/qt/qt_pane_accessible.h"
#include "widgetsets/qt/qt_pane_parts.h"
#include "widgetsets/qt/qt_shaper.h"

namespace qtset {

class QtField final : public QFrame, public ReadableText {
 public:
  explicit QtField(QWidget* parent);
  ~QtField() override;

  // The text as shown: the program's text with any composition in it.
  QStringView Shown() const;
  // The program's text, without a composition: one copy.
  std::u16string Text() const { return editor_.Text(); }
  // Whether a composition is in the shown text (Text() then differs from Shown()).
  bool Composing() const { return editor_.Composition().has_value(); }
  // Replaces the text, as the program writes it: no undo, the caret at the end.
  void SetText(std::u16string text);

  // Offsets in UTF-16 units of the shown text, on character boundaries.
  qsizetype Caret() const { return static_cast<qsizetype>(model_.Caret()); }
  qsizetype Anchor() const { return static_cast<qsizetype>(model_.Anchor()); }
  QString SelectedText() const { return ToQString(model_.SelectedText()); }
  // Where in the widget a caret before the offset stands (its left edge and the row's height).
  QRectF CaretRect(qsizetype offset) const { return qtset::CaretRect(model_, View().topLeft(), Offset(offset)); }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

  // ReadableText: the field as it is, every change told as it is made.
  QStringView ToldText() const override { return Shown(); }
  pane::ReaderView ToldView() const override { return {model_.Text().size(), model_.Anchor(), model_.Caret()}; }
  std::pair<qsizetype, qsizetype> CharacterAt(qsizetype offset) const override;
  int RowCount() const override { return 1; }
  int RowOf(qsizetype) const override { return 0; }
  std::pair<qsizetype, qsizetype> RowRange(int) const override { return {0, Shown().size()}; }
  QRectF CharacterRect(qsizetype offset) const override {
    return qtset::CharacterRect(model_, View().topLeft(), offset);
  }
  qsizetype OffsetAt(QPointF point) const override;
  QRect TextArea() const override { return View().toAlignedRect(); }
  void SelectForReader(qsizetype anchor, qsizetype caret) override;
  void ShowOffset(qsizetype offset) override;
  bool Editable() const override { return true; }
  void ReplaceForReader(qsizetype from, qsizetype to, QStringView text) override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;

 private:
  static std::size_t Offset(qsizetype offset) { return static_cast<std::size_t>(std::max<qsizetype>(0, offset)); }
  QStyleOptionFrame FrameOption() const;
  QRectF View() const;  // the row text is drawn in, widget coordinates
  QPointF ToWidget(double x, double y) const;
  pane::Point ToView(QPointF point) const;
  void FitView();
  void NewFont();

  // How far from the caret an edit may remove text.
  enum class Reach {
    Near,   // the selection, the composition, a few characters
    Words,  // and the words around the caret (Ctrl+Backspace, Ctrl+Delete)
    All,    // anywhere (undo, redo, a new text)
  };
  // Runs an input through the editor and carries out what it answered. Where screen
  // readers listen, the text it may remove is kept first, to tell them what went.
  void Edit(const std::function<pane::Response()>& act, Reach reach = Reach::Near);
  void Apply(const pane::Response& response);
  void TellEdit(const pane::TextEdit& edit);
  // Tells screen readers that the selection's highlight or the caret moved.
  void TellSelection(bool highlight_moved, bool caret_moved);
  void ShowMenu(const pane::Menu& menu);
  QString ClipboardText(QClipboard::Mode mode) const;
  // Ends a composition the input method leaves open, keeping what it shows.
  void EndComposition();
  void RestartBlink() { blink_.Restart(this, hasFocus() && isEnabled()); }
  void UpdateCaret(std::size_t offset);
  // The bounded window of the text an input method sees, and where it begins.
  std::pair<std::size_t, std::size_t> InputWindow() const;

  QtShaper shaper_;
  pane::Model model_;
  pane::Editor editor_;
  CaretBlink blink_;
  QBasicTimer drag_scroll_;
  bool tell_selection_ = true;  // off while a selection made as the focus comes is told later
  // What an edit may remove, kept for screen readers while it is made.
  struct Kept {
    std::size_t from = 0;
    std::u16string text;
  };
  std::optional<Kept> kept_;
};

}  // namespace qtset
