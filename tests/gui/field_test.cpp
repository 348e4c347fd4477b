// The Qt field on its own: Qt's keys, mouse, clipboard, primary selection, context menu and
// input-method events reach its editor and do what they say (the editor's own tests hold
// the editing rules), and screen readers hear and rewrite it through the editor.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QInputMethodEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "widgetsets/qt/qt_edit.h"
#include "widgetsets/qt/qt_field.h"
#include "widgetsets/qt/qt_pane_accessible.h"

namespace {

constexpr int kWaitMs = 5000;

class FieldTest : public testing::Test {
 protected:
  void SetUp() override {
    window_ = std::make_unique<QWidget>();
    window_->resize(400, 100);
    field_ = new qtset::QtField(window_.get());
    field_->setGeometry(8, 8, 200, 21);
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(13);
    field_->setFont(font);
    // Something else to take the focus and the keys the field leaves.
    other_ = new QWidget(window_.get());
    other_->setFocusPolicy(Qt::StrongFocus);
    other_->setGeometry(8, 40, 50, 21);
    window_->show();
    // On an X server without a window manager too.
    window_->activateWindow();
    field_->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get(), kWaitMs));
  }
  void TearDown() override { window_.reset(); }

  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(field_, key, modifiers); }
  // A key as a keyboard layout types it: one key, its text a character (beyond 16 bits too).
  void TypeKey(const QString& text) { QTest::sendKeyEvent(QTest::Click, field_, Qt::Key_unknown, text, Qt::NoModifier); }
  void Start(const QString& text, qsizetype anchor, qsizetype caret) {
    field_->SetText(std::u16string(qtset::ToU16(text)));
    field_->SelectForReader(anchor, caret);
  }
  QString Text() const { return qtset::ToQString(field_->Text()); }
  QPoint PointAt(qsizetype offset) const { return field_->CaretRect(offset).center().toPoint(); }

  std::unique_ptr<QWidget> window_;
  qtset::QtField* field_ = nullptr;
  QWidget* other_ = nullptr;
};

struct Case {
  const char* what;
  QString text;  // the field's text, and the selection in it, before
  qsizetype anchor;
  qsizetype caret;
  std::function<void()> act;
  QString after;
  QString selected = {};
};

// Keys reach the editor: typing (any character, one key each), deleting, the selection
// keys, undo and redo; keys of control characters type nothing.
TEST_F(FieldTest, KeysReachTheEditor) {
  const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
  const std::vector<Case> cases = {
      {"letters", "", 0, 0, [&] { QTest::keyClicks(field_, QStringLiteral("abc")); }, "abc"},
      {"a family emoji, one key a code point",
       "ab", 1, 1,
       [&] {
         for (const char32_t point : family.toUcs4()) TypeKey(QString::fromUcs4(&point, 1));
       },
       QStringLiteral("a") + family + QStringLiteral("b")},
      {"Arabic", "", 0, 0, [&] { TypeKey(QStringLiteral("\u0645")), TypeKey(QStringLiteral("\u0631")); },
       QStringLiteral("\u0645\u0631")},
      {"Backspace", "abc", 3, 3, [&] { Key(Qt::Key_Backspace); }, "ab"},
      {"Delete", "abc", 0, 0, [&] { Key(Qt::Key_Delete); }, "bc"},
      {"typing over a selection", "abcdef", 1, 4, [&] { TypeKey(QStringLiteral("x")); }, "axef"},
      {"Shift+Home, Backspace", "abc", 3, 3, [&] { Key(Qt::Key_Home, Qt::ShiftModifier), Key(Qt::Key_Backspace); }, ""},
      {"Ctrl+A selects all", "abc", 1, 1, [&] { Key(Qt::Key_A, Qt::ControlModifier); }, "abc", "abc"},
      {"Shift+Left selects", "abc", 3, 3, [&] { Key(Qt::Key_Left, Qt::ShiftModifier); }, "abc", "c"},
      {"Ctrl+Z undoes typing, Ctrl+Y redoes it",
       "ab", 2, 2,
       [&] {
         QTest::keyClicks(field_, QStringLiteral("cd"));
         Key(Qt::Key_Z, Qt::ControlModifier);
         EXPECT_EQ(Text(), QStringLiteral("ab"));
         Key(Qt::Key_Y, Qt::ControlModifier);
       },
       "abcd"},
      {"Enter, Tab, Escape and Ctrl+B type nothing",
       "ab", 2, 2,
       [&] {
         Key(Qt::Key_Return), Key(Qt::Key_Escape), Key(Qt::Key_B, Qt::ControlModifier);
         field_->setFocus();
         Key(Qt::Key_Tab);
       },
       "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    field_->setFocus();
    Start(c.text, c.anchor, c.caret);
    c.act();
    EXPECT_EQ(Text(), c.after);
    EXPECT_EQ(field_->SelectedText(), c.selected);
  }
  EXPECT_TRUE(other_->hasFocus()) << "Tab leaves the field";
}

// Cut, copy and paste by every key that asks for them; a paste keeps its text exactly,
// line breaks and all, in one row.
TEST_F(FieldTest, TheClipboardKeysReachTheEditor) {
  QClipboard* clipboard = QApplication::clipboard();
  const QString pasted = QStringLiteral("one\r\ntwo\nthree");
  const std::vector<Case> cases = {
      {"Ctrl+C", "abcd", 1, 3, [&] { Key(Qt::Key_C, Qt::ControlModifier); }, "abcd", "bc"},
      {"Ctrl+Insert", "abcd", 1, 3, [&] { Key(Qt::Key_Insert, Qt::ControlModifier); }, "abcd", "bc"},
      {"Ctrl+X", "abcd", 1, 3, [&] { Key(Qt::Key_X, Qt::ControlModifier); }, "ad"},
      {"Shift+Delete", "abcd", 1, 3, [&] { Key(Qt::Key_Delete, Qt::ShiftModifier); }, "ad"},
      {"Ctrl+V", "ab", 1, 1, [&] { clipboard->setText(pasted), Key(Qt::Key_V, Qt::ControlModifier); },
       QStringLiteral("a") + pasted + QStringLiteral("b")},
      {"Shift+Insert over a selection", "abcd", 1, 3,
       [&] { clipboard->setText(pasted), Key(Qt::Key_Insert, Qt::ShiftModifier); },
       QStringLiteral("a") + pasted + QStringLiteral("d")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clipboard->setText(QStringLiteral("before"));
    Start(c.text, c.anchor, c.caret);
    c.act();
    EXPECT_EQ(Text(), c.after);
    EXPECT_EQ(field_->SelectedText(), c.selected);
    const bool copies = c.after == c.text || c.after.size() < c.text.size();
    if (copies) {
      EXPECT_EQ(clipboard->text(), c.text.mid(1, 2)) << "the selection is on the clipboard";
    }
  }
  Start(QString(), 0, 0);
  clipboard->setText(pasted);
  Key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(field_->CaretRect(field_->Caret()).top(), field_->CaretRect(0).top()) << "one row";
}

// Clicks, double clicks and drags reach the editor's pointer, and a drag past the edge
// scrolls on.
TEST_F(FieldTest, TheMouseReachesTheEditor) {
  const QString words = QStringLiteral("one two three");
  const std::vector<Case> cases = {
      {"a click places the caret", words, 0, 0,
       [&] { QTest::mouseClick(field_, Qt::LeftButton, Qt::NoModifier, PointAt(5)); }, words},
      {"a double click takes a word", words, 0, 0,
       [&] { QTest::mouseDClick(field_, Qt::LeftButton, Qt::NoModifier, PointAt(5)); }, words, "two"},
      {"a drag selects", words, 0, 0,
       [&] {
         QTest::mousePress(field_, Qt::LeftButton, Qt::NoModifier, PointAt(1));
         QTest::mouseMove(field_, PointAt(6));
         QMouseEvent move(QEvent::MouseMove, PointAt(7), field_->mapToGlobal(PointAt(7)), Qt::NoButton,
                          Qt::LeftButton, Qt::NoModifier);
         QApplication::sendEvent(field_, &move);
         QTest::mouseRelease(field_, Qt::LeftButton, Qt::NoModifier, PointAt(7));
       },
       words, "ne two"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start(c.text, c.anchor, c.caret);
    QTest::qWait(QApplication::doubleClickInterval() + 50);  // no click counts on from the last case's
    c.act();
    EXPECT_EQ(Text(), c.after);
    EXPECT_EQ(field_->SelectedText(), c.selected);
  }
  EXPECT_EQ(field_->Caret(), 7);

  // Held past the right edge, the drag goes on to the end of a long text.
  const QString long_text = QString(400, QLatin1Char('x'));
  Start(long_text, 0, 0);
  QTest::mousePress(field_, Qt::LeftButton, Qt::NoModifier, PointAt(1));
  const QPoint outside(field_->width() + 20, field_->height() / 2);
  QMouseEvent move(QEvent::MouseMove, outside, field_->mapToGlobal(outside), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(field_, &move);
  // The drag's timer runs while the button is held, which the offscreen platform cannot
  // say: it is told with each move.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        QApplication::sendEvent(field_, &move);
        return field_->Caret() == long_text.size();
      },
      kWaitMs));
  QTest::mouseRelease(field_, Qt::LeftButton, Qt::NoModifier, outside);
  EXPECT_EQ(field_->SelectedText(), long_text.mid(1));
}

// A selection made is offered to X11's primary selection, and a middle click pastes it at
// the pointer. Only where the platform has a primary selection (not offscreen; the test
// runs on X11 too, see CMakeLists.txt).
TEST_F(FieldTest, ThePrimarySelectionReachesTheEditor) {
  QClipboard* clipboard = QApplication::clipboard();
  if (!clipboard->supportsSelection()) GTEST_SKIP() << "the platform has no primary selection";
  Start(QStringLiteral("one two"), 0, 0);
  // A double click and its release, as a user gives them (QTest's double click has no release).
  QTest::mouseDClick(field_, Qt::LeftButton, Qt::NoModifier, PointAt(5));
  QTest::mouseRelease(field_, Qt::LeftButton, Qt::NoModifier, PointAt(5));
  EXPECT_TRUE(QTest::qWaitFor([&] { return clipboard->text(QClipboard::Selection) == QStringLiteral("two"); }, kWaitMs));
  clipboard->setText(QStringLiteral("X"), QClipboard::Selection);
  ASSERT_TRUE(QTest::qWaitFor([&] { return clipboard->text(QClipboard::Selection) == QStringLiteral("X"); }, kWaitMs));
  QTest::mouseClick(field_, Qt::MiddleButton, Qt::NoModifier, PointAt(3));
  EXPECT_EQ(Text(), QStringLiteral("oneX two"));
}

// The context menu offers Undo, Redo, Cut, Copy, Paste, Delete and Select All, each with
// its keys shown, on the right button and on Shift+F10; choosing one does it.
TEST_F(FieldTest, TheContextMenuReachesTheEditor) {
  struct MenuCase {
    const char* what;
    std::function<void()> open;
    QString choose;  // the action's text, without its access key mark
    QString after;
  };
  const std::vector<MenuCase> cases = {
      {"right click, Cut",
       [&] {
         QContextMenuEvent click(QContextMenuEvent::Mouse, PointAt(2), field_->mapToGlobal(PointAt(2)));
         QApplication::sendEvent(field_, &click);
       },
       "Cut", "ad"},
      {"Shift+F10, Paste", [&] { Key(Qt::Key_F10, Qt::ShiftModifier); }, "Paste", "aPd"},
      {"the Menu key, Delete", [&] { Key(Qt::Key_Menu); }, "Delete", "ad"},
      {"the Menu key, Select All", [&] { Key(Qt::Key_Menu); }, "Select All", "abcd"},
  };
  for (const MenuCase& c : cases) {
    SCOPED_TRACE(c.what);
    field_->setFocus();
    QApplication::clipboard()->setText(QStringLiteral("P"));
    Start(QStringLiteral("abcd"), 1, 3);
    QStringList offered;
    bool shortcuts_shown = false;
    int menus = 0;
    QTimer::singleShot(0, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (menu == nullptr) return;
      ++menus;
      QAction* chosen = nullptr;
      for (QAction* action : menu->actions()) {
        if (action->isSeparator()) continue;
        const QString text = QString(action->text()).remove(QLatin1Char('&'));
        offered << text;
        if (text == QStringLiteral("Undo")) shortcuts_shown = action->shortcut() == QKeySequence(QKeySequence::Undo);
        if (text == c.choose) chosen = action;
      }
      menu->close();
      if (chosen) chosen->trigger();
    });
    // A menu the case did not expect is closed all the same.
    QTimer::singleShot(kWaitMs, [] {
      if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    });
    c.open();
    QTest::qWait(20);
    EXPECT_EQ(menus, 1) << "one menu";
    EXPECT_EQ(offered, QStringList({"Undo", "Redo", "Cut", "Copy", "Paste", "Delete", "Select All"}));
    EXPECT_TRUE(shortcuts_shown);
    EXPECT_EQ(Text(), c.after);
  }
  EXPECT_EQ(field_->SelectedText(), QStringLiteral("abcd")) << "Select All";
}

// An input method's composition is shown in the field, underlined, but is not its text;
// a commit types, and may replace text around the caret; queries see a window of the
// text around the caret, never all of it.
TEST_F(FieldTest, InputMethodsReachTheEditor) {
  EXPECT_TRUE(field_->testAttribute(Qt::WA_InputMethodEnabled));
  const auto send = [&](const QString& preedit, int cursor, const QString& commit, int from = 0, int length = 0) {
    QInputMethodEvent event(preedit, {{QInputMethodEvent::Cursor, cursor, 1, QVariant()}});
    if (!commit.isEmpty() || length > 0) event.setCommitString(commit, from, length);
    QApplication::sendEvent(field_, &event);
  };
  Start(QStringLiteral("ab"), 1, 1);
  send(QStringLiteral("\u304B"), 1, {});
  EXPECT_TRUE(field_->Composing());
  EXPECT_EQ(field_->Shown(), QStringLiteral("a\u304Bb"));
  EXPECT_EQ(Text(), QStringLiteral("ab")) << "a composition is not the text";
  EXPECT_EQ(field_->inputMethodQuery(Qt::ImCursorRectangle).toRect(),
            field_->CaretRect(field_->Caret()).toAlignedRect());
  EXPECT_EQ(field_->inputMethodQuery(Qt::ImSurroundingText).toString(), QStringLiteral("ab"));
  EXPECT_EQ(field_->inputMethodQuery(Qt::ImCursorPosition).toInt(), 1);
  send({}, 0, QStringLiteral("\u6F22"));
  EXPECT_FALSE(field_->Composing());
  EXPECT_EQ(Text(), QStringLiteral("a\u6F22b"));
  send({}, 0, QStringLiteral("X"), -1, 1);
  EXPECT_EQ(Text(), QStringLiteral("aXb")) << "the commit replaces the character before the caret";
  send(QStringLiteral("k"), 1, {});
  send({}, 0, {});
  EXPECT_EQ(field_->Shown(), QStringLiteral("aXb")) << "an empty preedit ends the composition";

  const QString long_text = QString(100'000, QLatin1Char('y'));
  Start(long_text, 50'000, 50'000);
  const QString around = field_->inputMethodQuery(Qt::ImSurroundingText).toString();
  EXPECT_GT(around.size(), 100);
  EXPECT_LT(around.size(), 10'000);
  const int at = field_->inputMethodQuery(Qt::ImCursorPosition).toInt();
  EXPECT_GT(at, 0);
  EXPECT_LT(at, around.size());

  field_->setEnabled(false);
  EXPECT_FALSE(field_->inputMethodQuery(Qt::ImEnabled).toBool());
  send({}, 0, QStringLiteral("no"));
  EXPECT_EQ(Text(), long_text) << "nothing goes into a disabled field";
}

// What a screen reader hears of the field, in code points.
struct Heard {
  QAccessible::Event type;
  int position;
  QString text;
  bool operator==(const Heard&) const = default;
};
std::vector<Heard>* heard = nullptr;
void Hear(QAccessibleEvent& event) {
  switch (event.type()) {
    case QAccessible::TextInserted: {
      const auto& inserted = static_cast<QAccessibleTextInsertEvent&>(event);
      heard->push_back({event.type(), inserted.changePosition(), inserted.textInserted()});
      break;
    }
    case QAccessible::TextRemoved: {
      const auto& removed = static_cast<QAccessibleTextRemoveEvent&>(event);
      heard->push_back({event.type(), removed.changePosition(), removed.textRemoved()});
      break;
    }
    case QAccessible::TextCaretMoved:
      heard->push_back({event.type(), static_cast<QAccessibleTextCursorEvent&>(event).cursorPosition(), {}});
      break;
    case QAccessible::TextSelectionChanged:
      heard->push_back({event.type(), static_cast<QAccessibleTextSelectionEvent&>(event).selectionStart(), {}});
      break;
    default:
      break;
  }
}

// Screen readers meet an editable entry, hear each change (what went, what came, where the
// caret went) in code points, and rewrite the text through the editor, as a paste.
TEST_F(FieldTest, ScreenReadersHearAndRewriteTheField) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(field_);
  ASSERT_NE(accessible, nullptr);
  EXPECT_EQ(accessible->role(), QAccessible::EditableText);
  field_->setAccessibleName(QStringLiteral("Text to write"));
  EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Text to write"));
  EXPECT_TRUE(accessible->state().editable);
  EXPECT_TRUE(accessible->state().focusable);
  EXPECT_TRUE(accessible->state().focused);
  EXPECT_FALSE(accessible->state().readOnly);
  EXPECT_FALSE(accessible->state().multiLine);
  ASSERT_NE(accessible->editableTextInterface(), nullptr);
  QAccessibleTextInterface* text = accessible->textInterface();
  ASSERT_NE(text, nullptr);

  const QString emoji = QStringLiteral("\U0001F600");  // one code point, two units
  Start(emoji + QStringLiteral("ab"), 4, 4);
  std::vector<Heard> events;
  heard = &events;
  qtset::SetPaneEventObserver(&Hear);
  TypeKey(QStringLiteral("c"));
  Key(Qt::Key_Left);
  Key(Qt::Key_Backspace);
  qtset::SetPaneEventObserver(nullptr);
  heard = nullptr;
  const std::vector<Heard> expected = {
      {QAccessible::TextInserted, 3, "c"}, {QAccessible::TextCaretMoved, 4, {}},
      {QAccessible::TextCaretMoved, 3, {}}, {QAccessible::TextRemoved, 2, "b"},
      {QAccessible::TextCaretMoved, 2, {}},
  };
  EXPECT_EQ(events.size(), expected.size());
  for (std::size_t i = 0; i < std::min(events.size(), expected.size()); ++i) {
    EXPECT_TRUE(events[i] == expected[i]) << "event " << i << ": " << events[i].type << " at " << events[i].position
                                          << " '" << events[i].text.toStdString() << "'";
  }
  EXPECT_EQ(text->characterCount(), 3);
  EXPECT_EQ(text->text(0, -1), emoji + QStringLiteral("ac"));
  EXPECT_EQ(text->cursorPosition(), 2);

  accessible->editableTextInterface()->replaceText(1, 2, QStringLiteral("XY"));
  EXPECT_EQ(Text(), emoji + QStringLiteral("XYc"));
  accessible->editableTextInterface()->deleteText(0, 1);
  EXPECT_EQ(Text(), QStringLiteral("XYc"));
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Text(), emoji + QStringLiteral("XYc")) << "a reader's writes are undone as a user's";

  field_->setEnabled(false);
  EXPECT_TRUE(accessible->state().disabled);
}

// Tabbing into the field selects its text, and screen readers hear of that after the
// focus, which Qt tells as the key's handling returns: Orca takes a field whose caret
// moves while it has the focus for the focus, silently, and would never say its name.
TEST_F(FieldTest, TheFocusIsToldBeforeTheSelectionATabMakes) {
  Start(QStringLiteral("Hi there"), 0, 0);
  other_->setFocus();
  std::vector<Heard> events;
  heard = &events;
  qtset::SetPaneEventObserver(&Hear);
  QTest::keyClick(other_, Qt::Key_Backtab, Qt::ShiftModifier);
  const std::vector<Heard> before_the_loop = events;
  QCoreApplication::processEvents();
  qtset::SetPaneEventObserver(nullptr);
  heard = nullptr;
  ASSERT_TRUE(field_->hasFocus());
  EXPECT_EQ(field_->SelectedText(), QStringLiteral("Hi there")) << "the Tab selected the text";
  EXPECT_TRUE(before_the_loop.empty()) << before_the_loop.size() << " events told before the focus";
  const std::vector<Heard> expected = {{QAccessible::TextSelectionChanged, 0, {}}, {QAccessible::TextCaretMoved, 8, {}}};
  EXPECT_TRUE(events == expected) << events.size() << " events told after the focus";
}

// The program reads and writes the field as UTF-8: what is not valid UTF-8, and a lone
// surrogate typed, read back as U+FFFD; a composition is not read.
TEST_F(FieldTest, TheProgramReadsWhatTheFieldHolds) {
  qtset::QtEdit edit("Edit", *window_);
  auto* field = static_cast<qtset::QtField*>(edit.Widget());
  field->setFocus();
  struct Utf8Case {
    const char* what;
    std::string written;
    std::function<void()> act;
    std::string read;
  };
  const std::vector<Utf8Case> cases = {
      {"text as written", "a\xF0\x9F\x98\x80" "b", [] {}, "a\xF0\x9F\x98\x80" "b"},
      {"a byte that is not UTF-8", "a\xFF" "b", [] {}, "a\xEF\xBF\xBD" "b"},
      {"a lone surrogate typed", "a",
       [&] { QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(QChar(0xD800)), Qt::NoModifier); },
       "a\xEF\xBF\xBD"},
      {"a composition left out",
       "ab",
       [&] {
         QInputMethodEvent compose(QStringLiteral("k"), {});
         QApplication::sendEvent(field, &compose);
       },
       "ab"},
  };
  for (const Utf8Case& c : cases) {
    SCOPED_TRACE(c.what);
    edit.SetText(c.written);
    c.act();
    EXPECT_EQ(edit.Text(), c.read);
  }
  EXPECT_TRUE(field->Composing());
}

// The field paints its selection in the highlight's colours and its text in the colours of
// its state: the disabled ones while disabled.
TEST_F(FieldTest, TheFieldPaintsItsSelectionAndState) {
  QPalette palette = field_->palette();
  palette.setColor(QPalette::Active, QPalette::Text, QColor(255, 0, 0));
  palette.setColor(QPalette::Inactive, QPalette::Text, QColor(255, 0, 0));
  palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0, 0, 255));
  palette.setColor(QPalette::Active, QPalette::Highlight, QColor(0, 255, 0));
  field_->setPalette(palette);
  QFont font = field_->font();
  font.setBold(true);
  field_->setFont(font);
  const auto count = [&](QColor colour) {
    const QImage image = field_->grab().toImage();
    int found = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) found += image.pixelColor(x, y) == colour;
    }
    return found;
  };
  struct PaintCase {
    const char* what;
    qsizetype anchor;
    bool enabled;
    bool highlight;
    bool text;           // or the caret, in the enabled colour
    bool disabled_text;  // in the disabled colour
  };
  const PaintCase cases[] = {
      {"a selection", 0, true, true, true, false},
      {"no selection", 6, true, false, true, false},
      {"disabled", 6, false, false, false, true},
  };
  for (const PaintCase& c : cases) {
    SCOPED_TRACE(c.what);
    field_->setEnabled(true);
    field_->setFocus();
    Start(QStringLiteral("HHHHHH"), c.anchor, 6);
    field_->setEnabled(c.enabled);
    EXPECT_EQ(count(QColor(0, 255, 0)) > 20, c.highlight);
    EXPECT_EQ(count(QColor(255, 0, 0)) > 0, c.text);
    EXPECT_EQ(count(QColor(0, 0, 255)) > 0, c.disabled_text);
  }
}

}  // namespace
