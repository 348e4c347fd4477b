// Marquill on a real desktop: the Qt widget set on Linux, the Win32 one on Windows.
#include <string>
#include <vector>

#include "app/marquill_app.h"

#ifdef _WIN32
#include "toolkit/utf8.h"
#include "widgetsets/win32/win32_widgetset.h"

// Windows hands the arguments over as UTF-16; the program reads them as UTF-8.
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.push_back(toolkit::Narrow(argv[i]));
  return app::RunMarquill(win32set::Factory(), std::move(args));
}
#else
#include "widgetsets/qt/qt_widgetset.h"

int main(int argc, char** argv) { return app::RunMarquill(qtset::Factory(), {argv, argv + argc}); }
#endif
