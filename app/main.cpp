// Marquill on a real desktop, with the widget set of the platform linked in: Qt on
// Linux, Win32 on Windows.
#include <string>
#include <vector>

#include "app/marquill_app.h"

#ifdef _WIN32
#include "toolkit/utf8.h"

// Windows hands the arguments over as UTF-16; the program reads them as UTF-8.
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) {
    const std::wstring_view arg(argv[i]);
    args.push_back(toolkit::Utf16ToUtf8(std::u16string(arg.begin(), arg.end())));
  }
  return app::RunMarquill(std::move(args));
}
#else
int main(int argc, char** argv) { return app::RunMarquill({argv, argv + argc}); }
#endif
