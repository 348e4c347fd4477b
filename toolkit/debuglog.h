// The diagnostic log. Lines are appended to a file only when the process was started
// with --debug-log=FILE, or, failing that, when the environment variable named after
// the executable with "_debuglog" appended (marquill_debuglog) names a file whose
// folder exists. Otherwise every line is dropped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace toolkit {

class DebugLog {
 public:
  // Reads the arguments and the environment once; `program` is argv[0].
  void Configure(const std::vector<std::string>& args);
  bool Enabled() const { return !path_.empty(); }
  void Write(std::string_view line) const;

  // The executable's file name without folder and extension.
  static std::string ProgramName(std::string_view argv0);

 private:
  std::string path_;
};

}  // namespace toolkit
