// What screen readers meet on Windows. Each window of ours answers WM_GETOBJECT itself
// with an accessible object (MSAA's IAccessible, which UI Automation also reads through its
// MSAA proxy): the system's standard object for the window (CreateStdAccessibleObject),
// wrapped, with the answers only we know put in front of it (a check box's checked
// state, a button's role, the dialog's message, the error icon's name; each control may
// give its own, as an edit field its name from its group box). Everything else (place, parent, children, hit testing, the default
// action) is the standard object's. This works on every Windows and under Wine alike;
// the system's property service (IAccPropServices) would name a window too, but Wine
// does not implement it, and it cannot give roles, states or values.
//
// The answers are functions of the window alone, read when a client asks: an object a
// client keeps reads what the window shows now, and one whose window is gone reads the
// standard object's "gone" answers.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "widgetsets/win32/win32_api.h"

namespace win32set {

// Where a function is empty or answers std::nullopt, the standard object answers.
struct AccessibleAnswers {
  std::optional<long> role{};  // ROLE_SYSTEM_*
  std::function<std::optional<std::wstring>(HWND)> name{};
  std::function<std::optional<std::wstring>(HWND)> value{};
  std::function<std::optional<std::wstring>(HWND)> description{};
  // STATE_SYSTEM_* over those every window has (focusable, focused, unavailable, invisible).
  std::function<long(HWND)> state{};
  // The place on the screen; for objects without a standard one (the caret).
  std::function<std::optional<RECT>(HWND)> location{};
  // A new value a client sets (put_accValue): whether it was taken; empty: none is.
  std::function<bool(HWND, std::wstring_view)> set_value{};
};

// The answer to WM_GETOBJECT for the window's client object (`wparam` and `lparam` as the
// message came); std::nullopt for any other object the system is asked for.
std::optional<LRESULT> ServeClientObject(HWND hwnd, WPARAM wparam, LPARAM lparam, const AccessibleAnswers& answers);
// An object of our own with no standard one behind it (the caret), for WM_GETOBJECT's
// `object_id`; std::nullopt for any other object.
std::optional<LRESULT> ServeOwnObject(HWND hwnd, WPARAM wparam, LPARAM lparam, LONG object_id,
                                      const AccessibleAnswers& answers);
// For a window made by a system class without an object of ours (the dialog's icon, text
// and buttons): the window answers WM_GETOBJECT so until it is destroyed.
void ServeClientObjectFor(HWND hwnd, AccessibleAnswers answers);

// The answers for our kinds of control.
AccessibleAnswers PushButtonAnswers();
AccessibleAnswers CheckBoxAnswers();
// A dialog named by its caption, its message read as its description.
AccessibleAnswers DialogAnswers(std::wstring message);
AccessibleAnswers StaticTextAnswers();
AccessibleAnswers GraphicAnswers(std::wstring name);

// A window's caption as it is read aloud (no "&").
std::wstring SpokenCaption(HWND hwnd);
// STATE_SYSTEM_* that every window has: focusable, focused, unavailable, invisible.
long WindowStates(HWND hwnd);

}  // namespace win32set
