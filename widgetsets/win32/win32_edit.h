// The Win32 one-line edit field: an EDIT window that scrolls sideways.
#pragma once

#include "widgetsets/win32/win32_control.h"

namespace win32set {

class Win32Edit final : public Win32Control<toolkit::NativeEdit> {
 public:
  Win32Edit(std::string_view name, HWND parent);

  std::string Text() const override;
  void SetText(const std::string& text) override;
};

// A window's whole text as UTF-8.
std::string WindowText(HWND hwnd);

}  // namespace win32set
