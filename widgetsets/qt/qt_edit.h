// The Qt edit field: our own field (qt_field.h) that holds whatever is typed, pasted or
// written into it, however long. Text goes in and out as UTF-8; bytes that are not valid
// UTF-8 are shown, and read back, as U+FFFD. A field in a group box takes the box's
// caption as its accessible name (qt_groupbox.h).
#pragma once

#include <string>
#include <string_view>

#include "widgetsets/qt/qt_control.h"
#include "widgetsets/qt/qt_field.h"

namespace qtset {

class QtEdit final : public QtControl<toolkit::NativeEdit> {
 public:
  QtEdit(std::string_view name, QWidget& parent);

  // One conversion of the text as it is (a composition left out).
  std::string Text() const override;
  void SetText(const std::string& text) override;

 private:
  QtField* Field() const { return static_cast<QtField*>(Widget()); }
};

}  // namespace qtset
