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

// What the pane tells and asks of screen readers, passed on to UI Automation's provider
// and MSAA's accessible object.
class ScreenReaders final : public PaneObserver {
 public:
  ScreenReaders(const PaneAccessibility& accessibility, PaneAutomation& automation)
      : accessibility_(accessibility), automation_(automation) {}
  std::optional<LRESULT> GetObject(WPARAM wparam, LPARAM lparam) override {
    if (std::optional<LRESULT> served = automation_.Serve(wparam, lparam)) return served;
    return accessibility_.Serve(wparam, lparam);
  }
  void TextInserted(std::size_t, std::size_t) override { TextReplaced(); }
  void TextReplaced() override {
    accessibility_.TextChanged();
    automation_.TextChanged();
  }
  void SelectionChanged() override { automation_.SelectionChanged(); }
  void WindowDestroyed() override { automation_.Disconnect(); }

 private:
  const PaneAccessibility& accessibility_;
  PaneAutomation& automation_;
};

std::u16string Utf16(std::string_view text) {
  const std::wstring wide = Widen(text);
  return std::u16string(wide.begin(), wide.end());
}

}  // namespace

Win32Memo::Win32Memo(std::string_view name, HWND parent)
    : Win32Control(MakePaneWindow(parent), name), pane_(std::make_unique<Win32Pane>(Handle())) {
  // The font the control was given before the pane was there to take it.
  ApplyFont();
  pane_->SetAccessibility(std::make_unique<ScreenReaders>(accessibility_, automation_));
}

std::optional<RECT> Win32Memo::CharacterBox(std::size_t offset) const {
  if (!pane_) return std::nullopt;
  return pane_->CharacterBox(offset);
}

Win32Memo::~Win32Memo() {
  // UI Automation's clients let go while the window is still there; the window outlives
  // the pane (the base destroys it): its last messages find none.
  automation_.Disconnect();
  pane_.reset();
}

std::optional<LRESULT> Win32Memo::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  return pane_ ? pane_->HandleMessage(message, wparam, lparam) : std::nullopt;
}

std::size_t Win32Memo::Caret() const { return pane_->Caret(); }

void Win32Memo::SetText(const std::string& text) { pane_->SetText(Utf16(text)); }

void Win32Memo::AppendText(std::string_view tail) {
  if (!tail.empty()) pane_->Append(Utf16(tail));
}

void Win32Memo::SetCaret(std::size_t offset) {
  const std::size_t at = std::min(offset, pane_->Text().size());
  pane_->SetSelection(at, at);
  pane_->ShowCaret();
}

void Win32Memo::SetWordWrap(bool wrap) { pane_->SetWordWrap(wrap); }

}  // namespace win32set
