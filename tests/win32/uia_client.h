// Reading a window's UI Automation element as a client in another process does, through
// UI Automation's own client functions (UiaNodeFromHandle, UiaGetPropertyValue). Wine 8
// serves these across processes, with the properties our provider answers; its client
// side has no patterns (UiaGetPatternProvider is a stub, CUIAutomation is not registered)
// and no events (UiaAddEvent answers E_NOTIMPL), so those are tested in-process.
#pragma once

#include <string>

#include "widgetsets/win32/win32_api.h"

namespace wintest {

struct AutomationView {
  bool found = false;  // false: no element for the window
  long control_type = 0;
  std::wstring name;
  std::wstring automation_id;
  bool keyboard_focusable = false;
};

AutomationView ReadAutomation(HWND hwnd);

}  // namespace wintest
