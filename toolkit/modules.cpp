#include "toolkit/modules.h"

namespace toolkit {

namespace {
std::vector<Module>& Started() {
  static std::vector<Module> started;
  return started;
}
}  // namespace

void Modules::StartAll(std::vector<Module> modules) {
  for (const Module& module : modules) {
    // Recorded before it runs: a start-up that fails half-way still gets its end.
    Started().push_back(module);
    if (module.start) module.start();
  }
}

void Modules::EndAll() {
  auto& started = Started();
  while (!started.empty()) {
    Module module = started.back();
    started.pop_back();
    if (module.end) module.end();
  }
}

}  // namespace toolkit
