/*
 * Brings the mouse, the keyboard and the access key to one place, Qt's clicked signal, which calls
 * the listener; the listener is held by reference and so must outlive the widget.
 */
#include "widgetsets/qt/qt_button.h"

namespace qtset {

bool IsArrowKey(const QKeyEvent& event) {
  switch (event.key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
      return true;
    default:
      return false;
  }
}

void ButtonWidget::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // Enter on the number pad carries KeypadModifier, so that bit is masked out; with Ctrl or Shift
  // held, Enter goes to Qt's own handling.
  if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    click();
  } else if (IsArrowKey(*event)) {
    // An ignored key event is passed on to the parent widget.
    event->ignore();
  } else {
    QPushButton::keyPressEvent(event);
  }
}

QtButton::QtButton(std::string_view name, QWidget& parent, toolkit::NativeListener& listener)
    : QtControl(new ButtonWidget(&parent), name, QPalette::Button, QPalette::ButtonText) {
  auto* button = static_cast<QPushButton*>(Widget());
  button->setAutoDefault(false);
  button->setDefault(false);
  button->setFocusPolicy(Qt::StrongFocus);
  // A click, Space while focused, or the access key.
  QObject::connect(button, &QPushButton::clicked, button, [&listener]() noexcept { listener.Clicked(); });
}

void QtButton::SetCaption(const std::string& caption) {
  if (auto* button = static_cast<QPushButton*>(Widget())) button->setText(QString::fromStdString(caption));
}

}  // namespace qtset
