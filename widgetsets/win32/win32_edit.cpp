#include "widgetsets/win32/win32_edit.h"

#include "widgetsets/win32/win32_groupbox.h"

namespace win32set {

namespace {

HWND MakeFieldWindow(HWND parent) {
  RegisterFieldClass();
  return CreateWindowExW(WS_EX_CLIENTEDGE, kFieldClass, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 0,
                         0, 0, 0, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

Win32Edit::Win32Edit(std::string_view name, HWND parent, const uia::Functions* automation)
    : Win32Control(MakeFieldWindow(parent), name) {
  HWND hwnd = Handle();
  // Named by the group box it lies in; none elsewhere.
  field_ = std::make_unique<Win32Field>(
      hwnd, [hwnd] { return FrameCaption(hwnd).value_or(std::wstring()); }, automation);
  // The font the control was given before the field was there to take it.
  ApplyFont();
}

Win32Edit::~Win32Edit() {
  // The window outlives the field (the base destroys it): its last messages find none.
  field_.reset();
}

void Win32Edit::NameChanged() { field_->NameChanged(); }

std::optional<LRESULT> Win32Edit::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  return field_ ? field_->HandleMessage(message, wparam, lparam) : std::nullopt;
}

std::string Win32Edit::Text() const { return Utf16ToUtf8(field_->Text()); }

void Win32Edit::SetText(const std::string& text) { field_->SetText(Utf16(text)); }

}  // namespace win32set
