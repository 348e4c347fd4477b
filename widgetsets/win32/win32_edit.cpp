#include "widgetsets/win32/win32_edit.h"

#include <oleacc.h>

#include "widgetsets/win32/win32_accessible.h"
#include "widgetsets/win32/win32_groupbox.h"

namespace win32set {

namespace {

// A text field named by the caption of the group box it lies in (none elsewhere).
AccessibleAnswers FieldAnswers() {
  return {.role = ROLE_SYSTEM_TEXT, .name = &FrameCaption, .value = [](HWND hwnd) -> std::optional<std::wstring> {
            return Widen(WindowText(hwnd));
          }};
}

}  // namespace

Win32Edit::Win32Edit(std::string_view name, HWND parent)
    : Win32Control(CreateWindowExW(WS_EX_CLIENTEDGE, WC_EDITW, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL,
                                   0, 0, 0, 0, parent, nullptr, GetModuleHandleW(nullptr), nullptr),
                   name) {
  // The one-line field holds as much as the user pastes, not the 32,767 characters of old.
  if (HWND hwnd = Handle()) SendMessageW(hwnd, EM_SETLIMITTEXT, 0, 0);
}

void Win32Edit::NameChanged() {
  if (HWND hwnd = Handle()) NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, hwnd, OBJID_CLIENT, CHILDID_SELF);
}

std::optional<LRESULT> Win32Edit::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_GETOBJECT) return ServeClientObject(Handle(), wparam, lparam, FieldAnswers());
  return std::nullopt;
}

std::string Win32Edit::Text() const { return WindowText(Handle()); }

void Win32Edit::SetText(const std::string& text) {
  if (HWND hwnd = Handle()) SetWindowTextW(hwnd, Widen(text).c_str());
}

}  // namespace win32set
