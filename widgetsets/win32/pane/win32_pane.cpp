#include "widgetsets/win32/pane/win32_pane.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace win32set {

namespace {

// Room between the frame and the text.
constexpr int kPaneMargin = 3;
// The next batch of screen readers' news.
constexpr UINT_PTR kBatchTimer = 3;

}  // namespace

void RegisterPaneClass() { RegisterTextWindowClass(kPaneClass); }

Win32Pane::Win32Pane(HWND hwnd, const uia::Functions* automation)
    : Win32TextWindow(hwnd, kPaneMargin, automation), controller_(model_) {}

Win32Pane::~Win32Pane() { LetReadersGo(); }

// ---- The text ----

void Win32Pane::SetText(std::u16string text) {
  model_.SetText(std::move(text));
  controller_.TextReplaced();
  model_.ScrollTo(model_.ScrollX(), model_.ScrollY());
  if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
  PlaceCaret();
  // Screen readers read all of it again; what waited for them is gone.
  news_.Replaced();
  RaiseValueChanged(hwnd_);
  Automation().TextChanged();
}

void Win32Pane::Append(std::u16string_view tail) {
  if (tail.empty()) return;
  const pane::Damage damage = model_.Append(tail);
  if (hwnd_) {
    // The rows laid out again, the one above them, which marks may reach into, and the
    // one below, which they may reach down into; nothing further down changed. Under Wine
    // every pixel painted is copied to the X server, so a tick paints a strip, not the pane.
    const RECT area = TextArea();
    const double row = model_.RowHeight();
    const POINT from = ToClient(0, row * std::max(0, damage.first_row - 1));
    const POINT to = ToClient(0, row * (model_.RowCount() + 1));
    RECT changed{0, std::clamp<LONG>(from.y, 0, area.bottom + kPaneMargin), area.right + kPaneMargin,
                 std::clamp<LONG>(to.y, 0, area.bottom + kPaneMargin)};
    if (changed.top < changed.bottom) InvalidateSoon(changed);
  }
  news_.News(Telling::WithTheWrites);
}

void Win32Pane::SetWordWrap(bool wrap) {
  if (wrap == model_.WordWrap()) return;
  if (hwnd_) {
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE));
    SetWindowLongPtrW(hwnd_, GWL_STYLE, static_cast<LONG_PTR>(wrap ? style & ~DWORD{ES_AUTOHSCROLL} : style | ES_AUTOHSCROLL));
  }
  Apply(controller_.SetWordWrap(wrap));
  if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

// ---- Caret, selection, scroll ----

void Win32Pane::SetSelection(std::size_t anchor, std::size_t caret, Telling telling) {
  Apply(controller_.SetSelection(anchor, caret), telling);
}

void Win32Pane::FollowWrites(std::size_t caret) { Apply(controller_.FollowWrites(caret), Telling::WithTheWrites); }

void Win32Pane::Show(std::size_t offset) { Apply(controller_.Show(offset)); }

void Win32Pane::Apply(const pane::Response& response, Telling telling) {
  if (response.change.SelectionMoved()) news_.News(telling);
  Carry(response);
}

// ---- What screen readers hear ----

void Win32Pane::TellReaders(const pane::ReaderBatch& batch, const pane::ReaderView&) {
  if (batch.inserted) {
    RaiseValueChanged(hwnd_);
    Automation().TextChanged();
  }
  if (batch.caret_moved) RaiseCaretMoved(hwnd_);
  // To UI Automation the caret is a selection of nothing.
  if (batch.caret_moved || batch.selection_changed) Automation().SelectionChanged();
}

bool Win32Pane::StartBatchTimer(std::uint32_t ms) {
  // Windows' shortest timer stands for "once the event is done".
  return hwnd_ != nullptr && SetTimer(hwnd_, kBatchTimer, std::max<UINT>(ms, USER_TIMER_MINIMUM), nullptr) != 0;
}

void Win32Pane::StopBatchTimer() {
  if (hwnd_) KillTimer(hwnd_, kBatchTimer);
}

void Win32Pane::Wheel(double notches_x, double notches_y, WPARAM keys) {
  UINT lines = 3;
  SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  const double rows = lines == WHEEL_PAGESCROLL ? std::max(1.0, std::floor(model_.ViewHeight() / model_.RowHeight()))
                                                : static_cast<double>(lines);
  pane::Modifiers modifiers;
  modifiers.shift = (GET_KEYSTATE_WPARAM(keys) & MK_SHIFT) != 0;
  modifiers.control = (GET_KEYSTATE_WPARAM(keys) & MK_CONTROL) != 0;
  Apply(controller_.Wheel(notches_x, notches_y, modifiers, rows));
}

// ---- The window's messages ----

std::optional<LRESULT> Win32Pane::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  if (hwnd_ == nullptr) return std::nullopt;
  switch (message) {
    case WM_SETFOCUS:
      MakeCaret();
      if (model_.HasSelection()) InvalidateRect(hwnd_, nullptr, FALSE);
      return 0;
    case WM_KILLFOCUS:
      // What waits is told before screen readers hear where the focus went.
      news_.TellNow();
      // To another control of the same window; not to another window, nor to nothing.
      if (const auto to = reinterpret_cast<HWND>(wparam); to && GetAncestor(to, GA_ROOT) == GetAncestor(hwnd_, GA_ROOT)) {
        controller_.FocusMovedOn();
      }
      DropCaret();
      EndDrag();
      if (model_.HasSelection()) InvalidateRect(hwnd_, nullptr, FALSE);
      return 0;
    case WM_KEYDOWN: Apply(controller_.KeyDown(KeyOf(wparam), HeldModifiers())); return 0;
    case WM_CHAR: return 0;  // nothing is typed into the pane
    case WM_TIMER:
      if (wparam != kBatchTimer) break;
      news_.BatchDue();
      return 0;
    // Up and a tilt to the left go towards the text's start.
    case WM_MOUSEWHEEL: Wheel(0, GET_WHEEL_DELTA_WPARAM(wparam) / double{WHEEL_DELTA}, wparam); return 0;
    case WM_MOUSEHWHEEL: Wheel(-GET_WHEEL_DELTA_WPARAM(wparam) / double{WHEEL_DELTA}, 0, wparam); return 0;
    // Read-only, as a read-only EDIT is to typing: the program writes through its memo, and
    // another program's text would put the pane out of step with what the program holds.
    case WM_SETTEXT: return FALSE;
    default: break;
  }
  return HandleShared(message, wparam, lparam);
}

}  // namespace win32set
