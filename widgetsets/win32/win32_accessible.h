// Names for screen readers on Windows, given through the system's accessibility property
// service (IAccPropServices, "direct annotation"): the name a window's own accessible
// object reports where the system finds none by itself, as for a field in a group box,
// whose caption is no label that the system looks for.
//
// Wine makes the service but implements none of its calls (they answer E_NOTIMPL): there
// the calls do nothing, say so, and the windows keep the names Wine gives them.
#pragma once

#include <string>

#include "widgetsets/win32/win32_api.h"

namespace win32set {

// Names the window's client object (what a screen reader reads for the control); false
// where the service is missing or takes no names.
bool SetAccessibleName(HWND window, const std::wstring& name);
// Takes the name off again; the service keeps what it was given until then.
void ClearAccessibleName(HWND window);

}  // namespace win32set
