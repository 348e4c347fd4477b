#include "toolkit/debuglog.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace toolkit {

namespace {
constexpr std::string_view kArgument = "--debug-log=";
}

std::string DebugLog::ProgramName(std::string_view argv0) {
  std::string name = std::filesystem::path(argv0).filename().string();
  if (auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

void DebugLog::Configure(const std::vector<std::string>& args) {
  path_.clear();
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i].starts_with(kArgument)) {
      path_ = args[i].substr(kArgument.size());
      return;
    }
  }
  if (args.empty()) return;
  const std::string variable = ProgramName(args[0]) + "_debuglog";
  const char* value = std::getenv(variable.c_str());
  if (value == nullptr || *value == '\0') return;
  std::filesystem::path file(value);
  std::error_code error;
  const auto folder = file.has_parent_path() ? file.parent_path() : std::filesystem::current_path(error);
  if (!error && std::filesystem::is_directory(folder, error)) path_ = value;
}

void DebugLog::Write(std::string_view line) const {
  if (path_.empty()) return;
  // Opened per line: the log is rare and must survive a crash right after a write.
  std::ofstream out(path_, std::ios::app | std::ios::binary);
  if (out) out << line << '\n';
}

}  // namespace toolkit
