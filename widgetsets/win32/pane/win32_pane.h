// The pane under the Win32 memo: a read-only, multi-line text view of our own window
// class (kPaneClass), on the platform-free pane model (widgetsets/pane/pane_model.h)
// with Uniscribe's shaping (win32_shaper.h); its window, painting, caret, mouse and
// clipboard are those every text window of ours shares (win32_text_window.h). A tick costs the characters it adds, not
// the characters the pane holds, and switching word wrap lays the text out again in the
// same window.
//
// What a read-only pane does for a user, on Windows terms: focus in the Tab order (it is
// a WS_TABSTOP window) and the system caret in the letters' colour; mouse selection
// (click, drag, scrolling on while dragged past the edge, double-click a word and drag by
// words, triple-click a line, Shift+click); arrows, Ctrl+arrows by word, Home/End,
// Ctrl+Home/End, Page Up/Down, each with Shift, Ctrl+A; Ctrl+C and Ctrl+Insert copy the
// selection as held (CF_UNICODETEXT); a context menu with Copy and Select All (right
// click, Shift+F10, the Menu key); the wheel scrolls (no scroll bars). Nothing the user
// does changes the text.
//
// Colours are asked of the parent with WM_CTLCOLOREDIT, as an EDIT asks for them; the
// font comes with WM_SETFONT. For tools in other processes it answers as an EDIT would:
// WM_GETTEXT, WM_GETTEXTLENGTH, EM_GETSEL, EM_SETSEL, and the style bits ES_AUTOHSCROLL
// (word wrap off) and ES_READONLY; WM_SETTEXT it refuses (FALSE).
//
// Ticks may come every millisecond: what they change (the rows laid out again) is painted
// at most once a frame, and the caret moves in that paint, where it is hidden anyway.
//
// Screen readers: the pane answers WM_GETOBJECT itself, with its MSAA objects
// (win32_pane_accessible.h) and its UI Automation provider (win32_pane_automation.h),
// which read it through its public calls (the pane as told, reading units, the boxes of
// characters and ranges, the rows in view, the window), and lets UI Automation's clients
// go when it or its window goes. It raises their events itself, the program's writes in
// batches (widgetsets/pane/screen_reader.h): a batch's insertion as MSAA's value changed
// and UI Automation's TextChanged, its caret as the caret object's location changed, a
// caret or selection moved as TextSelectionChanged. Tools that read the window as an EDIT
// (WM_GETTEXT, EM_GETSEL) read the pane as it is.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "widgetsets/pane/pane_controller.h"
#include "widgetsets/pane/screen_reader.h"
#include "widgetsets/win32/pane/win32_text_window.h"

namespace win32set {

// Registers the pane's window class; again does nothing.
void RegisterPaneClass();

class Win32Pane final : public Win32TextWindow, private pane::ReaderPlatform {
 public:
  // When screen readers hear of a change of the selection.
  using Telling = pane::Telling;

  // Takes over a window of kPaneClass, whose messages its owner hands to HandleMessage.
  // Its UI Automation provider calls `automation` (null: it serves none, as without
  // UIAutomationCore.dll).
  Win32Pane(HWND hwnd, const uia::Functions* automation);
  ~Win32Pane() override;

  const std::u16string& Text() const { return model_.Text(); }
  // Replaces the text; caret and selection keep their offsets, clamped to the new end.
  // Screen readers are told at once.
  void SetText(std::u16string text);
  // Adds to the end; caret and selection stay where they are. Screen readers hear of it
  // with the next batch.
  void Append(std::u16string_view tail);

  // Offsets in UTF-16 units; the selection runs between anchor and caret.
  std::size_t Caret() const { return model_.Caret(); }
  std::size_t Anchor() const { return model_.Anchor(); }
  void SetSelection(std::size_t anchor, std::size_t caret, Telling telling = Telling::Now);
  // The program's caret after its writes: placed and shown while the pane follows the
  // writes, which the user's caret and selection stop (pane::Controller).
  void FollowWrites(std::size_t caret);

  // The pane as screen readers have been told of it, and its text.
  const pane::ReaderView& Told() const { return news_.Told(); }
  std::u16string_view ToldText() const { return std::u16string_view(model_.Text()).substr(0, Told().length); }
  // Scrolls the least that shows the caret, or the place before an offset.
  void ShowCaret() { Show(Caret()); }
  void Show(std::size_t offset) override;

  bool WordWrap() const { return model_.WordWrap(); }
  void SetWordWrap(bool wrap);

  // Read-only text named "Output", as told.
  std::u16string_view ReaderText() const override { return ToldText(); }
  std::size_t ReaderAnchor() const override { return Told().anchor; }
  std::size_t ReaderCaret() const override { return Told().caret; }
  std::wstring ReaderName() const override { return {pane::kReaderName.begin(), pane::kReaderName.end()}; }
  bool Editable() const override { return false; }
  bool ReplaceText(std::u16string_view) override { return false; }
  void Select(std::size_t anchor, std::size_t caret) override { SetSelection(anchor, caret); }

  // A message for the pane's window; std::nullopt leaves it to DefWindowProc.
  std::optional<LRESULT> HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);

 private:
  pane::Controller& Pointer() override { return controller_; }
  pane::Response KeyDown(pane::Key key, pane::Modifiers modifiers) override { return controller_.KeyDown(key, modifiers); }
  pane::Response Choose(pane::Command command) override { return controller_.Choose(command); }
  pane::Response ContextMenu(std::optional<pane::Point> at) override { return controller_.ContextMenu(at); }
  void Apply(const pane::Response& response) override { Apply(response, Telling::Now); }
  // Carries out what the controller answered, and tells screen readers of a moved selection.
  void Apply(const pane::Response& response, Telling telling);
  // pane::ReaderPlatform. Whether anyone hears MSAA's events cannot be asked (Wine
  // answers yes for any event), so the pane always tells; UI Automation's are raised
  // only while a client listens.
  bool ReadersListen() const override { return true; }
  pane::ReaderView ReaderNow() const override { return {model_.Text().size(), model_.Anchor(), model_.Caret()}; }
  void TellReaders(const pane::ReaderBatch& batch, const pane::ReaderView& now) override;
  bool StartBatchTimer(std::uint32_t ms) override;
  void StopBatchTimer() override;
  void Wheel(double notches_x, double notches_y, WPARAM keys);

  pane::Controller controller_;
  // What screen readers have been told, and the series of batches that tells them more.
  pane::ReaderNews news_{*this};
};

}  // namespace win32set
