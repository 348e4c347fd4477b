// The whole program on Qt, each story in a child process (see program_scenarios.h): the
// stories every widget set tells (tests/stories/) and the ones of Qt's own; and the real
// executable started where there is no display.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/gui/child_process.h"
#include "tests/gui/story_probe.h"
#include "tests/stories/story.h"

namespace {

using gui::Finished;
using gui::RunChild;

QProcessEnvironment OffscreenEnvironment() {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  return environment;
}

// The child ended in time with the exit code, and none of its checks failed or timed out.
void ExpectEndedCleanly(const Finished& child, int exit_code) {
  const std::string output = child.output.toStdString();
  ASSERT_TRUE(child.in_time) << "the child hung:\n" << output;
  EXPECT_EQ(child.exit_code, exit_code) << output;
  EXPECT_EQ(output.find("check failed"), std::string::npos) << output;
  EXPECT_EQ(output.find("step timed out"), std::string::npos) << output;
}

Finished RunStoryChild(const std::string& name) {
  return RunChild(QCoreApplication::applicationFilePath(), {QStringLiteral("--scenario=") + QString::fromStdString(name)},
                  OffscreenEnvironment());
}

class SharedStory : public testing::TestWithParam<stories::Story> {};

TEST_P(SharedStory, IsToldAsWritten) {
  const stories::Story& story = GetParam();
  const Finished child = RunStoryChild(story.title);
  ExpectEndedCleanly(child, story.exit_code);
  const std::string output = child.output.toStdString();
  EXPECT_NE(output.find("story told to the end\n"), std::string::npos) << output;
  // Written just before the last action and not flushed: it comes out however the program ends.
  EXPECT_NE(output.find(gui::UnflushedLineBefore(stories::Describe(story.steps.back()))), std::string::npos) << output;
  EXPECT_EQ(output.find("returned ") != std::string::npos, story.ending == stories::Ending::Returns) << output;
}

INSTANTIATE_TEST_SUITE_P(Stories, SharedStory, testing::ValuesIn(stories::StoriesFor(stories::kQt)),
                         [](const testing::TestParamInfo<stories::Story>& info) {
                           return stories::TestName(info.param.title);
                         });

struct Story {
  const char* name;
  int exit_code;
  // Whether app::RunMarquill returns; Cancel in the error dialog ends the process from
  // inside the dialog's loop instead.
  bool returns;
  // Lines the child must print, in this order among others.
  std::vector<const char*> lines;
};

void PrintTo(const Story& story, std::ostream* out) { *out << story.name; }

class ProgramStory : public testing::TestWithParam<Story> {};

TEST_P(ProgramStory, RunsToTheEnd) {
  const Story& story = GetParam();
  const Finished child = RunStoryChild(story.name);
  ExpectEndedCleanly(child, story.exit_code);
  const std::string output = child.output.toStdString();
  std::size_t from = 0;
  for (const char* line : story.lines) {
    const std::size_t at = output.find(std::string(line) + "\n", from);
    EXPECT_NE(at, std::string::npos) << "missing, or out of order: " << line << "\n" << output;
    if (at != std::string::npos) from = at;
  }
  EXPECT_EQ(output.find("returned ") != std::string::npos, story.returns) << output;
}

INSTANTIATE_TEST_SUITE_P(
    Qt, ProgramStory,
    testing::Values(
        Story{"look", 0, true, {"step: start-up look", "step: Hi written", "step: long line written", "returned 0"}},
        Story{"error-dialog-look", 0, true, {"step: the error dialog", "step: back in the window", "returned 0"}},
        Story{"selection-during-run",
              0,
              true,
              {"step: press Ctrl+C after more writes", "step: the next run written", "returned 0"}}),
    [](const testing::TestParamInfo<Story>& info) {
      std::string name = info.param.name;
      for (char& c : name) c = c == '-' ? '_' : c;
      return name;
    });

// With no display to open the window on, or one named that nobody serves, the program says
// so in one line and ends with the toolkit's exit code for a program that could not start,
// instead of Qt aborting.
TEST(ProgramWithoutDisplay, SaysSoInOneLine) {
  // A display number no X server on this machine holds (a test run may have one of its own).
  std::string unserved;
  for (int number = 93; unserved.empty(); ++number) {
    const std::string n = std::to_string(number);
    if (!QFile::exists(QString::fromStdString("/tmp/.X11-unix/X" + n)) &&
        !QFile::exists(QString::fromStdString("/tmp/.X" + n + "-lock"))) {
      unserved = ":" + n;
    }
  }
  const QTemporaryDir runtime;  // a session's, where no compositor listens
  ASSERT_TRUE(runtime.isValid());
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, std::string>> environment;
    std::string says;
  };
  const Case cases[] = {
      {"no display set", {}, "no display to open the window on: run it in a desktop session, or under a virtual one"},
      {"an X display nobody serves", {{"DISPLAY", unserved}}, "could not reach the X display \"" + unserved + "\""},
      {"a Wayland display nobody serves",
       {{"QT_QPA_PLATFORM", "wayland"},
        {"WAYLAND_DISPLAY", "wayland-nonexist"},
        {"XDG_RUNTIME_DIR", runtime.path().toStdString()}},
       "could not reach the Wayland display \"wayland-nonexist\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(QLatin1String(name));
    for (const auto& [name, value] : c.environment) {
      environment.insert(QLatin1String(name), QString::fromStdString(value));
    }
    const Finished program = RunChild(QStringLiteral(MARQUILL_EXE), {}, environment);
    ASSERT_TRUE(program.in_time);
    EXPECT_EQ(program.exit_code, 217);
    const QStringList lines = program.output.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1) << program.output.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QString::fromStdString("marquill: " + c.says))) << lines[0].toStdString();
  }
}

}  // namespace
