// The Win32 push button: a BUTTON window. Its click (mouse, Space, or Enter through the
// window's key handling) reaches the toolkit as Clicked. Screen readers meet a push
// button named by its caption (win32_accessible.h).
#pragma once

#include "widgetsets/win32/win32_control.h"

namespace win32set {

class Win32Button final : public Win32Control<toolkit::NativeButton> {
 public:
  Win32Button(std::string_view name, HWND parent, toolkit::NativeListener& listener);

  void SetCaption(const std::string& caption) override;
  void OnCommand(WORD code) override;

 private:
  std::optional<LRESULT> HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;

  toolkit::NativeListener& listener_;
};

}  // namespace win32set
