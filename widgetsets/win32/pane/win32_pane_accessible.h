// What screen readers meet of the pane on Windows: an object of the role text, read-only
// and focusable, whose value is the whole text, with a caret object at the caret
// (OBJID_CARET, for magnifiers and braille displays that follow it), and an event for
// every change of the text (EVENT_OBJECT_VALUECHANGE), so that a screen reader hears
// each tick's character.
//
// A pane offers what is read through AccessiblePane and keeps a PaneAccessibility beside
// it: it hands WM_GETOBJECT to Serve and calls TextChanged after each write. Objects a
// client still holds after the pane went answer as the standard object of a window that
// is gone.
//
// UI Automation has a provider of its own beside this (PaneAutomation,
// win32_pane_automation.h), with the Text pattern and TextChanged; it reads the pane
// through the same AccessiblePane. Only where UIAutomationCore.dll is missing does UI
// Automation read the pane through its MSAA proxy, from what is served here.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "widgetsets/pane/pane_model.h"
#include "widgetsets/win32/win32_api.h"

namespace win32set {

// What the pane shows, as a screen reader reads it. Offsets count UTF-16 units; places
// are in the pane window's client coordinates.
class AccessiblePane {
 public:
  // Null once the window is gone.
  virtual HWND PaneWindow() const = 0;
  virtual std::u16string_view PaneText() const = 0;
  // The selection runs between anchor and caret; they are one where nothing is selected.
  virtual std::size_t PaneCaret() const = 0;
  virtual std::size_t PaneAnchor() const = 0;
  // The character's box at the offset (at the end of the text, the place a character
  // would take); none where nothing is laid out.
  virtual std::optional<RECT> CharacterBox(std::size_t offset) const = 0;

  // What UI Automation reads besides (Win32Pane's calls of the same names).
  virtual std::pair<std::size_t, std::size_t> UnitAt(std::size_t offset, pane::ReadingUnit unit) const = 0;
  virtual std::pair<std::size_t, std::size_t> VisibleText() const = 0;
  virtual std::vector<RECT> TextBoxes(std::size_t start, std::size_t end) const = 0;
  virtual std::size_t OffsetAt(POINT point) const = 0;
  virtual int FontWeight() const = 0;
  virtual COLORREF TextColor() const = 0;
  // What a screen reader may do: select, and scroll the least that shows an offset.
  virtual void SelectText(std::size_t anchor, std::size_t caret) = 0;
  virtual void ShowText(std::size_t offset) = 0;

 protected:
  ~AccessiblePane() = default;
};

class PaneAccessibility {
 public:
  explicit PaneAccessibility(AccessiblePane& pane);
  ~PaneAccessibility();
  PaneAccessibility(const PaneAccessibility&) = delete;
  PaneAccessibility& operator=(const PaneAccessibility&) = delete;

  // The answer to WM_GETOBJECT for the pane's window; std::nullopt for objects it does
  // not serve (the window's frame, scroll bars), which the window's own procedure gives.
  std::optional<LRESULT> Serve(WPARAM wparam, LPARAM lparam) const;
  // After every write: screen readers read the value again.
  void TextChanged() const;

 private:
  // Shared with the objects handed out; emptied when the pane goes.
  std::shared_ptr<AccessiblePane*> pane_;
};

}  // namespace win32set
