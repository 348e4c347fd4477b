#include "widgetsets/qt/qt_window.h"

#include "widgetsets/qt/qt_accessible.h"

namespace qtset {

void WindowWidget::closeEvent(QCloseEvent* event) {
  event->ignore();
  listener_.CloseRequested();
}

QtWindow::QtWindow(std::string_view name, toolkit::NativeListener& listener)
    : QtControl(new WindowWidget(listener), name, QPalette::Window, QPalette::WindowText) {
  // The button face, until the window is given a colour of its own; the controls on it
  // inherit it.
  QWidget* widget = Widget();
  SetAccessibleKind(*widget, AccessibleKind::Frame);
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, DefaultColor(QPalette::Window));
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
  SetStyle(style_);
}

QColor QtWindow::DefaultColor(QPalette::ColorRole role) const {
  const QPalette palette = QApplication::palette(Widget());
  return role == QPalette::Window ? palette.color(QPalette::Button) : palette.color(role);
}

void QtWindow::SetBounds(const toolkit::Rect& bounds) {
  bounds_ = bounds;
  ApplyGeometry();
}

void QtWindow::ApplyGeometry() {
  QWidget* widget = Widget();
  if (widget == nullptr) return;
  const QRect place = PlaceOf(bounds_);
  if (style_.resizable) {
    widget->setMinimumSize(0, 0);
    widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    widget->resize(place.size());
  } else {
    widget->setFixedSize(place.size());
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
  if (style.maximize_box) flags |= Qt::WindowMaximizeButtonHint;
  // New flags take a visible window down; it comes back at the same place.
  const bool was_visible = widget->isVisible();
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
