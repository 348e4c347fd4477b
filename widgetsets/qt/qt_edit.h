// The Qt edit field: a QLineEdit that holds whatever is typed, pasted or written into it,
// however long (not QLineEdit's 32,767 UTF-16 units). Text goes in and out as UTF-8;
// bytes that are not valid UTF-8 are shown, and read back, as U+FFFD. A field in a group
// box takes the box's caption as its accessible name (qt_groupbox.h).
#pragma once

#include <QLineEdit>
#include <string>
#include <string_view>

#include "widgetsets/qt/qt_control.h"

namespace qtset {

class QtEdit final : public QtControl<toolkit::NativeEdit> {
 public:
  QtEdit(std::string_view name, QWidget& parent);

  std::string Text() const override;
  void SetText(const std::string& text) override;
};

}  // namespace qtset
