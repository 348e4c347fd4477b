// The GUI tests run on Qt's offscreen platform, or the one MARQUILL_GUI_TEST_PLATFORM names
// (xcb, for what only X11 has). Started as `marquill_gui_tests
// --scenario=NAME`, the executable is instead the child that acts out one story of the
// whole program (see program_scenarios.h).
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tests/gui/program_scenarios.h"

int main(int argc, char** argv) {
  const QByteArray platform = qgetenv("MARQUILL_GUI_TEST_PLATFORM");
  qputenv("QT_QPA_PLATFORM", platform.isEmpty() ? QByteArray("offscreen") : platform);
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument.starts_with("--scenario=")) {
      return gui::RunProgramScenario(std::string(argument.substr(11)), argv[0]);
    }
  }
  testing::InitGoogleTest(&argc, argv);
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
