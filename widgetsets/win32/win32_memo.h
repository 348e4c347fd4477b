// The Win32 memo: a read-only multi-line EDIT window, which holds the toolkit's UTF-16
// text exactly and counts its caret in the same units.
//
// An EDIT window wraps or scrolls sideways by its style, fixed when it is made, so
// switching word wrap makes a new window in the old one's place, with the same text,
// caret, font, state and place in the Tab order.
//
// FIXME: with word wrap off, Marquill's text is one long line, and the EDIT measures that
// line again for every insert and caret move: a tick costs time in proportion to the
// text in the pane (under Wine about 0.8 ms per KB; bench/win32_memo_tick_bench). With
// wrap on, lines stay short and a tick costs nearly the same at any length. A pane that
// measured only what it shows would make both flat.
//
// Screen readers meet it as the pane (win32_pane_accessible.h). FIXME: on Windows the EDIT
// raises a value-changed event of its own for each write, so a tick may be heard as two
// events there until the pane of our own replaces the EDIT (Wine's EDIT raises none).
#pragma once

#include "widgetsets/win32/win32_control.h"
#include "widgetsets/win32/win32_pane_accessible.h"

namespace win32set {

class Win32Memo final : public Win32Control<toolkit::NativeMemo>, private AccessiblePane {
 public:
  Win32Memo(std::string_view name, HWND parent);

  void SetText(const std::string& text) override;
  // Inserts the tail at the end; the caret keeps its offset.
  void AppendText(std::string_view tail) override;
  void SetCaret(std::size_t offset) override;
  // Makes a new window in the old one's place; raises EOutOfResources, the old window
  // kept as it was, when the system makes none.
  void SetWordWrap(bool wrap) override;

  std::size_t Caret() const;
  bool WordWrap() const { return wrap_; }

 private:
  std::size_t Length() const;
  void Select(std::size_t offset, bool scroll);
  std::optional<LRESULT> HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;

  HWND PaneWindow() const override { return Handle(); }
  std::wstring PaneText() const override;
  std::size_t PaneCaret() const override { return Caret(); }
  std::optional<RECT> CharacterBox(std::size_t offset) const override;

  bool wrap_ = true;
  PaneAccessibility accessibility_{*this};
};

}  // namespace win32set
