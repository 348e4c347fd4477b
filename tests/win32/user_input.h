// What the user does, as it reaches a window of this process: keys with Shift and Ctrl
// held, clicks, and the clipboard as other programs fill and read it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "widgetsets/win32/win32_api.h"

namespace wintest {

// A key as the user presses it, Shift and Ctrl held as asked.
inline void Press(HWND hwnd, WPARAM key, bool shift = false, bool control = false) {
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  BYTE held[256];
  std::copy(std::begin(keys), std::end(keys), held);
  held[VK_SHIFT] = shift ? 0x80 : 0;
  held[VK_CONTROL] = control ? 0x80 : 0;
  SetKeyboardState(held);
  SendMessageW(hwnd, WM_KEYDOWN, key, 1);
  SendMessageW(hwnd, WM_KEYUP, key, 0xC0000001);
  SetKeyboardState(keys);
}

inline void Click(HWND hwnd, POINT at) {
  SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
}

inline std::u16string Clipboard(HWND owner) {
  std::u16string text;
  if (!OpenClipboard(owner)) return u"(no clipboard)";
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* units = static_cast<const char16_t*>(GlobalLock(data))) {
      text = units;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

// Puts text on the clipboard as a program copying it would.
inline void PutOnClipboard(HWND owner, std::u16string_view text) {
  ASSERT_TRUE(OpenClipboard(owner));
  EmptyClipboard();
  const std::size_t bytes = text.size() * sizeof(char16_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes + sizeof(char16_t));
  ASSERT_NE(memory, nullptr);
  auto* units = static_cast<char16_t*>(GlobalLock(memory));
  std::memcpy(units, text.data(), bytes);
  units[text.size()] = u'\0';
  GlobalUnlock(memory);
  EXPECT_NE(SetClipboardData(CF_UNICODETEXT, memory), nullptr);
  CloseClipboard();
}

}  // namespace wintest
