// What the Win32 benchmark programs share: handling the messages a step left waiting
// (the paint among them), and a native window's listener that hears nothing.
#pragma once

#include "toolkit/widgetset.h"
#include "widgetsets/win32/win32_api.h"

namespace bench {

// One pass over the messages the thread has waiting.
inline void HandleWaitingMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

class NoListener final : public toolkit::NativeListener {};

}  // namespace bench
