// What screen readers meet through MSAA of a text window of ours (win32_text_window.h):
// the pane under the memo and the one-line field. Either is an object of the role text,
// named by its owner (the pane "Output", the field its group box's caption; never its
// text), focusable, whose value is the text as told (the pane: Win32Pane::Told,
// widgetsets/pane/screen_reader.h, between two batches the text up to the last one's
// end; the field: all it holds), with a caret object at the caret as told (OBJID_CARET,
// for magnifiers and braille displays that follow it). The pane is read-only; the field
// takes a new value (put_accValue) as an edit of its own. Each raises the value-changed
// event (EVENT_OBJECT_VALUECHANGE) and the caret object's location-changed event: the
// pane with each batch of its news, the program's writes at most one a period; the field
// with each edit and move. MSAA has no text to read by unit: a client reads the value
// whole, and the caret object's box is the character's at the caret.
//
// The window serves these objects for its own WM_GETOBJECT; they read it through the
// link it shares with every object it hands out, so that objects a client still holds
// after the window went answer as the standard object of a window that is gone.
//
// UI Automation has a provider of its own beside this (TextAutomation,
// win32_pane_automation.h), with the Text pattern and TextChanged, on the same link. Only
// where UIAutomationCore.dll is missing does UI Automation read the window through its
// MSAA proxy, from what is served here.
#pragma once

#include <memory>
#include <optional>

#include "widgetsets/win32/win32_api.h"

namespace win32set {

class Win32TextWindow;

// The window, shared with every accessible object it hands out; null once it is gone.
using TextLink = std::shared_ptr<Win32TextWindow*>;

// The answer to WM_GETOBJECT for the window; std::nullopt for objects it does not serve
// (the window's frame, scroll bars), which the window's own procedure gives.
std::optional<LRESULT> ServeTextObject(const TextLink& window, WPARAM wparam, LPARAM lparam);
// With what wrote: screen readers read the value again.
void RaiseValueChanged(HWND window);
// With what moved the caret.
void RaiseCaretMoved(HWND window);

}  // namespace win32set
