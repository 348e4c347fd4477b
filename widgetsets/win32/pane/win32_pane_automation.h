// What UI Automation clients (Narrator, NVDA in its UI Automation mode, magnifiers) meet
// of the pane: a provider of our own, served for WM_GETOBJECT's UiaRootObjectId, on top of
// the window's own (its host provider from UiaHostProviderFromHwnd gives the place, focus
// and the rest). It is a document (see ControlType in the source), read-only, focusable,
// named "Output" (pane::kReaderName, never its text), and its AutomationId is the
// component's name. Its Text pattern reads the pane as told (Win32Pane::Told,
// widgetsets/pane/screen_reader.h: between two batches, the text up to the last one's
// end, and the caret and selection of the last) by character (a character as one tick
// writes it: a grapheme cluster), word (where the word keys stop), line (the rows as
// laid out), paragraph, page and document (the whole text), with the selection, the
// caret, the rows in view, a range's boxes on the screen and the letters' weight and
// colour; its Value pattern gives the text as told, read-only. The pane raises
// TextChanged with each batch that wrote and with Clean, TextSelectionChanged with each
// that moved the caret or the selection, both only while a client listens.
//
// Ranges count UTF-16 units. The text only grows at its end and is emptied by Clean: a
// range a client keeps clamps its ends into the text as told when it is used. Every
// object a client keeps after the pane or its window went answers
// UIA_E_ELEMENTNOTAVAILABLE.
//
// The pane keeps its PaneAutomation, hands it WM_GETOBJECT and tells it of every change;
// the provider reads the pane through the link the pane shares with all it hands out.
//
// Where UIAutomationCore.dll or one of its functions is missing (Windows XP without UI
// Automation), nothing is served here and UI Automation, where there is one, reads the
// pane through its MSAA proxy (win32_pane_accessible.h): name, role, states, value and
// the value-changed event, no Text pattern.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>

#include "widgetsets/win32/pane/win32_pane_accessible.h"
#include "widgetsets/win32/pane/win32_uia.h"

namespace win32set {

class PaneAutomation {
 public:
  // `functions`: UI Automation's, which the provider calls (uia::Uia(), as the widget set
  // gives them); null, as without UIAutomationCore.dll: nothing is served.
  PaneAutomation(PaneLink pane, const uia::Functions* functions);
  ~PaneAutomation();
  PaneAutomation(const PaneAutomation&) = delete;
  PaneAutomation& operator=(const PaneAutomation&) = delete;

  // The answer to WM_GETOBJECT for UI Automation's object; std::nullopt for any other.
  std::optional<LRESULT> Serve(WPARAM wparam, LPARAM lparam);
  // With a batch that wrote, and after the text was replaced.
  void TextChanged();
  // With a batch that moved the caret or the selection.
  void SelectionChanged();
  // Before the window goes: clients let go of the provider, and every object they keep
  // answers that the element is gone.
  void Disconnect();

 private:
  // The provider, as UI Automation is given it (a reference for the caller); null where
  // UI Automation is not there or the pane has gone.
  IRawElementProviderSimple* Element();
  void Raise(EVENTID event);

  PaneLink pane_;
  const uia::Functions* const uia_;
  IRawElementProviderSimple* element_ = nullptr;  // made on first use
};

}  // namespace win32set
