#include "toolkit/program.h"

#include <cstdio>
#include <memory>

#include "toolkit/application.h"
#include "toolkit/button.h"
#include "toolkit/checkbox.h"
#include "toolkit/edit.h"
#include "toolkit/exceptions.h"
#include "toolkit/groupbox.h"
#include "toolkit/memo.h"
#include "toolkit/timer.h"

namespace toolkit {

namespace {

std::unique_ptr<Application>& TheApplication() {
  static std::unique_ptr<Application> application;
  return application;
}

std::vector<std::string>& CommandLine() {
  static std::vector<std::string> args;
  return args;
}

// Where the program stands on its way out; fresh at every start of the toolkit, so that
// a program started again in the same process starts anew.
struct Ending {
  bool ending = false;              // EndProgram has begun
  bool last_chance_running = false;  // the last-chance report runs
  WidgetSet::ProcessEnd end_process = nullptr;
};
Ending ending;

void StartToolkit(const WidgetSetFactory& widgets) {
  for (const ClassInfo* info : {&TMemo::Info(), &TEdit::Info(), &TButton::Info(), &TCheckBox::Info(),
                                &TGroupBox::Info(), &TTimer::Info()}) {
    ClassRegistry::Register(*info);
  }
  ending = Ending();
  TheApplication() = std::make_unique<Application>(widgets(), CommandLine());
}

void EndToolkit() { TheApplication().reset(); }

// The last-chance path may have no window to show an error in: the message also goes
// to standard error, as a runtime error would.
void PrintError(const std::string& program, std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), e.Message().c_str());
  } catch (...) {
    std::fprintf(stderr, "%s: an error that is no Exception\n", program.c_str());
  }
}

}  // namespace

Application& App() { return *TheApplication(); }
bool HasApplication() { return TheApplication() != nullptr; }
void SetCommandLine(std::vector<std::string> args) { CommandLine() = std::move(args); }

Module ToolkitModule(WidgetSetFactory widgets) {
  return {"toolkit", [widgets = std::move(widgets)] { StartToolkit(widgets); }, &EndToolkit};
}

int RunProgram(const std::function<void()>& body) {
  try {
    CatchErrors(body, &LastChance);
    return 0;
  } catch (const ProcessExit& exit) {
    return exit.code;
  }
}

void EndProgram(int code) {
  if (!ending.ending) {
    ending.ending = true;
    if (HasApplication()) {
      ending.end_process = App().Widgets().EndOfProcess();
      App().DestroyComponents();
    }
    Modules::EndAll();
  }
  if (ending.end_process) ending.end_process(code);
  throw ProcessExit{code};
}

void LastChance(std::exception_ptr error) {
  if (!HasApplication()) {
    const auto& args = CommandLine();
    PrintError(args.empty() ? "error" : DebugLog::ProgramName(args[0]), error);
    EndProgram(217);
  }
  if (ending.last_chance_running || ending.ending) EndProgram(0);
  ending.last_chance_running = true;
  Application& app = App();
  PrintError(app.ExeName(), error);
  // An error that escapes the report itself ends the program at once.
  CatchErrors([&] { app.HandleException(error); }, [](std::exception_ptr) { EndProgram(0); });
  EndProgram(217);
}

}  // namespace toolkit
