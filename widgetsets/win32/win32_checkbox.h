// The Win32 check box: a BUTTON window with BS_AUTOCHECKBOX. The user's toggle reaches
// the toolkit as Clicked; the box widens to fit its caption in its font, as an
// auto-sized check box does. Screen readers meet a check button with its checked state
// (win32_accessible.h).
#pragma once

#include "widgetsets/win32/win32_control.h"

namespace win32set {

class Win32CheckBox final : public Win32Control<toolkit::NativeCheckBox> {
 public:
  Win32CheckBox(std::string_view name, HWND parent, toolkit::NativeListener& listener);

  void SetBounds(const toolkit::Rect& bounds) override;
  void SetFont(const toolkit::Font& font) override;
  void SetCaption(const std::string& caption) override;
  bool Checked() const override;
  void SetChecked(bool checked) override;
  void OnCommand(WORD code) override;

 private:
  std::optional<LRESULT> HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;
  // The width the box and its caption need.
  int FittingWidth() const;
  void Fit();

  toolkit::NativeListener& listener_;
  std::wstring caption_;
};

}  // namespace win32set
