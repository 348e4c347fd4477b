#include "widgetsets/win32/pane/win32_pane_accessible.h"

#include <oleacc.h>

#include <string>
#include <string_view>

#include "widgetsets/pane/screen_reader.h"
#include "widgetsets/win32/pane/win32_pane.h"
#include "widgetsets/win32/win32_accessible.h"

namespace win32set {

namespace {

AccessibleAnswers PaneAnswers(const PaneLink& pane) {
  return {.role = ROLE_SYSTEM_TEXT,
          // Never the window's text, which the standard object would give.
          .name = [](HWND) -> std::optional<std::wstring> {
            return std::wstring(pane::kReaderName.begin(), pane::kReaderName.end());
          },
          .value = [pane](HWND) -> std::optional<std::wstring> {
            if (*pane == nullptr) return std::nullopt;
            const std::u16string_view text = (*pane)->ToldText();
            return std::wstring(text.begin(), text.end());
          },
          .state = [](HWND) -> long { return STATE_SYSTEM_READONLY | STATE_SYSTEM_FOCUSABLE; }};
}

AccessibleAnswers CaretAnswers(const PaneLink& pane) {
  return {.role = ROLE_SYSTEM_CARET,
          .state = [](HWND hwnd) -> long { return GetFocus() == hwnd ? 0 : STATE_SYSTEM_INVISIBLE; },
          .location = [pane](HWND hwnd) -> std::optional<RECT> {
            if (*pane == nullptr) return std::nullopt;
            RECT box = (*pane)->CharacterBox((*pane)->Told().caret);
            // A caret one pixel wide before the character, on the screen.
            box.right = box.left + 1;
            MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&box), 2);
            return box;
          }};
}

}  // namespace

std::optional<LRESULT> ServePaneObject(const PaneLink& pane, WPARAM wparam, LPARAM lparam) {
  HWND hwnd = *pane != nullptr ? (*pane)->Handle() : nullptr;
  if (hwnd == nullptr) return std::nullopt;
  if (std::optional<LRESULT> client = ServeClientObject(hwnd, wparam, lparam, PaneAnswers(pane))) return client;
  return ServeOwnObject(hwnd, wparam, lparam, OBJID_CARET, CaretAnswers(pane));
}

void RaisePaneValueChanged(HWND pane) {
  if (pane != nullptr) NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, pane, OBJID_CLIENT, CHILDID_SELF);
}

void RaisePaneCaretMoved(HWND pane) {
  if (pane != nullptr) NotifyWinEvent(EVENT_OBJECT_LOCATIONCHANGE, pane, OBJID_CARET, CHILDID_SELF);
}

}  // namespace win32set
