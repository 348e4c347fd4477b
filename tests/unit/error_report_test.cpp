// The error report: the dialog's text, and what happens to the program around it.
#include "errors/error_report.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/unit/toolkit_fixture.h"
#include "toolkit/exceptions.h"
#include "toolkit/timer.h"

namespace unit {
namespace {

using toolkit::App;

struct MessageCase {
  std::string message;
  std::string shown;
};

TEST(DialogMessage, EndsWithAFullStopAndReadsMalformedTextAsWindows1252) {
  // Only a final full stop counts as an ending, so "Why?" gains one, and an empty message stays
  // empty. One malformed sequence changes how every byte is read: in "\x80 \xC3(" the byte 80
  // would stay as it is on its own, but C3 without a continuation turns the whole text to
  // Windows-1252, and 80 becomes the euro sign, E2 82 AC.
  const std::vector<MessageCase> cases = {
      {"Boom", "Boom."},
      {"Boom.", "Boom."},
      {"", ""},
      {"Why?", "Why?."},
      {"Stop!", "Stop!."},
      {"Wait...", "Wait..."},
      // Well-formed UTF-8 stays as it is.
      {"Gr\xC3\xB6\xC3\x9F" "e \xF0\x9F\x98\x80", "Gr\xC3\xB6\xC3\x9F" "e \xF0\x9F\x98\x80."},
      // So do stray continuation bytes and F8 to FF: nothing there is malformed.
      {"a\x80" "b", "a\x80" "b."},
      {"\xF8\xFF", "\xF8\xFF."},
      // A lead byte without its continuation: the whole text is Windows-1252.
      {"\xC3(", "\xC3\x83(."},
      {"x\xC3", "x\xC3\x83."},
      {"\x80 \xC3(", "\xE2\x82\xAC \xC3\x83(."},
      {"\x81\x9F\xC3", "\xC2\x81\xC5\xB8\xC3\x83."},
      {"\xE2\x82", "\xC3\xA2\xE2\x80\x9A."},
      {"caf\xE9.", "caf\xC3\xA9."},
  };
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.message));
    EXPECT_EQ(errors::DialogMessage(c.message), c.shown);
  }
}

TEST(DialogText, PutsTheMessageAboveTheTwoChoices) {
  EXPECT_EQ(errors::DialogText("Boom."),
            "Boom.\r\rPress OK to ignore and risk data corruption.\rPress Cancel to kill the program.");
  // An empty message gets no full stop, so the text starts straight with the two line breaks.
  EXPECT_EQ(errors::DialogText(errors::DialogMessage("")),
            "\r\rPress OK to ignore and risk data corruption.\rPress Cancel to kill the program.");
}

// The fixture owns the report and the application is handed a plain pointer to it, so whoever
// replaces report_ must call SetReport again, as Restart does.
class ErrorReportTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    App().SetReport(report_.get());
  }
  // The program anew, with a report that never ran and a user that saw nothing yet.
  void Restart() {
    // The application that points to the old report has to end before report_ is replaced below.
    // The user's queued steps are not cleared here, so a test sets them after the restart.
    toolkit::Modules::EndAll();
    StartToolkit();
    report_ = std::make_unique<errors::ErrorReport>();
    App().SetReport(report_.get());
    user_.dialogs.clear();
    user_.captions.clear();
  }

  // Raises the error in an event handler. Returns the exit code if the program ended.
  static std::optional<int> Raise(const std::function<void()>& raise) {
    // ProcessExit stands for the end of the process, so a test can look at the exit code and carry
    // on. An empty result means that Deliver returned and the program goes on.
    try {
      App().Deliver(raise);
    } catch (const toolkit::ProcessExit& exit) {
      return exit.code;
    }
    return std::nullopt;
  }
  static std::function<void()> Error(const std::string& message) {
    // The message is captured by value because the returned function outlives the argument.
    return [message] { throw toolkit::Exception(message); };
  }
  // Built from the two functions tested above, so the tests below check which dialogs appear, not
  // their wording.
  static std::string Shown(const std::string& message) { return errors::DialogText(errors::DialogMessage(message)); }

  std::unique_ptr<errors::ErrorReport> report_ = std::make_unique<errors::ErrorReport>();
};

TEST_F(ErrorReportTest, SilentErrorsShowNothing) {
  App().Initialize();
  const std::vector<std::function<void()>> silent = {
      [] { throw toolkit::EAbort("aborted"); },
      [] { throw 42; },
      [] { throw std::runtime_error("not one of ours"); },
  };
  for (const auto& raise : silent) ASSERT_EQ(Raise(raise), std::nullopt);
  EXPECT_TRUE(user_.dialogs.empty());
  // A report left in progress would end the program at the next error, even a silent one.
  EXPECT_FALSE(report_->InProgress());
}

TEST_F(ErrorReportTest, NothingIsShownBeforeInitialisationOrAfterTermination) {
  ASSERT_EQ(Raise(Error("too early")), std::nullopt);
  App().Initialize();
  App().Terminate();
  EXPECT_EQ(Raise(Error("too late")), std::nullopt);
  EXPECT_TRUE(user_.dialogs.empty());
  EXPECT_FALSE(report_->InProgress());
}

TEST_F(ErrorReportTest, OkGoesOnAndTheNextErrorIsShownAgain) {
  App().Initialize();
  // One step answers one dialog, in order.
  user_.steps = {"OK", "OK"};
  EXPECT_EQ(Raise(Error("First")), std::nullopt);
  EXPECT_FALSE(report_->InProgress());
  // Set between the two errors, so the second caption shows that the title is read for each
  // dialog.
  App().SetTitle("Marquill");
  EXPECT_EQ(Raise(Error("bad \xC3(")), std::nullopt);
  EXPECT_EQ(user_.dialogs, (std::vector<std::string>{Shown("First"), Shown("bad \xC3(")}));
  // Without a title the program's name stands in the caption.
  EXPECT_EQ(user_.captions, (std::vector<std::string>{"test", "Marquill"}));
  EXPECT_TRUE(toolkit::HasApplication());
  EXPECT_FALSE(report_->MessagesOff());
}

TEST_F(ErrorReportTest, CancelOrTheCloseBoxEndsTheProgramWithZero) {
  for (const bool close_box : {false, true}) {
    SCOPED_TRACE(close_box ? "close box" : "Cancel");
    // The round before ended its application, so each way of closing needs a new one.
    Restart();
    App().Initialize();
    // With no step queued the simulated user closes the dialog by its close box.
    if (!close_box) user_.steps = {"Cancel"};
    // An empty optional does not equal 0, so this also fails if the program goes on.
    EXPECT_EQ(Raise(Error("Boom")), 0);
    EXPECT_EQ(user_.dialogs, std::vector<std::string>{Shown("Boom")});
    EXPECT_TRUE(report_->MessagesOff());
    EXPECT_FALSE(toolkit::HasApplication());
  }
}

TEST_F(ErrorReportTest, AnErrorWhileTheDialogIsUpEndsTheProgramWithoutASecondDialog) {
  App().Initialize();
  // The application takes ownership of the timer. The cast back is valid because the component
  // just inserted is a TTimer.
  auto& timer = static_cast<toolkit::TTimer&>(App().InsertComponent(std::make_unique<toolkit::TTimer>()));
  timer.SetInterval(5);
  timer.SetOnTimer([](toolkit::Component*) { throw toolkit::Exception("tick"); });
  // The first wait ends at 3, before the timer's interval of 5. The second runs to 13, so the tick
  // throws while the dialog is still up.
  user_.steps = {"wait 3", "wait 10", "OK"};
  EXPECT_EQ(Raise(Error("Boom")), 0);
  EXPECT_EQ(user_.dialogs, std::vector<std::string>{Shown("Boom")});
  // The unused "OK" shows that the program ended during the second wait and not through an answer.
  EXPECT_EQ(user_.steps, std::deque<std::string>{"OK"});
  EXPECT_FALSE(toolkit::HasApplication());
}

TEST_F(ErrorReportTest, AnErrorEscapingTheDialogEndsTheProgramAtTheNextReport) {
  App().Initialize();
  user_.steps = {"throw"};
  // HandleException is called directly because Deliver would catch what escapes the dialog and end
  // the program at once, as the last part of this test shows.
  EXPECT_THROW(App().HandleException(std::make_exception_ptr(toolkit::Exception("Boom"))), std::runtime_error);
  EXPECT_TRUE(report_->InProgress());
  try {
    // An EAbort normally passes without a trace. Here it ends the program, because the check for a
    // report in progress comes before the check for silent errors.
    App().HandleException(std::make_exception_ptr(toolkit::EAbort("even a silent one")));
    ADD_FAILURE() << "the report returned";
  } catch (const toolkit::ProcessExit& exit) {
    EXPECT_EQ(exit.code, 0);
  }
  EXPECT_EQ(user_.dialogs, std::vector<std::string>{Shown("Boom")});

  // From a handler, the catch point that the error escapes to ends it at once.
  Restart();
  App().Initialize();
  user_.steps = {"throw"};
  EXPECT_EQ(Raise(Error("Boom")), 0);
  EXPECT_EQ(user_.dialogs, std::vector<std::string>{Shown("Boom")});
}

// The last-chance hook ends the process: each case runs in a child process, which
// reports how many dialogs its user saw and exits with the program's code.
class LastChanceTest : public ErrorReportTest {
 protected:
  [[noreturn]] void LastChance(const std::string& message) {
    try {
      toolkit::LastChance(std::make_exception_ptr(toolkit::Exception(message)));
    } catch (const toolkit::ProcessExit& exit) {
      // The child's changes to user_ never reach the parent, so the count travels as text on
      // stderr, where EXPECT_EXIT matches it.
      std::fprintf(stderr, "dialogs: %zu\n", user_.dialogs.size());
      std::fflush(stderr);
      // Leaves with the program's code without running destructors or exit handlers in the child.
      std::_Exit(exit.code);
    }
  }
};

TEST_F(LastChanceTest, AfterInitialisationOkEndsWith217) {
  App().Initialize();
  user_.steps = {"OK"};
  // OK cannot resume anything here, so the code is 217, where Cancel gives 0. The error is also
  // written to stderr under the program's name.
  EXPECT_EXIT(LastChance("Boom"), testing::ExitedWithCode(217), "test: Boom\n.*dialogs: 1\n");
}

TEST_F(LastChanceTest, CancelEndsWithZero) {
  App().Initialize();
  user_.steps = {"Cancel"};
  EXPECT_EXIT(LastChance("Boom"), testing::ExitedWithCode(0), "dialogs: 1\n");
}

TEST_F(LastChanceTest, BeforeInitialisationNothingIsShownAndItEndsWith217) {
  // Initialize is left out on purpose: the user sees no dialog, and the line on stderr is the only
  // message.
  EXPECT_EXIT(LastChance("Boom"), testing::ExitedWithCode(217), "test: Boom\n.*dialogs: 0\n");
}

TEST_F(LastChanceTest, WithoutAnApplicationItEndsWith217) {
  // Done before the child starts, so the hook finds no application there either.
  toolkit::Modules::EndAll();
  EXPECT_EXIT(LastChance("Boom"), testing::ExitedWithCode(217), "test: Boom\n.*dialogs: 0\n");
}

}  // namespace
}  // namespace unit
