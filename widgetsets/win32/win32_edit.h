// The Win32 one-line edit field: an EDIT window that scrolls sideways and holds any
// length. In a group box it is named for screen readers by the box's caption, read when
// asked (win32_accessible.h), so it follows every new caption.
#pragma once

#include "widgetsets/win32/win32_control.h"

namespace win32set {

class Win32Edit final : public Win32Control<toolkit::NativeEdit> {
 public:
  Win32Edit(std::string_view name, HWND parent);

  std::string Text() const override;
  void SetText(const std::string& text) override;

  // Tells screen readers that the name has changed (the group box's caption).
  void NameChanged();

 private:
  std::optional<LRESULT> HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;
};

// A window's whole text as UTF-8.
std::string WindowText(HWND hwnd);

}  // namespace win32set
