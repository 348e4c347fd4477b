/*
 * Keeps the check box's geometry in step with its bounds, font and caption: each of those setters
 * ends by fitting the box again, and the user's clicks go to the listener.
 */
#include "widgetsets/qt/qt_checkbox.h"

#include <algorithm>

#include "widgetsets/qt/qt_button.h"

namespace qtset {

void CheckBoxWidget::keyPressEvent(QKeyEvent* event) {
  if (IsArrowKey(*event)) {
    event->ignore();
  } else {
    QCheckBox::keyPressEvent(event);
  }
}

QtCheckBox::QtCheckBox(std::string_view name, QWidget& parent, toolkit::NativeListener& listener)
    : QtControl(new CheckBoxWidget(&parent), name, QPalette::Window, QPalette::WindowText) {
  QCheckBox* box = Box();
  box->setFocusPolicy(Qt::StrongFocus);
  // clicked() comes from the user only: a click, Space while focused, or the access key.
  QObject::connect(box, &QCheckBox::clicked, box, [&listener]() noexcept { listener.Clicked(); });
}

void QtCheckBox::SetBounds(const toolkit::Rect& bounds) {
  bounds_ = bounds;
  ApplyBounds();
}

void QtCheckBox::SetFont(const toolkit::Font& font) {
  // The font goes first, because the size hint read in ApplyBounds depends on it.
  QtControl::SetFont(font);
  ApplyBounds();
}

void QtCheckBox::SetCaption(const std::string& caption) {
  if (QCheckBox* box = Box()) box->setText(QString::fromStdString(caption));
  ApplyBounds();
}

// Starts from the bounds given, not the current geometry, so the box can shrink again: given width
// 50, a hint of 80 makes it 80, and a later hint of 40 brings it back to 50.
void QtCheckBox::ApplyBounds() {
  if (QCheckBox* box = Box()) {
    QRect place = PlaceOf(bounds_);
    place.setWidth(std::max(place.width(), box->sizeHint().width()));
    box->setGeometry(place);
  }
}

bool QtCheckBox::Checked() const {
  const QCheckBox* box = Box();
  return box && box->isChecked();
}

void QtCheckBox::SetChecked(bool checked) {
  if (QCheckBox* box = Box()) box->setChecked(checked);
}

}  // namespace qtset
