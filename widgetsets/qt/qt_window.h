// The Qt top-level window: a fixed or sizeable frame around a client area of exactly the
// toolkit's size, placed by its outer corner. The close box goes to the toolkit, which
// decides; Qt never hides or destroys the window by itself. It takes only the states its
// frame offers (WindowStateKeeper). Where the program draws the title bar itself
// (OwnTitleBars), the bar sits above a client area of that size, inside the window.
#pragma once

#include <QCloseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "widgetsets/qt/qt_control.h"
#include "widgetsets/qt/qt_title_bar.h"

namespace qtset {

// Keeps a top-level window out of the states its frame does not offer. On Wayland
// compositors that leave the frame to the client, a fixed window maximised ends the
// program: the compositor requires the size it configured, and ends the connection when
// the window keeps its own. So a request for a state the window does not offer (from the
// program or from the compositor) is undone: the window is asked back to its normal
// state, and on Wayland, where only the compositor can undo a state and a minimised
// window has no way back, it is shown again on a new surface before the compositor
// answers the request. A state the compositor has set itself arrives already
// acknowledged: until the window is on its new surface it draws nothing, since any frame
// of its own size would end the connection. While a modal dialog blocks the window, no
// state is offered at all, and the dialog is shown again above the renewed window.
class WindowStateKeeper final : public QObject {
 public:
  // `renew` takes the window down and shows it again.
  WindowStateKeeper(QWidget& window, std::function<void()> renew);

  // Qt::WindowMinimized and Qt::WindowMaximized as the frame offers them; full screen
  // goes with maximised.
  void Offer(Qt::WindowStates offered) { offered_ = offered; }
  static bool OnWayland();
  // The modal dialog that blocks the window, if any: while one is up, the window takes
  // no state, whatever its frame offers.
  QWidget* BlockingDialog() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Watch();
  void StateChanged(Qt::WindowStates states);
  // Ends the hold on drawing, and gives back the update requests it held.
  void Release();

  QWidget& window_;
  std::function<void()> renew_;
  QPointer<QWindow> watched_;
  QMetaObject::Connection connection_;
  Qt::WindowStates offered_;
  bool renewing_ = false;
  bool from_compositor_ = false;     // the state now signalled came from the compositor
  bool holding_ = false;             // no frame is drawn until the surface is renewed
  bool widget_update_held_ = false;  // update requests held back, given again after
  bool window_update_held_ = false;
};

class WindowWidget final : public QWidget {
 public:
  explicit WindowWidget(toolkit::NativeListener& listener) : listener_(listener) {}

 protected:
  // The close box, the system menu, Alt+F4 and close(): the window stays, and the toolkit
  // is asked. Quitting is the toolkit's call, through WidgetSet::Quit.
  void closeEvent(QCloseEvent* event) override;

 private:
  toolkit::NativeListener& listener_;
};

class QtWindow final : public QtControl<toolkit::NativeWindow>, public QtContainer {
 public:
  QtWindow(std::string_view name, toolkit::NativeListener& listener);

  QWidget* ClientArea() const override { return client_ ? client_.data() : Widget(); }

  // The outer top-left corner on the screen and the client area's size.
  void SetBounds(const toolkit::Rect& bounds) override;
  void SetVisible(bool visible) override;
  void SetCaption(const std::string& caption) override;
  void SetStyle(const toolkit::WindowStyle& style) override;
  void SetTabSequence(const std::vector<toolkit::NativeControl*>& controls) override;
  void Show() override;

 protected:
  // A window is filled with the button face colour, as dialogs on the desktop are.
  QColor DefaultColor(QPalette::ColorRole role) const override;
  void FollowPalette() override;

 private:
  void ApplyGeometry();

  WindowStateKeeper* state_keeper_ = nullptr;  // a child of the widget
  // Children of the widget, where the program draws the title bar; null elsewhere.
  QPointer<TitleBar> title_bar_;
  QPointer<QWidget> client_;
  toolkit::Rect bounds_;
  toolkit::WindowStyle style_;
  std::vector<QPointer<QWidget>> tab_sequence_;
  bool visible_ = true;
  bool shown_ = false;
};

}  // namespace qtset
