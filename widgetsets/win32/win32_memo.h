// The Win32 memo: our own pane (win32_pane.h), which keeps the content exactly as written
// (UTF-16, caret in the same units) and lays out only what a write adds. Word wrap is
// switched in the same window. Screen readers meet the pane through PaneAccessibility
// (win32_pane_accessible.h), which the pane hands its WM_GETOBJECT and every write.
#pragma once

#include <memory>

#include "widgetsets/win32/win32_control.h"
#include "widgetsets/win32/win32_pane.h"
#include "widgetsets/win32/win32_pane_accessible.h"

namespace win32set {

class Win32Memo final : public Win32Control<toolkit::NativeMemo>, private AccessiblePane {
 public:
  Win32Memo(std::string_view name, HWND parent);
  ~Win32Memo() override;

  void SetText(const std::string& text) override;
  // Adds the tail at the end of the pane; the caret keeps its offset.
  void AppendText(std::string_view tail) override;
  void SetCaret(std::size_t offset) override;
  void SetWordWrap(bool wrap) override;

  std::size_t Caret() const;
  bool WordWrap() const { return pane_->WordWrap(); }
  Win32Pane& Pane() { return *pane_; }

 private:
  std::optional<LRESULT> HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;

  HWND PaneWindow() const override { return Handle(); }
  std::wstring PaneText() const override;
  std::size_t PaneCaret() const override { return Caret(); }
  std::optional<RECT> CharacterBox(std::size_t offset) const override;

  // Made before the pane and gone after it: the pane's last messages may still ask it.
  PaneAccessibility accessibility_{*this};
  std::unique_ptr<Win32Pane> pane_;
};

}  // namespace win32set
