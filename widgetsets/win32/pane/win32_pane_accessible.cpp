/*
 * Answers MSAA for a text window through sets of callbacks, and raises its two events.
 * ServeTextObject offers a request to the client object first, then to the caret object. The
 * callbacks hold the shared link by value and look through it at each call, so a window that has
 * gone yields no name, value or location instead of a stale pointer.
 */
#include "widgetsets/win32/pane/win32_pane_accessible.h"

#include <oleacc.h>

#include <string>
#include <string_view>

#include "widgetsets/win32/pane/win32_text_window.h"
#include "widgetsets/win32/win32_accessible.h"

namespace win32set {

namespace {

AccessibleAnswers TextAnswers(const TextLink& pane) {
  return {.role = ROLE_SYSTEM_TEXT,
          // Never the window's text, which the standard object would give.
          .name = [pane](HWND) -> std::optional<std::wstring> {
            if (*pane == nullptr) return std::nullopt;
            return (*pane)->ReaderName();
          },
          .value = [pane](HWND) -> std::optional<std::wstring> {
            if (*pane == nullptr) return std::nullopt;
            const std::u16string_view text = (*pane)->ReaderText();
            return std::wstring(text.begin(), text.end());
          },
          .state = [pane](HWND) -> long {
            // A window that has gone counts as read-only.
            const bool editable = *pane != nullptr && (*pane)->Editable();
            return STATE_SYSTEM_FOCUSABLE | (editable ? 0 : STATE_SYSTEM_READONLY);
          },
          .set_value = [pane](HWND, std::wstring_view value) -> bool {
            // wchar_t is 16 bits on Windows, so the UTF-16 units pass through unchanged.
            return *pane != nullptr && (*pane)->ReplaceText(std::u16string_view(
                                           reinterpret_cast<const char16_t*>(value.data()), value.size()));
          }};
}

AccessibleAnswers CaretAnswers(const TextLink& pane) {
  // GetFocus knows only the calling thread's focus, so the state must be asked on the window's
  // thread.
  return {.role = ROLE_SYSTEM_CARET,
          .state = [](HWND hwnd) -> long { return GetFocus() == hwnd ? 0 : STATE_SYSTEM_INVISIBLE; },
          .location = [pane](HWND hwnd) -> std::optional<RECT> {
            if (*pane == nullptr) return std::nullopt;
            RECT box = (*pane)->CharacterBox((*pane)->ReaderCaret());
            // A caret one pixel wide before the character, on the screen.
            box.right = box.left + 1;
            // Both corners go in one call, as a RECT is two POINTs: left 40 and right 41 become
            // 340 and 341 where the client area starts at 300.
            MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&box), 2);
            return box;
          }};
}

}  // namespace

std::optional<LRESULT> ServeTextObject(const TextLink& pane, WPARAM wparam, LPARAM lparam) {
  HWND hwnd = *pane != nullptr ? (*pane)->Handle() : nullptr;
  if (hwnd == nullptr) return std::nullopt;
  if (std::optional<LRESULT> client = ServeClientObject(hwnd, wparam, lparam, TextAnswers(pane))) return client;
  return ServeOwnObject(hwnd, wparam, lparam, OBJID_CARET, CaretAnswers(pane));
}

void RaiseValueChanged(HWND pane) {
  if (pane != nullptr) NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, pane, OBJID_CLIENT, CHILDID_SELF);
}

void RaiseCaretMoved(HWND pane) {
  if (pane != nullptr) NotifyWinEvent(EVENT_OBJECT_LOCATIONCHANGE, pane, OBJID_CARET, CHILDID_SELF);
}

}  // namespace win32set
