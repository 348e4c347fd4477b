// The Win32 group box: a BUTTON window with BS_GROUPBOX draws the frame and caption,
// and a window of our own inside it, below the caption, is the client area that holds
// the controls and hears their notifications (a BS_GROUPBOX passes none on). Its caption
// names the edit fields and the pane inside it for screen readers (FrameCaption).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "widgetsets/win32/win32_control.h"

namespace win32set {

class Win32ClientArea;

class Win32GroupBox final : public Win32Control<toolkit::NativeGroupBox>, public Win32Container {
 public:
  // Where the client area lies inside the frame.
  static constexpr int kClientLeft = 2;
  static constexpr int kClientTop = 16;
  static constexpr int kClientRight = 2;
  static constexpr int kClientBottom = 2;

  Win32GroupBox(std::string_view name, HWND parent);
  ~Win32GroupBox() override;

  void SetBounds(const toolkit::Rect& bounds) override;
  void SetCaption(const std::string& caption) override;
  HWND ClientArea() const override;

 private:
  std::optional<LRESULT> HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;

  std::unique_ptr<Win32ClientArea> client_;
};

// The caption of the group box a control lies in, as it is read aloud (no "&"); none
// where it lies in no group box.
std::optional<std::wstring> FrameCaption(HWND control);

}  // namespace win32set
