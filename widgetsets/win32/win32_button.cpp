/*
 * Wraps a system BUTTON window as the toolkit's push button: captions go down to the window as
 * UTF-16, and a click returns as a WM_COMMAND to the parent, which has to pass it through
 * ForwardToChild before OnCommand can tell the listener.
 */
#include "widgetsets/win32/win32_button.h"

#include "widgetsets/win32/win32_accessible.h"

namespace win32set {

Win32Button::Win32Button(std::string_view name, HWND parent, toolkit::NativeListener& listener)
    : Win32Control(CreateWindowExW(0, WC_BUTTONW, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 0, 0,
                                   parent, nullptr, GetModuleHandleW(nullptr), nullptr),
                   name),
      listener_(listener) {}

void Win32Button::SetCaption(const std::string& caption) {
  if (HWND hwnd = Handle()) SetWindowTextW(hwnd, Widen(caption).c_str());
}

void Win32Button::OnCommand(WORD code) {
  if (code == BN_CLICKED) listener_.Clicked();
}

std::optional<LRESULT> Win32Button::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_GETOBJECT) return ServeClientObject(Handle(), wparam, lparam, PushButtonAnswers());
  return std::nullopt;
}

}  // namespace win32set
