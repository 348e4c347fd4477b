// The Win32 one-line edit field: an EDIT window that scrolls sideways and holds any
// length. In a group box it takes the box's caption as its accessible name
// (win32_accessible.h), and every new caption.
#pragma once

#include "widgetsets/win32/win32_control.h"

namespace win32set {

class Win32Edit final : public Win32Control<toolkit::NativeEdit> {
 public:
  Win32Edit(std::string_view name, HWND parent);
  ~Win32Edit() override;

  std::string Text() const override;
  void SetText(const std::string& text) override;

  // Takes the caption of the group box it lies in as its name; false where it lies in
  // none, or the system takes no names.
  bool NameAfterFrame();

 private:
  std::optional<LRESULT> HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;
  void Unname();

  bool named_ = false;
};

// A window's whole text as UTF-8.
std::string WindowText(HWND hwnd);

}  // namespace win32set
