// What the pane (win32_pane.h) and the field (win32_field.h) share on Windows: a window
// of our own class showing a pane::Model shaped by Uniscribe (win32_shaper.h). It paints
// only the pieces in the part asked for, off screen and put up at once, with the
// selection and, where the owner has one, an underlined stretch (an input method's
// composition); it keeps the system caret at the model's caret (made on focus in the
// letters' colour, its blink the system's); it turns the mouse into the controller's
// clicks and drags, with the capture and the drag's timer; it puts text on the clipboard
// and reads it; it opens the context menu of what the owner offers; and it answers what
// every window of ours answers alike (the keys not its own, WM_PAINT, WM_SIZE, WM_SETFONT, WM_GETTEXT, EM_GETSEL, EM_SETSEL).
//
// It is also what screen readers read of either (win32_pane_accessible.h,
// win32_pane_automation.h): the text as they are told of it, its selection, names and
// boxes, through the link it shares with every object handed out to them.
//
// Colours are asked of the parent as an EDIT asks for them: WM_CTLCOLOREDIT; a disabled
// field WM_CTLCOLORSTATIC, and its letters are drawn in COLOR_GRAYTEXT.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "widgetsets/pane/pane_controller.h"
#include "widgetsets/pane/pane_model.h"
#include "widgetsets/win32/pane/win32_pane_automation.h"
#include "widgetsets/win32/pane/win32_shaper.h"
#include "widgetsets/win32/win32_api.h"

namespace win32set {

// Registers a window class of ours whose messages its object is handed; again does nothing.
void RegisterTextWindowClass(const wchar_t* name);

// Shift and Ctrl as they were held when the message being handled was sent.
pane::Modifiers HeldModifiers();
// The virtual key as the controller and the editor know it; Key::Other for the rest.
pane::Key KeyOf(WPARAM key);

class Win32TextWindow {
 public:
  Win32TextWindow(const Win32TextWindow&) = delete;
  Win32TextWindow& operator=(const Win32TextWindow&) = delete;

  HWND Handle() const { return hwnd_; }

  // ---- What screen readers read ----
  // The text as they are told of it, and its selection (offsets in UTF-16 units).
  virtual std::u16string_view ReaderText() const = 0;
  virtual std::size_t ReaderAnchor() const = 0;
  virtual std::size_t ReaderCaret() const = 0;
  // The accessible name (never the text itself).
  virtual std::wstring ReaderName() const = 0;
  // Whether readers may change the text; ReplaceText does so where they may.
  virtual bool Editable() const = 0;
  virtual bool ReplaceText(std::u16string_view text) = 0;
  // A selection asked by a reader or by EM_SETSEL; a scroll asked by a reader.
  virtual void Select(std::size_t anchor, std::size_t caret) = 0;
  virtual void Show(std::size_t offset) = 0;

  // What readers read by (the model's UnitAt).
  std::pair<std::size_t, std::size_t> UnitAt(std::size_t offset, pane::ReadingUnit unit) const {
    return model_.UnitAt(offset, unit);
  }
  // A character's box in the window's client coordinates.
  RECT CharacterBox(std::size_t offset) const;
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

 protected:
  // Takes over a window of a class RegisterTextWindowClass made; `margin` is the room
  // between the frame and the text. The UI Automation provider calls `automation` (null:
  // it serves none).
  Win32TextWindow(HWND hwnd, int margin, const uia::Functions* automation);
  virtual ~Win32TextWindow();

  // The owner's part: the controller that takes the pointer, what the context menu's
  // commands and the menu itself do, and carrying out a response (which calls Carry).
  virtual pane::Controller& Pointer() = 0;
  // What a key does, as the owner answers it.
  virtual pane::Response KeyDown(pane::Key key, pane::Modifiers modifiers) = 0;
  virtual pane::Response Choose(pane::Command command) = 0;
  virtual pane::Response ContextMenu(std::optional<pane::Point> at) = 0;
  virtual void Apply(const pane::Response& response) = 0;
  // A stretch of the text drawn underlined (an input method's composition).
  virtual std::optional<std::pair<std::size_t, std::size_t>> Underlined() const { return std::nullopt; }

  // Repaints what moved, moves the caret, copies, runs the drag's timer, opens the menu.
  void Carry(const pane::Response& response);
  // The messages every text window answers alike; std::nullopt for the rest.
  std::optional<LRESULT> HandleShared(UINT message, WPARAM wparam, LPARAM lparam);
  // Before the window or the object goes: clients let go, objects they keep read it as gone.
  void LetReadersGo();

  // The area text is drawn in, client coordinates.
  RECT TextArea() const;
  POINT ToClient(double x, double y) const;
  std::pair<double, double> ToText(int x, int y) const;
  pane::Point ToView(int x, int y) const;
  // Asks for a paint of the rectangle, now or, when the last paint was less than a frame
  // ago, at the frame's end, with whatever else changed meanwhile.
  void InvalidateSoon(const RECT& changed);
  void InvalidateAll();
  // The caret's place in the window's client area, from the model.
  RECT CaretRect() const;
  // Asks for the system caret to follow the model's caret, at the next paint.
  void PlaceCaret();
  // Makes the system caret, where the window has the focus; DropCaret takes it away.
  void MakeCaret();
  void DropCaret();
  void EndDrag();
  void Copy(std::u16string_view text) const;
  // The clipboard's text; none where it holds none.
  std::optional<std::u16string> ClipboardText() const;
  static bool ClipboardHasText();

  // Shared with every object screen readers are handed; emptied when the window goes.
  const TextLink& Link() const { return link_; }
  TextAutomation& Automation() { return automation_; }

  HWND hwnd_;
  Win32Shaper shaper_;
  pane::Model model_;
  HFONT font_ = nullptr;

 private:
  struct Colors {
    HBRUSH background;
    COLORREF text;
    COLORREF background_color;
  };

  Colors AskColors(HDC dc) const;
  void InvalidateWaiting();
  void Paint();
  void Resized();
  void FontChanged(HFONT font);
  // Puts the system caret at the model's caret now.
  void MoveCaret();
  // The kept off-screen DC, its bitmap at least width x height; null if none can be had.
  HDC BackBuffer(HDC screen, int width, int height);
  void OpenMenu(const pane::Menu& offer);

  const int margin_;
  TextLink link_;
  TextAutomation automation_;
  bool has_caret_ = false;
  HBITMAP caret_bitmap_ = nullptr;
  int caret_width_ = 1;
  RECT caret_at_{};  // where the system caret is, in client coordinates
  bool caret_placed_ = false;
  RECT waiting_{};  // changed since the last paint, not yet asked to be painted
  bool frame_timer_ = false;
  std::chrono::steady_clock::time_point last_paint_{};
  // Where a paint is drawn before it is put up at once, kept from paint to paint (making
  // one is a good part of a paint under Wine); made again only to grow.
  HDC back_dc_ = nullptr;
  HBITMAP back_bitmap_ = nullptr;
  HGDIOBJ back_first_bitmap_ = nullptr;
  SIZE back_size_{};
  bool drag_timer_ = false;
};

}  // namespace win32set
