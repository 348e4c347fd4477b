// The soak (bench/soak.h) on the real Qt program, offscreen unless QT_QPA_PLATFORM says
// otherwise: resident memory from /proc/self/statm, the open file descriptors from
// /proc/self/fd, the pane's text from the pane widget itself.
//   soak_qt [--minutes N | --seconds N] [--interval MS] [--no-wrap] [--csv FILE]
#include <dirent.h>

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include "app/marquill_app.h"
#include "bench/resident_memory.h"
#include "bench/soak.h"
#include "marquill/form1.h"
#include "tests/gui/gui_driver.h"
#include "widgetsets/qt/qt_widgetset.h"

namespace {

long long OpenFileDescriptors() {
  DIR* folder = ::opendir("/proc/self/fd");
  if (folder == nullptr) return -1;
  long long count = 0;
  while (const dirent* entry = ::readdir(folder)) {
    if (entry->d_name[0] != '.') ++count;
  }
  ::closedir(folder);
  return count - 1;  // the folder's own descriptor, open while it is read
}

}  // namespace

int main(int argc, char** argv) {
  soak::Options options;
  options.csv_path = "soak-qt.csv";
  if (!soak::ParseOptions(argc, argv, options)) return 2;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");

  soak::Soak soak(options, {.name = "Qt",
                            .handles_name = "fds",
                            .resident_bytes = [] { return static_cast<long long>(bench::ResidentBytes()); },
                            .handles = OpenFileDescriptors,
                            .pane_text = [] { return gui::Str(gui::ReadPane().text); },
                            .close = [] { marquill::Form1->Close(); }});
  gui::StartInNextApplication([&soak] {
    auto* poll = new QTimer(QCoreApplication::instance());
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [&soak] { soak.Poll(); });
    poll->start();
  });
  const int code = app::RunMarquill(qtset::Factory(), {argv[0]});
  return code != 0 ? code : soak.ExitCode();
}
