// Sets marquill.exe up for the README's screenshot: starts it, types a short run with
// word wrap on, waits for the run to end, prints the window's place on the screen as
// WIDTHxHEIGHT+LEFT+TOP and leaves the program running for the picture to be taken
// (scripts/screenshot-windows). With "conjunct" after the path, the run writes a
// Devanagari word, and the pane then selects from the word's end to a place inside its
// second conjunct, as two Shift+Left leave it: a picture to check the highlight by eye.
#include <cstdio>
#include <string>

#include "tests/win32/program_driver.h"

int wmain(int argc, wchar_t** argv) {
  const bool conjunct = argc == 3 && std::wstring(argv[2]) == L"conjunct";
  if (argc != 2 && !conjunct) {
    std::fprintf(stderr, "usage: marquill_exe_screenshot PATH-TO-marquill.exe [conjunct]\n");
    return 2;
  }
  // "Marquill " and क्षत्रिय, a conjunct in each half.
  const std::string devanagari =
      "Marquill \xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7\xE0\xA4\xA4\xE0\xA5\x8D\xE0\xA4\xB0\xE0\xA4\xBF\xE0\xA4\xAF";
  try {
    wintest::RunningProgram program(argv[1]);
    program.Type("Edit1", conjunct ? devanagari : "Hello from Marquill on Windows: one character at a time.");
    program.Type("Edit2", "15");
    program.Click("CheckBox1");
    program.Click("Start");
    if (!wintest::WaitUntil([&] { return !program.Enabled("Start"); }) ||
        !wintest::WaitUntil([&] { return program.Enabled("Start"); })) {
      std::fprintf(stderr, "the run did not end\n");
      return 1;
    }
    if (conjunct) {
      // A click gives the pane the focus (its highlight in the selection's colours), then
      // the selection: from the word's end (unit 17) to after त् (unit 14).
      HWND pane = program.Control("Memo1");
      SendMessageW(pane, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
      SendMessageW(pane, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
      SendMessageW(pane, EM_SETSEL, 17, 14);
      Sleep(200);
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
