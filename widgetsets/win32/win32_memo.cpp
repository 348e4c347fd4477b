#include "widgetsets/win32/win32_memo.h"

#include <algorithm>

#include "toolkit/exceptions.h"
#include "widgetsets/win32/win32_edit.h"

namespace win32set {

namespace {

// Always read-only: the toolkit never reads a memo's text back, so the user's keys must
// not change it.
DWORD MemoStyle(bool wrap) {
  DWORD style = WS_CHILD | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_NOHIDESEL | ES_READONLY;
  if (!wrap) style |= ES_AUTOHSCROLL;
  return style;
}

HWND MakeMemoWindow(HWND parent, DWORD style) {
  HWND hwnd = CreateWindowExW(WS_EX_CLIENTEDGE, WC_EDITW, L"", style, 0, 0, 0, 0, parent, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  // A multi-line EDIT holds as much as memory allows instead of its default 32 KB.
  if (hwnd != nullptr) SendMessageW(hwnd, EM_SETLIMITTEXT, 0, 0);
  return hwnd;
}

}  // namespace

Win32Memo::Win32Memo(std::string_view name, HWND parent)
    : Win32Control(MakeMemoWindow(parent, MemoStyle(true) | WS_VISIBLE), name) {}

std::size_t Win32Memo::Length() const {
  HWND hwnd = Handle();
  return hwnd ? static_cast<std::size_t>(std::max(GetWindowTextLengthW(hwnd), 0)) : 0;
}

std::size_t Win32Memo::Caret() const {
  HWND hwnd = Handle();
  if (hwnd == nullptr) return 0;
  DWORD start = 0;
  DWORD end = 0;
  SendMessageW(hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return end;
}

void Win32Memo::Select(std::size_t offset, bool scroll) {
  HWND hwnd = Handle();
  if (hwnd == nullptr) return;
  const auto at = static_cast<WPARAM>(std::min(offset, Length()));
  SendMessageW(hwnd, EM_SETSEL, at, static_cast<LPARAM>(at));
  if (scroll) SendMessageW(hwnd, EM_SCROLLCARET, 0, 0);
}

void Win32Memo::SetText(const std::string& text) {
  HWND hwnd = Handle();
  if (hwnd == nullptr) return;
  const std::size_t caret = Caret();
  SetWindowTextW(hwnd, Widen(text).c_str());
  Select(caret, false);
  accessibility_.TextChanged();
}

void Win32Memo::AppendText(std::string_view tail) {
  HWND hwnd = Handle();
  if (hwnd == nullptr || tail.empty()) return;
  const std::size_t caret = Caret();
  const auto end = static_cast<WPARAM>(Length());
  SendMessageW(hwnd, EM_SETSEL, end, static_cast<LPARAM>(end));
  // EM_REPLACESEL writes into a read-only EDIT too: only the user is kept out.
  SendMessageW(hwnd, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(Widen(tail).c_str()));
  Select(caret, false);
  accessibility_.TextChanged();
}

void Win32Memo::SetCaret(std::size_t offset) { Select(offset, true); }

void Win32Memo::SetWordWrap(bool wrap) {
  HWND old_window = Handle();
  if (wrap == wrap_ || old_window == nullptr) {
    wrap_ = wrap;
    return;
  }
  const auto kept = static_cast<DWORD>(GetWindowLongPtrW(old_window, GWL_STYLE)) & (WS_VISIBLE | WS_DISABLED);
  HWND new_window = MakeMemoWindow(GetParent(old_window), MemoStyle(wrap) | kept);
  // The old window stays, with its wrapping and everything in it, and says so.
  if (new_window == nullptr) throw toolkit::EOutOfResources("the system made no window for a control");
  wrap_ = wrap;
  // The text goes over whole, UTF-16 as it is, and the caret with it.
  const int length = GetWindowTextLengthW(old_window);
  std::wstring text(static_cast<std::size_t>(std::max(length, 0)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(std::max(GetWindowTextW(old_window, text.data(), length + 1), 0)));
  const std::size_t caret = Caret();
  const bool had_focus = GetFocus() == old_window;
  RECT place;
  GetWindowRect(old_window, &place);
  MapWindowPoints(nullptr, GetParent(old_window), reinterpret_cast<POINT*>(&place), 2);
  SetWindowPos(new_window, old_window, place.left, place.top, place.right - place.left, place.bottom - place.top,
               SWP_NOACTIVATE);
  SetWindowTextW(new_window, text.c_str());
  Attach(new_window);
  ApplyFont();
  Select(caret, true);
  if (had_focus) SetFocus(new_window);
  DestroyWindow(old_window);
}

std::optional<LRESULT> Win32Memo::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_GETOBJECT) return accessibility_.Serve(wparam, lparam);
  return std::nullopt;
}

std::wstring Win32Memo::PaneText() const {
  HWND hwnd = Handle();
  if (hwnd == nullptr) return {};
  const int length = GetWindowTextLengthW(hwnd);
  std::wstring text(static_cast<std::size_t>(std::max(length, 0)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(std::max(GetWindowTextW(hwnd, text.data(), length + 1), 0)));
  return text;
}

std::optional<RECT> Win32Memo::CharacterBox(std::size_t offset) const {
  HWND hwnd = Handle();
  if (hwnd == nullptr) return std::nullopt;
  TEXTMETRICW metrics{};
  if (HDC dc = GetDC(hwnd)) {
    HGDIOBJ before = SelectObject(dc, Font().Get());
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, before);
    ReleaseDC(hwnd, dc);
  }
  // The EDIT gives no place for the end of its text: one character's width after the last.
  const std::size_t length = Length();
  const bool at_end = offset >= length;
  if (at_end && length == 0) return RECT{1, 1, 1 + metrics.tmAveCharWidth, 1 + metrics.tmHeight};
  const auto place = static_cast<DWORD>(SendMessageW(hwnd, EM_POSFROMCHAR, at_end ? length - 1 : offset, 0));
  if (place == 0xFFFFFFFF) return std::nullopt;
  const int left = static_cast<short>(LOWORD(place)) + (at_end ? metrics.tmAveCharWidth : 0);
  const int top = static_cast<short>(HIWORD(place));
  return RECT{left, top, left + metrics.tmAveCharWidth, top + metrics.tmHeight};
}

}  // namespace win32set
