/*
 * Carries a caught exception to the log, then to a dialog whose answer decides whether the program
 * goes on. HandleException is the entry: it logs first, then sorts the error by type, and only a
 * toolkit::Exception other than EAbort reaches ShowError. Two flags hold state between calls:
 * in_progress_ spans one report, while messages_off_ stays set after the user chooses to end the
 * program.
 */
#include "errors/error_report.h"

#include "toolkit/dialog.h"
#include "toolkit/exceptions.h"
#include "toolkit/program.h"
#include "toolkit/utf8.h"

namespace errors {

namespace {

constexpr std::string_view kIgnoreLine = "Press OK to ignore and risk data corruption.";
constexpr std::string_view kKillLine = "Press Cancel to kill the program.";

// Windows-1252 from 0x80 to 0x9F; the five codes it leaves free map to themselves.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::string Cp1252ToUtf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size() * 2);
  for (char c : bytes) {
    // Plain char may be signed, which would put 0x80 and up below zero and miss the range test.
    // Byte 0x80 takes entry 0, U+20AC; 0xE9 lies outside the table and is already its own code
    // point.
    const auto byte = static_cast<unsigned char>(c);
    toolkit::AppendUtf8(text, byte >= 0x80 && byte <= 0x9F ? kCp1252High[byte - 0x80] : byte);
  }
  return text;
}

// Rethrowing is how the type behind an exception_ptr is recovered. EAbort is logged too, though it
// opens no dialog.
void LogError(const toolkit::Application& app, std::exception_ptr error) {
  if (!app.Log().Enabled()) return;
  try {
    std::rethrow_exception(error);
  } catch (const toolkit::Exception& e) {
    app.Log().Write("Error: " + e.Message());
    for (const std::string& frame : e.StackLines()) app.Log().Write("  " + frame);
  } catch (...) {
    app.Log().Write("Error: an object that is no Exception");
  }
}

}  // namespace

// One malformed UTF-8 sequence makes the whole message count as Windows-1252. An empty message
// stays empty, without a full stop.
std::string DialogMessage(std::string_view message) {
  std::string shown = toolkit::HasMalformedSequence(message) ? Cp1252ToUtf8(message) : std::string(message);
  if (!shown.empty() && shown.back() != '.') shown += '.';
  return shown;
}

std::string DialogText(std::string_view message) {
  std::string text;
  // The 3 covers the three "\r" separators.
  text.reserve(message.size() + kIgnoreLine.size() + kKillLine.size() + 3);
  text.append(message).append("\r\r").append(kIgnoreLine).append("\r").append(kKillLine);
  return text;
}

void ErrorReport::HandleException(std::exception_ptr error) {
  toolkit::Application& app = toolkit::App();
  // An error while a report runs (in the dialog, or from a tick behind it) ends the
  // program at once, without a second dialog.
  if (in_progress_) toolkit::EndProgram(0);
  in_progress_ = true;
  app.Widgets().CancelMouseCapture();
  LogError(app, error);
  try {
    // Handlers are tried in order, so EAbort is taken out before the one that calls ShowError.
    std::rethrow_exception(error);
  } catch (const toolkit::EAbort&) {
    // Silent by design.
  } catch (const toolkit::Exception& e) {
    ShowError(e);
  } catch (...) {
    // Not one of ours: nothing to show.
  }
  in_progress_ = false;
}

void ErrorReport::ShowError(const toolkit::Exception& error) {
  if (messages_off_) return;
  const std::string message = DialogMessage(error.Message());
  toolkit::Application& app = toolkit::App();
  // Outside the application's running life the error ends here, with the log line already written.
  if (app.Terminated() || !app.Initialized()) return;
  toolkit::MessageDialog dialog(toolkit::DialogKind::Error, app.Title().empty() ? app.ExeName() : app.Title(),
                                DialogText(message),
                                {{"&OK", toolkit::DialogAnswer::Ok}, {"Cancel", toolkit::DialogAnswer::Cancel}},
                                /*default_button=*/0);
  // Any answer but Ok counts as the choice to end the program.
  if (app.Widgets().RunModal(dialog) == toolkit::DialogAnswer::Ok) return;
  // Set before EndProgram, so that errors reported during the ending open no further dialog.
  messages_off_ = true;
  toolkit::EndProgram(0);
}

}  // namespace errors
