// What every Win32 native control shares: its window handle, the component's name on
// it, its font and colours, and the one window procedure hook through which the
// widget set sees the window's messages.
//
// Every window the widget set makes, of a system class (EDIT, BUTTON) or of its own,
// is subclassed with SubclassProc, which hands the messages to the object's
// HandleMessage. A container (a form, a group box's client area) passes the
// notifications of its children (WM_COMMAND, WM_CTLCOLOR*) on to the child's object,
// so each kind of control handles its own.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "toolkit/widgetset.h"
#include "widgetsets/win32/win32_api.h"

namespace win32set {

class Win32Window;

// A font made from the toolkit's description; the default font is the system's
// message font (what dialogs and controls of the desktop use).
class FontHandle {
 public:
  FontHandle() = default;
  explicit FontHandle(const toolkit::Font& font);
  FontHandle(FontHandle&& other) noexcept;
  FontHandle& operator=(FontHandle&& other) noexcept;
  FontHandle(const FontHandle&) = delete;
  FontHandle& operator=(const FontHandle&) = delete;
  ~FontHandle();

  HFONT Get() const;  // the message font while none of our own is made

 private:
  HFONT font_ = nullptr;
};

// The toolkit's colour on this platform; std::nullopt for clDefault. clWindowFrame is the
// system's frame colour where lime keeps at least 3:1 on it, otherwise kDarkFrameColor.
std::optional<COLORREF> ResolveColor(toolkit::Color color);
inline constexpr COLORREF kDarkFrameColor = RGB(100, 100, 100);
// The contrast ratio of two colours as the web's accessibility guidelines reckon it.
double ContrastRatio(COLORREF a, COLORREF b);

class Win32Native {
 public:
  Win32Native(const Win32Native&) = delete;
  Win32Native& operator=(const Win32Native&) = delete;
  // Destroys the window, unless it has gone with its parent already.
  virtual ~Win32Native();

  // Null once the window is destroyed.
  HWND Handle() const { return hwnd_; }
  // The object of a window this widget set made; null for any other window.
  static Win32Native* FromHandle(HWND hwnd);

  // A notification (BN_CLICKED, EN_CHANGE, ...) that this control sent its container.
  virtual void OnCommand(WORD /*code*/) {}
  // The colours for drawing this control; null leaves them to the system.
  // `message` is the WM_CTLCOLOR* that asks.
  virtual HBRUSH OnControlColor(UINT /*message*/, HDC /*dc*/) { return nullptr; }

 protected:
  Win32Native(HWND hwnd, std::string_view name);
  // Takes over a new window for the same control (the old one is the caller's to destroy).
  void Attach(HWND hwnd);
  const std::string& Name() const { return name_; }
  // Names the control anew, on its window too.
  void Rename(std::string_view name);

  // A message for this window; std::nullopt passes it on to the window's own procedure.
  virtual std::optional<LRESULT> HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);
  // For containers: WM_COMMAND and WM_CTLCOLOR* from a child, to the child's object.
  static std::optional<LRESULT> ForwardToChild(UINT message, WPARAM wparam, LPARAM lparam);

 private:
  static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                                       DWORD_PTR data);
  void Detach();
  // Takes the object's properties and hook off a window.
  void Release(HWND hwnd);

  HWND hwnd_ = nullptr;
  std::string name_;
  ATOM name_atom_ = 0;
};

// A native control that holds others: the window their bounds are relative to.
class Win32Container {
 public:
  virtual HWND ClientArea() const = 0;

 protected:
  ~Win32Container() = default;
};

// The window to create a child of `parent` in; `parent` must be a window or group box
// of this widget set.
HWND ClientAreaOf(toolkit::NativeControl& parent);
// The Win32 object behind a control of this widget set; null for any other.
Win32Native* NativeOf(toolkit::NativeControl& control);
// The top-level window that holds `hwnd`, when this widget set made it.
Win32Window* WindowOf(HWND hwnd);

// The NativeControl calls for one kind of child control.
template <typename Interface>
class Win32Control : public Interface, public Win32Native {
 public:
  void SetName(std::string_view name) override { Rename(name); }
  void SetBounds(const toolkit::Rect& bounds) override;
  void SetEnabled(bool enabled) override;
  void SetVisible(bool visible) override;
  void SetColor(toolkit::Color color) override;
  void SetFont(const toolkit::Font& font) override;

  HBRUSH OnControlColor(UINT message, HDC dc) override;

 protected:
  Win32Control(HWND hwnd, std::string_view name) : Win32Native(hwnd, name) { ApplyFont(); }
  ~Win32Control() override {
    if (background_brush_) DeleteObject(background_brush_);
  }
  void ApplyFont();
  const FontHandle& Font() const { return font_; }
  const toolkit::Rect& Bounds() const { return bounds_; }

 private:
  toolkit::Rect bounds_;
  FontHandle font_;
  std::optional<COLORREF> background_;
  std::optional<COLORREF> text_color_;
  HBRUSH background_brush_ = nullptr;
};

// The part of SetEnabled that does not depend on the kind: a control that holds the
// focus gives it to the next one in its window's Tab order before it is disabled.
void EnableControl(Win32Native& control, bool enabled);
// Places a child window; sizes beyond what Win32 takes are clamped.
void PlaceChild(HWND hwnd, const toolkit::Rect& bounds);
// A window's whole text as UTF-8.
std::string WindowText(HWND hwnd);

template <typename Interface>
void Win32Control<Interface>::SetBounds(const toolkit::Rect& bounds) {
  bounds_ = bounds;
  PlaceChild(Handle(), bounds);
}

template <typename Interface>
void Win32Control<Interface>::SetEnabled(bool enabled) {
  EnableControl(*this, enabled);
}

template <typename Interface>
void Win32Control<Interface>::SetVisible(bool visible) {
  if (HWND hwnd = Handle()) ShowWindow(hwnd, visible ? SW_SHOWNA : SW_HIDE);
}

template <typename Interface>
void Win32Control<Interface>::SetColor(toolkit::Color color) {
  background_ = ResolveColor(color);
  if (background_brush_) DeleteObject(background_brush_);
  background_brush_ = background_ ? CreateSolidBrush(*background_) : nullptr;
  if (HWND hwnd = Handle()) InvalidateRect(hwnd, nullptr, TRUE);
}

template <typename Interface>
void Win32Control<Interface>::SetFont(const toolkit::Font& font) {
  font_ = FontHandle(font);
  text_color_ = ResolveColor(font.color);
  ApplyFont();
}

template <typename Interface>
void Win32Control<Interface>::ApplyFont() {
  if (HWND hwnd = Handle()) SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), TRUE);
}

template <typename Interface>
HBRUSH Win32Control<Interface>::OnControlColor(UINT message, HDC dc) {
  if (!background_ && !text_color_) return nullptr;
  if (text_color_) SetTextColor(dc, *text_color_);
  if (background_) {
    SetBkColor(dc, *background_);
    return background_brush_;
  }
  // Only the text colour is ours: the system's background for this kind of control.
  const int system_background = message == WM_CTLCOLOREDIT ? COLOR_WINDOW : COLOR_BTNFACE;
  SetBkColor(dc, GetSysColor(system_background));
  return GetSysColorBrush(system_background);
}

}  // namespace win32set
