#include "toolkit/debuglog.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "toolkit/utf8.h"

namespace toolkit {

namespace {

constexpr std::string_view kArgument = "--debug-log=";

// A file name held as UTF-8, as the system's file functions take it.
std::filesystem::path PathOf(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// An environment variable's value as UTF-8; empty when it is not set.
std::string Variable(const std::string& name) {
#ifdef _WIN32
  // The C runtime's narrow environment is in the ANSI code page; the wide one holds any name.
  const wchar_t* value = _wgetenv(Widen(name).c_str());
  return value != nullptr ? Narrow(value) : std::string();
#else
  const char* value = std::getenv(name.c_str());
  return value != nullptr ? value : std::string();
#endif
}

}  // namespace

std::string DebugLog::ProgramName(std::string_view argv0) {
  const std::u8string file = PathOf(argv0).filename().u8string();
  std::string name(file.begin(), file.end());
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
  const std::string value = Variable(variable);
  if (value.empty()) return;
  const std::filesystem::path file = PathOf(value);
  std::error_code error;
  const auto folder = file.has_parent_path() ? file.parent_path() : std::filesystem::current_path(error);
  if (!error && std::filesystem::is_directory(folder, error)) path_ = value;
}

void DebugLog::Write(std::string_view line) const {
  if (path_.empty()) return;
  // Opened per line: the log is rare and must survive a crash right after a write.
  std::ofstream out(PathOf(path_), std::ios::app | std::ios::binary);
  if (out) out << line << '\n';
}

}  // namespace toolkit
