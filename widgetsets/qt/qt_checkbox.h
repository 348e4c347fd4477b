// The Qt check box. Only the user's toggles report a click; SetChecked does not. Like
// the toolkit's check box, its width follows its caption: it grows to show the whole
// caption when the width it is given is too small for it. Focused, Space toggles it; the
// arrow keys do nothing on it.
#pragma once

#include <QCheckBox>
#include <QKeyEvent>
#include <string>
#include <string_view>

#include "widgetsets/qt/qt_control.h"

namespace qtset {

class CheckBoxWidget final : public QCheckBox {
 public:
  explicit CheckBoxWidget(QWidget* parent) : QCheckBox(parent) {}

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

class QtCheckBox final : public QtControl<toolkit::NativeCheckBox> {
 public:
  QtCheckBox(std::string_view name, QWidget& parent, toolkit::NativeListener& listener);

  void SetBounds(const toolkit::Rect& bounds) override;
  void SetFont(const toolkit::Font& font) override;
  void SetCaption(const std::string& caption) override;
  bool Checked() const override;
  void SetChecked(bool checked) override;

 private:
  QCheckBox* Box() const { return static_cast<QCheckBox*>(Widget()); }
  void ApplyBounds();

  toolkit::Rect bounds_;
};

}  // namespace qtset
