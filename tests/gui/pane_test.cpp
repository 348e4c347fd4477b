// The Qt memo's pane on its own, as a user and a screen reader meet it.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QTest>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "widgetsets/qt/qt_pane.h"
#include "widgetsets/qt/qt_pane_accessible.h"

namespace {

class PaneTest : public testing::Test {
 protected:
  void SetUp() override {
    window_ = std::make_unique<QWidget>();
    window_->resize(400, 200);
    pane_ = new qtset::QtPane(window_.get());
    pane_->setGeometry(8, 8, 382, 136);
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(13);
    font.setBold(true);
    pane_->setFont(font);
    window_->show();
    pane_->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get(), 5000));
  }
  void TearDown() override { window_.reset(); }

  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(pane_, key, modifiers); }
  QPoint PointAt(qsizetype offset) const { return pane_->CaretRect(offset).center().toPoint(); }

  std::unique_ptr<QWidget> window_;
  qtset::QtPane* pane_ = nullptr;
};

// Qt's keys, clicks, double clicks and drags reach the pane's controller (whose own tests
// hold what each selects), and copying gives the selection exactly as held.
TEST_F(PaneTest, SelectionAndCopyAreExact) {
  const QString text = QStringLiteral("ab\r\ncd\ref\ngh\u2028ij words here");
  pane_->SetText(text);
  struct Case {
    const char* what;
    std::function<void()> act;
    QString selected;
  };
  const Case cases[] = {
      {"Ctrl+A", [&] { Key(Qt::Key_A, Qt::ControlModifier); }, text},
      {"Shift+End from the start", [&] { pane_->SetCaret(0), Key(Qt::Key_End, Qt::ShiftModifier); }, "ab"},
      {"Shift+Ctrl+Home", [&] { pane_->SetCaret(7), Key(Qt::Key_Home, Qt::ShiftModifier | Qt::ControlModifier); },
       text.left(7)},
      {"click, then Shift+click",
       [&] {
         QTest::mouseClick(pane_, Qt::LeftButton, Qt::NoModifier, PointAt(1));
         QTest::mouseClick(pane_, Qt::LeftButton, Qt::ShiftModifier, PointAt(5));
       },
       "b\r\nc"},
      {"drag", [&] {
         QTest::mousePress(pane_, Qt::LeftButton, Qt::NoModifier, PointAt(0));
         QTest::mouseMove(pane_, PointAt(4));
         QMouseEvent move(QEvent::MouseMove, PointAt(5), pane_->mapToGlobal(PointAt(5)), Qt::NoButton, Qt::LeftButton,
                          Qt::NoModifier);
         QApplication::sendEvent(pane_, &move);
         QTest::mouseRelease(pane_, Qt::LeftButton, Qt::NoModifier, PointAt(5));
       },
       "ab\r\nc"},
      {"double-click on a word",
       [&] { QTest::mouseDClick(pane_, Qt::LeftButton, Qt::NoModifier, PointAt(text.indexOf(u"words") + 2)); },
       "words"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pane_->SetCaret(0);
    c.act();
    EXPECT_EQ(pane_->SelectedText(), c.selected);
    QApplication::clipboard()->clear();
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), c.selected);
    EXPECT_EQ(pane_->Text(), text) << "selecting and copying change nothing";
  }
}

// The wheel scrolls the pane, Shift sideways where rows do not wrap.
TEST_F(PaneTest, TheWheelReachesTheController) {
  QString text;
  for (int row = 0; row < 40; ++row) text += QString(80, QLatin1Char('x')) + QLatin1Char('\n');
  pane_->SetWordWrap(false);
  pane_->SetText(text);
  const QPointF start = pane_->CaretRect(0).topLeft();
  const auto turn = [&](Qt::KeyboardModifiers modifiers) {
    QWheelEvent wheel(QPointF(50, 50), pane_->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(pane_, &wheel);
  };
  turn(Qt::NoModifier);
  EXPECT_LT(pane_->CaretRect(0).top(), start.y()) << "down the text";
  EXPECT_EQ(pane_->CaretRect(0).left(), start.x());
  turn(Qt::ShiftModifier);
  EXPECT_LT(pane_->CaretRect(0).left(), start.x()) << "Shift: sideways";
}

// Nothing a user types changes the text; the input method is told there is nothing to
// type into, and where the caret is.
TEST_F(PaneTest, KeysDoNotEditTheText) {
  const QString text = QStringLiteral("read only");
  pane_->SetText(text);
  pane_->SetSelection(0, 4);
  QApplication::clipboard()->setText(QStringLiteral("pasted"));
  for (const auto& [key, modifiers] : std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>>{
           {Qt::Key_X, Qt::NoModifier}, {Qt::Key_Backspace, Qt::NoModifier}, {Qt::Key_Delete, Qt::NoModifier},
           {Qt::Key_Return, Qt::NoModifier}, {Qt::Key_V, Qt::ControlModifier}, {Qt::Key_X, Qt::ControlModifier},
           {Qt::Key_Z, Qt::ControlModifier}}) {
    Key(key, modifiers);
  }
  QTest::keyClicks(pane_, QStringLiteral("typed"));
  EXPECT_EQ(pane_->Text(), text);
  EXPECT_FALSE(pane_->inputMethodQuery(Qt::ImEnabled).toBool());
  EXPECT_EQ(pane_->inputMethodQuery(Qt::ImSurroundingText).toString(), text);
  EXPECT_EQ(pane_->inputMethodQuery(Qt::ImCursorRectangle).toRect(), pane_->CaretRect(pane_->Caret()).toAlignedRect());
}

// Ticks as the program writes them: a character appended, the caret put at the end and
// shown. The caret is at the end and in view after every tick, with word wrap off (one
// long row, scrolled sideways) and on (many rows, scrolled down).
TEST_F(PaneTest, CaretAtTheEndAndInViewAfterTicks) {
  const QString line = QStringLiteral("Testing Testing Testing ");
  for (const bool wrap : {false, true}) {
    SCOPED_TRACE(wrap ? "wrap on" : "wrap off");
    pane_->SetText(QString());
    pane_->SetWordWrap(wrap);
    for (int tick = 0; tick < 600; ++tick) {
      pane_->Append(line.mid(tick % line.size(), 1));
      pane_->SetCaret(pane_->Text().size());
      pane_->EnsureCaretVisible();
      ASSERT_EQ(pane_->Caret(), pane_->Text().size());
      const QRectF caret = pane_->CaretRect(pane_->Caret());
      ASSERT_TRUE(QRectF(pane_->contentsRect()).contains(caret)) << "tick " << tick;
    }
    EXPECT_EQ(pane_->RowCount() > 1, wrap);
    QApplication::processEvents();
  }
}

// Switching word wrap lays the text out again, and keeps text, caret and selection.
TEST_F(PaneTest, SwitchingWrapKeepsTextCaretAndSelection) {
  QString text;
  for (int i = 0; i < 40; ++i) text += QStringLiteral("word%1 ").arg(i);
  pane_->SetText(text);
  pane_->SetSelection(15, 120);
  for (const bool wrap : {true, false, true}) {
    pane_->SetWordWrap(wrap);
    EXPECT_EQ(pane_->Text(), text);
    EXPECT_EQ(pane_->Anchor(), 15);
    EXPECT_EQ(pane_->Caret(), 120);
    EXPECT_EQ(pane_->RowCount() > 1, wrap);
    const QRectF caret = pane_->CaretRect(pane_->Caret());
    EXPECT_TRUE(QRectF(pane_->contentsRect()).contains(caret)) << "the caret stays in view";
  }
}

// An emoji sequence is one character on screen, as wide as one emoji: shaping is on.
TEST_F(PaneTest, EmojiSequencesAreDrawnAsOneGlyph) {
  pane_->SetWordWrap(false);
  pane_->SetText(QStringLiteral("\U0001F468"));  // a man: one glyph
  const qreal one = pane_->CaretRect(pane_->Text().size()).left() - pane_->CaretRect(0).left();
  ASSERT_GT(one, 0);
  struct Case {
    const char* what;
    QString text;
  };
  const Case cases[] = {
      {"a family joined by ZWJ", QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467")},
      {"a thumb with a skin tone", QStringLiteral("\U0001F44D\U0001F3FD")},
      {"a flag", QStringLiteral("\U0001F1EB\U0001F1F7")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pane_->SetText(c.text);
    const qreal width = pane_->CaretRect(c.text.size()).left() - pane_->CaretRect(0).left();
    EXPECT_NEAR(width, one, one * 0.25);
    pane_->SetCaret(0);
    Key(Qt::Key_Right);
    EXPECT_EQ(pane_->Caret(), c.text.size()) << "one step of the caret crosses it";
  }
}

// A long line of mixed scripts, cut into pieces, reads as Qt lays out the whole line at
// once: every character in the same place in the order left to right, whatever the
// direction of its run and of its line (the line's from its first strong character).
TEST_F(PaneTest, LongMixedLinesAreDrawnInTheOrderOfTheWholeLine) {
  const auto repeat = [](const QString& part, int times) {
    QString text;
    for (int i = 0; i < times; ++i) text += part;
    return text;
  };
  const QString cases[] = {
      repeat(QStringLiteral("ten abc \u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645 end "), 8),
      repeat(QStringLiteral("\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD! "), 12),
      QStringLiteral("start ") + repeat(QStringLiteral("\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD "), 20) +
          QStringLiteral("end"),
      repeat(QStringLiteral("\u0645\u0631\u062D\u0628\u0627 123 word \u0628\u0627\u0644\u0639\u0627\u0644\u0645, "), 8),
      QStringLiteral("\u0645\u0631\u062D\u0628\u0627 then ") + repeat(QStringLiteral("abc "), 40),
      // A sign after a run against the line goes the line's way.
      repeat(QStringLiteral("abc \u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD! def "), 10),
      repeat(QStringLiteral("\u05E9\u05DC\u05D5\u05DD abc def! "), 12) + QStringLiteral("\u05E2\u05D5\u05DC\u05DD"),
  };
  pane_->SetWordWrap(false);
  for (const QString& text : cases) {
    SCOPED_TRACE(text.left(40).toStdString());
    pane_->SetText(text);
    QTextLayout whole(text, pane_->font(), pane_);
    QTextOption option;
    option.setTextDirection(Qt::LayoutDirectionAuto);
    whole.setTextOption(option);
    whole.beginLayout();
    QTextLine line = whole.createLine();
    line.setLineWidth(1e7);
    whole.endLayout();
    // Each visible character's middle, in the pane and in the whole line.
    std::vector<std::pair<qreal, qsizetype>> ours;
    std::vector<std::pair<qreal, qsizetype>> theirs;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = 0; at < text.size();) {
      characters.setPosition(static_cast<int>(at));
      const qsizetype next = characters.toNextBoundary();
      const QRectF box = pane_->CharacterRect(at);
      // The character's own edges: at a run's edge the carets around it lie apart.
      int position = static_cast<int>(at);
      const qreal a = line.cursorToX(&position, QTextLine::Leading);
      position = static_cast<int>(at);
      const qreal b = line.cursorToX(&position, QTextLine::Trailing);
      if (box.width() > 0.5 && std::abs(b - a) > 0.5 && !text[at].isSpace()) {
        ours.emplace_back(box.center().x(), at);
        theirs.emplace_back((a + b) / 2, at);
      }
      at = next;
    }
    std::sort(ours.begin(), ours.end());
    std::sort(theirs.begin(), theirs.end());
    ASSERT_EQ(ours.size(), theirs.size());
    for (std::size_t i = 0; i < ours.size(); ++i) {
      ASSERT_EQ(ours[i].second, theirs[i].second) << "the " << i << "th character from the left";
    }
  }
}

// What a screen reader hears of each tick: one insertion, and the caret after it, where
// it counts characters (code points) as AT-SPI does.
struct Heard {
  QAccessible::Event type;
  int position;
  QString text;
};
std::vector<Heard>* heard = nullptr;

void Hear(QAccessibleEvent& event) {
  if (event.type() == QAccessible::TextInserted) {
    const auto& inserted = static_cast<QAccessibleTextInsertEvent&>(event);
    heard->push_back({event.type(), inserted.changePosition(), inserted.textInserted()});
  } else if (event.type() == QAccessible::TextCaretMoved) {
    heard->push_back({event.type(), static_cast<QAccessibleTextCursorEvent&>(event).cursorPosition(), {}});
  }
}

// Screen readers count characters, read the text around any offset (the end included),
// hear each tick as one insertion, and find no way to rewrite the pane.
TEST_F(PaneTest, ScreenReadersCountCharacters) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(pane_);
  ASSERT_NE(accessible, nullptr);
  EXPECT_EQ(accessible->role(), QAccessible::EditableText);
  EXPECT_TRUE(accessible->state().readOnly);
  EXPECT_TRUE(accessible->state().multiLine);
  EXPECT_TRUE(accessible->state().selectableText);
  EXPECT_FALSE(accessible->state().editable);
  EXPECT_EQ(accessible->editableTextInterface(), nullptr) << "no client may rewrite the pane";
  QAccessibleTextInterface* text = accessible->textInterface();
  ASSERT_NE(text, nullptr);

  struct Segment {
    QAccessible::TextBoundaryType type;
    int offset;
    QString text;
    int start;
  };
  struct Case {
    const char* name;
    QString text;
    std::vector<Segment> at;      // textAtOffset
    std::vector<Segment> before;  // textBeforeOffset
    std::vector<Segment> after;   // textAfterOffset
  };
  using QAccessible::CharBoundary, QAccessible::WordBoundary, QAccessible::LineBoundary,
      QAccessible::SentenceBoundary;
  const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");  // 5 code points, 8 units
  const std::vector<Case> cases = {
      {"a family emoji",
       QStringLiteral("Hi ") + family + QStringLiteral(" done"),
       {{WordBoundary, 0, QStringLiteral("Hi"), 0},
        {CharBoundary, 3, QStringLiteral("\U0001F468"), 3},
        {WordBoundary, 13, QStringLiteral("done"), 9},
        {CharBoundary, 13, QString(), 13},
        {SentenceBoundary, 13, QStringLiteral("Hi ") + family + QStringLiteral(" done"), 0}},
       {{CharBoundary, 13, QStringLiteral("e"), 12}, {WordBoundary, 9, QStringLiteral(" "), 8},
        {CharBoundary, 0, QString(), 0}},
       {{CharBoundary, 3, QStringLiteral("\u200D"), 4}, {WordBoundary, 13, QString(), 13}}},
      {"combining marks",
       QStringLiteral("e\u0301te\u0301 ok"),
       {{WordBoundary, 0, QStringLiteral("e\u0301te\u0301"), 0},
        {CharBoundary, 1, QStringLiteral("\u0301"), 1},
        {WordBoundary, 8, QStringLiteral("ok"), 6}},
       {{WordBoundary, 8, QStringLiteral(" "), 5}},
       {{WordBoundary, 0, QStringLiteral(" "), 5}}},
      {"a CR LF line break",
       QStringLiteral("ab\r\ncd"),
       {{LineBoundary, 0, QStringLiteral("ab"), 0},
        {LineBoundary, 6, QStringLiteral("cd"), 4},
        {CharBoundary, 2, QStringLiteral("\r"), 2},
        {WordBoundary, 6, QStringLiteral("cd"), 4}},
       {{LineBoundary, 6, QStringLiteral("ab"), 0}, {LineBoundary, 1, QString(), 0}},
       {{LineBoundary, 0, QStringLiteral("cd"), 4}, {LineBoundary, 6, QString(), 6}}},
      {"right-to-left words",
       QStringLiteral("ab \u0645\u0631\u062D\u0628\u0627 end"),
       {{WordBoundary, 3, QStringLiteral("\u0645\u0631\u062D\u0628\u0627"), 3},
        {WordBoundary, 5, QStringLiteral("\u0645\u0631\u062D\u0628\u0627"), 3},
        {WordBoundary, 12, QStringLiteral("end"), 9},
        {CharBoundary, 4, QStringLiteral("\u0631"), 4}},
       {{WordBoundary, 9, QStringLiteral(" "), 8}},
       {{WordBoundary, 3, QStringLiteral(" "), 8}}},
  };

  std::vector<Heard> events;
  heard = &events;
  qtset::SetPaneEventObserver(&Hear);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pane_->SetText(QString());
    events.clear();
    // One code point a tick, the caret following, as the program writes.
    const QList<uint> points = c.text.toUcs4();
    for (const uint point : points) {
      const char32_t one[] = {static_cast<char32_t>(point)};
      pane_->Append(QString::fromUcs4(one, 1));
      pane_->SetCaret(pane_->Text().size());
    }
    const int count = static_cast<int>(points.size());
    EXPECT_EQ(text->characterCount(), count);
    EXPECT_EQ(text->cursorPosition(), count);
    EXPECT_EQ(text->text(0, count), c.text);
    EXPECT_EQ(text->text(0, -1), c.text);
    EXPECT_EQ(accessible->text(QAccessible::Value), c.text);
    for (int i = 0; i < count; ++i) {
      const char32_t one[] = {static_cast<char32_t>(points[i])};
      EXPECT_EQ(text->text(i, i + 1), QString::fromUcs4(one, 1)) << "character " << i;
    }
    // Each tick: its insertion at the character it adds, then the caret behind it.
    int insertions = 0;
    for (std::size_t e = 0; e < events.size(); ++e) {
      if (events[e].type != QAccessible::TextInserted) continue;
      EXPECT_EQ(events[e].position, insertions) << "insertion " << insertions;
      ++insertions;
      if (e + 1 < events.size() && events[e + 1].type == QAccessible::TextCaretMoved) {
        EXPECT_EQ(events[e + 1].position, insertions) << "the caret after insertion " << insertions;
      }
    }
    EXPECT_EQ(insertions, count) << "one insertion a tick";

    using Ask = QString (QAccessibleTextInterface::*)(int, QAccessible::TextBoundaryType, int*, int*) const;
    for (const auto& [asked, ask] : std::vector<std::pair<const std::vector<Segment>*, Ask>>{
             {&c.at, &QAccessibleTextInterface::textAtOffset},
             {&c.before, &QAccessibleTextInterface::textBeforeOffset},
             {&c.after, &QAccessibleTextInterface::textAfterOffset}}) {
      for (const Segment& segment : *asked) {
        int start = -2;
        int end = -2;
        const QString got = (text->*ask)(segment.offset, segment.type, &start, &end);
        SCOPED_TRACE(testing::Message() << "boundary " << segment.type << " at " << segment.offset);
        EXPECT_EQ(got, segment.text);
        EXPECT_EQ(start, segment.start);
        EXPECT_EQ(end, segment.start + static_cast<int>(segment.text.toUcs4().size()));
      }
    }
  }
  qtset::SetPaneEventObserver(nullptr);
  heard = nullptr;

  // The selection and the boxes, in characters too.
  text->setSelection(0, 3, 8);
  EXPECT_EQ(pane_->SelectedText(), QStringLiteral("\u0645\u0631\u062D\u0628\u0627"));
  int start = 0;
  int end = 0;
  text->selection(0, &start, &end);
  EXPECT_EQ(std::pair(start, end), std::pair(3, 8));
  EXPECT_FALSE(text->characterRect(0).isEmpty());
  EXPECT_EQ(text->offsetAtPoint(text->characterRect(1).center()), 1);
  pane_->SetText(QStringLiteral("Hi ") + family + QStringLiteral(" done"));
  text->setCursorPosition(9);
  EXPECT_EQ(pane_->Caret(), 12) << "9 characters are 12 UTF-16 units";
  EXPECT_EQ(text->text(9, 13), QStringLiteral("done"));
}

// Far into a long text, a mark of the index and a surrogate pair either side of one.
TEST_F(PaneTest, ScreenReaderOffsetsHoldFarIntoALongText) {
  QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(pane_)->textInterface();
  QString long_text;
  for (int i = 0; i < 3000; ++i) long_text += i % 7 == 0 ? QStringLiteral("\U0001F600") : QStringLiteral("x");
  pane_->SetText(long_text);
  const QList<uint> points = long_text.toUcs4();
  EXPECT_EQ(text->characterCount(), points.size());
  for (const int i : {0, 511, 512, 513, 1023, 1024, 2047, 2999}) {
    const char32_t one[] = {static_cast<char32_t>(points[i])};
    EXPECT_EQ(text->text(i, i + 1), QString::fromUcs4(one, 1)) << i;
    int start = 0;
    int end = 0;
    text->textAtOffset(i, QAccessible::CharBoundary, &start, &end);
    EXPECT_EQ(std::pair(start, end), std::pair(i, i + 1)) << i;
  }
  // A text that grows keeps its index; one that is replaced is indexed again.
  pane_->Append(QStringLiteral("\U0001F600end"));
  EXPECT_EQ(text->characterCount(), 3004);
  EXPECT_EQ(text->text(3001, 3004), QStringLiteral("end"));
  pane_->SetText(QStringLiteral("xyz"));
  EXPECT_EQ(text->characterCount(), 3);
  EXPECT_EQ(text->text(1, 3), QStringLiteral("yz"));
}

}  // namespace
