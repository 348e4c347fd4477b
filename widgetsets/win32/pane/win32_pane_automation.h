// What UI Automation clients (Narrator, NVDA in its UI Automation mode, magnifiers) meet
// of a text window of ours (win32_text_window.h: the pane under the memo, the one-line
// field): a provider of our own, served for WM_GETOBJECT's UiaRootObjectId, on top of
// the window's own (its host provider from UiaHostProviderFromHwnd gives the place, focus
// and the rest). The pane is a document, read-only, named "Output" (pane::kReaderName);
// the field is an edit, named by its group box's caption, whose Value pattern takes a new
// value as an edit of its own (SetValue). Neither is named by its text; both are
// focusable, and the AutomationId is the component's name. The Text pattern reads the
// text as the window tells it (the pane: Win32Pane::Told, widgetsets/pane/screen_reader.h,
// between two batches the text up to the last one's end, and the caret and selection of
// the last; the field: as it is) by character (a grapheme cluster), word (where the word
// keys stop), line (the rows as laid out), paragraph, page and document (the whole
// text), with the selection, the caret, the rows in view, a range's boxes on the screen
// and the letters' weight and colour; the Value pattern gives the same text. The window
// raises TextChanged and TextSelectionChanged, only while a client listens: the pane with
// its batches, the field with each edit and move.
//
// Ranges count UTF-16 units. A range a client keeps clamps its ends into the text as told
// when it is used. Every object a client keeps after the window went answers
// UIA_E_ELEMENTNOTAVAILABLE.
//
// The window keeps its TextAutomation, hands it WM_GETOBJECT and tells it of every
// change; the provider reads the window through the link it shares with all it hands out.
//
// Where UIAutomationCore.dll or one of its functions is missing (Windows XP without UI
// Automation), nothing is served here and UI Automation, where there is one, reads the
// window through its MSAA proxy (win32_pane_accessible.h): name, role, states, value and
// the value-changed event, no Text pattern.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>

#include "widgetsets/win32/pane/win32_pane_accessible.h"
#include "widgetsets/win32/pane/win32_uia.h"

namespace win32set {

class TextAutomation {
 public:
  // `functions`: UI Automation's, which the provider calls (uia::Uia(), as the widget set
  // gives them); null, as without UIAutomationCore.dll: nothing is served.
  TextAutomation(TextLink pane, const uia::Functions* functions);
  ~TextAutomation();
  TextAutomation(const TextAutomation&) = delete;
  TextAutomation& operator=(const TextAutomation&) = delete;

  // The answer to WM_GETOBJECT for UI Automation's object; std::nullopt for any other.
  std::optional<LRESULT> Serve(WPARAM wparam, LPARAM lparam);
  // After the text changed.
  void TextChanged();
  // After the caret or the selection moved.
  void SelectionChanged();
  // Before the window goes: clients let go of the provider, and every object they keep
  // answers that the element is gone.
  void Disconnect();

 private:
  // The provider, as UI Automation is given it (a reference for the caller); null where
  // UI Automation is not there or the window has gone.
  IRawElementProviderSimple* Element();
  void Raise(EVENTID event);

  TextLink pane_;
  const uia::Functions* const uia_;
  IRawElementProviderSimple* element_ = nullptr;  // made on first use
};

}  // namespace win32set
