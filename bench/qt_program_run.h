// What the benchmarks that drive the real Qt program through a run (gui::Script) share:
// when a run is over, and the time of each tick.
#pragma once

#include <QWidget>
#include <chrono>
#include <vector>

#include "marquill/form1.h"
#include "tests/gui/gui_driver.h"
#include "toolkit/timer.h"

namespace bench {

// The program is between runs: Start can be clicked again.
inline bool RunFinished() {
  const QWidget* start = gui::Control("Start");
  return start && start->isEnabled();
}

// From now on each tick is timed as its handler is entered, into `ticks`, which outlives
// the run.
inline void RecordTicks(std::vector<std::chrono::steady_clock::time_point>& ticks) {
  marquill::Form1->Timer1->SetOnTimer([&ticks](toolkit::Component* sender) {
    ticks.push_back(std::chrono::steady_clock::now());
    marquill::Form1->Timer1Timer(sender);
  });
}

}  // namespace bench
