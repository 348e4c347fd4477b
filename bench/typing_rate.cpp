// How many characters a second the real Qt program types at interval 1 (run by hand,
// offscreen unless QT_QPA_PLATFORM says otherwise, e.g. xcb under Xvfb): for each text
// (plain words, family emoji, flags, a mix of words and emoji), Marquill writes 3,000
// characters into an empty pane with word wrap off and then on ("Wrap words?"), driven as a user would
// (type, start); the rate is the characters written over the time from Start to the
// last tick, and past the first 1,000 ticks, with the CPU time the process took meanwhile.
//   typing_rate
#include <QApplication>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "app/marquill_app.h"
#include "bench/qt_program_run.h"
#include "marquill/form1.h"
#include "tests/gui/gui_driver.h"
#include "toolkit/memo.h"
#include "toolkit/timer.h"
#include "widgetsets/qt/qt_field.h"
#include "widgetsets/qt/qt_pane_parts.h"
#include "widgetsets/qt/qt_widgetset.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kCharacters = 3000;

double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

QString TextOf(const QString& line) {
  QString text;
  int characters = 0;
  while (characters < kCharacters) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, line);
    qsizetype start = 0;
    while (characters < kCharacters && finder.toNextBoundary() != -1) {
      text += line.mid(start, finder.position() - start);
      start = finder.position();
      ++characters;
    }
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  std::vector<Clock::time_point> recorded;
  recorded.reserve(kCharacters * 2);
  struct Run {
    const char* what;
    QString line;
    bool wrap;
  };
  const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
  const QString flags = QStringLiteral("\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA\U0001F1EF\U0001F1F5");
  std::vector<Run> runs;
  // Word wrap off first: once on, the program keeps it on.
  for (const bool wrap : {false, true}) {
    runs.push_back({"plain", QStringLiteral("Testing Testing Testing "), wrap});
    runs.push_back({"family emoji", family, wrap});
    runs.push_back({"flags", flags, wrap});
    runs.push_back({"words and emoji", QStringLiteral("Testing ") + family + QStringLiteral(" typing ") + flags + u' ', wrap});
  }
  Clock::time_point start;
  double cpu_at_start = 0;
  gui::Script script;
  for (const Run& run : runs) {
    script
        .When(std::string("start: ") + run.what,
              [] { return gui::IsShownAndActive(gui::MainWindow()) && bench::RunFinished(); },
              [&, run] {
                bench::RecordTicks(recorded);
                gui::Click(gui::Control("Clean"));
                QWidget* wrap = gui::Control("CheckBox1");
                if (wrap->property("checked").toBool() != run.wrap) gui::Click(wrap);
                // Put in at once: typed key by key, the edit would lay its whole text out
                // (and decode every emoji in it) for each key.
                if (auto* field = dynamic_cast<qtset::QtField*>(gui::Control("Edit1"))) {
                  field->SetText(std::u16string(qtset::ToU16(TextOf(run.line))));
                }
                gui::ReplaceText(gui::Control("Edit2"), QStringLiteral("1"));
                recorded.clear();
                cpu_at_start = CpuSeconds();
                start = Clock::now();
                marquill::Form1->StartClick(nullptr);
              })
        .When(
            std::string("finished: ") + run.what, [] { return bench::RunFinished(); },
            [&, run] {
              const double seconds = std::chrono::duration<double>(recorded.back() - start).count();
              // Past the first second: what Start itself costs (the edits repainted as they
              // are turned off, which lays out all of their text) is left out.
              const std::size_t from = std::min<std::size_t>(1000, recorded.size() - 1);
              const double steady = std::chrono::duration<double>(recorded.back() - recorded[from]).count();
              std::printf("%-16s wrap %-3s  %5zu characters in %6.2f s: %6.0f a second (%6.0f after the first %zu), "
                          "CPU %5.2f s\n",
                          run.what, run.wrap ? "on" : "off", recorded.size(), seconds, double(recorded.size()) / seconds,
                          double(recorded.size() - 1 - from) / steady, from, CpuSeconds() - cpu_at_start);
              std::fflush(stdout);
            },
            120000);
  }
  script.Then("close", [] { gui::MainWindow()->close(); });
  script.RunInNextApplication();
  const int code = app::RunMarquill(qtset::Factory(), {argv[0]});
  static_cast<void>(argc);
  return code;
}
