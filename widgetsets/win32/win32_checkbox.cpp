/*
 * Wraps a self-toggling BUTTON window whose checked state lives in the window and is read back
 * from it. Setting the bounds, font or caption ends in Fit, which measures the caption and widens
 * the window as needed. The stored bounds stay as given, so a shorter caption lets the window
 * shrink again.
 */
#include "widgetsets/win32/win32_checkbox.h"

#include <algorithm>

#include "widgetsets/win32/win32_accessible.h"

namespace win32set {

namespace {

// The caption as it is drawn: an access-key marker takes no room, "&&" shows one "&".
std::wstring ShownCaption(const std::wstring& caption) {
  // "&Save" gives "Save" and "A&&B" gives "A&B"; a lone "&" at the very end is kept.
  std::wstring shown;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == L'&' && i + 1 < caption.size()) ++i;
    shown += caption[i];
  }
  return shown;
}

}  // namespace

Win32CheckBox::Win32CheckBox(std::string_view name, HWND parent, toolkit::NativeListener& listener)
    : Win32Control(CreateWindowExW(0, WC_BUTTONW, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 0, 0,
                                   0, parent, nullptr, GetModuleHandleW(nullptr), nullptr),
                   name),
      listener_(listener) {}

void Win32CheckBox::SetBounds(const toolkit::Rect& bounds) {
  Win32Control::SetBounds(bounds);
  Fit();
}

void Win32CheckBox::SetFont(const toolkit::Font& font) {
  Win32Control::SetFont(font);
  Fit();
}

void Win32CheckBox::SetCaption(const std::string& caption) {
  caption_ = Widen(caption);
  if (HWND hwnd = Handle()) SetWindowTextW(hwnd, caption_.c_str());
  Fit();
}

bool Win32CheckBox::Checked() const {
  HWND hwnd = Handle();
  return hwnd != nullptr && SendMessageW(hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Win32CheckBox::SetChecked(bool checked) {
  HWND hwnd = Handle();
  // BM_SETCHECK sends no BN_CLICKED, so a change made here does not reach the listener as a click.
  if (hwnd == nullptr || checked == Checked()) return;
  SendMessageW(hwnd, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  NotifyWinEvent(EVENT_OBJECT_STATECHANGE, hwnd, OBJID_CLIENT, CHILDID_SELF);
}

void Win32CheckBox::OnCommand(WORD code) {
  if (code == BN_CLICKED) {
    // BS_AUTOCHECKBOX has toggled the box before it notifies, so Checked() already gives the new
    // state to the listener.
    if (HWND hwnd = Handle()) NotifyWinEvent(EVENT_OBJECT_STATECHANGE, hwnd, OBJID_CLIENT, CHILDID_SELF);
    listener_.Clicked();
  }
}

std::optional<LRESULT> Win32CheckBox::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_GETOBJECT) return ServeClientObject(Handle(), wparam, lparam, CheckBoxAnswers());
  return std::nullopt;
}

int Win32CheckBox::FittingWidth() const {
  HWND hwnd = Handle();
  if (hwnd == nullptr) return 0;
  const std::wstring shown = ShownCaption(caption_);
  SIZE text{};
  if (HDC dc = GetDC(hwnd)) {
    // A fresh DC holds the system font, so the control's own must be selected or the width would
    // be wrong.
    HGDIOBJ before = SelectObject(dc, Font().Get());
    GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(shown.size()), &text);
    SelectObject(dc, before);
    ReleaseDC(hwnd, dc);
  }
  // The box itself, the gap after it, and room for the focus frame around the caption.
  return GetSystemMetrics(SM_CXMENUCHECK) + 6 + text.cx + 2;
}

// If the caption needs 103 pixels, bounds of 60 are placed as 103 and bounds of 200 stay 200.
void Win32CheckBox::Fit() {
  toolkit::Rect fitted = Bounds();
  fitted.width = std::max(fitted.width, FittingWidth());
  PlaceChild(Handle(), fitted);
}

}  // namespace win32set
