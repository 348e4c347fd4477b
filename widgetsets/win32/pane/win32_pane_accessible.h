// What screen readers meet of the pane on Windows through MSAA: an object of the role
// text named "Output" (never its text), read-only and focusable, whose value is the text
// as told (Win32Pane::Told, widgetsets/pane/screen_reader.h: between two batches, the
// text up to the last one's end), with a caret object at the caret as told (OBJID_CARET,
// for magnifiers and braille displays that follow it). The pane raises the value-changed
// event (EVENT_OBJECT_VALUECHANGE) and the caret object's location-changed event with
// each batch of its news, the program's writes at most one a period. MSAA has no text
// to read by unit: a client reads the value whole, and the caret object's box is the
// character's (as one tick writes it) at the caret.
//
// The pane serves these objects for its own WM_GETOBJECT; they read the pane through the
// link it shares with every object it hands out, so that objects a client still holds
// after the pane went answer as the standard object of a window that is gone.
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
// With a batch that wrote: screen readers read the value again.
void RaisePaneValueChanged(HWND pane);
// With a batch that moved the caret.
void RaisePaneCaretMoved(HWND pane);

}  // namespace win32set
