// marquill-sim: the whole of Marquill on the headless widget set, with the user's
// actions read from a script and a virtual clock.
//   marquill-sim [--screen=WIDTHxHEIGHT] [--debug-log=FILE] SCRIPT|-
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/marquill_app.h"
#include "sim/driver.h"

namespace {

constexpr int kUsageError = 2;

// Returns the exit code, so that main can report a problem and leave in one statement.
int Usage(const std::string& problem) {
  std::fprintf(stderr, "marquill-sim: %s\nusage: marquill-sim [--screen=WIDTHxHEIGHT] SCRIPT|-\n", problem.c_str());
  return kUsageError;
}

// Splits at the first x: "800x600" gives 800 and 600, while "800x600x2" fails because "600x2" is
// not all digits. The width may be stored already when the height turns out bad, so size counts
// only after a true result.
bool ParseScreen(const std::string& value, toolkit::Size& size) {
  const auto x = value.find('x');
  if (x == std::string::npos) return false;
  auto number = [](const std::string& digits, int& out) {
    // Six digits make at most 999999, which std::stoi can hold; signs and spaces are refused too.
    if (digits.empty() || digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
    out = std::stoi(digits);
    return out > 0;
  };
  return number(value.substr(0, x), size.width) && number(value.substr(x + 1), size.height);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv, argv + argc);
  headless::Configuration configuration;
  std::string script_path;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.starts_with("--screen=")) {
      if (!ParseScreen(arg.substr(9), configuration.desktop)) return Usage("bad --screen: " + arg.substr(9));
    } else if (arg.starts_with("--debug-log=")) {
      // The toolkit's own.
    } else if (script_path.empty() && (arg == "-" || !arg.starts_with("-"))) {
      // A second path finds script_path already set and falls through to the usage error. A lone
      // "-" stands for standard input.
      script_path = arg;
    } else {
      return Usage("unexpected argument " + arg);
    }
  }
  if (script_path.empty()) return Usage("no script");

  std::ostringstream source;
  if (script_path == "-") {
    source << std::cin.rdbuf();
  } else {
    std::ifstream file(script_path, std::ios::binary);
    if (!file) return Usage("cannot read " + script_path);
    source << file.rdbuf();
  }

  // The configuration keeps a plain pointer to the driver, so the driver has to outlive the run.
  sim::Driver driver(sim::Script(source.str()), stdout);
  configuration.user = &driver;
  const int code = app::RunMarquill(headless::Factory(configuration), args);
  // A script stopped by a malformed line gets no exit line on standard output, just the message
  // and the code.
  if (driver.Failed()) return code;
  std::printf("{\"exit\":%d}\n", code);
  std::fflush(stdout);
  return code;
}
