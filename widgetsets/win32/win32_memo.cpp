#include "widgetsets/win32/win32_memo.h"

#include <algorithm>

namespace win32set {

namespace {

HWND MakePaneWindow(HWND parent) {
  RegisterPaneClass();
  // ES_READONLY: the pane is always read-only, and says so to tools that read its style.
  return CreateWindowExW(WS_EX_CLIENTEDGE, kPaneClass, L"",
                         WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | ES_READONLY, 0, 0, 0, 0, parent,
                         nullptr, GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

Win32Memo::Win32Memo(std::string_view name, HWND parent, const uia::Functions* automation)
    : Win32Control(MakePaneWindow(parent), name), pane_(std::make_unique<Win32Pane>(Handle(), automation)) {
  // The font the control was given before the pane was there to take it.
  ApplyFont();
}

Win32Memo::~Win32Memo() {
  // The window outlives the pane (the base destroys it): its last messages find none.
  pane_.reset();
}

std::optional<LRESULT> Win32Memo::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  return pane_ ? pane_->HandleMessage(message, wparam, lparam) : std::nullopt;
}

void Win32Memo::SetText(const std::string& text) { pane_->SetText(Utf16(text)); }

void Win32Memo::AppendText(std::string_view tail) {
  if (!tail.empty()) pane_->Append(Utf16(tail));
}

void Win32Memo::SetCaret(std::size_t offset) {
  const std::size_t at = std::min(offset, pane_->Text().size());
  pane_->FollowWrites(at);
}

void Win32Memo::SetWordWrap(bool wrap) { pane_->SetWordWrap(wrap); }

}  // namespace win32set
