// The shared user stories (tests/stories/stories.cpp) on the headless widget set: the whole
// program in this process, with the probe as its user and time on the virtual clock. A
// sight that does not hold yet lets one virtual millisecond pass, so every run gives the
// same result.
#include <gtest/gtest.h>

#include <stdexcept>

#include "app/marquill_app.h"
#include "tests/stories/story.h"
#include "toolkit/exceptions.h"
#include "toolkit/utf8.h"
#include "widgetsets/headless/headless.h"

namespace {

using stories::Progress;

toolkit::Key ToolkitKey(stories::Key key) {
  switch (key) {
    case stories::Key::Tab: return toolkit::Key::Tab;
    case stories::Key::ShiftTab: return toolkit::Key::ShiftTab;
    case stories::Key::Left: return toolkit::Key::Left;
    case stories::Key::Right: return toolkit::Key::Right;
    case stories::Key::Enter: return toolkit::Key::Enter;
    case stories::Key::Space: return toolkit::Key::Space;
    case stories::Key::Escape: return toolkit::Key::Escape;
  }
  throw std::logic_error("no such key");
}

class HeadlessProbe final : public stories::Probe, public headless::User {
 public:
  explicit HeadlessProbe(const stories::Story& story) : run_(story, *this) {}

  // headless::User: called from every loop of the program, the dialog's included.
  bool Act(headless::HeadlessWidgetSet& widgets) override {
    widgets_ = &widgets;
    try {
      switch (run_.Step()) {
        case Progress::Acted: return true;
        case Progress::Waiting: widgets.Wait(1); return true;
        case Progress::Finished: return false;
        case Progress::Failed: return false;
      }
    } catch (const toolkit::ProcessExit&) {
      // The program ends from inside the loop the user acted in, on its way to RunProgram.
      ended_inside_a_loop_ = true;
      throw;
    }
    return false;
  }

  bool EndedInsideALoop() const { return ended_inside_a_loop_; }

  const stories::StoryRun& Run() const { return run_; }

  void Type(const std::string& field, const std::string& text) override { widgets_->Type(field, text); }
  // The headless pane takes no text: what is typed into it goes nowhere.
  void TypeInPane(const std::string& text) override { widgets_->Type("Memo1", text); }
  void Click(const std::string& control) override { widgets_->Click(control); }
  void Press(stories::Key key) override { widgets_->PressKey(ToolkitKey(key)); }
  void Close() override { widgets_->Close(); }
  void Answer(const std::string& caption) override {
    std::string without_marker = caption;
    std::erase(without_marker, '&');
    widgets_->Click(without_marker);
  }
  std::uint64_t Now() override { return widgets_->Now(); }

  std::string Title() override { return widgets_->MainWindow()->Caption(); }
  std::string PaneText() override { return toolkit::Utf16ToUtf8(Pane().Text()); }
  std::optional<std::size_t> Caret() override { return Pane().Caret(); }
  bool WordWrap() override { return Pane().WordWrap(); }
  std::string FieldText(const std::string& field) override { return Control<headless::Edit>(field).Text(); }
  bool Enabled(const std::string& control) override { return Control<headless::Node>(control).TakesInput(); }
  bool Checked() override { return Control<headless::CheckBox>("CheckBox1").Checked(); }
  std::string Focus() override { return widgets_->FocusName().value_or(""); }
  std::optional<stories::DialogView> Dialog() override {
    const toolkit::MessageDialog* dialog = widgets_->Dialog();
    if (dialog == nullptr) return std::nullopt;
    stories::DialogView view{.caption = dialog->Caption(), .text = dialog->Text()};
    for (const auto& button : dialog->Buttons()) view.buttons.push_back(button.caption);
    view.focus = dialog->Buttons()[dialog->FocusedButton()].caption;
    return view;
  }
  // The dialog's text as the toolkit builds it.
  std::string DialogLineBreak() override { return "\r"; }

 private:
  template <typename Native>
  const Native& Control(const std::string& name) const {
    const auto* control = dynamic_cast<const Native*>(widgets_->Find(name));
    if (control == nullptr) throw std::logic_error("the window has no control " + name);
    return *control;
  }
  const headless::Memo& Pane() const { return Control<headless::Memo>("Memo1"); }

  stories::StoryRun run_;
  headless::HeadlessWidgetSet* widgets_ = nullptr;
  bool ended_inside_a_loop_ = false;
};

class HeadlessStory : public testing::TestWithParam<stories::Story> {};

TEST_P(HeadlessStory, IsToldAsWritten) {
  const stories::Story& story = GetParam();
  HeadlessProbe probe(story);
  const int code = app::RunMarquill(headless::Factory({.desktop = {1024, 768}, .user = &probe}), {"marquill-sim"});
  EXPECT_EQ(probe.Run().Failure(), "");
  EXPECT_TRUE(probe.Run().Told() || !probe.Run().Failure().empty())
      << "the program ended before the story did, at: " << probe.Run().Current();
  EXPECT_EQ(code, story.exit_code);
  EXPECT_EQ(probe.EndedInsideALoop(), story.ending == stories::Ending::EndedInsideTheLoop);
}

INSTANTIATE_TEST_SUITE_P(Stories, HeadlessStory, testing::ValuesIn(stories::StoriesFor(stories::kHeadless)),
                         [](const testing::TestParamInfo<stories::Story>& info) {
                           return stories::TestName(info.param.title);
                         });

}  // namespace
