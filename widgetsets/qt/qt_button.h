// The Qt push button. It takes the focus when clicked, as buttons on the desktop do, and
// is never a default button: Enter does not press it from elsewhere in the window.
// Focused, it is pressed by Space (on release, as Qt does) and by Enter (at once); the
// arrow keys do nothing on it.
#pragma once

#include <QKeyEvent>
#include <QPushButton>
#include <string>
#include <string_view>

#include "widgetsets/qt/qt_control.h"

namespace qtset {

// Keys on a focused button or check box that the toolkit gives no meaning: Qt's buttons
// would move the focus on with them.
bool IsArrowKey(const QKeyEvent& event);

class ButtonWidget final : public QPushButton {
 public:
  explicit ButtonWidget(QWidget* parent) : QPushButton(parent) {}

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

class QtButton final : public QtControl<toolkit::NativeButton> {
 public:
  QtButton(std::string_view name, QWidget& parent, toolkit::NativeListener& listener);

  // "&" marks the access key, as in the toolkit's captions.
  void SetCaption(const std::string& caption) override;
};

}  // namespace qtset
