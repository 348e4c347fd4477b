// The Qt edit field: a QLineEdit. Text goes in and out as UTF-8; bytes that are not
// valid UTF-8 are shown, and read back, as U+FFFD.
#pragma once

#include <QLineEdit>
#include <string>
#include <string_view>

#include "widgetsets/qt/qt_control.h"

namespace qtset {

class QtEdit final : public QtControl<toolkit::NativeEdit> {
 public:
  QtEdit(std::string_view name, QWidget& parent)
      : QtControl(new QLineEdit(&parent), name, QPalette::Base, QPalette::Text) {}

  std::string Text() const override {
    const QLineEdit* edit = static_cast<QLineEdit*>(Widget());
    return edit ? edit->text().toStdString() : std::string();
  }
  void SetText(const std::string& text) override {
    if (auto* edit = static_cast<QLineEdit*>(Widget())) edit->setText(QString::fromStdString(text));
  }
};

}  // namespace qtset
