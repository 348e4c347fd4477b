// The text field's editor on the fake shaper: what typing, the editing keys, the clipboard,
// undo and redo, the menu and input methods leave in the text and the selection.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/fake_shaper.h"
#include "widgetsets/pane/editor.h"
#include "widgetsets/pane/pane_model.h"

namespace {

using pane::Command;
using pane::Editor;
using pane::Key;
using pane::Modifiers;
using pane::Response;

// Drives a real editor and pane model over a fake shaper and checks the text, selection, history
// and responses that come out. The fixture wires the three together, and its tests start from a
// text and a selection, act through the editor, then read the outcome from both the editor and the
// model. The two share one text, but the model's also holds an unfinished composition, which the
// editor's leaves out. Most tests are tables of cases run on one fixture, where setting the text
// anew wipes the history between cases. The long text test builds its own objects and counts the
// units shaped, so that cost is checked as well as outcome.
constexpr Modifiers kNone{};
constexpr Modifiers kShift{true, false};
constexpr Modifiers kControl{false, true};
constexpr Modifiers kShiftControl{true, true};

// Three surrogate pairs and two joiners, 8 units that the editor must treat as one character.
const std::u16string kFamily = u"\U0001F468\u200D\U0001F469\u200D\U0001F467";

// The helpers are public because the tables hold functions that take an EditorTest&, and protected
// members could not be reached through that from a test's own subclass.
class EditorTest : public testing::Test {
 public:
  EditorTest() : model_(shaper_), editor_(model_) { model_.SetView(300, 20); }

  // The order matters: SetText puts the caret at the end of the text and empties the history, so
  // the selection has to be set after it. The anchor may lie after the caret, which makes a
  // backward selection.
  void Start(const std::u16string& text, std::size_t anchor, std::size_t caret) {
    editor_.SetText(text);
    model_.SetSelection(anchor, caret);
  }
  void TypeEach(std::u16string_view text) {
    // One call per UTF-16 unit, as separate keystrokes, so that the grouping of typing into undo
    // steps is put to work. A text with surrogate pairs would be split in halves here; pass those
    // to Type whole.
    for (const char16_t unit : text) editor_.Type(std::u16string_view(&unit, 1));
  }
  Editor& Edit() { return editor_; }
  pane::Model& Model() { return model_; }

 protected:
  // Declared in the order of use: the model is built on the shaper and the editor on the model,
  // and members are built in this order and destroyed in reverse.
  pane::FakeShaper shaper_;
  pane::Model model_;
  Editor editor_;
};

// A story: a text, a selection, what the user does; the text and the selection after.
struct Story {
  const char* story;
  std::u16string text;
  // Offsets here and below count UTF-16 units, not characters: after "x" and a family the caret
  // stands at 9.
  std::size_t anchor;
  std::size_t caret;
  std::function<void(EditorTest&)> act;
  std::u16string after;
  std::size_t after_anchor;
  std::size_t after_caret;
};

TEST_F(EditorTest, EditingStoriesLeaveTheTextAndSelectionExpected) {
  // Both makers capture by value, since the functions they return are run later, from the table,
  // when the arguments are gone.
  const auto key = [](Key k, Modifiers m = kNone) { return [k, m](EditorTest& t) { t.Edit().KeyDown(k, m); }; };
  const auto type = [](std::u16string text) { return [text](EditorTest& t) { t.Edit().Type(text); }; };
  const std::u16string flags = u"\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA";
  const std::u16string namaste = u"\u0928\u092E\u0938\u094D\u0924\u0947";
  // Backspace and Delete differ on purpose. After a letter with an accent, Backspace takes the
  // accent alone ("e" stays, caret 1), while Delete before it takes both. Joined emoji, a skin
  // tone with its thumb, surrogate pairs and CR LF go whole: Backspace at 9 in "x" and a family
  // leaves the caret at 1.
  const Story stories[] = {
      {"typing inserts at the caret", u"abc", 1, 1, type(u"X"), u"aXbc", 2, 2},
      {"typing replaces the selection", u"hello world", 0, 5, type(u"bye"), u"bye world", 3, 3},
      {"Backspace after an accent removes the accent only", u"e\u0301", 2, 2, key(Key::Backspace), u"e", 1, 1},
      {"Backspace after a vowel sign removes the sign only", namaste, 6, 6, key(Key::Backspace),
       namaste.substr(0, 5), 5, 5},
      {"Backspace after a keycap removes its enclosing mark", u"1\uFE0F\u20E3", 3, 3, key(Key::Backspace),
       u"1\uFE0F", 2, 2},
      {"Backspace takes a surrogate pair whole", u"a\U0001F600", 3, 3, key(Key::Backspace), u"a", 1, 1},
      {"Backspace takes CR LF whole", u"a\r\nb", 3, 3, key(Key::Backspace), u"ab", 1, 1},
      {"Backspace takes a family whole", u"x" + kFamily, 9, 9, key(Key::Backspace), u"x", 1, 1},
      {"Backspace takes a thumb with its skin tone", u"\U0001F44D\U0001F3FD", 4, 4, key(Key::Backspace), u"", 0, 0},
      {"Delete takes one flag of two", flags, 0, 0, key(Key::Delete), flags.substr(4), 0, 0},
      {"Delete takes CR LF whole", u"a\r\nb", 1, 1, key(Key::Delete), u"ab", 1, 1},
      {"Delete takes a letter with its accent", u"e\u0301x", 0, 0, key(Key::Delete), u"x", 0, 0},
      {"Backspace at the start does nothing", u"ab", 0, 0, key(Key::Backspace), u"ab", 0, 0},
      {"Delete at the end does nothing", u"ab", 2, 2, key(Key::Delete), u"ab", 2, 2},
      {"Backspace deletes the selection", u"abcdef", 4, 1, key(Key::Backspace), u"aef", 1, 1},
      {"Delete deletes the selection", u"abcdef", 1, 4, key(Key::Delete), u"aef", 1, 1},
      {"Ctrl+Backspace deletes to the word's start", u"hello big world", 15, 15, key(Key::Backspace, kControl),
       u"hello big ", 10, 10},
      {"Ctrl+Backspace after spaces takes them and the word", u"hello big  ", 11, 11,
       key(Key::Backspace, kControl), u"hello ", 6, 6},
      {"Ctrl+Delete deletes to the next word's start", u"hello big world", 6, 6, key(Key::Delete, kControl),
       u"hello world", 6, 6},
      {"Shift+Delete cuts", u"abcdef", 1, 3, key(Key::Delete, kShift), u"adef", 1, 1},
      {"Ctrl+X cuts", u"abcdef", 3, 1, key(Key::X, kControl), u"adef", 1, 1},
      {"Ctrl+X without a selection does nothing", u"abc", 1, 1, key(Key::X, kControl), u"abc", 1, 1},
      {"a paste keeps its line breaks in the one row", u"ab", 1, 1,
       [](EditorTest& t) { t.Edit().Paste(u"x\r\ny\nz\u2029"); }, u"ax\r\ny\nz\u2029b", 8, 8},
      {"a paste replaces the selection", u"abcdef", 1, 5, [](EditorTest& t) { t.Edit().Paste(u"XY"); }, u"aXYf", 3, 3},
      {"a middle click pastes at the point, the selection's text kept", u"abcdef", 0, 2,
       [](EditorTest& t) { t.Edit().PasteAt({45, 10}, u"XY"); }, u"abcdXYef", 6, 6},
      {"Delete from the menu deletes the selection", u"abcdef", 1, 3,
       [](EditorTest& t) { t.Edit().Choose(Command::Delete); }, u"adef", 1, 1},
      {"Ctrl+A then typing replaces it all", u"abc", 1, 1,
       [](EditorTest& t) {
         t.Edit().KeyDown(Key::A, kControl);
         t.Edit().Type(u"z");
       },
       u"z", 1, 1},
      {"Shift+Home then Backspace", u"abc def", 7, 7,
       [](EditorTest& t) {
         t.Edit().KeyDown(Key::Home, kShift);
         t.Edit().KeyDown(Key::Backspace, kNone);
       },
       u"", 0, 0},
  };
  for (const Story& story : stories) {
    SCOPED_TRACE(story.story);
    // Start gives each story a clean text, selection and history, so the rows do not depend on
    // their order.
    Start(story.text, story.anchor, story.caret);
    story.act(*this);
    EXPECT_EQ(Edit().Text(), story.after);
    EXPECT_EQ(Model().Anchor(), story.after_anchor);
    EXPECT_EQ(Model().Caret(), story.after_caret);
    // Holds for pasted line breaks too: they stay in the text but start no new row.
    EXPECT_EQ(Model().RowCount(), 1);
  }
}

TEST_F(EditorTest, EachEditTellsWhereTheTextChanged) {
  Start(u"abcdef", 1, 3);
  // Replacing "bc" is told as one edit, not as a removal and an insertion: at 1, 2 units out, 3
  // in, giving "aXYZdef" with the caret at 1 + 3 = 4.
  Response typed = Edit().Type(u"XYZ");
  ASSERT_TRUE(typed.edit);
  EXPECT_EQ(typed.edit->at, 1u);
  EXPECT_EQ(typed.edit->removed, 2u);
  EXPECT_EQ(typed.edit->inserted, 3u);
  EXPECT_EQ(typed.change.caret, 4u);
  // Left moves the caret from 4 to 3 and reports no edit, so the Backspace that follows takes the
  // "Y" at 2 and leaves "aXZdef".
  const Response moved = Edit().KeyDown(Key::Left, kNone);
  EXPECT_FALSE(moved.edit);
  const Response back = Edit().KeyDown(Key::Backspace, kNone);
  ASSERT_TRUE(back.edit);
  EXPECT_EQ(back.edit->at, 2u);
  EXPECT_EQ(back.edit->removed, 1u);
  EXPECT_EQ(back.edit->inserted, 0u);
  // Cut's text outlives the edit that took it out of the model.
  Model().SetSelection(0, 3);
  const Response cut = Edit().KeyDown(Key::X, kControl);
  ASSERT_TRUE(cut.copy);
  EXPECT_EQ(std::u16string(*cut.copy), u"aXZ");
  EXPECT_EQ(Edit().Text(), u"def");
}

TEST_F(EditorTest, KeysTheFieldTakesAndLeaves) {
  Start(u"abc def", 0, 3);
  struct Case {
    const char* name;
    Key key;
    Modifiers modifiers;
    bool handled;
    // Set when the key asks for a paste. The editor only reports the wish; the text comes later
    // through Paste, which is why the text is unchanged after Ctrl+V here.
    bool paste;
    bool copy;
  };
  const Case cases[] = {
      {"Ctrl+V pastes", Key::V, kControl, true, true, false},
      {"Shift+Insert pastes", Key::Insert, kShift, true, true, false},
      {"Ctrl+Insert copies", Key::Insert, kControl, true, false, true},
      {"Ctrl+C copies", Key::C, kControl, true, false, true},
      {"V alone is text", Key::V, kNone, false, false, false},
      {"Z alone is text", Key::Z, kNone, false, false, false},
      {"Up is not the field's", Key::Up, kNone, false, false, false},
      {"Down is not the field's", Key::Down, kShift, false, false, false},
      {"PageUp is not the field's", Key::PageUp, kNone, false, false, false},
      {"PageDown is not the field's", Key::PageDown, kNone, false, false, false},
      {"Tab and Enter are not the field's", Key::Other, kNone, false, false, false},
  };
  // The text is not set again between the keys: none of them may change it or the selection, or
  // the copies that follow the paste keys would not find "abc".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Response response = Edit().KeyDown(c.key, c.modifiers);
    EXPECT_EQ(response.handled, c.handled);
    EXPECT_EQ(response.paste, c.paste);
    EXPECT_EQ(response.copy.has_value(), c.copy);
    if (c.copy) {
      EXPECT_EQ(std::u16string(*response.copy), u"abc");
    }
    EXPECT_EQ(Edit().Text(), u"abc def");
  }
}

// ---- Undo and redo ----

TEST_F(EditorTest, TypingIsUndoneAWordAtATime) {
  Start(u"", 0, 0);
  TypeEach(u"hello world");
  // The space belongs to the step of the word before it, so the first undo takes "world" and
  // leaves "hello " with its space.
  Edit().KeyDown(Key::Z, kControl);
  EXPECT_EQ(Edit().Text(), u"hello ");
  Edit().KeyDown(Key::Z, kControl);
  EXPECT_EQ(Edit().Text(), u"");
  EXPECT_FALSE(Edit().CanUndo());
  Edit().KeyDown(Key::Y, kControl);
  EXPECT_EQ(Edit().Text(), u"hello ");
  // Ctrl+Shift+Z redoes just as Ctrl+Y does; each brings back one word.
  Edit().KeyDown(Key::Z, kShiftControl);
  EXPECT_EQ(Edit().Text(), u"hello world");
  EXPECT_EQ(Model().Caret(), 11u);
  EXPECT_FALSE(Edit().CanRedo());
}

TEST_F(EditorTest, UndoRestoresTheSelectionBeforeAndRedoTheOneAfter) {
  struct Case {
    const char* name;
    std::function<void(EditorTest&)> act;
    std::u16string after;
  };
  // In the first case the replaced selection and both letters make a single step: one undo must
  // bring back "bcd" and take out "X" and "Y" together.
  const Case cases[] = {
      {"typing over a selection", [](EditorTest& t) { t.TypeEach(u"XY"); }, u"aXYef"},
      {"a paste", [](EditorTest& t) { t.Edit().Paste(u"PQ"); }, u"aPQef"},
      {"a cut", [](EditorTest& t) { t.Edit().Choose(Command::Cut); }, u"aef"},
      {"Backspace", [](EditorTest& t) { t.Edit().KeyDown(Key::Backspace, kNone); }, u"aef"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Selected backward, from 4 to 1, so that an undo which restored the range but swapped its
    // ends would be caught.
    Start(u"abcdef", 4, 1);
    c.act(*this);
    ASSERT_EQ(Edit().Text(), c.after);
    // Kept from before the undo, as redo must put the caret where the edit left it and not select
    // what it inserted.
    const std::size_t caret_after = Model().Caret();
    Edit().Choose(Command::Undo);
    EXPECT_EQ(Edit().Text(), u"abcdef");
    EXPECT_EQ(Model().Anchor(), 4u);
    EXPECT_EQ(Model().Caret(), 1u);
    Edit().Choose(Command::Redo);
    EXPECT_EQ(Edit().Text(), c.after);
    EXPECT_EQ(Model().Caret(), caret_after);
    EXPECT_FALSE(Model().HasSelection());
  }
}

TEST_F(EditorTest, TypingStepsEndWhereTheCaretMovesOrAnotherEditComes) {
  Start(u"", 0, 0);
  TypeEach(u"ab");
  Edit().KeyDown(Key::Left, kNone);
  TypeEach(u"c");   // a step of its own: the caret was moved
  Edit().KeyDown(Key::End, kNone);
  Edit().Paste(u"P");  // a step of its own
  TypeEach(u"de");
  EXPECT_EQ(Edit().Text(), u"acbPde");
  // The texts after each undo, newest step first: "de" goes, then the pasted "P", then the "c"
  // typed after Left, then "ab".
  const std::u16string steps[] = {u"acbP", u"acb", u"ab", u""};
  for (const std::u16string& text : steps) {
    Edit().KeyDown(Key::Z, kControl);
    EXPECT_EQ(Edit().Text(), text);
  }
  // An edit after an undo ends what could be redone.
  Edit().KeyDown(Key::Y, kControl);
  // The loop undid all four steps and Ctrl+Y brought back only "ab", so three were still waiting
  // to be redone when this letter drops them.
  TypeEach(u"q");
  EXPECT_FALSE(Edit().CanRedo());
  // SetText begins the history anew.
  Edit().SetText(u"new");
  EXPECT_FALSE(Edit().CanUndo());
  EXPECT_EQ(Model().Caret(), 3u);
}

// ---- Input methods ----

TEST_F(EditorTest, ACompositionIsShownButIsNotTheTextNorInTheHistory) {
  Start(u"ab", 1, 1);
  Edit().Compose(u"n", 1);
  // A further Compose replaces the earlier composition instead of adding to it: the "n" at 1 goes
  // out and "ni" comes in, hence 1 removed and 2 inserted.
  const Response grown = Edit().Compose(u"ni", 2);
  ASSERT_TRUE(grown.edit);
  EXPECT_EQ(grown.edit->at, 1u);
  EXPECT_EQ(grown.edit->removed, 1u);
  EXPECT_EQ(grown.edit->inserted, 2u);
  EXPECT_EQ(Model().Text(), u"anib");
  EXPECT_EQ(Edit().Text(), u"ab");
  ASSERT_TRUE(Edit().Composition());
  // The start and the end of the composition in the model's text: "ni" fills 1 to 3 of "anib".
  EXPECT_EQ(*Edit().Composition(), (std::pair<std::size_t, std::size_t>{1, 3}));
  EXPECT_EQ(Model().Caret(), 3u);
  EXPECT_FALSE(Edit().CanUndo());

  // Cancelled: gone, the caret where it began.
  Edit().CancelComposition();
  EXPECT_EQ(Model().Text(), u"ab");
  EXPECT_EQ(Model().Caret(), 1u);
  EXPECT_FALSE(Edit().Composition());

  // Committed: inserted as typed, and undone as typing.
  Edit().Compose(u"ni", 2);
  Edit().Commit(u"\u4F60");
  EXPECT_EQ(Edit().Text(), u"a\u4F60b");
  EXPECT_FALSE(Edit().Composition());
  EXPECT_EQ(Model().Caret(), 2u);
  // One undo takes out the committed character and does not bring the composition back, as that
  // never entered the history.
  Edit().KeyDown(Key::Z, kControl);
  EXPECT_EQ(Edit().Text(), u"ab");

  // Over a selection: the selection goes, and comes back with undo.
  Start(u"abcd", 1, 3);
  // The second argument is the caret's place within the composition: 0 leaves it before the "x",
  // at 1 + 0 = 1.
  Edit().Compose(u"x", 0);
  EXPECT_EQ(Model().Text(), u"axd");
  EXPECT_EQ(Model().Caret(), 1u);
  // An edit during a composition drops it first.
  Edit().Paste(u"P");
  EXPECT_EQ(Edit().Text(), u"aPd");
  EXPECT_EQ(Model().Text(), u"aPd");
  Edit().KeyDown(Key::Z, kControl);
  // Two undos take back both the paste and the loss of the selected "bc" to the composition.
  Edit().KeyDown(Key::Z, kControl);
  EXPECT_EQ(Edit().Text(), u"abcd");
}

// ---- The menu ----

TEST_F(EditorTest, TheMenuOffersWhatCanBeDoneNow) {
  struct Case {
    const char* name;
    std::u16string text;
    std::size_t anchor;
    std::size_t caret;
    bool edited;  // an edit first, then the same selection again
    bool clipboard;
    bool undo, redo, cut, copy, paste, del, select_all;
  };
  // The flags after the selection run in the order of the fields: edited, clipboard, then the
  // seven menu entries. Cut, copy and delete go with a selection, paste with the clipboard, and
  // select all with there being any text.
  const Case cases[] = {
      {"empty", u"", 0, 0, false, false, false, false, false, false, false, false, false},
      {"empty, text on the clipboard", u"", 0, 0, false, true, false, false, false, false, true, false, false},
      {"text, no selection", u"abc", 1, 1, false, false, false, false, false, false, false, false, true},
      {"a selection", u"abc", 0, 2, false, true, false, false, true, true, true, true, true},
      {"after an edit", u"abc", 0, 2, true, false, true, false, true, true, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(c.text, c.anchor, c.caret);
    if (c.edited) {
      Edit().Type(u"z");
      // Typing over the selection left "zc" with the caret in it and no selection. Selecting 0 to
      // 2 again covers the whole text, and select all is still offered.
      Model().SetSelection(c.anchor, c.caret);
    }
    const Response response = Edit().ContextMenu(pane::Point{5, 5}, c.clipboard);
    ASSERT_TRUE(response.menu);
    const pane::Menu& menu = *response.menu;
    EXPECT_EQ(menu.can_undo, c.undo);
    EXPECT_EQ(menu.can_redo, c.redo);
    EXPECT_EQ(menu.can_cut, c.cut);
    EXPECT_EQ(menu.can_copy, c.copy);
    EXPECT_EQ(menu.can_paste, c.paste);
    EXPECT_EQ(menu.can_delete, c.del);
    EXPECT_EQ(menu.can_select_all, c.select_all);
  }
  // From the keys: at the caret, Paste offered for the platform to check.
  Start(u"abc", 1, 1);
  const Response keyed = Edit().KeyDown(Key::F10, kShift);
  ASSERT_TRUE(keyed.menu);
  EXPECT_TRUE(keyed.menu->can_paste);
  EXPECT_TRUE(Edit().KeyDown(Key::Menu, kNone).menu);
}

// ---- A long text ----

// A paste of half a million units shapes about a view's worth, not every piece; the
// view follows the caret while the row is shaped bit by bit, stays still under what is
// shaped as it scrolls, and a keystroke shapes what the changed pieces hold.
TEST(EditorLongText, ALongPasteIsShapedOnlyWhereItIsSeen) {
  struct Case {
    const char* name;
    std::u16string part;
  };
  const Case cases[] = {
      {"prose", u"Marquill types "},
      {"families", kFamily},
      {"Hebrew, right to left", u"\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd "},
      {"prose and families", u"Marquill types " + kFamily + u" "},
      {"Hebrew and families, right to left", u"\u05e9\u05dc\u05d5\u05dd " + kFamily + u" "},
  };
  constexpr std::size_t kView = 300;
  // 1024 units against a text of at least 500000, so shaping the whole row even once goes far past
  // it.
  constexpr std::size_t kBound = 8 * 128;  // a few pieces of 128 units
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::u16string text;
    while (text.size() < 500000) text += c.part;
    pane::FakeShaper shaper;
    pane::Model model(shaper);
    Editor editor(model);
    model.SetView(kView, 20);
    // CaretBox measures along the row and ScrollX is where the view begins, so the difference is
    // the place in the view. The added 1 leaves room for the caret itself: it may stand from 0 to
    // 299.
    const auto caret_on_screen = [&] {
      const double x = model.CaretBox(model.Caret()).left - model.ScrollX();
      return x >= 0 && x + 1 <= kView;
    };

    shaper.units_shaped = 0;
    editor.Paste(text);
    EXPECT_LE(shaper.units_shaped, kBound) << "the paste";
    EXPECT_TRUE(caret_on_screen());

    // Both offsets are taken before the loop and stay good for it, because each turn's Backspace
    // removes the "x" that the turn typed.
    for (const std::size_t at : {text.size(), model.Boundary(text.size() / 2)}) {
      model.SetSelection(at, at);
      model.Show(at);
      EXPECT_TRUE(caret_on_screen());
      // Counted from here, so that what Show shaped on the way to a distant place is not charged
      // to the keystroke.
      shaper.units_shaped = 0;
      editor.Type(u"x");
      EXPECT_LE(shaper.units_shaped, kBound) << "a keystroke at " << at;
      shaper.units_shaped = 0;
      editor.KeyDown(Key::Backspace, kNone);
      EXPECT_LE(shaper.units_shaped, kBound) << "Backspace at " << at;
      EXPECT_TRUE(caret_on_screen());
    }
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both long texts on a failure.
    EXPECT_TRUE(editor.Text() == text);

    // Home and End: the caret at the row's edge, on screen.
    shaper.units_shaped = 0;
    editor.KeyDown(Key::Home, kNone);
    EXPECT_TRUE(caret_on_screen());
    editor.KeyDown(Key::End, kNone);
    EXPECT_TRUE(caret_on_screen());
    EXPECT_LE(shaper.units_shaped, 2 * kBound) << "Home and End";

    // The wheel moves what is in view by what it scrolls either way, into pieces not yet
    // shaped, however their widths come out.
    for (const double step : {-25.0, 25.0}) {
      // A third of the text is far from both ends, leaving room to scroll either way. Boundary
      // matters here: for the families, 500000 / 3 is 166666, two units into the family that
      // begins at 166664.
      const std::size_t seen = model.Boundary(text.size() / 3);
      model.SetSelection(seen, seen);
      model.Show(seen);
      // Far enough for pieces not yet shaped to come into view at either edge.
      for (int turn = 0; turn < 80; ++turn) {
        // Picked anew each turn, since the character in the middle soon scrolls out: 80 turns of
        // 25 cover 2000, more than six views.
        const std::size_t centre = model.OffsetAt(model.ScrollX() + kView / 2.0, 10);
        const double before = model.CaretBox(centre).left - model.ScrollX();
        editor.Pointer().ScrollBy(step, 0, kNone);
        // Measured on a character in view and not on ScrollX, which may have to shift further when
        // pieces before the view turn out wider or narrower once shaped. A positive step moves the
        // text to the right.
        EXPECT_NEAR(model.CaretBox(centre).left - model.ScrollX(), before + step, 1e-6)
            << "turn " << turn << " by " << step;
      }
    }

    // Undone, keystrokes and paste.
    std::size_t most = 0;
    while (editor.CanUndo()) {
      shaper.units_shaped = 0;
      editor.KeyDown(Key::Z, kControl);
      // The largest count of any single undo, so that the bound holds for each one and a costly
      // undo cannot hide among cheap ones.
      most = std::max(most, shaper.units_shaped);
    }
    EXPECT_LE(most, kBound) << "an undo";
    EXPECT_TRUE(editor.Text().empty());
  }
}

}  // namespace
