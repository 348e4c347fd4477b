#include "toolkit/exceptions.h"

#include <execinfo.h>

#include <cstdlib>
#include <memory>

namespace toolkit {

namespace {
constexpr int kMaxFrames = 64;
}

Exception::Exception(std::string message) : message_(std::move(message)) {
  void* frames[kMaxFrames];
  const int count = ::backtrace(frames, kMaxFrames);
  // Frame 0 is this constructor itself.
  if (count > 1) stack_.assign(frames + 1, frames + count);
}

std::vector<std::string> Exception::StackLines() const {
  std::vector<std::string> lines;
  if (stack_.empty()) return lines;
  std::unique_ptr<char*, decltype(&std::free)> symbols(
      ::backtrace_symbols(const_cast<void* const*>(stack_.data()), static_cast<int>(stack_.size())),
      &std::free);
  for (std::size_t i = 0; i < stack_.size(); ++i) {
    lines.emplace_back(symbols ? symbols.get()[i] : "?");
  }
  return lines;
}

EReadError::EReadError(int line, int column, const std::string& what)
    : Exception("line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + what),
      line_(line),
      column_(column) {}

}  // namespace toolkit
