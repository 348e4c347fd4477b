// Marquill's start-up and end, shared by every entry point: the module start-ups, the
// title, the icon, the application's initialisation, the main window, the event loop,
// and the end in reverse order.
#pragma once

#include <string>
#include <vector>

#include "toolkit/widgetset.h"

namespace app {

// Runs the whole program on the widget set the factory makes, with the process's
// arguments, and returns its exit code, unless the widget set ends the process where the
// program ends (inside its event loop).
int RunMarquill(const toolkit::WidgetSetFactory& widgets, std::vector<std::string> args);

}  // namespace app
