// The Qt memo: our own pane (qt_pane.h), which keeps the content exactly as written and
// lays out only what a write adds.
#pragma once

#include <QString>
#include <cstddef>
#include <string>
#include <string_view>

#include "widgetsets/qt/qt_control.h"
#include "widgetsets/qt/qt_pane.h"

namespace qtset {

class QtMemo final : public QtControl<toolkit::NativeMemo> {
 public:
  QtMemo(std::string_view name, QWidget& parent);

  void SetText(const std::string& text) override;
  // Adds the tail at the end of the pane; the rest of it is left alone.
  void AppendText(std::string_view tail) override;
  void SetCaret(std::size_t offset) override;
  void SetWordWrap(bool wrap) override;

  // The content exactly as written.
  QString Content() const;
  // The caret's offset in the content, in UTF-16 units.
  std::size_t Caret() const;

 private:
  QtPane* Pane() const { return static_cast<QtPane*>(Widget()); }
};

}  // namespace qtset
