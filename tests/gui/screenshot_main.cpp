// marquill_screenshot OUTPUT.png: runs Marquill (on Qt's offscreen platform unless
// QT_QPA_PLATFORM says otherwise), writes a line into the pane, and saves the window's
// client area as drawn. Used by scripts/screenshot.
#include <QApplication>
#include <QWidget>
#include <cstdio>
#include <string>

#include "app/marquill_app.h"
#include "tests/gui/gui_driver.h"
#include "widgetsets/qt/qt_widgetset.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: marquill_screenshot OUTPUT.png\n");
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  const QString output = QString::fromLocal8Bit(argv[1]);
  const QString line = QStringLiteral("Hello from Marquill, one letter at a time!");
  bool saved = false;

  gui::Script script;
  script
      .When("window shown", [] { return gui::IsShownAndActive(gui::MainWindow()); },
            [&] {
              gui::ReplaceText(gui::Control("Edit1"), line);
              gui::ReplaceText(gui::Control("Edit2"), QStringLiteral("5"));
              gui::Click(gui::Control("Start"));
            })
      .When(
          "line written",
          [&] { return gui::ReadPane().text == line && gui::Control("Start")->isEnabled(); },
          [&] {
            saved = gui::MainWindow()->grab().save(output, "PNG");
            gui::MainWindow()->close();
          });
  script.RunInNextApplication();
  const int code = app::RunMarquill(qtset::Factory(), {argv[0]});
  if (!saved) {
    std::fprintf(stderr, "marquill_screenshot: could not save %s\n", argv[1]);
    return 1;
  }
  return code;
}
