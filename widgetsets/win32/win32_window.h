// The Win32 form: a top-level window of our own class. The close box, the system menu
// and Alt+F4 ask the toolkit (the window is never closed by the system itself), and the
// window keeps the keyboard focus among its controls in the toolkit's Tab order.
#pragma once

#include <vector>

#include "widgetsets/win32/win32_control.h"

namespace win32set {

class Win32Window final : public toolkit::NativeWindow, public Win32Native, public Win32Container {
 public:
  Win32Window(std::string_view name, toolkit::NativeListener& listener, HICON big_icon, HICON small_icon);
  ~Win32Window() override;

  // The outer corner on the screen, and the size of the client area.
  void SetName(std::string_view name) override { Rename(name); }
  void SetBounds(const toolkit::Rect& bounds) override;
  void SetEnabled(bool enabled) override;
  void SetVisible(bool visible) override;
  void SetColor(toolkit::Color color) override;
  void SetFont(const toolkit::Font&) override {}  // each control has its own
  void SetCaption(const std::string& caption) override;
  void SetStyle(const toolkit::WindowStyle& style) override;
  void SetTabSequence(const std::vector<toolkit::NativeControl*>& controls) override;
  void Show() override;

  HWND ClientArea() const override { return Handle(); }
  void SetIcons(HICON big_icon, HICON small_icon);

  // Tab and Shift+Tab, and Enter on a push button: true when the key was the window's.
  bool HandleKey(const MSG& message);
  // Gives the focus to the next enabled control after `control` in Tab order, if any.
  void FocusNextAfter(const Win32Native& control);

 private:
  std::optional<LRESULT> HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;
  DWORD Style() const;
  void Place();
  void MoveFocus(bool forward);
  bool TakesFocus(const Win32Native* control) const;
  Win32Native* FirstFocusable() const;

  toolkit::NativeListener& listener_;
  toolkit::Rect bounds_;
  toolkit::WindowStyle style_;
  std::vector<Win32Native*> tab_sequence_;
  HWND last_focus_ = nullptr;  // the control to give the focus back to on activation
  HBRUSH background_ = nullptr;
};

}  // namespace win32set
