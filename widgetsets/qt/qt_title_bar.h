// The title bar the program draws itself, where nobody else draws one the program can
// trust: on Wayland compositors that leave the frame to the client (weston, GNOME's
// mutter). Qt's own title bar there offers minimise and maximise whatever the window's
// hints say, and a fixed window maximised from it ends the connection; this one offers
// only the buttons the window's hints allow.
//
// The window is made frameless and the bar sits along its top, above the client area, as
// a frame's caption would: the window is the bar's height taller than its client area.
// It is drawn by the style (its title bar control, as MDI windows draw theirs), so it
// follows any theme. A frameless window carries no hints of its own (Qt drops the
// frameless flag beside them), so the bar is told which buttons to show. Dragging the caption moves the window through the compositor; the
// close button closes the window as the frame's close box does (closeEvent, so the
// window's own close path decides), minimise minimises. Input to a window that a modal
// dialog blocks never reaches its bar, so none of this is offered while the dialog is up.
#pragma once

#include <QLayout>
#include <QMenu>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QWidget>
#include <functional>

namespace qtset {

// Whether windows carry a title bar of the program's own: on Wayland, when the
// compositor offers no server-side frames (asked of its registry once, on a connection of
// our own) and Qt would draw its own title bar. Decided once, after the QApplication is
// made and before the first window is.
bool OwnTitleBars();

class TitleBar final : public QWidget {
 public:
  // A child of `window`, along its top edge; follows its width, title, icon, hints,
  // state and activation.
  explicit TitleBar(QWidget& window);

  // The buttons the window's frame would offer, as Qt's window hints (a frameless
  // window carries none): the system menu, minimise, maximise, close.
  void SetHints(Qt::WindowFlags hints);
  Qt::WindowFlags Hints() const { return hints_; }
  // The bar's height under the window's style.
  int Height() const;
  // Called when a style or font change gives the bar another height, so the window can
  // keep its client area's size.
  void OnHeightChanged(std::function<void()> changed) { height_changed_ = std::move(changed); }
  // Where each button is, in the bar; empty for a button the window does not have.
  QRect ButtonRect(QStyle::SubControl button) const;
  // The system menu, as a click on the window's icon opens it.
  QMenu* SystemMenu();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QStyleOptionTitleBar Option() const;
  QStyle::SubControl At(const QPoint& point) const;
  void Press(QStyle::SubControl button);
  void Follow();

  QWidget& window_;
  Qt::WindowFlags hints_ = Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  std::function<void()> height_changed_;
  QPointer<QMenu> menu_;  // a child of the bar
  QStyle::SubControl pressed_ = QStyle::SC_None;
  QStyle::SubControl hovered_ = QStyle::SC_None;
};

// A window framed as a frame's caption would frame it: a title bar along its top and, below
// it, the client area (named "ClientArea") where its content goes; `frame` lays out the two.
struct TitleBarFrame {
  TitleBar* bar;
  QWidget* client;
  QLayout* frame;
};
TitleBarFrame FrameWithTitleBar(QWidget& window);

}  // namespace qtset
