// The pane's controller on the fake shaper: what each key, click, drag, wheel turn and
// menu command selects, copies and scrolls, as both panes do it. The panes' own tests
// only show that their platform's events arrive here.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/fake_shaper.h"
#include "widgetsets/pane/pane_controller.h"
#include "widgetsets/pane/pane_model.h"

namespace {

using pane::Controller;
using pane::Key;
using pane::Modifiers;
using pane::Point;
using pane::Response;

constexpr Modifiers kNone{};
constexpr Modifiers kShift{true, false};
constexpr Modifiers kControl{false, true};
constexpr Modifiers kShiftControl{true, true};
const pane::ClickRules kRules{500, 4, 4};

class PaneControllerTest : public testing::Test {
 public:
  PaneControllerTest() : model_(shaper_), controller_(model_) {
    model_.SetWordWrap(false);
    model_.SetView(400, 200);
  }

  // The middle of the character at an offset, in the view.
  Point At(std::size_t offset) const {
    const pane::Box box = model_.CharacterBox(offset);
    return {box.left + box.width / 2 - model_.ScrollX(), box.top + box.height / 2 - model_.ScrollY()};
  }
  Response Click(std::size_t offset, std::uint32_t time, Modifiers modifiers = kNone) {
    const Response pressed = controller_.Press(At(offset), modifiers, time, kRules);
    controller_.Release();
    return pressed;
  }
  Controller& Control() { return controller_; }
  std::u16string Selected() const { return std::u16string(model_.SelectedText()); }
  // Ctrl+C, as the clipboard would get it.
  std::u16string Copied() {
    const Response response = controller_.KeyDown(Key::C, kControl);
    return response.copy ? std::u16string(*response.copy) : u"(nothing)";
  }

 protected:
  pane::FakeShaper shaper_;
  pane::Model model_;
  Controller controller_;
};

// A user's story: a text, the caret put somewhere, what the user does; what is then
// selected, and what copying it gives (always the text as held).
struct Story {
  const char* story;
  std::u16string text;
  std::size_t caret;
  void (*act)(PaneControllerTest&);
  std::u16string selected;
};

TEST_F(PaneControllerTest, KeysAndClicksSelectAndCopyExactly) {
  const std::u16string lines = u"ab\r\ncd\ref\ngh\u2028ij words here";
  const std::u16string thumb = u"a\U0001F44D\U0001F3FD b\r\nword two";
  const std::u16string paragraphs = u"first line\r\nsecond words here\r\nthird";
  using T = PaneControllerTest;
  const Story stories[] = {
      {"Ctrl+A takes it all", lines, 0, [](T& t) { t.Control().KeyDown(Key::A, kControl); }, lines},
      {"Shift+End from the start", lines, 0, [](T& t) { t.Control().KeyDown(Key::End, kShift); }, u"ab"},
      {"Shift+Right over CR LF takes the pair", lines, 2, [](T& t) { t.Control().KeyDown(Key::Right, kShift); }, u"\r\n"},
      {"Shift+Down from the start", lines, 0, [](T& t) { t.Control().KeyDown(Key::Down, kShift); }, u"ab\r\n"},
      {"Shift+Ctrl+End from a lone CR", lines, 6, [](T& t) { t.Control().KeyDown(Key::End, kShiftControl); },
       lines.substr(6)},
      {"Shift+Left back over a lone LF", lines, 10, [](T& t) { t.Control().KeyDown(Key::Left, kShift); }, u"\n"},
      {"Shift+Ctrl+Home", lines, 7, [](T& t) { t.Control().KeyDown(Key::Home, kShiftControl); }, lines.substr(0, 7)},
      {"Shift+Right takes a thumb with its skin tone", thumb, 1, [](T& t) { t.Control().KeyDown(Key::Right, kShift); },
       u"\U0001F44D\U0001F3FD"},
      {"Right steps over CR LF at once", thumb, 7, [](T& t) { t.Control().KeyDown(Key::Right, kNone); }, u""},
      {"Ctrl+Shift+Right takes a word and its space", thumb, 9,
       [](T& t) { t.Control().KeyDown(Key::Right, kShiftControl); }, u"word "},
      {"a click, then Shift+click", lines, 0,
       [](T& t) {
         t.Click(1, 1000);
         t.Click(5, 3000, kShift);
       },
       u"b\r\nc"},
      {"a drag", lines, 0,
       [](T& t) {
         t.Control().Press(t.At(0), kNone, 1000, kRules);
         t.Control().DragTo(t.At(4));
         t.Control().DragTo(t.At(5));
         t.Control().Release();
       },
       u"ab\r\nc"},
      {"a double click the platform tells is a second click", paragraphs, 0,
       [](T& t) {
         t.Click(21, 1000);
         t.Control().Press(t.At(21), kNone, 9000, kRules, true);
         t.Control().Release();
       },
       u"words"},
      {"a drag after two clicks grows by words", paragraphs, 0,
       [](T& t) {
         t.Click(21, 1000);
         t.Control().Press(t.At(21), kNone, 1100, kRules);
         t.Control().DragTo(t.At(26));
         t.Control().Release();
       },
       u"words here"},
  };
  for (const Story& story : stories) {
    SCOPED_TRACE(story.story);
    model_.SetText(story.text);
    controller_.SetSelection(story.caret, story.caret);
    story.act(*this);
    EXPECT_EQ(Selected(), story.selected);
    EXPECT_EQ(Copied(), story.selected.empty() ? u"(nothing)" : story.selected);
    EXPECT_EQ(model_.Text(), story.text) << "selecting and copying change nothing";
  }
}

// How clicks count: near in time and place, on from the last; a fourth begins again.
TEST_F(PaneControllerTest, ClicksCountOnWhenSoonAndNear) {
  model_.SetText(u"first line\r\nsecond words here\r\nthird");
  struct Tap {
    std::size_t offset;
    std::uint32_t time;
  };
  const struct {
    const char* story;
    std::vector<Tap> clicks;
    std::u16string selected;
  } cases[] = {
      {"two clicks take a word", {{21, 1000}, {21, 1200}}, u"words"},
      {"three take the line, without its line break", {{21, 1000}, {21, 1200}, {21, 1400}}, u"second words here"},
      {"a fourth places the caret again", {{21, 1000}, {21, 1200}, {21, 1400}, {21, 1600}}, u""},
      {"a second click too late is a first", {{21, 1000}, {21, 1501}}, u""},
      {"a second click too far is a first", {{20, 1000}, {21, 1100}}, u""},
      {"a second click across the clock's wrap counts", {{21, 0xFFFFFF00u}, {21, 0x10u}}, u"words"},
  };
  std::uint32_t later = 100000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.story);
    Click(0, later += 100000);  // far from any click before
    for (const auto& [offset, time] : c.clicks) Click(offset, time);
    EXPECT_EQ(Selected(), c.selected);
  }
}

// Which keys are the pane's, which are left to the platform (Tab, letters, paste), and
// which open the menu.
TEST_F(PaneControllerTest, KeysThatAreNotThePanesAreLeftToThePlatform) {
  model_.SetText(u"read only");
  controller_.SetSelection(0, 4);
  const struct {
    const char* what;
    Key key;
    Modifiers modifiers;
    bool handled;
    bool menu;
  } cases[] = {
      {"a letter", Key::A, kNone, false, false},
      {"C alone", Key::C, kNone, false, false},
      {"Shift+Insert, a paste elsewhere", Key::Insert, kShift, false, false},
      {"F10 alone, the window's menu bar", Key::F10, kNone, false, false},
      {"any other key", Key::Other, kControl, false, false},
      {"Backspace, the field's", Key::Backspace, kNone, false, false},
      {"Delete, the field's", Key::Delete, kShift, false, false},
      {"Ctrl+X, the field's", Key::X, kControl, false, false},
      {"Ctrl+V, the field's", Key::V, kControl, false, false},
      {"Ctrl+Z, the field's", Key::Z, kControl, false, false},
      {"Ctrl+Y, the field's", Key::Y, kControl, false, false},
      {"Shift+F10", Key::F10, kShift, true, true},
      {"the Menu key", Key::Menu, kNone, true, true},
      {"Ctrl+Insert copies", Key::Insert, kControl, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Response response = controller_.KeyDown(c.key, c.modifiers);
    EXPECT_EQ(response.handled, c.handled);
    EXPECT_EQ(response.menu.has_value(), c.menu);
  }
  EXPECT_EQ(model_.Text(), u"read only");
  EXPECT_EQ(Selected(), u"read");
  const Response copied = controller_.KeyDown(Key::Insert, kControl);
  ASSERT_TRUE(copied.copy.has_value());
  EXPECT_EQ(*copied.copy, u"read");
}

// What each answer asks the pane to draw again and to tell screen readers.
TEST_F(PaneControllerTest, ChangesSayWhatMovedAndWhatToRepaint) {
  model_.SetText(u"one two three");
  controller_.SetSelection(4, 4);
  const Response moved = controller_.KeyDown(Key::Right, kNone);
  EXPECT_TRUE(moved.change.CaretMoved());
  EXPECT_FALSE(moved.change.RepaintsAll()) << "only the caret's old and new place";
  EXPECT_FALSE(moved.offer_selection);

  const Response selected = controller_.KeyDown(Key::Right, kShiftControl);
  EXPECT_TRUE(selected.change.HighlightMoved());
  EXPECT_TRUE(selected.change.RepaintsAll());
  EXPECT_TRUE(selected.offer_selection) << "a selection made with the keys goes to X11's middle button";

  const Response collapsed = controller_.KeyDown(Key::Left, kNone);
  EXPECT_TRUE(collapsed.change.HighlightMoved()) << "the highlight that was shown goes";

  const Response still = controller_.KeyDown(Key::Home, kNone);
  const Response again = controller_.KeyDown(Key::Home, kNone);
  EXPECT_FALSE(again.change.Any());
  (void)still;

  const Response wrapped = controller_.SetWordWrap(true);
  EXPECT_TRUE(wrapped.change.relaid);
  EXPECT_TRUE(wrapped.change.RepaintsAll());
  EXPECT_FALSE(controller_.SetWordWrap(true).change.Any()) << "no change, nothing to draw";
}

// The program writes on and puts its caret at the end each time: the pane follows, until
// the user puts the caret elsewhere or selects; that stays until the user comes back to
// the end, the text is replaced, or the focus moves on with nothing selected.
TEST_F(PaneControllerTest, TheWritesMoveTheCaretOnlyWhileTheUserLeftItAtTheEnd) {
  // A pane of its own for each case.
  struct T : PaneControllerTest {
    void TestBody() override {}
    pane::Model& Model() { return model_; }
  };
  struct Case {
    const char* what;
    void (*act)(T&);
    std::size_t anchor;  // after one more write
    std::size_t caret;
  };
  // "one two" is written, then the user acts, then " three" comes: 13 in all.
  const Case cases[] = {
      {"the user did nothing", [](T&) {}, 13, 13},
      {"Ctrl+C with nothing selected", [](T& t) { t.Copied(); }, 13, 13},
      {"Ctrl+A", [](T& t) { t.Control().KeyDown(Key::A, kControl); }, 0, 7},
      {"a click in the text", [](T& t) { t.Click(2, 1000); }, 2, 2},
      {"Left from the end", [](T& t) { t.Control().KeyDown(Key::Left, kNone); }, 6, 6},
      {"a drag still held", [](T& t) { t.Control().Press(t.At(1), kNone, 1000, kRules); }, 1, 1},
      {"Ctrl+A, then Ctrl+End",
       [](T& t) {
         t.Control().KeyDown(Key::A, kControl);
         t.Control().KeyDown(Key::End, kControl);
       },
       13, 13},
      {"Ctrl+A, then the focus moved on",
       [](T& t) {
         t.Control().KeyDown(Key::A, kControl);
         t.Control().FocusMovedOn();
       },
       0, 7},
      {"a click in the text, then the focus moved on",
       [](T& t) {
         t.Click(2, 1000);
         t.Control().FocusMovedOn();
       },
       13, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    T t;
    t.Model().SetText(u"one two");
    t.Control().FollowWrites(7);
    c.act(t);
    t.Model().Append(u" three");
    t.Control().FollowWrites(13);
    EXPECT_EQ(t.Model().Anchor(), c.anchor);
    EXPECT_EQ(t.Model().Caret(), c.caret);
  }

  // Replaced by nothing (Clean), the selection goes with the text, and the writes lead again.
  model_.SetText(u"one two");
  controller_.KeyDown(Key::A, kControl);
  model_.SetText(u"");
  controller_.TextReplaced();
  model_.Append(u"new");
  controller_.FollowWrites(3);
  EXPECT_EQ(model_.Caret(), 3u);
  EXPECT_TRUE(controller_.FollowsWrites());
}

// Past the edge, a drag scrolls on while the button is held, and stops at release.
TEST_F(PaneControllerTest, ADragPastTheEdgeScrollsOnUntilReleased) {
  model_.SetView(100, 40);
  model_.SetText(std::u16string(200, u'x'));
  controller_.Press(At(2), kNone, 1000, kRules);
  const Response inside = controller_.DragTo(At(5));
  EXPECT_FALSE(inside.drag_on);
  const Response outside = controller_.DragTo({150, 10});
  EXPECT_TRUE(outside.drag_on);
  EXPECT_TRUE(outside.change.scrolled);
  const double scrolled = model_.ScrollX();
  const std::size_t caret = model_.Caret();
  const Response on = controller_.DragOn();
  EXPECT_TRUE(on.drag_on);
  EXPECT_GT(model_.ScrollX(), scrolled) << "the view moved under the held pointer";
  EXPECT_GT(model_.Caret(), caret);
  const Response released = controller_.Release();
  EXPECT_TRUE(released.offer_selection);
  EXPECT_FALSE(controller_.Dragging());
  const Response after = controller_.DragOn();
  EXPECT_FALSE(after.drag_on);
  EXPECT_FALSE(after.change.Any()) << "no drag after the release";
  EXPECT_FALSE(controller_.DragTo({0, 0}).change.Any()) << "a move without the button selects nothing";
}

// The wheel scrolls by rows; Shift turns it sideways where rows do not wrap.
TEST_F(PaneControllerTest, TheWheelScrollsByRowsAndShiftTurnsItSideways) {
  model_.SetView(100, 40);
  std::u16string text;
  for (int row = 0; row < 20; ++row) text += std::u16string(30, u'x') + u"\n";
  model_.SetText(text);
  const double row = model_.RowHeight();
  controller_.Wheel(0, -1, kNone, 3);
  EXPECT_EQ(model_.ScrollY(), 3 * row) << "a notch towards the end, three rows";
  controller_.Wheel(0, 0.5, kNone, 3);
  EXPECT_EQ(model_.ScrollY(), 1.5 * row) << "half a notch of a fine wheel, half as far";
  controller_.Wheel(0, -1, kShift, 3);
  EXPECT_EQ(model_.ScrollY(), 1.5 * row);
  EXPECT_EQ(model_.ScrollX(), 3 * row) << "Shift: sideways";
  controller_.Wheel(1, 0, kNone, 3);
  EXPECT_EQ(model_.ScrollX(), 0) << "a tilt towards the start";
  controller_.ScrollBy(0, -25, kNone);
  EXPECT_EQ(model_.ScrollY(), 1.5 * row + 25) << "a touchpad's pixels";
  model_.SetWordWrap(true);
  const double y = model_.ScrollY();
  controller_.Wheel(0, 1, kShift, 1);
  EXPECT_EQ(model_.ScrollY(), y - row) << "with wrap on, Shift leaves it vertical";
  EXPECT_TRUE(controller_.Wheel(0, 1000, kNone, 3).change.scrolled);
  EXPECT_EQ(model_.ScrollY(), 0) << "never past the text's start";
}

// The context menu: from the keyboard below the caret, inside the view; what it offers;
// what its commands do.
TEST_F(PaneControllerTest, TheContextMenuOffersWhatCanBeDone) {
  model_.SetView(100, 40);
  const Response empty = controller_.ContextMenu(std::nullopt);
  ASSERT_TRUE(empty.menu.has_value());
  EXPECT_FALSE(empty.menu->can_copy);
  EXPECT_FALSE(empty.menu->can_select_all) << "nothing to select";

  model_.SetText(std::u16string(50, u'x') + u" end");
  controller_.SetSelection(3, 3);
  const Response at_caret = controller_.KeyDown(Key::Menu, kNone);
  ASSERT_TRUE(at_caret.menu.has_value());
  EXPECT_EQ(at_caret.menu->at.x, model_.CaretBox(3).left);
  EXPECT_EQ(at_caret.menu->at.y, model_.RowHeight());
  EXPECT_FALSE(at_caret.menu->can_copy);
  EXPECT_TRUE(at_caret.menu->can_select_all);
  // The field's entries are never the pane's, and its commands do nothing here.
  for (const bool offered : {at_caret.menu->can_undo, at_caret.menu->can_redo, at_caret.menu->can_cut,
                             at_caret.menu->can_paste, at_caret.menu->can_delete}) {
    EXPECT_FALSE(offered);
  }
  for (const auto command : {pane::Command::Undo, pane::Command::Redo, pane::Command::Cut, pane::Command::Paste,
                             pane::Command::Delete}) {
    const Response none = controller_.Choose(command);
    EXPECT_FALSE(none.copy || none.paste || none.edit || none.change.Any());
  }

  // A caret scrolled out of view: the menu stays at the view's edge.
  controller_.Show(54);
  model_.SetSelection(0, 0);
  const Response outside = controller_.ContextMenu(std::nullopt);
  EXPECT_EQ(outside.menu->at.x, 0);
  const Response clicked = controller_.ContextMenu(Point{30, 12});
  EXPECT_EQ(clicked.menu->at.x, 30) << "where the pointer was";

  const Response all = controller_.Choose(pane::Command::SelectAll);
  EXPECT_EQ(Selected(), model_.Text());
  EXPECT_TRUE(all.offer_selection);
  EXPECT_TRUE(controller_.ContextMenu(std::nullopt).menu->can_copy);
  const Response copied = controller_.Choose(pane::Command::Copy);
  ASSERT_TRUE(copied.copy.has_value());
  EXPECT_EQ(*copied.copy, model_.Text());
}

}  // namespace
