// Icons from the bytes of an .ico file, at the sizes the desktop asks for.
#pragma once

#include <string_view>

#include "widgetsets/win32/win32_api.h"

namespace win32set {

// The image of the .ico that best fits width x height, as an icon; null when the bytes
// are no .ico the system can read. The caller destroys it.
HICON IconFromIco(std::string_view ico, int width, int height);

}  // namespace win32set
