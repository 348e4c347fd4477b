// Module start-up and end. Each module of the program has a start-up that runs before
// the entry point's own steps and an end that runs after the event loop; ends run in
// the reverse order of the start-ups, and only for modules that started.
#pragma once

#include <functional>
#include <vector>

namespace toolkit {

struct Module {
  const char* name;
  std::function<void()> start;
  std::function<void()> end;
};

class Modules {
 public:
  // The program's modules in start-up order (the toolkit's first).
  static void StartAll(std::vector<Module> modules);
  // Runs the ends of every started module, newest first. Runs at most once.
  static void EndAll();
};

}  // namespace toolkit
