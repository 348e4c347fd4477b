#include "widgetsets/win32/pane/win32_pane_accessible.h"

#include <oleacc.h>

#include "widgetsets/win32/win32_accessible.h"

namespace win32set {

namespace {

using Link = std::shared_ptr<AccessiblePane*>;

AccessibleAnswers PaneAnswers(const Link& pane) {
  return {.role = ROLE_SYSTEM_TEXT,
          .value = [pane](HWND) -> std::optional<std::wstring> {
            if (*pane == nullptr) return std::nullopt;
            const std::u16string_view text = (*pane)->PaneText();
            return std::wstring(text.begin(), text.end());
          },
          .state = [](HWND) -> long { return STATE_SYSTEM_READONLY | STATE_SYSTEM_FOCUSABLE; }};
}

AccessibleAnswers CaretAnswers(const Link& pane) {
  return {.role = ROLE_SYSTEM_CARET,
          .state = [](HWND hwnd) -> long { return GetFocus() == hwnd ? 0 : STATE_SYSTEM_INVISIBLE; },
          .location = [pane](HWND hwnd) -> std::optional<RECT> {
            if (*pane == nullptr) return std::nullopt;
            std::optional<RECT> box = (*pane)->CharacterBox((*pane)->PaneCaret());
            if (!box) return std::nullopt;
            // A caret one pixel wide before the character, on the screen.
            box->right = box->left + 1;
            MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&*box), 2);
            return box;
          }};
}

}  // namespace

PaneAccessibility::PaneAccessibility(AccessiblePane& pane) : pane_(std::make_shared<AccessiblePane*>(&pane)) {}

PaneAccessibility::~PaneAccessibility() { *pane_ = nullptr; }

std::optional<LRESULT> PaneAccessibility::Serve(WPARAM wparam, LPARAM lparam) const {
  HWND hwnd = (*pane_)->PaneWindow();
  if (hwnd == nullptr) return std::nullopt;
  if (std::optional<LRESULT> client = ServeClientObject(hwnd, wparam, lparam, PaneAnswers(pane_))) return client;
  return ServeOwnObject(hwnd, wparam, lparam, OBJID_CARET, CaretAnswers(pane_));
}

void PaneAccessibility::TextChanged() const {
  if (HWND hwnd = (*pane_)->PaneWindow()) NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, hwnd, OBJID_CLIENT, CHILDID_SELF);
}

}  // namespace win32set
