// The Win32 memo: our own pane (pane/win32_pane.h), which keeps the content exactly as
// written (UTF-16, caret in the same units) and lays out only what a write adds. Word wrap
// is switched in the same window. Screen readers meet the pane through PaneAutomation (UI
// Automation, pane/win32_pane_automation.h) and PaneAccessibility (MSAA,
// pane/win32_pane_accessible.h), which the pane hands its WM_GETOBJECT and every change.
#pragma once

#include <memory>

#include "widgetsets/win32/win32_control.h"
#include "widgetsets/win32/pane/win32_pane.h"
#include "widgetsets/win32/pane/win32_pane_accessible.h"
#include "widgetsets/win32/pane/win32_pane_automation.h"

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
  PaneAutomation& Automation() { return automation_; }

 private:
  std::optional<LRESULT> HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;

  HWND PaneWindow() const override { return Handle(); }
  std::u16string_view PaneText() const override { return pane_->Text(); }
  std::size_t PaneCaret() const override { return pane_->Caret(); }
  std::size_t PaneAnchor() const override { return pane_->Anchor(); }
  std::optional<RECT> CharacterBox(std::size_t offset) const override;
  std::pair<std::size_t, std::size_t> UnitAt(std::size_t offset, pane::ReadingUnit unit) const override {
    return pane_->UnitAt(offset, unit);
  }
  std::pair<std::size_t, std::size_t> VisibleText() const override { return pane_->VisibleText(); }
  std::vector<RECT> TextBoxes(std::size_t start, std::size_t end) const override {
    return pane_->TextBoxes(start, end);
  }
  std::size_t OffsetAt(POINT point) const override { return pane_->OffsetAt(point); }
  int FontWeight() const override { return pane_->FontWeight(); }
  COLORREF TextColor() const override { return pane_->TextColor(); }
  void SelectText(std::size_t anchor, std::size_t caret) override { pane_->SetSelection(anchor, caret); }
  void ShowText(std::size_t offset) override { pane_->Show(offset); }

  // Made before the pane and gone after it: the pane's last messages may still ask them.
  PaneAccessibility accessibility_{*this};
  PaneAutomation automation_{*this};
  std::unique_ptr<Win32Pane> pane_;
};

}  // namespace win32set
