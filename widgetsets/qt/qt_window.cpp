#include "widgetsets/qt/qt_window.h"

#include <QApplication>
#include <QGuiApplication>

#include "widgetsets/qt/qt_accessible.h"
#include "widgetsets/qt/qt_dialog.h"

namespace qtset {

namespace {
constexpr Qt::WindowStates kKeptOut = Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;
// The states whose size a frame must have exactly.
constexpr Qt::WindowStates kMustFill = Qt::WindowMaximized;
}  // namespace

WindowStateKeeper::WindowStateKeeper(QWidget& window, std::function<void()> renew)
    : QObject(&window), window_(window), renew_(std::move(renew)) {
  window.installEventFilter(this);
  Watch();
}

bool WindowStateKeeper::OnWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

bool WindowStateKeeper::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &window_) {
    switch (event->type()) {
      case QEvent::Show:
      case QEvent::WinIdChange:
        // Qt makes the window's QWindow when it is first shown, and anew when its flags
        // change.
        Watch();
        return false;
      case QEvent::Hide:
        // The surface is gone: the next one is drawn at whatever size it is given.
        Release();
        return false;
      case QEvent::UpdateRequest:
        // The widgets ask for no other until this one is seen: it is given again.
        if (holding_) widget_update_held_ = true;
        return holding_;
      default:
        return false;
    }
  }
  if (watched != watched_.data()) return false;
  switch (event->type()) {
    case QEvent::WindowStateChange:
      // Only the compositor's states come as events, before the signal; the program's own
      // requests come as the signal alone.
      if (event->spontaneous() && !std::exchange(from_compositor_, true)) {
        // A change the signal does not follow (the activation alone) leaves nothing behind.
        QMetaObject::invokeMethod(this, [this]() noexcept { from_compositor_ = false; }, Qt::QueuedConnection);
      }
      return false;
    case QEvent::Expose:
    case QEvent::Paint:
      return holding_;
    case QEvent::UpdateRequest:
      if (holding_) window_update_held_ = true;
      return holding_;
    default:
      return false;
  }
}

void WindowStateKeeper::Release() {
  if (!std::exchange(holding_, false)) return;
  if (std::exchange(widget_update_held_, false)) {
    QCoreApplication::postEvent(&window_, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
  }
  if (std::exchange(window_update_held_, false) && watched_) {
    QCoreApplication::postEvent(watched_, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
  }
}

void WindowStateKeeper::Watch() {
  QWindow* window = window_.windowHandle();
  if (window == watched_) return;
  QObject::disconnect(connection_);
  watched_ = window;
  Release();
  if (window) {
    window->installEventFilter(this);
    // Directly: a request from this process is seen before it has reached the compositor.
    connection_ = connect(window, &QWindow::windowStateChanged, this,
                          [this](Qt::WindowState state) { StateChanged(state); });
  }
}

// The modal dialog that blocks this window, if any.
QWidget* WindowStateKeeper::BlockingDialog() const {
  QWidget* modal = QApplication::activeModalWidget();
  return modal != nullptr && modal != &window_ ? modal : nullptr;
}

void WindowStateKeeper::StateChanged(Qt::WindowStates states) {
  Qt::WindowStates offered = offered_;
  if (offered & Qt::WindowMaximized) offered |= Qt::WindowFullScreen;
  // Blocked by a dialog, a window takes no state at all, as a disabled window takes none
  // elsewhere: a compositor's state would otherwise hide or cover the dialog.
  if (BlockingDialog() != nullptr) offered = {};
  const bool from_compositor = std::exchange(from_compositor_, false);
  if (!(states & kKeptOut & ~offered) || !watched_) return;
  watched_->setWindowStates(Qt::WindowNoState);
  if (!OnWayland() || renewing_) return;
  // The compositor has put the window in that state and Qt has acknowledged it: the
  // compositor takes the next frame as drawn for it, and one of the window's own size
  // ends the connection. None is drawn before the window is on a new surface.
  // FIXME: so the window still moves where the compositor puts a new surface: weston
  // answers no request for the normal state before a frame of the maximised size has
  // come, and a fixed window cannot draw one.
  if (from_compositor && (states & kMustFill)) holding_ = true;
  // After the request on the stack has returned, and before the compositor's answer can
  // be read: that answer goes to a surface that is gone by then.
  renewing_ = true;
  QMetaObject::invokeMethod(
      this,
      [this]() noexcept {
        renewing_ = false;
        renew_();
        // A window left as it was draws again.
        Release();
      },
      Qt::QueuedConnection);
}

void WindowWidget::closeEvent(QCloseEvent* event) {
  event->ignore();
  listener_.CloseRequested();
}

QtWindow::QtWindow(std::string_view name, toolkit::NativeListener& listener)
    : QtControl(new WindowWidget(listener), name, QPalette::Window, QPalette::WindowText) {
  QWidget* widget = Widget();
  SetAccessibleKind(*widget, AccessibleKind::Frame);
  FollowPalette();
  widget->setAutoFillBackground(true);
  if (OwnTitleBars()) {
    const TitleBarFrame framed = FrameWithTitleBar(*widget);
    title_bar_ = framed.bar;
    client_ = framed.client;
    title_bar_->OnHeightChanged([this] { ApplyGeometry(); });
  }
  state_keeper_ = new WindowStateKeeper(*widget, [this] {
    QWidget* window = Widget();
    if (window == nullptr || !window->isVisible()) return;
    window->hide();
    window->show();
    // A dialog that blocks the window comes back above it, with the keyboard: its new
    // surface is made after the window's. Otherwise the window would cover it and take
    // no input, and the program would look hung.
    if (auto* dialog = dynamic_cast<MessageDialogWindow*>(state_keeper_->BlockingDialog())) {
      dialog->Renew();
    } else {
      window->activateWindow();
    }
  });
  SetStyle(style_);
}

QColor QtWindow::DefaultColor(QPalette::ColorRole role) const {
  const QPalette palette = QApplication::palette(Widget());
  return role == QPalette::Window ? palette.color(QPalette::Button) : palette.color(role);
}

void QtWindow::FollowPalette() {
  QtControl::FollowPalette();
  if (BackgroundPainted()) return;
  // The button face, until the window is given a colour of its own; the controls on it
  // inherit it.
  QWidget* widget = Widget();
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, DefaultColor(QPalette::Window));
  widget->setPalette(palette);
}

void QtWindow::SetBounds(const toolkit::Rect& bounds) {
  bounds_ = bounds;
  ApplyGeometry();
}

void QtWindow::ApplyGeometry() {
  QWidget* widget = Widget();
  if (widget == nullptr) return;
  const QRect place = PlaceOf(bounds_);
  // The program's own title bar is outside the client area, as a frame's caption is.
  const QSize size = place.size() + QSize(0, title_bar_ ? title_bar_->Height() : 0);
  if (style_.resizable) {
    widget->setMinimumSize(0, 0);
    widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    widget->resize(size);
  } else {
    widget->setFixedSize(size);
  }
  // A window's position is that of its frame.
  widget->move(place.topLeft());
}

void QtWindow::SetVisible(bool visible) {
  visible_ = visible;
  if (QWidget* widget = Widget(); widget && shown_) widget->setVisible(visible);
}

void QtWindow::SetCaption(const std::string& caption) {
  if (QWidget* widget = Widget()) widget->setWindowTitle(QString::fromStdString(caption));
}

void QtWindow::SetStyle(const toolkit::WindowStyle& style) {
  style_ = style;
  QWidget* widget = Widget();
  if (widget == nullptr) return;
  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint;
  if (style.minimize_box) flags |= Qt::WindowMinimizeButtonHint;
  // A fixed window keeps its size (ApplyGeometry): it offers no maximise, whatever draws
  // its frame.
  const bool maximizable = style.maximize_box && style.resizable;
  if (maximizable) flags |= Qt::WindowMaximizeButtonHint;
  Qt::WindowStates offered;
  if (style.minimize_box) offered |= Qt::WindowMinimized;
  if (maximizable) offered |= Qt::WindowMaximized;
  if (state_keeper_) state_keeper_->Offer(offered);
  // New flags take a visible window down; it comes back at the same place.
  const bool was_visible = widget->isVisible();
  if (title_bar_) {
    // A frameless window carries no hints (Qt drops the frameless flag beside them): the
    // program's bar shows them.
    title_bar_->SetHints(flags);
    flags = Qt::Window | Qt::CustomizeWindowHint | Qt::FramelessWindowHint;
  }
  widget->setWindowFlags(flags);
  ApplyGeometry();
  if (was_visible) widget->show();
}

void QtWindow::SetTabSequence(const std::vector<toolkit::NativeControl*>& controls) {
  tab_sequence_.clear();
  for (toolkit::NativeControl* control : controls) {
    auto* native = dynamic_cast<QtNative*>(control);
    if (native && native->Widget()) tab_sequence_.emplace_back(native->Widget());
  }
  // Qt skips disabled widgets and those that take no focus as it walks this chain.
  for (std::size_t i = 1; i < tab_sequence_.size(); ++i) {
    QWidget::setTabOrder(tab_sequence_[i - 1], tab_sequence_[i]);
  }
}

void QtWindow::Show() {
  QWidget* widget = Widget();
  if (widget == nullptr) return;
  if (!shown_) {
    // The focus the window has when it first becomes active.
    for (const QPointer<QWidget>& control : tab_sequence_) {
      if (control && control->isEnabled() && (control->focusPolicy() & Qt::TabFocus)) {
        control->setFocus(Qt::TabFocusReason);
        break;
      }
    }
  }
  shown_ = true;
  if (visible_) {
    widget->show();
    widget->activateWindow();
  }
}

}  // namespace qtset
