// Behaviour tests: each story in tests/scenarios/*.scenarios is a marquill-sim script
// and the lines it must print.
//
//   ## the story's title
//   !args --screen=2048x768          (optional: arguments before the script's path)
//   type Edit1 "Hi"
//   click Start
//   wait 200
//   show
//   ---
//   {"pane":"Hi","enabled":{"Start":true}}
//   {"exit":0}
//
// Each expected line is a JSON object that the printed line must contain: every key
// given must be there with that value (objects compared the same way, key by key);
// keys left out are not checked. The printed lines must be exactly as many.
// `!exit N` expects exit status N with no JSON line for it (a malformed script), and
// `!stderr TEXT` expects TEXT in what the driver wrote to standard error.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

constexpr auto kTimeLimit = std::chrono::seconds(30);

struct Story {
  std::string file;
  int line = 0;
  std::string title;
  std::vector<std::string> args;
  std::string script;
  std::vector<std::string> expected;
  std::optional<int> exit_status;
  std::vector<std::string> stderr_texts;
};

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::vector<Story> LoadStories() {
  std::vector<Story> stories;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(MARQUILL_SCENARIOS)) {
    if (entry.path().extension() == ".scenarios") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  for (const fs::path& path : files) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    int number = 0;
    Story* story = nullptr;
    bool in_expected = false;
    while (std::getline(in, line)) {
      ++number;
      if (line.starts_with("## ")) {
        story = &stories.emplace_back();
        story->file = path.filename().string();
        story->line = number;
        story->title = Trimmed(line.substr(3));
        in_expected = false;
      } else if (story == nullptr) {
        continue;  // the file's own preamble
      } else if (line == "---") {
        in_expected = true;
      } else if (!in_expected) {
        if (line.starts_with("!args ")) {
          std::istringstream words(line.substr(6));
          for (std::string word; words >> word;) story->args.push_back(word);
        } else {
          story->script += line + "\n";
        }
      } else if (line.starts_with("!exit ")) {
        story->exit_status = std::stoi(line.substr(6));
      } else if (line.starts_with("!stderr ")) {
        story->stderr_texts.push_back(line.substr(8));
      } else if (!Trimmed(line).empty()) {
        story->expected.push_back(Trimmed(line));
      }
    }
  }
  return stories;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct SimRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs marquill-sim on the script, killing it if it outlives the time limit.
SimRun RunSim(const Story& story) {
  const fs::path folder = fs::temp_directory_path() / ("marquill-scenario-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const fs::path script = folder / "script", out = folder / "out", err = folder / "err";
  std::ofstream(script, std::ios::binary) << story.script;

  std::vector<std::string> args = {MARQUILL_SIM};
  args.insert(args.end(), story.args.begin(), story.args.end());
  args.push_back(script.string());
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  SimRun run;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    run.err = "cannot start " + args[0];
    return run;
  }
  const auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
  int wait_status = 0;
  while (::waitpid(pid, &wait_status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &wait_status, 0);
      run.err = "marquill-sim did not end within the time limit\n";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (WIFEXITED(wait_status)) run.status = WEXITSTATUS(wait_status);
  run.out = ReadFile(out);
  run.err += ReadFile(err);
  fs::remove_all(folder);
  return run;
}

// Whether `actual` holds every key of `expected` with the same value; objects inside
// are compared the same way.
bool Contains(const Json& actual, const Json& expected, std::string& where) {
  if (expected.is_object() && actual.is_object()) {
    for (const auto& [key, value] : expected.items()) {
      if (!actual.contains(key)) {
        where = "missing key \"" + key + "\"";
        return false;
      }
      if (!Contains(actual[key], value, where)) {
        where = "\"" + key + "\": " + where;
        return false;
      }
    }
    return true;
  }
  if (actual != expected) {
    where = "is " + actual.dump() + ", expected " + expected.dump();
    return false;
  }
  return true;
}

void PrintTo(const Story& story, std::ostream* out) { *out << story.file << ":" << story.line; }

class Scenario : public testing::TestWithParam<Story> {};

TEST_P(Scenario, PrintsWhatTheStorySays) {
  const Story& story = GetParam();
  SCOPED_TRACE(story.file + ":" + std::to_string(story.line) + ": " + story.title);
  const SimRun run = RunSim(story);

  std::vector<std::string> printed;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) printed.push_back(line);

  for (const std::string& text : story.stderr_texts) {
    EXPECT_NE(run.err.find(text), std::string::npos) << "standard error lacks: " << text << "\nit was: " << run.err;
  }
  int expected_status = story.exit_status.value_or(0);
  for (std::size_t i = 0; i < story.expected.size(); ++i) {
    const Json expected = Json::parse(story.expected[i]);
    if (expected.contains("exit") && !story.exit_status) expected_status = expected["exit"].get<int>();
    if (i >= printed.size()) {
      ADD_FAILURE() << "line " << i + 1 << " was not printed; expected " << story.expected[i];
      continue;
    }
    const Json actual = Json::parse(printed[i], nullptr, /*allow_exceptions=*/false);
    std::string where;
    EXPECT_TRUE(!actual.is_discarded() && Contains(actual, expected, where))
        << "line " << i + 1 << ": " << where << "\nprinted: " << printed[i];
  }
  EXPECT_EQ(printed.size(), story.expected.size()) << "printed:\n" << run.out;
  EXPECT_EQ(run.status, expected_status) << "standard error: " << run.err;
}

std::string TestName(const testing::TestParamInfo<Story>& info) {
  std::string name = fs::path(info.param.file).stem().string() + "_";
  for (char c : info.param.title) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name + "_L" + std::to_string(info.param.line);
}

INSTANTIATE_TEST_SUITE_P(Stories, Scenario, testing::ValuesIn(LoadStories()), TestName);

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
