#include "toolkit/exceptions.h"

#if __has_include(<execinfo.h>)
#include <execinfo.h>
#define MARQUILL_HAS_BACKTRACE 1
#endif

#include <cstdlib>
#include <memory>

namespace toolkit {

namespace {
constexpr int kMaxFrames = 64;
}

Exception::Exception(std::string message) : message_(std::move(message)) {
#ifdef MARQUILL_HAS_BACKTRACE
  void* frames[kMaxFrames];
  const int count = ::backtrace(frames, kMaxFrames);
  // Frame 0 is this constructor itself.
  if (count > 1) stack_.assign(frames + 1, frames + count);
#endif
  // FIXME: without execinfo (Windows) the log gets no stack dump: the C runtime there
  // has no portable way to walk the stack and name its frames.
}

std::vector<std::string> Exception::StackLines() const {
  std::vector<std::string> lines;
#ifdef MARQUILL_HAS_BACKTRACE
  if (stack_.empty()) return lines;
  std::unique_ptr<char*, decltype(&std::free)> symbols(
      ::backtrace_symbols(const_cast<void* const*>(stack_.data()), static_cast<int>(stack_.size())),
      &std::free);
  for (std::size_t i = 0; i < stack_.size(); ++i) {
    lines.emplace_back(symbols ? symbols.get()[i] : "?");
  }
#endif
  return lines;
}

EReadError::EReadError(int line, int column, const std::string& what)
    : Exception("line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + what),
      line_(line),
      column_(column) {}

}  // namespace toolkit
