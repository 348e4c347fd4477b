// The error classes of the toolkit. Errors are exceptions: every error the program
// reports derives from Exception and carries its message (UTF-8) and a stack trace
// taken where it was raised, which only the diagnostic log shows.
#pragma once

#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace toolkit {

class Exception {
 public:
  explicit Exception(std::string message);
  virtual ~Exception() = default;

  const std::string& Message() const { return message_; }
  // One line per frame of the stack where the error was made, newest first, symbolised
  // as far as the binary allows.
  std::vector<std::string> StackLines() const;

 private:
  std::string message_;
  std::vector<void*> stack_;  // return addresses
};

// A silent error: reports show nothing for it.
class EAbort : public Exception {
 public:
  using Exception::Exception;
};

class EOutOfMemory : public Exception {
 public:
  using Exception::Exception;
};

// Raised when the system refuses a resource such as a timer.
class EOutOfResources : public EOutOfMemory {
 public:
  using EOutOfMemory::EOutOfMemory;
};

// A window description that cannot be read: the message already names the line and
// column (both from 1) where the fault lies.
class EReadError : public Exception {
 public:
  EReadError(int line, int column, const std::string& what);
  int Line() const { return line_; }
  int Column() const { return column_; }

 private:
  int line_;
  int column_;
};

// Not an error: the end of the program on its way to the entry point. Only EndProgram
// throws it, once the end steps have run and when the widget set lets the process end
// that way, and only RunProgram catches it; CatchErrors lets it pass.
struct ProcessExit {
  int code;
};

// The toolkit's one way of catching errors: runs `body`, and hands whatever escapes it to
// `handle` as a std::exception_ptr. The end of the program (ProcessExit) is no error and
// passes on.
template <typename Body, typename Handle>
void CatchErrors(Body&& body, Handle&& handle) {
  try {
    std::forward<Body>(body)();
  } catch (const ProcessExit&) {
    throw;
  } catch (...) {
    std::forward<Handle>(handle)(std::current_exception());
  }
}

}  // namespace toolkit
