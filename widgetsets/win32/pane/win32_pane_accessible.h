// What screen readers meet of the pane on Windows through MSAA: an object of the role
// text, read-only and focusable, whose value is the whole text, with a caret object at the
// caret (OBJID_CARET, for magnifiers and braille displays that follow it), and an event
// for every change of the text (EVENT_OBJECT_VALUECHANGE), so that a screen reader hears
// each tick's character.
//
// The pane serves these objects for its own WM_GETOBJECT and raises the event after each
// write; they read the pane through the link it shares with every object it hands out,
// so that objects a client still holds after the pane went answer as the standard object
// of a window that is gone.
//
// UI Automation has a provider of its own beside this (PaneAutomation,
// win32_pane_automation.h), with the Text pattern and TextChanged, on the same link. Only
// where UIAutomationCore.dll is missing does UI Automation read the pane through its MSAA
// proxy, from what is served here.
#pragma once

#include <memory>
#include <optional>

#include "widgetsets/win32/win32_api.h"

namespace win32set {

class Win32Pane;

// The pane, shared with every accessible object it hands out; null once the pane is gone.
using PaneLink = std::shared_ptr<Win32Pane*>;

// The answer to WM_GETOBJECT for the pane's window; std::nullopt for objects it does not
// serve (the window's frame, scroll bars), which the window's own procedure gives.
std::optional<LRESULT> ServePaneObject(const PaneLink& pane, WPARAM wparam, LPARAM lparam);
// After every write: screen readers read the value again.
void RaisePaneValueChanged(HWND pane);

}  // namespace win32set
