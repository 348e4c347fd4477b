// Text as the controls hold it (toolkit/utf8) and TMemo's writes to its native control.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/unit/toolkit_fixture.h"
#include "toolkit/utf8.h"

namespace unit {
namespace {

using toolkit::TMemo;

// U+FFFD in UTF-8.
#define FFFD "\xEF\xBF\xBD"

struct ConversionCase {
  std::string bytes;
  std::string control_text;  // ToControlText: a cut-off sequence at the end dropped
  std::string replaced;      // ReplaceInvalidUtf8: nothing dropped
};

TEST(ControlText, ReplacesInvalidBytesAndDropsOnlyACutOffEnd) {
  const std::vector<ConversionCase> cases = {
      {"", "", ""},
      {"abc", "abc", "abc"},
      {"caf\xC3\xA9 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80"},
      {"a\xC3", "a", "a" FFFD},
      {"a\xF0\x9F\x98", "a", "a" FFFD FFFD FFFD},
      {"\xC3\xC3", FFFD, FFFD FFFD},
      {"\xC3(", FFFD "(", FFFD "("},
      {"a\xFF" "b", "a" FFFD "b", "a" FFFD "b"},
      {"a\xFF", "a" FFFD, "a" FFFD},        // not a lead byte: replaced, not dropped
      {"a\x80", "a" FFFD, "a" FFFD},        // a stray continuation byte at the end
      {"\xE2\x82" "a", FFFD FFFD "a", FFFD FFFD "a"},
      {"\xC0\x80", FFFD FFFD, FFFD FFFD},          // overlong
      {"\xED\xA0\x80", FFFD FFFD FFFD, FFFD FFFD FFFD},  // a surrogate
      {"\xF4\x90\x80\x80", FFFD FFFD FFFD FFFD, FFFD FFFD FFFD FFFD},  // beyond U+10FFFF
  };
  for (const ConversionCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(toolkit::ToControlText(c.bytes), c.control_text);
    EXPECT_EQ(toolkit::ReplaceInvalidUtf8(c.bytes), c.replaced);
  }
}

TEST(ControlText, LengthCountsUtf16Units) {
  const std::vector<std::pair<std::string, std::size_t>> cases = {
      {"", 0}, {"a", 1}, {"\xC3\xA9", 1}, {"\xE2\x82\xAC", 1}, {"\xF0\x9F\x98\x80", 2}, {"a\xF0\x9F\x98\x80" "b", 4},
      {FFFD, 1},
  };
  for (const auto& [text, units] : cases) {
    SCOPED_TRACE(testing::PrintToString(text));
    EXPECT_EQ(toolkit::Utf16Length(text), units);
  }
}

class MemoTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    form_ = std::make_unique<TTestForm>();
    memo_ = &NewMemo("Memo1");
  }
  void TearDown() override {
    form_.reset();
    ToolkitTest::TearDown();
  }

  TMemo& NewMemo(const std::string& name) {
    auto& memo = static_cast<TMemo&>(form_->InsertComponent(std::make_unique<TMemo>()));
    memo.SetName(name);
    memo.SetParent(form_.get());
    return memo;
  }
  // The control underneath. Writable, so that a test can tell a write that left it alone
  // from one that wrote the same text again.
  static headless::Memo& Native(const std::string& name) {
    const auto* native = dynamic_cast<const headless::Memo*>(Widgets().Find(name));
    EXPECT_NE(native, nullptr) << name;
    return const_cast<headless::Memo&>(*native);
  }

  std::unique_ptr<TTestForm> form_;
  TMemo* memo_ = nullptr;
};

struct UnchangedCase {
  std::string held;
  std::string write;
};

TEST_F(MemoTest, WritesThatGiveTheHeldTextLeaveTheControlAlone) {
  const std::vector<UnchangedCase> cases = {
      {"abc", "abc"},
      {"abc", "abc\xC3"},          // only a cut-off sequence more
      {"abc", "abc\xF0\x9F\x98"},
      {"a\xFF", "a\xFF"},          // held as a U+FFFD: another value that converts the same
      {"", "\xC3"},
  };
  for (const UnchangedCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.write));
    memo_->SetText(toolkit::SharedString(c.held));
    const std::string held = memo_->Text().str();
    Native("Memo1").SetText("marker");
    memo_->SetText(toolkit::SharedString(c.write));
    EXPECT_EQ(memo_->Text().View(), held);
    EXPECT_EQ(Native("Memo1").Text(), u"marker");
  }
}

TEST_F(MemoTest, WritesThatExtendTheTextAreAppended) {
  memo_->SetText("abc");
  Native("Memo1").SetText("marker");
  memo_->SetText("abcd\xC3\xA9");
  EXPECT_EQ(Native("Memo1").Text(), u"markerd\u00E9");
  memo_->SetText("xyz");
  EXPECT_EQ(Native("Memo1").Text(), u"xyz");
}

TEST_F(MemoTest, SuccessiveWritesEndAsOneWholeWriteWould) {
  const std::vector<std::vector<std::string>> runs = {
      {"a", "a\xC3", "a\xC3\xA9", "a\xC3\xA9\xF0\x9F", "a\xC3\xA9\xF0\x9F\x98\x80"},
      {"e", "e\xCC\x81"},
      {"a\xC3", "a\xC3("},
      {"a", "a\x80", "a\x80\x80"},
      {"a\xFF", "a\xFF" "b"},
      {"abc", "ab", ""},
      {"x", "x\r\n", "x\r\ny"},
  };
  TMemo& whole = NewMemo("Whole");
  for (const auto& run : runs) {
    SCOPED_TRACE(testing::PrintToString(run.back()));
    memo_->SetText("");
    for (const std::string& write : run) memo_->SetText(toolkit::SharedString(write));
    whole.SetText("-");
    whole.SetText(toolkit::SharedString(run.back()));
    EXPECT_EQ(memo_->Text().View(), whole.Text().View());
    EXPECT_EQ(memo_->TextLength(), whole.TextLength());
    EXPECT_EQ(Native("Memo1").Text(), Native("Whole").Text());
    EXPECT_EQ(memo_->TextLength(), Native("Memo1").Text().size());
  }
}

// A tick writes the pane's own text back one character longer: the value then shares
// the held text's buffer. Whatever the tails are, the control ends as one whole write of
// the last value would leave it, and no copy taken on the way ever changes.
TEST_F(MemoTest, TextGrownFromTheHeldTextEndsAsOneWholeWriteWould) {
  const std::vector<std::vector<std::string>> runs = {
      {"T", "e", "s", "t"},
      {"a", "\xC3", "\xA9", "\xF0\x9F", "\x98\x80", "b"},
      {"e", "\xCC\x81", "\xFF", "x"},
      {"\xC3", "\xA9"},
  };
  TMemo& whole = NewMemo("Whole");
  for (const auto& run : runs) {
    SCOPED_TRACE(testing::PrintToString(run));
    memo_->Lines().Clear();
    std::vector<std::pair<toolkit::SharedString, std::string>> copies;
    toolkit::SharedString value;
    for (const std::string& tail : run) {
      copies.emplace_back(memo_->Text(), memo_->Text().str());
      value = memo_->Text() + tail;
      memo_->SetText(value);
    }
    whole.SetText("-");
    whole.SetText(toolkit::SharedString(value.str()));
    EXPECT_EQ(memo_->Text().View(), whole.Text().View());
    EXPECT_EQ(Native("Memo1").Text(), Native("Whole").Text());
    EXPECT_EQ(memo_->TextLength(), Native("Memo1").Text().size());
    for (const auto& [copy, seen] : copies) EXPECT_EQ(copy.View(), seen);
  }
}

TEST_F(MemoTest, CaretStaysInsideTheText) {
  memo_->SetText("a\xF0\x9F\x98\x80");
  EXPECT_EQ(memo_->TextLength(), 3u);
  memo_->SetSelStart(1000);
  EXPECT_EQ(memo_->SelStart(), 3u);
  EXPECT_EQ(Native("Memo1").Caret(), 3u);
  memo_->SetText("ab");
  EXPECT_EQ(memo_->SelStart(), 2u);
  EXPECT_EQ(Native("Memo1").Caret(), 2u);
  memo_->SetSelStart(1);
  EXPECT_EQ(Native("Memo1").Caret(), 1u);
}

TEST_F(MemoTest, ClearingTheLinesEmptiesIt) {
  memo_->SetText("one\r\ntwo");
  memo_->SetSelStart(5);
  memo_->Lines().Clear();
  EXPECT_EQ(memo_->Text().View(), "");
  EXPECT_EQ(memo_->TextLength(), 0u);
  EXPECT_EQ(memo_->SelStart(), 0u);
  EXPECT_EQ(Native("Memo1").Text(), u"");
  EXPECT_EQ(Native("Memo1").Caret(), 0u);
}

TEST_F(MemoTest, ANewControlGetsWhatTheMemoHeld) {
  auto memo = std::make_unique<TMemo>();
  memo->SetName("Late");
  memo->SetText("x\xC3\xA9y");
  memo->SetSelStart(2);
  memo->SetWordWrap(false);
  auto& placed = static_cast<TMemo&>(form_->InsertComponent(std::move(memo)));
  placed.SetParent(form_.get());
  EXPECT_EQ(Native("Late").Text(), u"x\u00E9y");
  EXPECT_EQ(Native("Late").Caret(), 2u);
  EXPECT_FALSE(Native("Late").WordWrap());
}

#undef FFFD

}  // namespace
}  // namespace unit
