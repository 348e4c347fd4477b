// The error report: what the user learns of an error that escaped an event handler.
// It shows the message in a modal error dialog; OK goes on with the program as the
// failed handler left it, Cancel ends the program with exit code 0.
#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "toolkit/application.h"

namespace errors {

// The message as the dialog shows it: re-read as Windows-1252 if it holds a malformed
// UTF-8 sequence, and ended with a full stop.
std::string DialogMessage(std::string_view message);
// The dialog's whole text around a message made by DialogMessage.
std::string DialogText(std::string_view message);

class ErrorReport : public toolkit::ExceptionReport {
 public:
  // Reports the error. Returns once the report is done; does not return when the
  // report ends the program.
  void HandleException(std::exception_ptr error) override;

  bool InProgress() const { return in_progress_; }
  bool MessagesOff() const { return messages_off_; }

 private:
  void ShowError(const toolkit::Exception& error);

  bool in_progress_ = false;
  bool messages_off_ = false;
};

}  // namespace errors
