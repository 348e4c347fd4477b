// The one-line field on Windows: a window of our own class (kFieldClass), drawn as an
// EDIT with a client edge is, on the pane's engine: a single-line pane::Model, the
// platform-free editor (widgetsets/pane/editor.h) and Uniscribe's shaping, in the text
// window every text view of ours shares (win32_text_window.h). A paste, a keystroke, a
// paint or a blink costs what is in view and what changed, never the whole text; the
// program reads the text once (Text).
//
// What a user gets, as from an EDIT: typing (WM_CHAR, a surrogate pair arriving as two
// joined; no control characters), Backspace and Delete, Ctrl+Backspace/Delete by word,
// moves and selection by keys and mouse (click, drag with scrolling on past the edge,
// double-click a word, triple-click all), Ctrl+A; cut, copy and paste (Ctrl+X/C/V,
// Shift+Delete, Ctrl+Insert, Shift+Insert; WM_CUT, WM_COPY, WM_PASTE, WM_CLEAR), the
// clipboard as CF_UNICODETEXT; undo and redo (Ctrl+Z, Ctrl+Y, Ctrl+Shift+Z; WM_UNDO);
// the context menu (Undo, Redo, Cut, Copy, Paste, Delete, Select All) on the right
// button, Shift+F10 and the Menu key; IMM32's composition shown underlined at the caret,
// the input method's composition and candidate windows placed there, in the field's font;
// the system caret, its blink the system's, hidden while the field has no focus. A paste
// takes the clipboard's text up to its first line feed, and the carriage return before
// it, as the system's EDIT does; a lone carriage return stays. Disabled, it takes no
// input and draws its letters in COLOR_GRAYTEXT. Up, Down, Page Up/Down, Enter and Tab
// are not its own.
//
// FIXME: the composition is underlined alike all through; the clause an input method
// converts (GCS_COMPATTR) is not told apart, and reconversion (WM_IME_REQUEST's
// IMR_RECONVERTSTRING) is not answered, so text once committed is not converted again.
//
// Other programs read it as an EDIT (WM_GETTEXT, WM_GETTEXTLENGTH, WM_SETTEXT, EM_GETSEL,
// EM_SETSEL). Screen readers meet an editable text field named as its owner says
// (win32_pane_accessible.h, win32_pane_automation.h), told of each edit and move at once.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "widgetsets/pane/editor.h"
#include "widgetsets/win32/pane/win32_text_window.h"

namespace win32set {

// Registers the field's window class; again does nothing.
void RegisterFieldClass();

// Where the field reads an input method's composition from: IMM32's context for the
// window, or what a test makes up. `text` answers GCS_COMPSTR or GCS_RESULTSTR,
// `cursor` GCS_CURSORPOS.
struct CompositionReader {
  std::function<std::u16string(HWND, DWORD kind)> text;
  std::function<std::size_t(HWND)> cursor;
};
CompositionReader ImmCompositionReader();

class Win32Field final : public Win32TextWindow {
 public:
  // Takes over a window of kFieldClass, whose messages its owner hands to HandleMessage.
  // `name` is its accessible name, asked each time a reader wants it.
  Win32Field(HWND hwnd, std::function<std::wstring()> name, const uia::Functions* automation);
  ~Win32Field() override;

  // The program's text, without any composition: one copy.
  std::u16string Text() const { return editor_.Text(); }
  // What the field shows: the text with any composition in it.
  const std::u16string& Shown() const { return model_.Text(); }
  // Replaces the text, with no undo; the caret goes to the start, as an EDIT's does.
  void SetText(std::u16string text);

  std::size_t Caret() const { return model_.Caret(); }
  std::size_t Anchor() const { return model_.Anchor(); }
  void SetSelection(std::size_t anchor, std::size_t caret);
  std::optional<std::pair<std::size_t, std::size_t>> Composition() const { return editor_.Composition(); }
  void SetCompositionReader(CompositionReader reader) { composition_ = std::move(reader); }

  // Screen readers hear that the name changed.
  void NameChanged();

  // Editable text, as it shows, named by the owner.
  std::u16string_view ReaderText() const override { return model_.Text(); }
  std::size_t ReaderAnchor() const override { return model_.Anchor(); }
  std::size_t ReaderCaret() const override { return model_.Caret(); }
  std::wstring ReaderName() const override { return name_ ? name_() : std::wstring(); }
  bool Editable() const override { return true; }
  // A reader's new value: an edit like a paste over all of the text (one undo step).
  bool ReplaceText(std::u16string_view text) override;
  void Select(std::size_t anchor, std::size_t caret) override { SetSelection(anchor, caret); }
  void Show(std::size_t offset) override;

  // A message for the field's window; std::nullopt leaves it to DefWindowProc.
  std::optional<LRESULT> HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);

 private:
  pane::Controller& Pointer() override { return editor_.Pointer(); }
  pane::Response KeyDown(pane::Key key, pane::Modifiers modifiers) override { return editor_.KeyDown(key, modifiers); }
  pane::Response Choose(pane::Command command) override { return editor_.Choose(command); }
  pane::Response ContextMenu(std::optional<pane::Point> at) override;
  // Carries out what the editor answered: repaints, tells screen readers, pastes.
  void Apply(const pane::Response& response) override;
  std::optional<std::pair<std::size_t, std::size_t>> Underlined() const override { return editor_.Composition(); }

  void Typed(WPARAM unit);
  void Composed(LPARAM changed);
  // The input method's windows at the caret, in the field's font.
  void PlaceInputMethod();
  void EndComposition();

  pane::Editor editor_;
  std::function<std::wstring()> name_;
  CompositionReader composition_;
  // The first half of a surrogate pair typed, waiting for the second.
  std::optional<char16_t> high_surrogate_;
};

}  // namespace win32set
