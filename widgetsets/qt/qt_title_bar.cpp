/*
 * Decides whether windows need a title bar of the program's own, and draws and runs that bar
 * through the style's title bar control. The hints, the hovered and pressed buttons and the
 * window's live state are gathered into one style option, from which painting, measuring and hit
 * testing all work, so what is drawn and what answers the mouse agree. Mouse events turn a point
 * into a sub-control; clicks on buttons, double clicks and menu entries end in one place that acts
 * on the window. An event filter on the window keeps the bar's height and picture current.
 */
#include "widgetsets/qt/qt_title_bar.h"

#include <wayland-client.h>

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWindow>
#include <cstring>
#include <utility>

namespace qtset {

namespace {

// Whether the compositor offers server-side frames (xdg-decoration), which Qt asks for
// when it is there. Unknown (no connection of our own) counts as offered: Qt's title bar
// is then left as it is.
bool CompositorOffersFrames() {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) return true;
  bool offered = false;
  // Static because libwayland keeps the pointer to the listener instead of copying the table.
  static const wl_registry_listener listener = {
      [](void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
        if (std::strcmp(interface, "zxdg_decoration_manager_v1") == 0) *static_cast<bool*>(data) = true;
      },
      [](void*, wl_registry*, uint32_t) {},
  };
  wl_registry* registry = wl_display_get_registry(display);
  // The registry's globals arrive as events, so `offered` is settled only once the roundtrip has
  // dispatched them. A negative roundtrip means the connection failed and the list may be
  // incomplete.
  const bool answered = registry != nullptr && wl_registry_add_listener(registry, &listener, &offered) == 0 &&
                        wl_display_roundtrip(display) >= 0;
  if (registry != nullptr) wl_registry_destroy(registry);
  wl_display_disconnect(display);
  // Only a full answer without the decoration manager gives false. A failed roundtrip has answered
  // == false and so returns true, as a failed connection does.
  return offered || !answered;
}

// The system menu's icon is left out on purpose: it acts on the press, while these are armed by
// the press and act on the release.
bool IsButton(QStyle::SubControl control) {
  switch (control) {
    case QStyle::SC_TitleBarMinButton:
    case QStyle::SC_TitleBarMaxButton:
    case QStyle::SC_TitleBarNormalButton:
    case QStyle::SC_TitleBarCloseButton:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool OwnTitleBars() {
  // The first call fixes the answer for the life of the process, so a call before the platform
  // name is known would fix a wrong one.
  static const bool own = [] {
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return false;
    // Qt is told to draw no title bar at all: the user wants none.
    if (qEnvironmentVariableIsSet("QT_WAYLAND_DISABLE_WINDOWDECORATION")) return false;
    return !CompositorOffersFrames();
  }();
  return own;
}

TitleBar::TitleBar(QWidget& window) : QWidget(&window), window_(window) {
  setObjectName(QStringLiteral("TitleBar"));
  // Without tracking, Qt sends moves only while a button is held, and hovering would never
  // highlight anything.
  setMouseTracking(true);
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  setFocusPolicy(Qt::NoFocus);
  window.installEventFilter(this);
  Follow();
}

// Built afresh on every call, since the title, icon, state and activation are read from the window
// and not stored in the bar.
QStyleOptionTitleBar TitleBar::Option() const {
  QStyleOptionTitleBar option;
  option.initFrom(this);
  option.rect = rect();
  option.text = window_.windowTitle();
  option.icon = window_.windowIcon();
  option.titleBarFlags = hints_;
  option.titleBarState = static_cast<int>(window_.windowState());
  option.subControls = QStyle::SC_All;
  if (window_.isActiveWindow()) {
    // Styles read the activation from either field, as MDI windows set both.
    option.state |= QStyle::State_Active;
    option.titleBarState |= QStyle::State_Active;
    option.palette.setCurrentColorGroup(QPalette::Active);
  } else {
    option.state &= ~QStyle::State_Active;
    option.palette.setCurrentColorGroup(QPalette::Inactive);
  }
  // While a button is held it alone is highlighted, whatever the pointer is over, and it looks
  // sunken only with the pointer on it: dragging off shows that letting go there does nothing.
  if (pressed_ != QStyle::SC_None) {
    option.activeSubControls = pressed_;
    if (hovered_ == pressed_) option.state |= QStyle::State_Sunken;
  } else if (hovered_ != QStyle::SC_None) {
    option.activeSubControls = hovered_;
    option.state |= QStyle::State_MouseOver;
  }
  return option;
}

// The bar, client area and layout are all children of the window, which deletes them; the returned
// pointers own nothing. The client takes all the stretch, so height gained by the window goes to
// it.
TitleBarFrame FrameWithTitleBar(QWidget& window) {
  auto* bar = new TitleBar(window);
  auto* client = new QWidget(&window);
  client->setObjectName(QStringLiteral("ClientArea"));
  auto* frame = new QVBoxLayout(&window);
  frame->setContentsMargins(0, 0, 0, 0);
  frame->setSpacing(0);
  frame->addWidget(bar);
  frame->addWidget(client, 1);
  return {bar, client, frame};
}

int TitleBar::Height() const {
  const QStyleOptionTitleBar option = Option();
  return style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, this);
}

QRect TitleBar::ButtonRect(QStyle::SubControl button) const {
  const QStyleOptionTitleBar option = Option();
  // A style places every button it knows; only those the window's hints allow are there.
  const Qt::WindowFlags flags = option.titleBarFlags;
  // Close hangs on the system menu hint, as the menu icon does. Maximise and restore share one
  // hint; which of the two shows is left to the style.
  const bool there = (button == QStyle::SC_TitleBarSysMenu && (flags & Qt::WindowSystemMenuHint)) ||
                     (button == QStyle::SC_TitleBarCloseButton && (flags & Qt::WindowSystemMenuHint)) ||
                     (button == QStyle::SC_TitleBarMinButton && (flags & Qt::WindowMinimizeButtonHint) &&
                      !(window_.windowState() & Qt::WindowMinimized)) ||
                     ((button == QStyle::SC_TitleBarMaxButton || button == QStyle::SC_TitleBarNormalButton) &&
                      (flags & Qt::WindowMaximizeButtonHint));
  return there ? style()->subControlRect(QStyle::CC_TitleBar, &option, button, this) : QRect();
}

QStyle::SubControl TitleBar::At(const QPoint& point) const {
  const QStyleOptionTitleBar option = Option();
  const QStyle::SubControl hit = style()->hitTestComplexControl(QStyle::CC_TitleBar, &option, point, this);
  // A hit on a button the hints rule out counts as caption, so pressing there drags the window
  // instead of arming something invisible.
  if (hit == QStyle::SC_TitleBarSysMenu || IsButton(hit)) return ButtonRect(hit).contains(point) ? hit : QStyle::SC_TitleBarLabel;
  return hit;
}

void TitleBar::SetHints(Qt::WindowFlags hints) {
  hints_ = hints;
  update();
}

void TitleBar::Follow() {
  setFixedHeight(Height());
  update();
}

bool TitleBar::eventFilter(QObject* watched, QEvent* event) {
  // False is returned on every path: the bar only watches, and the window still handles its own
  // events.
  if (watched != &window_) return false;
  switch (event->type()) {
    case QEvent::StyleChange:
    case QEvent::FontChange: {
      const int before = height();
      Follow();
      // Compared after Follow has set the new height, so the callback already sees the bar resized
      // and is spared changes that leave the height alone.
      if (height() != before && height_changed_) height_changed_();
      break;
    }
    case QEvent::Show:
    case QEvent::WindowTitleChange:
    case QEvent::WindowIconChange:
    case QEvent::WindowStateChange:
    case QEvent::ActivationChange:
    case QEvent::PaletteChange:
      Follow();
      break;
    default:
      break;
  }
  return false;
}

void TitleBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QStyleOptionTitleBar option = Option();
  style()->drawComplexControl(QStyle::CC_TitleBar, &option, &painter, this);
}

void TitleBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    if (event->button() == Qt::RightButton) SystemMenu()->popup(event->globalPosition().toPoint());
    return;
  }
  const QStyle::SubControl hit = At(event->position().toPoint());
  if (hit == QStyle::SC_TitleBarSysMenu) {
    SystemMenu()->popup(mapToGlobal(ButtonRect(hit).bottomLeft()));
  } else if (IsButton(hit)) {
    pressed_ = hit;
    // Set along with `pressed_` so the button is drawn sunken at once, without waiting for a mouse
    // move.
    hovered_ = hit;
    update();
  } else if (QWindow* window = window_.windowHandle()) {
    // The compositor moves the window, as it would by its own frame's caption.
    window->startSystemMove();
  }
}

void TitleBar::mouseMoveEvent(QMouseEvent* event) {
  QStyle::SubControl hit = At(event->position().toPoint());
  if (!IsButton(hit)) hit = QStyle::SC_None;
  // Moves within one button, or along the caption, cause no repaint.
  if (hit == hovered_) return;
  hovered_ = hit;
  update();
}

void TitleBar::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || pressed_ == QStyle::SC_None) return;
  // The press is cleared before Press runs, so whatever the window does in response finds the bar
  // with no button held.
  const QStyle::SubControl pressed = std::exchange(pressed_, QStyle::SC_None);
  update();
  // A press is undone by letting go elsewhere, as on any button.
  if (At(event->position().toPoint()) == pressed) Press(pressed);
}

void TitleBar::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QStyle::SubControl hit = At(event->position().toPoint());
  if (hit == QStyle::SC_TitleBarSysMenu) {
    // The first click of the pair has already opened the menu, so it is hidden before the window
    // is asked to close.
    SystemMenu()->hide();
    Press(QStyle::SC_TitleBarCloseButton);
  } else if (hit == QStyle::SC_TitleBarLabel && (hints_ & Qt::WindowMaximizeButtonHint)) {
    Press(window_.isMaximized() ? QStyle::SC_TitleBarNormalButton : QStyle::SC_TitleBarMaxButton);
  } else if (IsButton(hit)) {
    // The second press of a quick double press on a button is a press of its own.
    mousePressEvent(event);
  }
}

void TitleBar::leaveEvent(QEvent*) {
  if (hovered_ == QStyle::SC_None) return;
  hovered_ = QStyle::SC_None;
  update();
}

void TitleBar::Press(QStyle::SubControl button) {
  switch (button) {
    case QStyle::SC_TitleBarCloseButton:
      // As the frame's close box: the window's closeEvent decides.
      window_.close();
      break;
    case QStyle::SC_TitleBarMinButton:
      if (hints_ & Qt::WindowMinimizeButtonHint) window_.showMinimized();
      break;
    case QStyle::SC_TitleBarMaxButton:
      if (hints_ & Qt::WindowMaximizeButtonHint) window_.showMaximized();
      break;
    case QStyle::SC_TitleBarNormalButton:
      window_.showNormal();
      break;
    default:
      break;
  }
}

QMenu* TitleBar::SystemMenu() {
  if (!menu_) menu_ = new QMenu(this);
  // The menu object is reused but refilled each time, so its entries match the present hints and
  // window state. With the initial hints it holds just Close, with no separator; with the maximise
  // hint on a maximised window, Restore is enabled and Maximize greyed.
  menu_->clear();
  const Qt::WindowFlags flags = hints_;
  const Qt::WindowStates states = window_.windowState();
  const auto add = [this](const QString& text, QStyle::SubControl button, bool enabled) {
    QAction* action = menu_->addAction(text);
    action->setEnabled(enabled);
    connect(action, &QAction::triggered, this, [this, button]() noexcept { Press(button); });
  };
  if (flags & Qt::WindowMaximizeButtonHint) {
    add(QStringLiteral("&Restore"), QStyle::SC_TitleBarNormalButton, (states & Qt::WindowMaximized) != 0);
  }
  if (flags & Qt::WindowMinimizeButtonHint) {
    add(QStringLiteral("Mi&nimize"), QStyle::SC_TitleBarMinButton, !(states & Qt::WindowMinimized));
  }
  if (flags & Qt::WindowMaximizeButtonHint) {
    add(QStringLiteral("Ma&ximize"), QStyle::SC_TitleBarMaxButton, !(states & Qt::WindowMaximized));
  }
  if (!menu_->isEmpty()) menu_->addSeparator();
  add(QStringLiteral("&Close"), QStyle::SC_TitleBarCloseButton, true);
  return menu_;
}

}  // namespace qtset
