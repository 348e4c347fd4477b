#include "widgetsets/win32/win32_edit.h"

#include "toolkit/caption.h"
#include "widgetsets/win32/win32_accessible.h"
#include "widgetsets/win32/win32_groupbox.h"

namespace win32set {

std::string WindowText(HWND hwnd) {
  if (hwnd == nullptr) return {};
  const int length = GetWindowTextLengthW(hwnd);
  if (length <= 0) return {};
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(hwnd, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(std::max(copied, 0)));
  return Narrow(text);
}

Win32Edit::Win32Edit(std::string_view name, HWND parent)
    : Win32Control(CreateWindowExW(WS_EX_CLIENTEDGE, WC_EDITW, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL,
                                   0, 0, 0, 0, parent, nullptr, GetModuleHandleW(nullptr), nullptr),
                   name) {
  // The one-line field holds as much as the user pastes, not the 32,767 characters of old.
  if (HWND hwnd = Handle()) SendMessageW(hwnd, EM_SETLIMITTEXT, 0, 0);
  NameAfterFrame();
}

Win32Edit::~Win32Edit() { Unname(); }

bool Win32Edit::NameAfterFrame() {
  HWND hwnd = Handle();
  HWND area = hwnd ? GetParent(hwnd) : nullptr;
  HWND frame = area ? GetParent(area) : nullptr;
  const auto* box = dynamic_cast<const Win32GroupBox*>(Win32Native::FromHandle(frame));
  if (box == nullptr || box->ClientArea() != area) return false;
  named_ = SetAccessibleName(hwnd, Widen(toolkit::WithoutAccessKey(WindowText(frame)))) || named_;
  return named_;
}

void Win32Edit::Unname() {
  if (named_) ClearAccessibleName(Handle());
  named_ = false;
}

std::optional<LRESULT> Win32Edit::HandleMessage(UINT message, WPARAM, LPARAM) {
  // Going with its parent, before the object does.
  if (message == WM_DESTROY) Unname();
  return std::nullopt;
}

std::string Win32Edit::Text() const { return WindowText(Handle()); }

void Win32Edit::SetText(const std::string& text) {
  if (HWND hwnd = Handle()) SetWindowTextW(hwnd, Widen(text).c_str());
}

}  // namespace win32set
