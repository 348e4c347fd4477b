// Stories of the whole program, each run in a process of its own: the parent test starts
// this test executable again with --scenario=NAME, and reads what it prints.
#pragma once

#include <string>

namespace gui {

// Runs the named story with the real program (app::RunMarquill) and returns the exit
// code for the process; 2 for a name it does not know. The name is one of Qt's own
// stories, or the title of a story every widget set tells (tests/stories/).
int RunProgramScenario(const std::string& name, const std::string& program);

}  // namespace gui
