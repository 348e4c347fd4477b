/*
 * Shows a toolkit MessageDialog as a window and records how it was answered. The model decides
 * which button has the focus and what a key does; the window passes input to it and then copies
 * its focus back. Answers come from keys in HandleKey, and from clicks and closing in
 * HandleMessage. The first one stored in answer_ stands, since later input is checked against it.
 * The icon, text and buttons are plain child windows without a Win32Native object, so the dialog
 * handles their notifications itself.
 */
#include "widgetsets/win32/win32_dialog.h"

#include <algorithm>
#include <cwctype>

#include "widgetsets/win32/win32_accessible.h"

namespace win32set {

namespace {

constexpr int kMargin = 12;
constexpr int kGap = 12;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 8;
// Without WS_VISIBLE the window stays hidden until Show, so it is filled and laid out unseen.
// Layout needs these same styles to work out the frame.
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME;

// The temporary owns no font, so the handle is the shared message font and stays valid after the
// temporary is gone.
HFONT DialogFont() { return FontHandle().Get(); }

HWND MakeChild(const wchar_t* window_class, const std::wstring& text, DWORD style, HWND parent) {
  HWND hwnd = CreateWindowExW(0, window_class, text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
                              nullptr, GetModuleHandleW(nullptr), nullptr);
  if (hwnd != nullptr) SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(DialogFont()), FALSE);
  return hwnd;
}

std::optional<toolkit::Key> KeyOf(WPARAM key) {
  // GetKeyState gives the state as of the message being handled, not the keyboard's state at this
  // instant.
  const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  switch (key) {
    case VK_TAB: return shift ? toolkit::Key::ShiftTab : toolkit::Key::Tab;
    case VK_LEFT:
    case VK_UP: return toolkit::Key::Left;
    case VK_RIGHT:
    case VK_DOWN: return toolkit::Key::Right;
    case VK_RETURN: return toolkit::Key::Enter;
    case VK_SPACE: return toolkit::Key::Space;
    case VK_ESCAPE: return toolkit::Key::Escape;
    default: return std::nullopt;
  }
}

}  // namespace

// Completes a lone carriage return to a full line break: "a\rb" becomes "a\r\nb", while "a\r\nb"
// stays as it is. Layout measures this same form, so the size matches what the static control
// draws.
std::wstring MessageDialogWindow::ShownText(const std::string& text) {
  const std::wstring wide = Widen(text);
  std::wstring shown;
  shown.reserve(wide.size() + 8);
  for (std::size_t i = 0; i < wide.size(); ++i) {
    shown += wide[i];
    if (wide[i] == L'\r' && (i + 1 == wide.size() || wide[i + 1] != L'\n')) shown += L'\n';
  }
  return shown;
}

MessageDialogWindow::MessageDialogWindow(toolkit::MessageDialog& dialog, HWND owner)
    : Win32Native(CreateWindowExW(kExStyle, kDialogClass, Widen(dialog.Caption()).c_str(), kStyle, 0, 0, 0, 0, owner,
                                  nullptr, GetModuleHandleW(nullptr), nullptr),
                  "MessageDialog"),
      dialog_(dialog) {
  HWND hwnd = Handle();
  // The base class is complete by now, so its destructor still runs and releases the name atom.
  if (hwnd == nullptr) throw std::runtime_error("the system made no window for the dialog");
  icon_ = MakeChild(WC_STATICW, L"", SS_ICON, hwnd);
  // LoadIconW returns a shared system icon, which must not be destroyed.
  SendMessageW(icon_, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, IDI_ERROR)), 0);
  ServeClientObjectFor(icon_, GraphicAnswers(Widen(toolkit::KindName(dialog.Kind()))));
  // The text is shown as written: an "&" in a message is no access key.
  text_ = MakeChild(WC_STATICW, ShownText(dialog.Text()), SS_LEFT | SS_NOPREFIX, hwnd);
  ServeClientObjectFor(text_, StaticTextAnswers());
  // Position i in buttons_ is button i of the model. Focus, clicks and access keys all rely on
  // this, so an entry is added even if its window could not be made.
  for (std::size_t i = 0; i < dialog.Buttons().size(); ++i) {
    const DWORD kind = i == dialog.DefaultButton() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
    buttons_.push_back(MakeChild(WC_BUTTONW, Widen(dialog.Buttons()[i].caption), WS_TABSTOP | kind, hwnd));
    ServeClientObjectFor(buttons_.back(), PushButtonAnswers());
  }
  Layout();
}

void MessageDialogWindow::Layout() {
  HWND hwnd = Handle();
  const int icon_size = GetSystemMetrics(SM_CXICON);
  // The text wraps at half the screen's width at most.
  const int widest_text = std::max(GetSystemMetrics(SM_CXSCREEN) / 2, 100);
  // DT_CALCRECT draws nothing: it extends the rectangle downwards for wrapped lines and narrows it
  // when the text needs less width. A single word wider than the limit can still push it out.
  RECT text{0, 0, widest_text, 0};
  if (HDC dc = GetDC(hwnd)) {
    HGDIOBJ before = SelectObject(dc, DialogFont());
    const std::wstring shown = ShownText(dialog_.Text());
    DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &text,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    SelectObject(dc, before);
    ReleaseDC(hwnd, dc);
  }
  // With a 32-pixel icon, a 200 by 16 text and two buttons, the text starts at 12 + 32 + 12 = 56
  // and the row is 2 * 75 + 8 = 158 wide. The client area is max(56 + 200 + 12, 158 + 24) = 268
  // wide and 56 + 23 + 12 = 91 high, and the first button stands at (268 - 158) / 2 = 55.
  const int text_left = kMargin + icon_size + kGap;
  const int text_width = static_cast<int>(text.right - text.left);
  const int text_height = static_cast<int>(text.bottom - text.top);
  const int count = static_cast<int>(buttons_.size());
  const int row_width = count * kButtonWidth + (count - 1) * kButtonGap;
  const int client_width = std::max(text_left + text_width + kMargin, row_width + 2 * kMargin);
  const int row_top = kMargin + std::max(icon_size, text_height) + kGap;
  const int client_height = row_top + kButtonHeight + kMargin;

  SetWindowPos(icon_, nullptr, kMargin, kMargin, icon_size, icon_size, SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowPos(text_, nullptr, text_left, kMargin, text_width, text_height, SWP_NOZORDER | SWP_NOACTIVATE);
  int left = (client_width - row_width) / 2;
  for (HWND button : buttons_) {
    SetWindowPos(button, nullptr, left, row_top, kButtonWidth, kButtonHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    left += kButtonWidth + kButtonGap;
  }
  RECT outer{0, 0, client_width, client_height};
  // Turns the client size into the outer size that SetWindowPos expects.
  AdjustWindowRectEx(&outer, kStyle, FALSE, kExStyle);
  const int width = outer.right - outer.left;
  const int height = outer.bottom - outer.top;
  // Centred on the screen.
  SetWindowPos(hwnd, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2, (GetSystemMetrics(SM_CYSCREEN) - height) / 2,
               width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void MessageDialogWindow::Show() {
  ShowWindow(Handle(), SW_SHOWNORMAL);
  SetForegroundWindow(Handle());
  FocusModelButton();
}

// Copies the model's focus to the windows; it has to run after each change of focus in the model
// that leaves the dialog open.
void MessageDialogWindow::FocusModelButton() {
  const std::size_t focused = dialog_.FocusedButton();
  if (focused >= buttons_.size()) return;
  // The focused button is the one Enter presses, and is drawn so.
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    SendMessageW(buttons_[i], BM_SETSTYLE, i == focused ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
  }
  SetFocus(buttons_[focused]);
}

// Returns true for a message that is dealt with here. Once there is an answer, or when the message
// is for a window outside the dialog, it is left alone.
bool MessageDialogWindow::HandleKey(const MSG& message) {
  if (answer_) return false;
  if (message.hwnd != Handle() && !IsChild(Handle(), message.hwnd)) return false;
  if (message.message == WM_KEYDOWN) {
    const std::optional<toolkit::Key> key = KeyOf(message.wParam);
    if (!key) return false;
    // Space and Enter answer on the key going down; the button is not left half pressed.
    if (std::optional<toolkit::DialogAnswer> answer = dialog_.PressKey(*key)) {
      answer_ = answer;
    } else {
      // No answer means that the key may have moved the model's focus, as Tab and the arrows do.
      FocusModelButton();
    }
    return true;
  }
  // The rest of a keystroke taken on WM_KEYDOWN is taken too, so the focused button does not act
  // on it a second time.
  if (message.message == WM_KEYUP || message.message == WM_CHAR) {
    return KeyOf(message.wParam).has_value() || message.wParam == L'\r' || message.wParam == L'\x1b' ||
           message.wParam == L' ' || message.wParam == L'\t';
  }
  // Alt+F4 is left to the system, which turns it into WM_CLOSE. Other Alt keys are used up even
  // when no button matches.
  if (message.message == WM_SYSKEYDOWN && message.wParam != VK_F4 && message.wParam != VK_MENU) {
    // Alt and a button's access key press that button.
    AnswerWithAccessKey(static_cast<wchar_t>(MapVirtualKeyW(static_cast<UINT>(message.wParam), MAPVK_VK_TO_CHAR)));
    return true;
  }
  if (message.message == WM_SYSCHAR) return true;  // no beep for an Alt key we took
  return false;
}

// The first button with a matching marker wins, whatever the letter's case. In "A && &Quit" the
// pair is stepped over, so Alt+Q finds the "Q"; an "&" at the end marks nothing.
void MessageDialogWindow::AnswerWithAccessKey(wchar_t key) {
  if (key == 0) return;
  const auto wanted = std::towlower(static_cast<wint_t>(key));
  for (std::size_t i = 0; i < dialog_.Buttons().size(); ++i) {
    const std::wstring caption = Widen(dialog_.Buttons()[i].caption);
    for (std::size_t at = 0; at + 1 < caption.size(); ++at) {
      if (caption[at] != L'&') continue;
      if (caption[at + 1] != L'&' && std::towlower(static_cast<wint_t>(caption[at + 1])) == wanted) {
        dialog_.FocusButton(i);
        answer_ = dialog_.PressButton(i);
        return;
      }
      ++at;  // "&&" is a plain "&"
    }
  }
}

std::optional<LRESULT> MessageDialogWindow::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      // The answer is only stored; the window stays up until its object is destroyed.
      if (HIWORD(wparam) == BN_CLICKED && !answer_) {
        const auto found = std::find(buttons_.begin(), buttons_.end(), reinterpret_cast<HWND>(lparam));
        if (found != buttons_.end()) {
          const auto index = static_cast<std::size_t>(found - buttons_.begin());
          dialog_.FocusButton(index);
          answer_ = dialog_.PressButton(index);
        }
      }
      return 0;
    case WM_CLOSE:
      // The close box, the system menu and Alt+F4.
      if (!answer_) answer_ = toolkit::MessageDialog::kClosed;
      // Returning 0 keeps the default procedure from destroying the window.
      return 0;
    case WM_GETOBJECT:
      // A dialog, named by its caption; its message read as its description too, as
      // screen readers read a message box's.
      return ServeClientObject(Handle(), wparam, lparam, DialogAnswers(ShownText(dialog_.Text())));
    case WM_CTLCOLORSTATIC:
      // The icon and the text lie on the dialog's face.
      SetBkColor(reinterpret_cast<HDC>(wparam), GetSysColor(COLOR_BTNFACE));
      // A system colour brush belongs to the system, so nobody has to delete it.
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    default: return std::nullopt;
  }
}

}  // namespace win32set
