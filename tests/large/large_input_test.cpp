// Bad and large input, told as marquill-sim sessions run in-process: texts of megabytes,
// every control character, bytes that are not UTF-8. Each must give what the rules say,
// with a clear error where one is due, and nothing lost from the pane.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/marquill_app.h"
#include "sim/driver.h"

namespace {

using Json = nlohmann::json;

struct Session {
  std::vector<Json> lines;
  int exit_code = -1;
};

// Runs the script through the whole program and returns the state lines it printed.
Session RunScript(const std::string& script) {
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* out = ::open_memstream(&buffer, &size);
  sim::Driver driver(sim::Script(script), out);
  Session session;
  session.exit_code = app::RunMarquill(headless::Factory({.desktop = {1024, 768}, .user = &driver}), {"marquill-sim"});
  std::fclose(out);
  std::string printed(buffer, size);
  std::free(buffer);
  for (std::size_t start = 0; start < printed.size();) {
    std::size_t end = printed.find('\n', start);
    session.lines.push_back(Json::parse(printed.substr(start, end - start)));
    start = end + 1;
  }
  return session;
}

// A string argument of the script language for any bytes.
std::string Quoted(const std::string& bytes) {
  static const char* kHex = "0123456789ABCDEF";
  std::string quoted = "\"";
  for (unsigned char c : bytes) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      quoted += "\\x";
      quoted += kHex[c >> 4];
      quoted += kHex[c & 15];
    } else {
      quoted += static_cast<char>(c);
    }
  }
  return quoted + "\"";
}

// The text of ten megabytes, with a multi-byte character now and then.
std::string TenMegabytes() {
  std::string text;
  text.reserve(10 * 1024 * 1024);
  for (std::size_t i = 0; text.size() < 10 * 1024 * 1024 - 2; ++i) {
    if (i % 1000 == 999) {
      text += "\xC3\xA9";  // é
    } else {
      text += static_cast<char>('a' + i % 26);
    }
  }
  return text;
}

TEST(LargeInput, TenMegabytesAreTypedWholeBehindWhatThePaneHeld) {
  const std::string text = TenMegabytes();
  const std::size_t characters = text.size() - (text.size() / 1001);  // each é is 2 bytes, 1 character
  const Session session = RunScript("type Edit1 \"hello \"\ntype Edit2 \"1\"\nclick Start\nwait 6\n"
                                    "type Edit1 " + Quoted(text) + "\nclick Start\nwait 1000\nshow\n"
                                    "wait 20000000\nshow\n");
  ASSERT_EQ(session.lines.size(), 2u);
  const Json& early = session.lines[0];
  EXPECT_EQ(early["pane"].get<std::string>().substr(0, 6), "hello ");
  EXPECT_EQ(early["caret"], 6 + 1000);
  EXPECT_EQ(early["enabled"]["Start"], false);
  const Json& done = session.lines[1];
  EXPECT_TRUE(done["pane"].get<std::string>() == "hello " + text) << "the pane lost or changed something";
  EXPECT_EQ(done["caret"], 6 + characters);
  EXPECT_EQ(done["enabled"]["Start"], true);
  EXPECT_EQ(session.exit_code, 0);
}

TEST(LargeInput, AHundredThousandEmojiTakeOneTickEach) {
  std::string text;
  for (int i = 0; i < 100000; ++i) text += "\xF0\x9F\x98\x80";  // 😀
  const Session session =
      RunScript("type Edit1 " + Quoted(text) + "\ntype Edit2 \"1\"\nclick Start\nwait 99999\nshow\nwait 1\nshow\n");
  ASSERT_EQ(session.lines.size(), 2u);
  EXPECT_EQ(session.lines[0]["caret"], 2 * 99999);
  EXPECT_EQ(session.lines[0]["enabled"]["Start"], false);
  EXPECT_TRUE(session.lines[1]["pane"].get<std::string>() == text);
  EXPECT_EQ(session.lines[1]["caret"], 200000);
  EXPECT_EQ(session.lines[1]["enabled"]["Start"], true);
}

TEST(LargeInput, AnIntervalTextOfAMegabyteIsInvalidAndQuotedInFull) {
  const std::string interval(1024 * 1024, '7');
  const Session session = RunScript("type Edit2 \"" + interval + "\"\nclick Start\nshow\nclick OK\nshow\n");
  ASSERT_EQ(session.lines.size(), 2u);
  EXPECT_EQ(session.lines[0]["dialog"]["text"],
            "\"" + interval +
                "\" is an invalid integer.\r\rPress OK to ignore and risk data corruption.\rPress Cancel to kill the "
                "program.");
  EXPECT_EQ(session.lines[1]["dialog"], nullptr);
  EXPECT_EQ(session.lines[1]["timer"]["enabled"], false);
  EXPECT_EQ(session.lines[1]["enabled"]["Start"], true);
}

TEST(LargeInput, EveryControlCharacterIsWrittenAsItIs) {
  std::string text;
  for (int c = 1; c < 0x20; ++c) text += static_cast<char>(c);
  text += '\x7F';
  const Session session = RunScript("type Edit1 " + Quoted(text) + "\ntype Edit2 \"1\"\nclick Start\nwait 100\nshow\n");
  ASSERT_EQ(session.lines.size(), 1u);
  // A carriage return and a line feed together make one character.
  EXPECT_EQ(session.lines[0]["pane"], text);
  EXPECT_EQ(session.lines[0]["caret"], text.size());
  EXPECT_EQ(session.lines[0]["enabled"]["Start"], true);
}

TEST(LargeInput, NoControlCharacterButTabMayStandBeforeAnInterval) {
  for (int c = 1; c < 0x20; ++c) {
    const std::string interval = std::string(1, static_cast<char>(c)) + "42";
    const Session session = RunScript("type Edit2 " + Quoted(interval) + "\nclick Start\nshow\n");
    ASSERT_EQ(session.lines.size(), 1u) << "control character " << c;
    if (c == '\t') {
      EXPECT_EQ(session.lines[0]["timer"]["interval"], 42);
      EXPECT_EQ(session.lines[0]["dialog"], nullptr);
    } else {
      EXPECT_NE(session.lines[0]["dialog"], nullptr) << "control character " << c;
    }
  }
}

TEST(LargeInput, BytesThatAreNotUtf8ShowOneReplacementEach) {
  // A cut-off emoji, a stray continuation byte, an overlong encoding and a surrogate.
  const std::string text = "\xF0\x9F\x98x\x80y\xC0\xAFz\xED\xA0\x80";
  const Session session = RunScript("type Edit1 " + Quoted(text) + "\ntype Edit2 \"1\"\nclick Start\nwait 1000\nshow\n");
  ASSERT_EQ(session.lines.size(), 1u);
  EXPECT_EQ(session.lines[0]["pane"],
            "\uFFFD\uFFFD\uFFFDx\uFFFDy\uFFFD\uFFFDz\uFFFD\uFFFD\uFFFD");
  EXPECT_EQ(session.lines[0]["edit1"], session.lines[0]["pane"]);
}

}  // namespace
