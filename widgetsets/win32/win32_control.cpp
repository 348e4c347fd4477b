#include "widgetsets/win32/win32_control.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "toolkit/utf8.h"
#include "widgetsets/win32/win32_window.h"

namespace win32set {

namespace {

// The font dialogs and controls of this desktop use, made once.
HFONT MessageFont() {
  // Shared by every FontHandle that has no font of its own, so it is never stored in font_, which
  // the destructor deletes.
  static HFONT font = [] {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
      if (HFONT made = CreateFontIndirectW(&metrics.lfMessageFont)) return made;
    }
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  }();
  return font;
}

BYTE QualityOf(toolkit::FontQuality quality) {
  switch (quality) {
    case toolkit::FontQuality::Antialiased: return ANTIALIASED_QUALITY;
    case toolkit::FontQuality::Cleartype: return CLEARTYPE_QUALITY;
    case toolkit::FontQuality::Default: break;
  }
  return DEFAULT_QUALITY;
}

BYTE PitchOf(toolkit::FontPitch pitch) {
  switch (pitch) {
    case toolkit::FontPitch::Fixed: return FIXED_PITCH;
    case toolkit::FontPitch::Variable: return VARIABLE_PITCH;
    case toolkit::FontPitch::Default: break;
  }
  return DEFAULT_PITCH;
}

constexpr UINT_PTR kSubclassId = 1;
constexpr wchar_t kObjectProperty[] = L"Marquill.Object";

}  // namespace

FontHandle::FontHandle(const toolkit::Font& font) {
  // With font_ left null, Get returns the message font; the same happens if CreateFontIndirectW
  // fails below.
  if (font == toolkit::Font{}) return;
  LOGFONTW description{};
  // Starts from the message font, so whatever the toolkit's font leaves unset keeps the desktop's
  // value.
  GetObjectW(MessageFont(), sizeof(description), &description);
  if (!font.name.empty()) {
    const std::wstring face = Widen(font.name);
    // The face name is cut to leave room for the terminating null in the fixed array. Charset and
    // pitch are taken only together with a name.
    const std::size_t length = std::min(face.size(), std::size(description.lfFaceName) - 1);
    std::copy_n(face.begin(), length, description.lfFaceName);
    description.lfFaceName[length] = L'\0';
    description.lfCharSet = static_cast<BYTE>(font.charset);
    description.lfPitchAndFamily = PitchOf(font.pitch);
  }
  if (font.height != 0) description.lfHeight = font.height;
  description.lfWeight = font.bold ? FW_BOLD : FW_NORMAL;
  description.lfQuality = QualityOf(font.quality);
  font_ = CreateFontIndirectW(&description);
}

FontHandle::FontHandle(FontHandle&& other) noexcept : font_(std::exchange(other.font_, nullptr)) {}

FontHandle& FontHandle::operator=(FontHandle&& other) noexcept {
  if (this != &other) {
    if (font_) DeleteObject(font_);
    font_ = std::exchange(other.font_, nullptr);
  }
  return *this;
}

FontHandle::~FontHandle() {
  if (font_) DeleteObject(font_);
}

HFONT FontHandle::Get() const { return font_ ? font_ : MessageFont(); }

// The lighter colour goes on top, so the order of the arguments does not matter: black and white
// give (1 + 0.05) / (0 + 0.05) = 21 either way.
double ContrastRatio(COLORREF a, COLORREF b) {
  // Relative luminance of sRGB, as the web's accessibility guidelines reckon it.
  const auto luminance = [](COLORREF color) {
    const auto linear = [](int channel) {
      const double c = channel / 255.0;
      return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(GetRValue(color)) + 0.7152 * linear(GetGValue(color)) + 0.0722 * linear(GetBValue(color));
  };
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::optional<COLORREF> ResolveColor(toolkit::Color color) {
  switch (color.kind) {
    case toolkit::Color::Kind::Default: return std::nullopt;
    case toolkit::Color::Kind::ButtonFace: return GetSysColor(COLOR_BTNFACE);
    case toolkit::Color::Kind::WindowFrame: {
      // Light letters (the pane's lime) are drawn on the frame colour. Where the system's
      // is light (Wine's is 158,158,158: lime on it is 1.95:1), a dark one is taken, as
      // the Qt set does. 3:1 is the guidelines' least contrast for large or bold text.
      const COLORREF frame = GetSysColor(COLOR_WINDOWFRAME);
      // On kDarkFrameColor lime reaches about 4.3:1.
      return ContrastRatio(frame, RGB(0, 255, 0)) >= 3.0 ? frame : kDarkFrameColor;
    }
    case toolkit::Color::Kind::Rgb:
      // The toolkit keeps red in the high byte, COLORREF in the low one: 0x102030 becomes
      // 0x302010.
      return RGB((color.rgb >> 16) & 0xFF, (color.rgb >> 8) & 0xFF, color.rgb & 0xFF);
  }
  return std::nullopt;
}

// Rename runs first, while hwnd_ is still null, so that the atom exists when Attach puts the name
// on the window. Messages that arrive during construction do not reach a derived class's
// HandleMessage yet.
Win32Native::Win32Native(HWND hwnd, std::string_view name) {
  Rename(name);
  Attach(hwnd);
}

void Win32Native::Rename(std::string_view name) {
  // The old atom is released last, after the window has its new property, so the window never
  // carries a released atom. Renaming to the same name only raises and lowers the atom's count.
  const ATOM old_atom = name_atom_;
  name_ = name;
  name_atom_ = name_.empty() ? 0 : GlobalAddAtomW(Widen(name_).c_str());
  if (hwnd_ != nullptr) {
    if (name_atom_ != 0) {
      SetPropW(hwnd_, kNameProperty, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(name_atom_)));
    } else {
      RemovePropW(hwnd_, kNameProperty);
    }
  }
  if (old_atom != 0) GlobalDeleteAtom(old_atom);
}

Win32Native::~Win32Native() {
  // Unhooked before it is destroyed: the derived part of the object is already gone, and the
  // messages DestroyWindow sends must not come back to it. The local copy is needed because Detach
  // nulls hwnd_.
  if (HWND hwnd = hwnd_) {
    Detach();
    DestroyWindow(hwnd);
  }
  if (name_atom_ != 0) GlobalDeleteAtom(name_atom_);
}

void Win32Native::Attach(HWND hwnd) {
  const HWND old = hwnd_;
  hwnd_ = hwnd;
  if (hwnd_ != nullptr) {
    // Stored as a Win32Native*, the exact type FromHandle casts back to; with several base
    // classes, a pointer to the derived object may have a different address.
    SetPropW(hwnd_, kObjectProperty, this);
    if (name_atom_ != 0) SetPropW(hwnd_, kNameProperty, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(name_atom_)));
    SetWindowSubclass(hwnd_, &Win32Native::SubclassProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
  }
  // The old window gives the name up only now: there is no moment at which no window
  // answers to it, for a tool looking from another process.
  if (old != nullptr) Release(old);
}

void Win32Native::Detach() {
  if (hwnd_ != nullptr) Release(hwnd_);
  hwnd_ = nullptr;
}

// The name atom is not deleted here: it belongs to the object, and during Attach the new window
// already uses it.
void Win32Native::Release(HWND hwnd) {
  RemoveWindowSubclass(hwnd, &Win32Native::SubclassProc, kSubclassId);
  RemovePropW(hwnd, kNameProperty);
  RemovePropW(hwnd, kObjectProperty);
}

Win32Native* Win32Native::FromHandle(HWND hwnd) {
  // A property of our own name: any other window, also of this process, has none.
  return hwnd ? static_cast<Win32Native*>(GetPropW(hwnd, kObjectProperty)) : nullptr;
}

std::optional<LRESULT> Win32Native::HandleMessage(UINT, WPARAM, LPARAM) { return std::nullopt; }

std::optional<LRESULT> Win32Native::ForwardToChild(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      if (lparam == 0) return std::nullopt;  // a menu or an accelerator, not a control
      if (Win32Native* child = FromHandle(reinterpret_cast<HWND>(lparam))) {
        child->OnCommand(HIWORD(wparam));
        return 0;
      }
      return std::nullopt;
    // The child is found by its handle, not by the message: a read-only or disabled EDIT asks with
    // WM_CTLCOLORSTATIC.
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      if (Win32Native* child = FromHandle(reinterpret_cast<HWND>(lparam))) {
        if (HBRUSH brush = child->OnControlColor(message, reinterpret_cast<HDC>(wparam))) {
          return reinterpret_cast<LRESULT>(brush);
        }
      }
      return std::nullopt;
    default: return std::nullopt;
  }
}

LRESULT CALLBACK Win32Native::SubclassProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                           DWORD_PTR data) {
  auto* self = reinterpret_cast<Win32Native*>(data);
  if (message == WM_NCDESTROY) {
    // Gone with its parent: the object outlives its window.
    self->Detach();
    // WM_NCDESTROY still has to reach the window's own procedure, and only the parameter names the
    // window now that Detach has nulled hwnd_.
    return DefSubclassProc(hwnd, message, wparam, lparam);
  }
  if (std::optional<LRESULT> result = self->HandleMessage(message, wparam, lparam)) return *result;
  return DefSubclassProc(hwnd, message, wparam, lparam);
}

HWND ClientAreaOf(toolkit::NativeControl& parent) {
  // A cast across to an unrelated base: it succeeds only if the object behind the control also
  // derives from Win32Container.
  if (auto* container = dynamic_cast<Win32Container*>(&parent)) return container->ClientArea();
  return nullptr;
}

Win32Native* NativeOf(toolkit::NativeControl& control) { return dynamic_cast<Win32Native*>(&control); }

Win32Window* WindowOf(HWND hwnd) {
  if (hwnd == nullptr) return nullptr;
  // GA_ROOT follows parents, not owners, and yields a top-level window itself. A root without an
  // object gives null through both calls.
  return dynamic_cast<Win32Window*>(Win32Native::FromHandle(GetAncestor(hwnd, GA_ROOT)));
}

void EnableControl(Win32Native& control, bool enabled) {
  HWND hwnd = control.Handle();
  if (hwnd == nullptr) return;
  // A disabled window takes no keyboard input, so the focus moves on while the control is still
  // enabled.
  if (!enabled && GetFocus() == hwnd) {
    if (Win32Window* window = WindowOf(hwnd)) window->FocusNextAfter(control);
  }
  EnableWindow(hwnd, enabled ? TRUE : FALSE);
}

void PlaceChild(HWND hwnd, const toolkit::Rect& bounds) {
  if (hwnd == nullptr) return;
  // A description may give any int; a window's place and size are 16-bit-safe on Win32.
  auto clamp = [](int value, int low) { return std::clamp(value, low, SHRT_MAX); };
  // A width of 40000 becomes 32767 and one of -5 becomes 0, while a left of -40000 becomes -32768.
  SetWindowPos(hwnd, nullptr, clamp(bounds.left, SHRT_MIN), clamp(bounds.top, SHRT_MIN), clamp(bounds.width, 0),
               clamp(bounds.height, 0), SWP_NOZORDER | SWP_NOACTIVATE);
}

std::string WindowText(HWND hwnd) {
  if (hwnd == nullptr) return {};
  const int length = GetWindowTextLengthW(hwnd);
  if (length <= 0) return {};
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(hwnd, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(std::max(copied, 0)));
  return Narrow(text);
}

}  // namespace win32set
