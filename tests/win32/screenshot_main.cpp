// Sets marquill.exe up for the README's screenshot: starts it, types a short run with
// word wrap on, waits for the run to end, prints the window's place on the screen as
// WIDTHxHEIGHT+LEFT+TOP and leaves the program running for the picture to be taken
// (scripts/screenshot-windows).
#include <cstdio>
#include <string>

#include "tests/win32/program_driver.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: marquill_exe_screenshot PATH-TO-marquill.exe\n");
    return 2;
  }
  try {
    wintest::RunningProgram program(argv[1]);
    program.Type("Edit1", "Hello from Marquill on Windows: one character at a time.");
    program.Type("Edit2", "15");
    program.Click("CheckBox1");
    program.Click("Start");
    if (!wintest::WaitUntil([&] { return !program.Enabled("Start"); }) ||
        !wintest::WaitUntil([&] { return program.Enabled("Start"); })) {
      std::fprintf(stderr, "the run did not end\n");
      return 1;
    }
    RECT place;
    GetWindowRect(program.Window(), &place);
    std::printf("%ldx%ld+%ld+%ld\n", place.right - place.left, place.bottom - place.top, place.left, place.top);
    std::fflush(stdout);
    program.LeaveRunning();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
