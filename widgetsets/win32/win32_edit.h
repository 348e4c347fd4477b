// The Win32 one-line edit field: the toolkit's NativeEdit on our own field
// (pane/win32_field.h), which holds any length, scrolls sideways and costs what is in
// view. For screen readers it is an editable text field whose value is its text; in a
// group box it is named by the box's caption (FrameCaption, win32_groupbox.h), read when
// asked, so it follows every new caption. The edit turns the toolkit's UTF-8 into the
// field's UTF-16 and back.
#pragma once

#include <memory>

#include "widgetsets/win32/pane/win32_field.h"
#include "widgetsets/win32/win32_control.h"

namespace win32set {

class Win32Edit final : public Win32Control<toolkit::NativeEdit> {
 public:
  // `automation`: UI Automation's functions for the field's provider (Win32WidgetSet's).
  Win32Edit(std::string_view name, HWND parent, const uia::Functions* automation);
  ~Win32Edit() override;

  std::string Text() const override;
  void SetText(const std::string& text) override;

  // Tells screen readers that the name has changed (the group box's caption).
  void NameChanged();

  Win32Field& Field() { return *field_; }

 private:
  std::optional<LRESULT> HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;

  std::unique_ptr<Win32Field> field_;
};

}  // namespace win32set
