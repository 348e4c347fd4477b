/*
 * Drives one top-level window: it sizes the frame around a client area, paints the background and
 * moves the keyboard focus among the controls. SetBounds and SetStyle each store their value and
 * then run Place, so either may come first and the last call leaves both in force. The message
 * loop offers key presses to HandleKey before dispatching them, while the system's messages arrive
 * in HandleMessage. Both paths pick focus targets with TakesFocus over the sequence that
 * SetTabSequence stored.
 */
#include "widgetsets/win32/win32_window.h"

#include <algorithm>
#include <climits>
#include <stdexcept>

#include "widgetsets/win32/win32_button.h"

namespace win32set {

namespace {

HWND MakeFormWindow() {
  // Made hidden and sized later: the toolkit places it once the description is read.
  return CreateWindowExW(WS_EX_APPWINDOW, kFormClass, L"", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0,
                         nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

Win32Window::Win32Window(std::string_view name, toolkit::NativeListener& listener, HICON big_icon, HICON small_icon)
    : Win32Native(MakeFormWindow(), name), listener_(listener) {
  if (Handle() == nullptr) throw std::runtime_error("the system made no window");
  SetIcons(big_icon, small_icon);
}

Win32Window::~Win32Window() {
  if (background_) DeleteObject(background_);
}

// A null icon leaves the current one in place. The window does not own these handles, so they must
// outlive their use here: Win32WidgetSet::SetIcon gives every window the new pair before it
// destroys the old.
void Win32Window::SetIcons(HICON big_icon, HICON small_icon) {
  if (HWND hwnd = Handle()) {
    if (big_icon) SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big_icon));
    if (small_icon) SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small_icon));
  }
}

DWORD Win32Window::Style() const {
  DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  if (style_.resizable) style |= WS_THICKFRAME;
  if (style_.minimize_box) style |= WS_MINIMIZEBOX;
  if (style_.maximize_box) style |= WS_MAXIMIZEBOX;
  return style;
}

void Win32Window::SetBounds(const toolkit::Rect& bounds) {
  bounds_ = bounds;
  Place();
}

// The bounds give the client size, so the frame is added here: AdjustWindowRectEx moves left and
// top below zero, which is why the outer width is right minus left. Values are held to the 16-bit
// range first, so a width of 40000 becomes 32767 and a negative one 0. SWP_FRAMECHANGED makes a
// style just set by SetStyle take effect.
void Win32Window::Place() {
  HWND hwnd = Handle();
  if (hwnd == nullptr) return;
  auto clamp = [](int value, int low) { return std::clamp(value, low, SHRT_MAX); };
  RECT outer{0, 0, clamp(bounds_.width, 0), clamp(bounds_.height, 0)};
  AdjustWindowRectEx(&outer, Style(), FALSE, static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE)));
  SetWindowPos(hwnd, nullptr, clamp(bounds_.left, SHRT_MIN), clamp(bounds_.top, SHRT_MIN), outer.right - outer.left,
               outer.bottom - outer.top, SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void Win32Window::SetEnabled(bool enabled) {
  if (HWND hwnd = Handle()) EnableWindow(hwnd, enabled ? TRUE : FALSE);
}

void Win32Window::SetVisible(bool visible) {
  if (HWND hwnd = Handle()) ShowWindow(hwnd, visible ? SW_SHOW : SW_HIDE);
}

void Win32Window::SetColor(toolkit::Color color) {
  if (background_) DeleteObject(background_);
  const std::optional<COLORREF> rgb = ResolveColor(color);
  // A colour that resolves to nothing leaves no brush, and WM_ERASEBKGND then goes unanswered
  // here.
  background_ = rgb ? CreateSolidBrush(*rgb) : nullptr;
  if (HWND hwnd = Handle()) InvalidateRect(hwnd, nullptr, TRUE);
}

void Win32Window::SetCaption(const std::string& caption) {
  if (HWND hwnd = Handle()) SetWindowTextW(hwnd, Widen(caption).c_str());
}

void Win32Window::SetStyle(const toolkit::WindowStyle& style) {
  style_ = style;
  HWND hwnd = Handle();
  if (hwnd == nullptr) return;
  // Style() knows nothing of these two bits, and writing it alone would clear them: a shown window
  // would count as hidden, a disabled one as enabled.
  const auto kept = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)) & (WS_VISIBLE | WS_DISABLED);
  SetWindowLongPtrW(hwnd, GWL_STYLE, static_cast<LONG_PTR>(Style() | kept));
  // The frame changes size with the style; the client area keeps the size it was given.
  Place();
}

// The pointers are borrowed and used at later key presses and activations, so a control must not
// outlive its place in the sequence by being destroyed first. Null entries and controls without a
// Win32Native are dropped.
void Win32Window::SetTabSequence(const std::vector<toolkit::NativeControl*>& controls) {
  tab_sequence_.clear();
  for (toolkit::NativeControl* control : controls) {
    if (Win32Native* native = control ? NativeOf(*control) : nullptr) tab_sequence_.push_back(native);
  }
}

void Win32Window::Show() {
  HWND hwnd = Handle();
  if (hwnd == nullptr) return;
  ShowWindow(hwnd, SW_SHOWNORMAL);
  UpdateWindow(hwnd);
  SetForegroundWindow(hwnd);
}

bool Win32Window::TakesFocus(const Win32Native* control) const {
  HWND hwnd = control ? control->Handle() : nullptr;
  return hwnd != nullptr && IsWindowVisible(hwnd) && IsWindowEnabled(hwnd) &&
         (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_TABSTOP) != 0;
}

Win32Native* Win32Window::FirstFocusable() const {
  for (Win32Native* control : tab_sequence_) {
    if (TakesFocus(control)) return control;
  }
  return nullptr;
}

void Win32Window::MoveFocus(bool forward) {
  const std::size_t count = tab_sequence_.size();
  if (count == 0) return;
  Win32Native* focused = Win32Native::FromHandle(GetFocus());
  const auto at = std::find(tab_sequence_.begin(), tab_sequence_.end(), focused);
  // Without a focused control in the sequence, the start is chosen so that the first step lands on
  // an end: with three controls, forward goes from 2 to 0, backward from 0 to 2.
  std::size_t index = at == tab_sequence_.end() ? (forward ? count - 1 : 0) : static_cast<std::size_t>(at - tab_sequence_.begin());
  for (std::size_t step = 0; step < count; ++step) {
    // Adding count before subtracting keeps the unsigned index from wrapping below zero.
    index = forward ? (index + 1) % count : (index + count - 1) % count;
    if (TakesFocus(tab_sequence_[index])) {
      SetFocus(tab_sequence_[index]->Handle());
      return;
    }
  }
}

void Win32Window::FocusNextAfter(const Win32Native& control) {
  const auto at = std::find(tab_sequence_.begin(), tab_sequence_.end(), &control);
  if (at == tab_sequence_.end()) return;
  const std::size_t count = tab_sequence_.size();
  const auto from = static_cast<std::size_t>(at - tab_sequence_.begin());
  // Steps 1 to count - 1 visit the others once, wrapping round: from index 2 of three, 0 and then
  // 1.
  for (std::size_t step = 1; step < count; ++step) {
    Win32Native* next = tab_sequence_[(from + step) % count];
    if (next != &control && TakesFocus(next)) {
      SetFocus(next->Handle());
      return;
    }
  }
  // Nothing else takes it: the window itself keeps the keyboard.
  SetFocus(Handle());
}

// True keeps the key from being translated or dispatched. Tab is taken even when no control
// accepts the focus, and Enter on a disabled button is swallowed without a click; Ctrl+Tab and
// Enter elsewhere go on to the control.
bool Win32Window::HandleKey(const MSG& message) {
  if (message.message != WM_KEYDOWN) return false;
  if (message.wParam == VK_TAB) {
    if ((GetKeyState(VK_CONTROL) & 0x8000) != 0) return false;
    MoveFocus((GetKeyState(VK_SHIFT) & 0x8000) == 0);
    return true;
  }
  if (message.wParam == VK_RETURN) {
    // Enter presses the focused push button, as Space does.
    if (auto* button = dynamic_cast<Win32Button*>(Win32Native::FromHandle(message.hwnd))) {
      if (IsWindowEnabled(message.hwnd)) button->OnCommand(BN_CLICKED);
      return true;
    }
  }
  return false;
}

std::optional<LRESULT> Win32Window::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CLOSE:
      // Whether the window closes is the toolkit's to decide.
      listener_.CloseRequested();
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wparam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        // Only a descendant of this window is remembered; otherwise the earlier choice stands.
        if (focus != nullptr && IsChild(Handle(), focus)) last_focus_ = focus;
      } else if (!IsIconic(Handle())) {
        // The remembered handle may have been destroyed or disabled since, so it is checked again
        // before the first focusable control is tried.
        HWND target = last_focus_ != nullptr && IsWindow(last_focus_) && IsWindowEnabled(last_focus_) ? last_focus_ : nullptr;
        if (target == nullptr) {
          if (Win32Native* first = FirstFocusable()) target = first->Handle();
        }
        if (target != nullptr) SetFocus(target);
      }
      // Answering here keeps the default handling from putting the focus on the window itself.
      return 0;
    case WM_ERASEBKGND:
      if (background_ != nullptr) {
        RECT client;
        GetClientRect(Handle(), &client);
        FillRect(reinterpret_cast<HDC>(wparam), &client, background_);
        return 1;
      }
      return std::nullopt;
    default: return ForwardToChild(message, wparam, lparam);
  }
}

}  // namespace win32set
