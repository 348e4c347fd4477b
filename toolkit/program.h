// A program's life on the toolkit, outside any object: the toolkit's own module (the
// component classes registered, the application object made and freed), the whole run
// from the entry point, the end of the program and the last-chance hook.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "toolkit/modules.h"
#include "toolkit/widgetset.h"

namespace toolkit {

// The process's arguments, which the toolkit's module start-up reads (the diagnostic
// log's --debug-log=FILE); set by the entry point before the modules start.
void SetCommandLine(std::vector<std::string> args);

// The toolkit's own module: registers the component classes and makes the application
// object on the widget set the factory makes; its end frees both.
Module ToolkitModule(WidgetSetFactory widgets);

// Runs a whole program from its entry point: `body` is its start-up, event loop and end
// steps. An error that escapes `body` goes to the last-chance hook. Returns the exit
// code: 0 when `body` returns, else the code EndProgram ended the program with, when the
// widget set lets the end come back here.
int RunProgram(const std::function<void()>& body);

// Ends the program from anywhere with the code: destroys the application's components
// (the windows), ends the modules in reverse order, and ends the process as the widget
// set says (WidgetSet::EndOfProcess): where it stands, or by unwinding to RunProgram. No
// event is handled afterwards; nothing returns to the caller.
[[noreturn]] void EndProgram(int code);

// The last-chance hook for an error outside any handler: reports it, then ends the
// program with exit code 217 (Cancel in the report ends it with 0).
[[noreturn]] void LastChance(std::exception_ptr error);

}  // namespace toolkit
