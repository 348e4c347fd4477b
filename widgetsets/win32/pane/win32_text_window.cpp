#include "widgetsets/win32/pane/win32_text_window.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace win32set {

namespace {

// While a drag is past the edge, the view scrolls on this often.
constexpr UINT_PTR kDragTimer = 1;
constexpr UINT kDragPeriodMs = 50;
// Changes may come many times a frame (the pane's ticks, a held key): what they change is
// painted at most once a frame, gathered meanwhile (under Wine a paint costs about as much
// as the shortest period between ticks; docs/figures.md).
constexpr UINT_PTR kFrameTimer = 2;
constexpr std::chrono::milliseconds kFrame{16};

bool Held(int key) { return GetKeyState(key) < 0; }

pane::ClickRules ClickRules() {
  pane::ClickRules rules;
  rules.interval_ms = GetDoubleClickTime();
  rules.slop_x = GetSystemMetrics(SM_CXDOUBLECLK) / 2;
  rules.slop_y = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
  return rules;
}

int ToPixel(double value) {
  return static_cast<int>(std::clamp(std::floor(value), static_cast<double>(INT_MIN / 2), static_cast<double>(INT_MAX / 2)));
}

}  // namespace

pane::Modifiers HeldModifiers() {
  pane::Modifiers held;
  held.shift = Held(VK_SHIFT);
  held.control = Held(VK_CONTROL);
  return held;
}

pane::Key KeyOf(WPARAM key) {
  switch (key) {
    case VK_LEFT: return pane::Key::Left;
    case VK_RIGHT: return pane::Key::Right;
    case VK_UP: return pane::Key::Up;
    case VK_DOWN: return pane::Key::Down;
    case VK_PRIOR: return pane::Key::PageUp;
    case VK_NEXT: return pane::Key::PageDown;
    case VK_HOME: return pane::Key::Home;
    case VK_END: return pane::Key::End;
    case VK_BACK: return pane::Key::Backspace;
    case VK_DELETE: return pane::Key::Delete;
    case 'A': return pane::Key::A;
    case 'C': return pane::Key::C;
    case 'V': return pane::Key::V;
    case 'X': return pane::Key::X;
    case 'Y': return pane::Key::Y;
    case 'Z': return pane::Key::Z;
    case VK_INSERT: return pane::Key::Insert;
    case VK_F10: return pane::Key::F10;
    case VK_APPS: return pane::Key::Menu;
    default: return pane::Key::Other;
  }
}

void RegisterTextWindowClass(const wchar_t* name) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  // Each window's behaviour is its object's (its control hands it the messages); the
  // window counts double and triple clicks itself.
  window_class.lpfnWndProc = &DefWindowProcW;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.hCursor = LoadCursorW(nullptr, IDC_IBEAM);
  window_class.hbrBackground = nullptr;  // the window paints all of itself
  window_class.lpszClassName = name;
  RegisterClassExW(&window_class);  // again: ERROR_CLASS_ALREADY_EXISTS, which is as good
}

Win32TextWindow::Win32TextWindow(HWND hwnd, int margin, const uia::Functions* automation)
    : hwnd_(hwnd),
      model_(shaper_),
      margin_(margin),
      link_(std::make_shared<Win32TextWindow*>(this)),
      automation_(link_, automation) {
  FontChanged(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
  Resized();
}

Win32TextWindow::~Win32TextWindow() {
  LetReadersGo();
  // The caret's bitmap stays in use until the caret goes.
  if (has_caret_) DestroyCaret();
  if (caret_bitmap_) DeleteObject(caret_bitmap_);
  if (back_dc_) {
    SelectObject(back_dc_, back_first_bitmap_);
    DeleteDC(back_dc_);
  }
  if (back_bitmap_) DeleteObject(back_bitmap_);
}

void Win32TextWindow::LetReadersGo() {
  // UI Automation's clients let go while the window is still there; every object a client
  // keeps reads the window as gone.
  automation_.Disconnect();
  *link_ = nullptr;
}

void Win32TextWindow::Carry(const pane::Response& response) {
  const pane::Change& change = response.change;
  if (hwnd_ && change.RepaintsAll()) {
    // With the next frame: a tick that scrolls the view sideways, once the text is wider
    // than the view, would otherwise repaint all of it every tick.
    InvalidateAll();
  }
  // Also where only the layout moved the caret's place (a right-to-left line that grew).
  PlaceCaret();
  if (response.copy) Copy(*response.copy);
  if (hwnd_ && response.drag_on != drag_timer_) {
    if (response.drag_on) {
      SetTimer(hwnd_, kDragTimer, kDragPeriodMs, nullptr);
    } else {
      KillTimer(hwnd_, kDragTimer);
    }
    drag_timer_ = response.drag_on;
  }
  if (response.menu) OpenMenu(*response.menu);
}

void Win32TextWindow::InvalidateAll() {
  if (hwnd_ == nullptr) return;
  RECT client{};
  GetClientRect(hwnd_, &client);
  InvalidateSoon(client);
}

// ---- What screen readers read ----

RECT Win32TextWindow::TextArea() const {
  RECT client{};
  if (hwnd_) GetClientRect(hwnd_, &client);
  return {margin_, margin_, std::max<LONG>(margin_, client.right - margin_), std::max<LONG>(margin_, client.bottom - margin_)};
}

POINT Win32TextWindow::ToClient(double x, double y) const {
  return {ToPixel(margin_ + x - model_.ScrollX()), ToPixel(margin_ + y - model_.ScrollY())};
}

std::pair<double, double> Win32TextWindow::ToText(int x, int y) const {
  return {x - margin_ + model_.ScrollX(), y - margin_ + model_.ScrollY()};
}

RECT Win32TextWindow::CharacterBox(std::size_t offset) const {
  const pane::Box box = model_.CharacterBox(offset);
  const POINT at = ToClient(box.left, box.top);
  return {at.x, at.y, at.x + ToPixel(std::ceil(box.width)), at.y + ToPixel(std::ceil(box.height))};
}

std::pair<std::size_t, std::size_t> Win32TextWindow::VisibleText() const {
  const double row = model_.RowHeight();
  const int last_row = model_.RowCount() - 1;
  const int first = std::clamp(static_cast<int>(std::floor(model_.ScrollY() / row)), 0, last_row);
  const int last =
      std::clamp(static_cast<int>(std::ceil((model_.ScrollY() + model_.ViewHeight()) / row)) - 1, first, last_row);
  return {model_.RowRange(first).first, model_.UnitAt(model_.RowRange(last).first, pane::ReadingUnit::Row).second};
}

std::vector<RECT> Win32TextWindow::TextBoxes(std::size_t start, std::size_t end) const {
  const RECT area = TextArea();
  std::vector<RECT> boxes;
  const auto keep = [&](double left, double top, double right, double bottom) {
    const POINT from = ToClient(left, top);
    const POINT to = ToClient(right, bottom);
    RECT box{from.x, from.y, std::max(to.x, from.x + 1), to.y};
    if (IntersectRect(&box, &box, &area)) boxes.push_back(box);
  };
  if (start >= end) {
    const pane::Box caret = model_.CaretBox(std::min(start, model_.Text().size()));
    keep(caret.left, caret.top, caret.left + caret.width, caret.top + caret.height);
    return boxes;
  }
  const auto [left, top] = ToText(area.left, area.top);
  const pane::Box view{left, top, static_cast<double>(area.right - area.left), static_cast<double>(area.bottom - area.top)};
  // Per row, from the leftmost to the rightmost edge of what the range holds in it: whole
  // pieces at once, and only the pieces it begins or ends in by their characters.
  struct Row {
    double top, left, right;
  };
  std::vector<Row> rows;
  model_.ForEachPieceIn(view, [&](const pane::PlacedPiece& piece) {
    if (piece.end <= start || piece.start >= end || piece.start == piece.end) return;
    double low = piece.left;
    double high = piece.left + piece.width;
    if (piece.start < start || piece.end > end) {
      low = std::numeric_limits<double>::max();
      high = std::numeric_limits<double>::lowest();
      const std::size_t limit = std::min(end, piece.end);
      for (std::size_t at = std::max(start, piece.start); at < limit;) {
        const pane::Box box = model_.CharacterBox(at);
        low = std::min(low, box.left);
        high = std::max(high, box.left + box.width);
        const std::size_t next = model_.NextCharacter(at);
        if (next <= at) break;
        at = next;
      }
      if (low > high) return;
    }
    if (!rows.empty() && rows.back().top == piece.top) {
      rows.back().left = std::min(rows.back().left, low);
      rows.back().right = std::max(rows.back().right, high);
    } else {
      rows.push_back({piece.top, low, high});
    }
  });
  for (const Row& row : rows) keep(row.left, row.top, row.right, row.top + model_.RowHeight());
  return boxes;
}

std::size_t Win32TextWindow::OffsetAt(POINT point) const {
  const auto [x, y] = ToText(point.x, point.y);
  return model_.OffsetAt(x, y);
}

int Win32TextWindow::FontWeight() const {
  LOGFONTW font{};
  return font_ && GetObjectW(font_, sizeof font, &font) == sizeof font ? static_cast<int>(font.lfWeight) : FW_NORMAL;
}

COLORREF Win32TextWindow::TextColor() const {
  if (hwnd_ == nullptr) return GetSysColor(COLOR_WINDOWTEXT);
  HDC dc = GetDC(hwnd_);
  const COLORREF color = AskColors(dc).text;
  ReleaseDC(hwnd_, dc);
  return color;
}

void Win32TextWindow::MakeCaret() {
  if (hwnd_ == nullptr || GetFocus() != hwnd_) return;
  // The system caret inverts what it covers: a bitmap of the letters' colour XOR the
  // background's makes it the letters' colour on the background.
  HDC dc = GetDC(hwnd_);
  const Colors colors = AskColors(dc);
  DWORD width = 1;
  SystemParametersInfoW(SPI_GETCARETWIDTH, 0, &width, 0);
  const int height = std::max(1, static_cast<int>(model_.RowHeight()));
  // The old caret goes before the bitmap it was made of.
  if (has_caret_) DestroyCaret();
  has_caret_ = false;
  if (caret_bitmap_) DeleteObject(caret_bitmap_);
  caret_bitmap_ = CreateCompatibleBitmap(dc, static_cast<int>(std::max<DWORD>(width, 1)), height);
  if (caret_bitmap_) {
    HDC paint = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(paint, caret_bitmap_);
    RECT all{0, 0, static_cast<LONG>(std::max<DWORD>(width, 1)), height};
    const COLORREF inverted = colors.text ^ colors.background_color;
    HBRUSH brush = CreateSolidBrush(inverted & 0xFFFFFF);
    FillRect(paint, &all, brush);
    DeleteObject(brush);
    SelectObject(paint, old);
    DeleteDC(paint);
  }
  ReleaseDC(hwnd_, dc);
  caret_placed_ = false;
  has_caret_ = CreateCaret(hwnd_, caret_bitmap_, static_cast<int>(width), height) != 0;
  caret_width_ = static_cast<int>(std::max<DWORD>(width, 1));
  if (!has_caret_) return;
  MoveCaret();
  ::ShowCaret(hwnd_);
}

RECT Win32TextWindow::CaretRect() const {
  const pane::Box box = model_.CaretBox(model_.Caret());
  const POINT at = ToClient(box.left, box.top);
  return {at.x, at.y, at.x + caret_width_, at.y + std::max(1, static_cast<int>(model_.RowHeight()))};
}

void Win32TextWindow::PlaceCaret() {
  if (!has_caret_ || hwnd_ == nullptr) return;
  const RECT wanted = CaretRect();
  if (wanted.left == caret_at_.left && wanted.top == caret_at_.top) return;
  // Moving a shown caret draws it off and on again at once, which under Wine costs more
  // than the rest of a tick; so the caret moves where it is hidden anyway, in the paint
  // of the places it leaves and goes to. Only where neither is in view is it moved now.
  RECT client{};
  GetClientRect(hwnd_, &client);
  RECT leaves{}, goes{};
  const bool left_seen = IntersectRect(&leaves, &caret_at_, &client) != 0;
  const bool goes_seen = IntersectRect(&goes, &wanted, &client) != 0;
  if (left_seen) InvalidateSoon(leaves);
  if (goes_seen) InvalidateSoon(goes);
  if (!left_seen && !goes_seen) MoveCaret();
}

void Win32TextWindow::MoveCaret() {
  const RECT wanted = CaretRect();
  if (EqualRect(&wanted, &caret_at_) && caret_placed_) return;
  caret_at_ = wanted;
  caret_placed_ = SetCaretPos(caret_at_.left, caret_at_.top) != 0;
}

// ---- Painting ----

void Win32TextWindow::InvalidateSoon(const RECT& changed) {
  UnionRect(&waiting_, &waiting_, &changed);
  if (frame_timer_) return;
  const auto since = std::chrono::steady_clock::now() - last_paint_;
  if (since >= kFrame) return InvalidateWaiting();
  const auto rest = std::chrono::ceil<std::chrono::milliseconds>(kFrame - since);
  frame_timer_ = SetTimer(hwnd_, kFrameTimer, static_cast<UINT>(std::max<long long>(1, rest.count())), nullptr) != 0;
  if (!frame_timer_) InvalidateWaiting();
}

void Win32TextWindow::InvalidateWaiting() {
  if (frame_timer_) KillTimer(hwnd_, kFrameTimer);
  frame_timer_ = false;
  if (!IsRectEmpty(&waiting_)) InvalidateRect(hwnd_, &waiting_, FALSE);
  waiting_ = {};
}

Win32TextWindow::Colors Win32TextWindow::AskColors(HDC dc) const {
  // The pane keeps the edit's colours; a disabled field asks as a disabled EDIT does (as
  // a static text) and draws its letters grey.
  const bool enabled = hwnd_ == nullptr || !Editable() || IsWindowEnabled(hwnd_);
  const UINT message = enabled ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC;
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
  HWND parent = hwnd_ ? GetParent(hwnd_) : nullptr;
  auto brush = parent ? reinterpret_cast<HBRUSH>(SendMessageW(parent, message, reinterpret_cast<WPARAM>(dc),
                                                              reinterpret_cast<LPARAM>(hwnd_)))
                      : nullptr;
  if (brush == nullptr) brush = GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_BTNFACE);
  if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  return {brush, GetTextColor(dc), GetBkColor(dc)};
}

void Win32TextWindow::Paint() {
  PAINTSTRUCT paint;
  last_paint_ = std::chrono::steady_clock::now();
  // FIXME: BeginPaint and EndPaint hide and show the shown system caret, most of what a
  // paint costs under Wine and most of what still costs the fastest ticks there
  // (docs/figures.md); a caret drawn in the paint, with the system caret kept hidden
  // where magnifiers still find it, would save that.
  HDC screen = BeginPaint(hwnd_, &paint);
  // The caret is hidden from here to EndPaint: where moving it draws nothing.
  if (has_caret_) MoveCaret();
  const RECT dirty = paint.rcPaint;
  const int width = dirty.right - dirty.left;
  const int height = dirty.bottom - dirty.top;
  if (width > 0 && height > 0) {
    // Drawn off screen and put up at once: no flicker of the background between ticks.
    HDC dc = BackBuffer(screen, width, height);
    if (dc == nullptr) {
      EndPaint(hwnd_, &paint);
      return;
    }
    // Whatever the drawing selects (the shaper's faces) goes back after it: the faces may
    // be deleted before the next paint, and the DC is kept.
    const int saved = SaveDC(dc);
    SetViewportOrgEx(dc, -dirty.left, -dirty.top, nullptr);
    const Colors colors = AskColors(dc);
    FillRect(dc, &dirty, colors.background);
    const RECT area = TextArea();
    IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    const bool focused = GetFocus() == hwnd_;
    HBRUSH selection = GetSysColorBrush(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
    const COLORREF selected_text = GetSysColor(focused ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT);
    const std::size_t selected_from = std::min(model_.Anchor(), model_.Caret());
    const std::size_t selected_to = std::max(model_.Anchor(), model_.Caret());
    const auto [left, top] = ToText(dirty.left, dirty.top);
    // A row's height around the dirty area too: what is drawn taller or wider than its
    // place (marks stacked above a letter, glyphs reaching past their piece's ends).
    const double row = model_.RowHeight();
    const pane::Box wanted{left - row, top - row, width + 2 * row, height + 2 * row};
    model_.ForEachPieceIn(wanted, [&](const pane::PlacedPiece& piece) {
      const POINT at = ToClient(piece.left, piece.top);
      const std::size_t from = std::clamp(selected_from, piece.start, piece.end) - piece.start;
      const std::size_t to = std::clamp(selected_to, piece.start, piece.end) - piece.start;
      SetTextColor(dc, colors.text);
      shaper_.Draw(dc, model_.Shaped(piece), at.x, at.y, from, to, selection, selected_text);
    });
    if (const auto underlined = Underlined(); underlined && underlined->first < underlined->second) {
      // A line under the composition, a pixel below the letters' baseline, as IMEs draw it.
      HBRUSH line = CreateSolidBrush(colors.text);
      for (RECT box : TextBoxes(underlined->first, underlined->second)) {
        box.top = std::min<LONG>(box.bottom - 1, box.top + shaper_.Ascent() + 1);
        box.bottom = box.top + 1;
        FillRect(dc, &box, line);
      }
      DeleteObject(line);
    }
    SelectClipRgn(dc, nullptr);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    BitBlt(screen, dirty.left, dirty.top, width, height, dc, 0, 0, SRCCOPY);
    RestoreDC(dc, saved);
  }
  EndPaint(hwnd_, &paint);
}

HDC Win32TextWindow::BackBuffer(HDC screen, int width, int height) {
  if (back_dc_ == nullptr) {
    back_dc_ = CreateCompatibleDC(screen);
    if (back_dc_ == nullptr) return nullptr;
    back_first_bitmap_ = GetCurrentObject(back_dc_, OBJ_BITMAP);
  }
  if (back_bitmap_ == nullptr || width > back_size_.cx || height > back_size_.cy) {
    const SIZE size{std::max<LONG>(width, back_size_.cx), std::max<LONG>(height, back_size_.cy)};
    HBITMAP bitmap = CreateCompatibleBitmap(screen, size.cx, size.cy);
    if (bitmap == nullptr) return nullptr;
    SelectObject(back_dc_, bitmap);
    if (back_bitmap_) DeleteObject(back_bitmap_);
    back_bitmap_ = bitmap;
    back_size_ = size;
  }
  return back_dc_;
}

void Win32TextWindow::Resized() {
  const RECT area = TextArea();
  model_.SetView(std::max<LONG>(1, area.right - area.left), std::max<LONG>(1, area.bottom - area.top));
  PlaceCaret();
  if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

void Win32TextWindow::FontChanged(HFONT font) {
  font_ = font;
  shaper_.SetFont(font);
  model_.LayOutAgain();
  if (has_caret_) MakeCaret();
  if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

// ---- Input ----

pane::Point Win32TextWindow::ToView(int x, int y) const { return {static_cast<double>(x - margin_), static_cast<double>(y - margin_)}; }

void Win32TextWindow::EndDrag() {
  Pointer().CancelDrag();
  if (hwnd_ && drag_timer_) KillTimer(hwnd_, kDragTimer);
  drag_timer_ = false;
}

void Win32TextWindow::Copy(std::u16string_view text) const {
  if (text.empty() || hwnd_ == nullptr) return;
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t));
  if (memory == nullptr) return;
  if (void* bytes = GlobalLock(memory)) {
    std::memcpy(bytes, text.data(), text.size() * sizeof(char16_t));
    static_cast<char16_t*>(bytes)[text.size()] = u'\0';
    GlobalUnlock(memory);
  }
  if (!OpenClipboard(hwnd_)) {
    GlobalFree(memory);
    return;
  }
  EmptyClipboard();
  // The clipboard owns the memory once it takes it.
  if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) GlobalFree(memory);
  CloseClipboard();
}

std::optional<std::u16string> Win32TextWindow::ClipboardText() const {
  if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(hwnd_)) return std::nullopt;
  std::optional<std::u16string> text;
  if (HANDLE memory = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* units = static_cast<const char16_t*>(GlobalLock(memory))) {
      // Up to its end of the memory, where a program left out the terminating null.
      const std::size_t room = GlobalSize(memory) / sizeof(char16_t);
      text.emplace(units, std::find(units, units + room, u'\0'));
      GlobalUnlock(memory);
    }
  }
  CloseClipboard();
  return text;
}

bool Win32TextWindow::ClipboardHasText() { return IsClipboardFormatAvailable(CF_UNICODETEXT) != 0; }

void Win32TextWindow::OpenMenu(const pane::Menu& offer) {
  struct Item {
    pane::Command command;
    bool enabled;
    const wchar_t* label;
  };
  // The pane offers what a read-only view can do, an editable field what an EDIT's menu
  // holds; the command's number is its place in the list, past 0, which is none.
  std::vector<std::optional<Item>> items;  // std::nullopt: a separator
  if (Editable()) {
    items = {Item{pane::Command::Undo, offer.can_undo, L"&Undo\tCtrl+Z"},
             Item{pane::Command::Redo, offer.can_redo, L"&Redo\tCtrl+Y"},
             std::nullopt,
             Item{pane::Command::Cut, offer.can_cut, L"Cu&t\tCtrl+X"},
             Item{pane::Command::Copy, offer.can_copy, L"&Copy\tCtrl+C"},
             Item{pane::Command::Paste, offer.can_paste, L"&Paste\tCtrl+V"},
             Item{pane::Command::Delete, offer.can_delete, L"&Delete\tDel"},
             std::nullopt,
             Item{pane::Command::SelectAll, offer.can_select_all, L"Select &All\tCtrl+A"}};
  } else {
    items = {Item{pane::Command::Copy, offer.can_copy, L"&Copy\tCtrl+C"}, std::nullopt,
             Item{pane::Command::SelectAll, offer.can_select_all, L"Select &All\tCtrl+A"}};
  }
  POINT at{ToPixel(margin_ + offer.at.x), ToPixel(margin_ + offer.at.y)};
  ClientToScreen(hwnd_, &at);
  HMENU menu = CreatePopupMenu();
  if (menu == nullptr) return;
  for (std::size_t index = 0; index < items.size(); ++index) {
    if (!items[index]) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    AppendMenuW(menu, MF_STRING | (items[index]->enabled ? 0U : MF_GRAYED), index + 1, items[index]->label);
  }
  const auto chosen = static_cast<std::size_t>(
      TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, 0, hwnd_, nullptr));
  DestroyMenu(menu);
  if (chosen == 0 || chosen > items.size() || !items[chosen - 1]) return;
  Apply(Choose(items[chosen - 1]->command));
}

void Win32TextWindow::DropCaret() {
  if (has_caret_) DestroyCaret();
  has_caret_ = false;
}

// ---- The window's messages ----

std::optional<LRESULT> Win32TextWindow::HandleShared(UINT message, WPARAM wparam, LPARAM lparam) {
  if (hwnd_ == nullptr) return std::nullopt;
  const auto x = static_cast<short>(LOWORD(lparam));
  const auto y = static_cast<short>(HIWORD(lparam));
  switch (message) {
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYUP:
      // The Menu key opened the menu going down: the system's own WM_CONTEXTMENU would be a second.
      if (wparam == VK_APPS) return 0;
      return std::nullopt;
    case WM_SYSKEYDOWN: {
      // F10 alone opens the window's menu bar; with Shift, the context menu.
      if (wparam != VK_F10) return std::nullopt;
      const pane::Response response = KeyDown(pane::Key::F10, HeldModifiers());
      if (!response.handled) return std::nullopt;
      Apply(response);
      return 0;
    }
    case WM_PAINT: Paint(); return 0;
    case WM_ERASEBKGND: return 1;  // painting fills it all
    case WM_SIZE: Resized(); return 0;
    case WM_SETFONT:
      FontChanged(wparam ? reinterpret_cast<HFONT>(wparam) : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(font_);
    case WM_ENABLE: InvalidateRect(hwnd_, nullptr, FALSE); return 0;
    case WM_LBUTTONDOWN:
      SetFocus(hwnd_);
      Apply(Pointer().Press(ToView(x, y), HeldModifiers(), static_cast<std::uint32_t>(GetMessageTime()), ClickRules()));
      SetCapture(hwnd_);
      return 0;
    case WM_MOUSEMOVE:
      if (Pointer().Dragging() && (wparam & MK_LBUTTON)) Apply(Pointer().DragTo(ToView(x, y)));
      return 0;
    case WM_LBUTTONUP:
      Apply(Pointer().Release());
      EndDrag();
      if (GetCapture() == hwnd_) ReleaseCapture();
      return 0;
    case WM_CAPTURECHANGED: EndDrag(); return 0;
    case WM_CANCELMODE:
      EndDrag();
      if (GetCapture() == hwnd_) ReleaseCapture();
      return std::nullopt;
    case WM_TIMER:
      if (wparam == kFrameTimer) {
        InvalidateWaiting();
        return 0;
      }
      if (wparam != kDragTimer) return std::nullopt;
      Apply(Pointer().DragOn());
      return 0;
    case WM_RBUTTONDOWN: SetFocus(hwnd_); return 0;
    case WM_CONTEXTMENU: {
      // -1: from the keyboard, where the menu opens at the caret.
      std::optional<pane::Point> at;
      if (lparam != -1) {
        POINT screen{x, y};
        ScreenToClient(hwnd_, &screen);
        at = ToView(screen.x, screen.y);
      }
      Apply(ContextMenu(at));
      return 0;
    }
    // What an EDIT answers, for tools in other processes.
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(std::min<std::size_t>(model_.Text().size(), INT_MAX));
    case WM_GETTEXT: {
      if (wparam == 0 || lparam == 0) return 0;
      const std::size_t copied = std::min<std::size_t>(model_.Text().size(), wparam - 1);
      auto* buffer = reinterpret_cast<wchar_t*>(lparam);
      std::memcpy(buffer, model_.Text().data(), copied * sizeof(char16_t));
      buffer[copied] = L'\0';
      return static_cast<LRESULT>(copied);
    }
    case EM_SETSEL: {
      const auto size = model_.Text().size();
      const auto start = static_cast<long long>(static_cast<int>(wparam));
      const auto end = static_cast<long long>(static_cast<int>(lparam));
      if (start < 0) {
        Select(model_.Caret(), model_.Caret());
      } else {
        Select(static_cast<std::size_t>(start), end < 0 ? size : static_cast<std::size_t>(end));
      }
      return 0;
    }
    case EM_GETSEL: {
      const std::size_t start = std::min(model_.Anchor(), model_.Caret());
      const std::size_t end = std::max(model_.Anchor(), model_.Caret());
      if (wparam) *reinterpret_cast<DWORD*>(wparam) = static_cast<DWORD>(std::min<std::size_t>(start, MAXDWORD));
      if (lparam) *reinterpret_cast<DWORD*>(lparam) = static_cast<DWORD>(std::min<std::size_t>(end, MAXDWORD));
      // As an EDIT: -1 where an offset does not fit in 16 bits.
      if (end > 0xFFFF) return -1;
      return MAKELRESULT(start, end);
    }
    case WM_GETOBJECT:
      if (std::optional<LRESULT> served = automation_.Serve(wparam, lparam)) return served;
      return ServeTextObject(link_, wparam, lparam);
    case WM_DESTROY:
      automation_.Disconnect();
      EndDrag();
      DropCaret();
      hwnd_ = nullptr;
      return std::nullopt;
    default: return std::nullopt;
  }
}

}  // namespace win32set
