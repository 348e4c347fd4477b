// The pane under the Win32 memo: a read-only, multi-line text view of our own window
// class (kPaneClass), on the platform-free pane model (widgetsets/pane/pane_model.h)
// with Uniscribe's shaping (win32_shaper.h). A tick costs the characters it adds, not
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
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "widgetsets/pane/pane_controller.h"
#include "widgetsets/pane/pane_model.h"
#include "widgetsets/pane/screen_reader.h"
#include "widgetsets/win32/pane/win32_pane_accessible.h"
#include "widgetsets/win32/pane/win32_pane_automation.h"
#include "widgetsets/win32/pane/win32_shaper.h"
#include "widgetsets/win32/win32_api.h"

namespace win32set {

// Registers the pane's window class; again does nothing.
void RegisterPaneClass();

class Win32Pane final : private pane::ReaderPlatform {
 public:
  // When screen readers hear of a change of the selection.
  using Telling = pane::Telling;

  // Takes over a window of kPaneClass, whose messages its owner hands to HandleMessage.
  // Its UI Automation provider calls `automation` (null: it serves none, as without
  // UIAutomationCore.dll).
  Win32Pane(HWND hwnd, const uia::Functions* automation);
  ~Win32Pane();
  Win32Pane(const Win32Pane&) = delete;
  Win32Pane& operator=(const Win32Pane&) = delete;

  HWND Handle() const { return hwnd_; }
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

  // The pane as screen readers have been told of it, and its text.
  const pane::ReaderView& Told() const { return news_.Told(); }
  std::u16string_view ToldText() const { return std::u16string_view(model_.Text()).substr(0, Told().length); }
  // Scrolls the least that shows the caret, or the place before an offset.
  void ShowCaret() { Show(Caret()); }
  void Show(std::size_t offset);

  bool WordWrap() const { return model_.WordWrap(); }
  void SetWordWrap(bool wrap);

  // A character's box in the window's client coordinates.
  RECT CharacterBox(std::size_t offset) const;
  // What screen readers read by (the model's UnitAt).
  std::pair<std::size_t, std::size_t> UnitAt(std::size_t offset, pane::ReadingUnit unit) const {
    return model_.UnitAt(offset, unit);
  }
  // The text of the rows in view, from the start of the first to the end of the last.
  std::pair<std::size_t, std::size_t> VisibleText() const;
  // Where the text between two offsets shows, one box a row, clipped to the text area in
  // client coordinates; for an empty range, the caret's box there. None out of view.
  std::vector<RECT> TextBoxes(std::size_t start, std::size_t end) const;
  // The character boundary nearest to a point in client coordinates.
  std::size_t OffsetAt(POINT point) const;
  // How the letters look: the font's weight (FW_*) and the colour the parent gives them.
  int FontWeight() const;
  COLORREF TextColor() const;

  // A message for the pane's window; std::nullopt leaves it to DefWindowProc.
  std::optional<LRESULT> HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);

 private:
  struct Colors {
    HBRUSH background;
    COLORREF text;
    COLORREF background_color;
  };

  // The area text is drawn in, client coordinates.
  RECT TextArea() const;
  POINT ToClient(double x, double y) const;
  std::pair<double, double> ToText(int x, int y) const;
  Colors AskColors(HDC dc) const;

  // Asks for a paint of the rectangle, now or, when the last paint was less than a frame
  // ago, at the frame's end, with whatever else changed meanwhile.
  void InvalidateSoon(const RECT& changed);
  void InvalidateWaiting();
  void Paint();
  void Resized();
  void FontChanged(HFONT font);
  // Carries out what the controller answered: repaints, moves the caret, tells screen
  // readers of a moved selection, copies, runs the drag's timer, opens the menu.
  void Apply(const pane::Response& response, Telling telling = Telling::Now);
  // pane::ReaderPlatform. Whether anyone hears MSAA's events cannot be asked (Wine
  // answers yes for any event), so the pane always tells; UI Automation's are raised
  // only while a client listens.
  bool ReadersListen() const override { return true; }
  pane::ReaderView ReaderNow() const override { return {model_.Text().size(), model_.Anchor(), model_.Caret()}; }
  void TellReaders(const pane::ReaderBatch& batch, const pane::ReaderView& now) override;
  bool StartBatchTimer(std::uint32_t ms) override;
  void StopBatchTimer() override;
  // The caret's place in the window's client area, from the model.
  RECT CaretRect() const;
  // Asks for the system caret to follow the model's caret, at the next paint.
  void PlaceCaret();
  // Puts the system caret at the model's caret now.
  void MoveCaret();
  void MakeCaret();
  static pane::Point ToView(int x, int y);
  void EndDrag();
  // The kept off-screen DC, its bitmap at least width x height; null if none can be had.
  HDC BackBuffer(HDC screen, int width, int height);
  void Wheel(double notches_x, double notches_y, WPARAM keys);
  void OpenMenu(const pane::Menu& offer);
  void Copy(std::u16string_view text) const;

  HWND hwnd_;
  Win32Shaper shaper_;
  pane::Model model_;
  pane::Controller controller_;
  HFONT font_ = nullptr;
  // Shared with every object screen readers are handed; emptied when the pane goes.
  PaneLink link_;
  PaneAutomation automation_;
  bool has_caret_ = false;
  HBITMAP caret_bitmap_ = nullptr;
  int caret_width_ = 1;
  RECT caret_at_{};  // where the system caret is, in client coordinates
  bool caret_placed_ = false;
  RECT waiting_{};   // changed since the last paint, not yet asked to be painted
  bool frame_timer_ = false;
  std::chrono::steady_clock::time_point last_paint_{};
  // Where a paint is drawn before it is put up at once, kept from paint to paint (making
  // one is a good part of a paint under Wine); made again only to grow.
  HDC back_dc_ = nullptr;
  HBITMAP back_bitmap_ = nullptr;
  HGDIOBJ back_first_bitmap_ = nullptr;
  SIZE back_size_{};
  bool drag_timer_ = false;
  // What screen readers have been told, and the series of batches that tells them more.
  pane::ReaderNews news_{*this};
};

}  // namespace win32set
