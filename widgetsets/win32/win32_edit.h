// The Win32 one-line edit field: an EDIT window that scrolls sideways and holds any
// length. For screen readers it is a text field whose value is its text; in a group box
// it is named by the box's caption (FrameCaption, win32_groupbox.h), read when asked, so
// it follows every new caption.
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

}  // namespace win32set
