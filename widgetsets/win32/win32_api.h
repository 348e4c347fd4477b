// The Win32 API as the widget set uses it: <windows.h> without the parts we never need,
// and without the macros that would rename our own functions (CreateWindow is a method
// of the toolkit's WidgetSet), plus the conversions between the toolkit's UTF-8 and the
// UTF-16 that every "W" function takes.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <commctrl.h>

#undef CreateWindow

#include <string>
#include <string_view>

#include "toolkit/utf8.h"

namespace win32set {

// The toolkit's UTF-8 as the UTF-16 of the "W" functions, and back.
using toolkit::Narrow;
using toolkit::Widen;
// The same as the char16_t text the panes hold.
inline std::u16string Utf16(std::string_view text) {
  const std::wstring wide = Widen(text);
  return std::u16string(wide.begin(), wide.end());
}
using toolkit::Utf16ToUtf8;

// The window classes the widget set registers in Initialize.
inline constexpr wchar_t kFormClass[] = L"Marquill.Form";
inline constexpr wchar_t kClientAreaClass[] = L"Marquill.ClientArea";
inline constexpr wchar_t kDialogClass[] = L"Marquill.Dialog";
inline constexpr wchar_t kPaneClass[] = L"Marquill.Pane";  // registered by RegisterPaneClass
inline constexpr wchar_t kFieldClass[] = L"Marquill.Field";  // registered by RegisterFieldClass

// The window property that names each control after its component, as a global atom,
// so that tools and tests in other processes can find a control by its name.
inline constexpr wchar_t kNameProperty[] = L"Marquill.Name";

}  // namespace win32set
