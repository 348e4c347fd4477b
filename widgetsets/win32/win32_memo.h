// The Win32 memo: the toolkit's NativeMemo on our own pane (pane/win32_pane.h), which
// keeps the content exactly as written (UTF-16, caret in the same units), lays out only
// what a write adds, switches word wrap in the same window and is what screen readers
// read. The memo turns the toolkit's UTF-8 into the pane's UTF-16.
#pragma once

#include <memory>

#include "widgetsets/win32/pane/win32_pane.h"
#include "widgetsets/win32/win32_control.h"

namespace win32set {

class Win32Memo final : public Win32Control<toolkit::NativeMemo> {
 public:
  // `automation`: UI Automation's functions for the pane's provider (Win32WidgetSet's).
  Win32Memo(std::string_view name, HWND parent, const uia::Functions* automation);
  ~Win32Memo() override;

  void SetText(const std::string& text) override;
  // Adds the tail at the end of the pane; the caret keeps its offset.
  void AppendText(std::string_view tail) override;
  void SetCaret(std::size_t offset) override;
  void SetWordWrap(bool wrap) override;

  std::size_t Caret() const { return pane_->Caret(); }
  bool WordWrap() const { return pane_->WordWrap(); }
  Win32Pane& Pane() { return *pane_; }

 private:
  std::optional<LRESULT> HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;

  std::unique_ptr<Win32Pane> pane_;
};

}  // namespace win32set
