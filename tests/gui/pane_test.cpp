// The Qt memo's pane on its own, as a user and a screen reader meet it.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QStyleHints>
#include <QTest>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "toolkit/widgetset.h"
#include "widgetsets/pane/screen_reader.h"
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
    // Scrolled, a point is still found where it is drawn.
    EXPECT_EQ(pane_->OffsetAt(pane_->CaretRect(pane_->Caret()).center()), pane_->Caret());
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

// The selection's highlight ends where the caret stands, also inside a conjunct, where Qt
// draws several of our characters as one glyph and its caret stops at the glyph's edges.
TEST_F(PaneTest, TheHighlightEndsWhereTheCaretStands) {
  ASSERT_FALSE(QFontDatabase::families(QFontDatabase::Devanagari).isEmpty()) << "no Devanagari font (fonts-lohit-deva)";
  const QString word = QStringLiteral("\u0915\u094D\u0937\u0924\u094D\u0930\u093F\u092F");  // a conjunct in each half
  pane_->SetWordWrap(false);
  pane_->SetText(word);
  const QRgb highlight = pane_->palette().color(QPalette::Highlight).rgb();
  // The left and right edges of the highlighted pixels in the caret's row.
  const auto highlighted = [&] {
    const QImage image = pane_->grab().toImage();
    const QRectF row = pane_->CaretRect(0);
    int left = -1;
    int right = -1;
    for (int x = 0; x < image.width(); ++x) {
      for (int y = static_cast<int>(row.top()); y < static_cast<int>(row.bottom()); ++y) {
        if (image.pixel(x, y) != highlight) continue;
        if (left < 0) left = x;
        right = x + 1;
      }
    }
    return std::make_pair(left, right);
  };
  for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Right}) {
    pane_->SetCaret(key == Qt::Key_Left ? word.size() : 0);
    const qreal anchor = pane_->CaretRect(pane_->Anchor()).left();
    for (int step = 1; step <= 5; ++step) {
      Key(key, Qt::ShiftModifier);
      SCOPED_TRACE(testing::Message() << (key == Qt::Key_Left ? "Shift+Left " : "Shift+Right ") << step
                                      << " times, the caret at " << pane_->Caret());
      const qreal caret = pane_->CaretRect(pane_->Caret()).left();
      const auto [left, right] = highlighted();
      if (std::abs(caret - anchor) < 1) {
        EXPECT_LT(left, 0) << "nothing highlighted while the caret stands where it began";
        continue;
      }
      // The caret's pixel column may cover the highlight's first.
      EXPECT_NEAR(left, std::min(caret, anchor), 1.5);
      EXPECT_NEAR(right, std::max(caret, anchor), 1.5);
    }
    EXPECT_EQ(pane_->Caret(), key == Qt::Key_Left ? 0 : word.size());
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

// A pane, `text` in it as a program writes it: one character a tick, each painted before
// the next, or all at once. Without focus it shows no caret.
std::unique_ptr<qtset::QtPane> PaneWith(const QFont& font, const QString& text, bool wrap, bool by_ticks,
                                        bool focused = false, int width = 382) {
  auto pane = std::make_unique<qtset::QtPane>(nullptr);
  if (!focused) pane->setFocusPolicy(Qt::NoFocus);
  pane->resize(width, 136);
  pane->setFont(font);
  pane->SetWordWrap(wrap);
  pane->show();
  if (focused) {
    pane->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(pane.get(), 5000));
    pane->setFocus();
  }
  QApplication::processEvents();
  if (!by_ticks) {
    pane->SetText(text);
    pane->SetCaret(text.size());
    pane->EnsureCaretVisible();
  }
  QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
  for (qsizetype at = 0; by_ticks && at < text.size();) {
    const qsizetype next = characters.toNextBoundary();
    pane->Append(QStringView(text).mid(at, next - at));
    pane->SetCaret(next);
    pane->EnsureCaretVisible();
    QApplication::processEvents();
    at = next;
  }
  QApplication::processEvents();
  return pane;
}

// What the pane would show of `layout` drawn over its view, from `drawn` (what it shows):
// the rest of the pane (frame, margins) as drawn, the view filled and the layout on it.
QImage WithLayoutOverView(const QImage& drawn, const qtset::QtPane& pane, const QTextLayout& layout,
                          const QRect& view) {
  QImage whole = drawn.copy();
  QPainter painter(&whole);
  painter.setClipRect(view);
  painter.fillRect(view, pane.palette().color(QPalette::Base));
  painter.setPen(pane.palette().color(QPalette::Text));
  layout.draw(&painter, view.topLeft());
  painter.end();
  return whole;
}

// Emoji and flags are cut into pieces of their own, drawn from images kept of them;
// ideographs, kana and tabs into short pieces, cut between ideographs and after tabs; and a
// tick repaints only from where its row changed: the pane still draws exactly what Qt draws
// of the whole line laid out at once, and a text written a character a tick ends as the
// same text written at once. (With a colour emoji font installed the images are drawn;
// without one the emoji are drawn as Qt draws what it lacks, cut just the same.)
TEST_F(PaneTest, TextsCutBetweenEmojiDrawAsTheWholeLine) {
  const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
  const QString flags = QStringLiteral("\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA");
  const QString thumbs = QStringLiteral("\U0001F44D\U0001F3FD\U0001F44D");
  const QString shalom = QStringLiteral("\u05E9\u05DC\u05D5\u05DD");
  const QString lines[] = {
      family + family + flags + QStringLiteral("ab") + thumbs + QStringLiteral(" cd ") + family,
      QStringLiteral("abc ") + thumbs + thumbs + shalom + QStringLiteral(" \U0001F600\U0001F600 end"),
      flags + flags + flags,
      QStringLiteral("ab\u6587\u5B57\u306F\u7A7A\u767D\u306A\u3057\u3067\u7D9A\u304F\u3002\u300C\u5F15\u7528\u300D"
                     "\u3063\u3066\u30FC\u30AB\u30BF\u30AB\u30CA x"),
      // Lines of tabs narrower than the pane, which would scroll to the caret.
      QStringLiteral("ab\tc\t\td,\tx"), QStringLiteral("\t\u6587\t\u3002\t x1\t2"), QStringLiteral("a\t\"h\t-i\t yy"),
      QStringLiteral("\u6587\u5B57\t\u6587\u5B57\u306F\t\tab\u6587\u5B57\u3001\u6587"),
  };
  for (const QString& line : lines) {
    SCOPED_TRACE(line.toStdString());
    const auto pane = PaneWith(pane_->font(), line, false, true);
    const QImage drawn = pane->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The whole line in one layout, on the row's baseline, where the pane's text begins.
    const QRect view = pane->contentsRect().adjusted(4, 4, -4, -4);
    QTextLayout layout(line, pane->font(), pane.get());
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine row = layout.createLine();
    row.setLineWidth(1e7);
    row.setPosition(QPointF(0, QFontMetricsF(pane->font(), pane.get()).ascent() - row.ascent()));
    layout.endLayout();
    EXPECT_TRUE(drawn == WithLayoutOverView(drawn, *pane, layout, view)) << "the pane's pixels differ from the whole line's";
  }
  // Over several rows with word wrap, where each tick repaints only part of its row; and a
  // line whose direction is found only after rows of emoji.
  QString rows;
  QString ideographs;
  QString mixed;
  QString right_to_left = QString(QStringLiteral("\U0001F600")).repeated(40) + u' ';
  for (int i = 0; i < 8; ++i) {
    rows += family + QStringLiteral("Testing ") + flags + QStringLiteral(" typing") + thumbs + u' ';
    right_to_left += shalom + QStringLiteral(" abc ") + thumbs + u' ';
    ideographs += QStringLiteral("\u6587\u5B57\u306F\u7A7A\u767D\u306A\u3057\u3067\u7D9A\u304F\u3002\u300C\u5F15"
                                 "\u7528\u300D\u3063\u3066\u30FC\u6587\u5B57\u3002\u6587\u5B57\u3002");
    mixed += QStringLiteral("Testing\u6587\u5B57\t\u6587\u5B57\u306F\u3001x\t\t\u300C\u7A7A\u300D\u6587 typing\t");
  }
  const QString tabs = QString(40, u'\t') + QStringLiteral("ab\tc\t\td,\t\tef\tg\t\"h\t-i\t\t\t\t\t\tjk\t\u3002\t "
                                                           "x\t\t\t\t\t\t\tyy\t\t\t\t\t\t\t\t\t\tz") +
                       QStringLiteral("Testing\tTesting\t\tTesting\t").repeated(6) + QStringLiteral("ab\t").repeated(50);
  std::vector<QString> texts = {rows, right_to_left, ideographs, tabs, mixed};
  // A piece of narrow letters and tabs as long as a piece may be, ending inside the row:
  // the next begins with a tab on a stop, which may hang past the row's edge.
  for (int ending = 1; ending <= 6; ++ending) texts.push_back(QString(32 - ending, u'i') + QString(ending + 12, u'\t'));
  for (const QString& text : texts) {
    for (const bool wrap : {true, false}) {
      SCOPED_TRACE(wrap ? "wrap on" : "wrap off");
      const auto ticked = PaneWith(pane_->font(), text, wrap, true);
      const auto at_once = PaneWith(pane_->font(), text, wrap, false);
      EXPECT_GT(ticked->RowCount(), wrap ? 2 : 0);
      // As painted on screen: grab() would paint the whole pane again.
      const auto on_screen = [](QWidget& widget) { return widget.screen()->grabWindow(widget.winId()).toImage(); };
      const QImage written = on_screen(*ticked);
      EXPECT_FALSE(written.isNull());
      EXPECT_TRUE(written == on_screen(*at_once)) << "written a tick at a time, it differs";
      if (!wrap || text == rows || text == right_to_left) continue;
      // Ideographs and tabs cut apart break into rows where Qt breaks the whole paragraph,
      // a tab that begins inside a row hanging past its edge.
      QTextLayout layout(text, pane_->font(), ticked.get());
      QTextOption option;
      option.setTextDirection(Qt::LeftToRight);
      option.setWrapMode(QTextOption::WordWrap);
      layout.setTextOption(option);
      layout.beginLayout();
      std::vector<std::pair<qsizetype, qsizetype>> lines;
      for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(ticked->contentsRect().adjusted(4, 4, -4, -4).width());
        lines.emplace_back(line.textStart(), line.textStart() + line.textLength());
      }
      layout.endLayout();
      std::vector<std::pair<qsizetype, qsizetype>> rows_drawn;
      for (int row = 0; row < ticked->RowCount(); ++row) rows_drawn.push_back(ticked->RowRange(row));
      EXPECT_EQ(rows_drawn, lines);
    }
  }
}

// The last piece is shaped again at every tick as the text grows, and its ink measured
// only where it grew: that ink holds all the glyphs' ink, as measured of the whole text
// at once, letters that reach past their boxes added late in the piece included.
TEST_F(PaneTest, InkOfAGrowingPieceHoldsTheInkOfItsWholeText) {
  const QString texts[] = {
      QStringLiteral("Testing ").repeated(6) + QStringLiteral("\u01FA\u0192j\u01FEf\u0192 Testing ").repeated(4),
      QStringLiteral("fififfiffl ").repeated(12),
      // Not all of it shaped as written: measured whole each time.
      QStringLiteral("Testing ").repeated(5) + QStringLiteral("\u05E9\u05DC\u05D5\u05DD Testing e\u0301\u0301\u0301 ").repeated(4),
  };
  for (const QString& text : texts) {
    qtset::QtShaper growing(pane_);
    growing.SetFont(pane_->font());
    for (qsizetype size = 1; size <= text.size(); ++size) {
      const std::u16string_view part = qtset::ToU16(QStringView(text).left(size));
      const auto grown = growing.Shape(part, pane::Direction::LeftToRight);
      const QRectF ink = growing.Ink(*grown);
      qtset::QtShaper whole(pane_);
      whole.SetFont(pane_->font());
      const QRectF measured = whole.Ink(*whole.Shape(part, pane::Direction::LeftToRight));
      EXPECT_TRUE(ink.contains(measured) || measured.isEmpty())
          << "at " << size << " units of " << text.left(12).toStdString() << "...: " << ink.left() << "," << ink.top()
          << " " << ink.width() << "x" << ink.height() << " leaves out " << measured.left() << "," << measured.top() << " "
          << measured.width() << "x" << measured.height();
    }
  }
}

// What a tick adds to the piece that ends the text is drawn over what that piece drew
// only where its glyphs stand as they stood: a letter that joins the one before it (an
// Arabic letter's form) changes that one.
TEST_F(PaneTest, APieceGrewFromWhatItDrewOnlyWhereItsGlyphsStandAsTheyStood) {
  const QString marked = QStringLiteral("e") + QString(60, QChar(0x0301));
  const struct {
    QString before;
    QString after;
    bool grew;
  } cases[] = {
      {QStringLiteral("Testi"), QStringLiteral("Testin"), true},
      {marked, marked + marked, true},
      {QStringLiteral("\u0628"), QStringLiteral("\u0628\u0628"), false},
  };
  qtset::QtShaper shaper(pane_);
  shaper.SetFont(pane_->font());
  for (const auto& test : cases) {
    SCOPED_TRACE(test.after.toStdString());
    const auto before = shaper.Shape(qtset::ToU16(test.before), pane::Direction::LeftToRight);
    const auto after = shaper.Shape(qtset::ToU16(test.after), pane::Direction::LeftToRight);
    EXPECT_EQ(shaper.GrewFrom(*qtset::QtShaper::Hold(*before), *after, static_cast<int>(test.before.size())), test.grew);
  }
}

// A scroll moves what is drawn and paints only what that uncovers: written a character
// a tick, sideways past the pane's width with wrap off and a row up at each new row with
// wrap on, the pane shows what the same text written at once shows, with the caret (kept
// from blinking) and without; and so it does after the wheel turns back, against the
// same view painted whole.
TEST_F(PaneTest, TextsScrolledATickAtATimeDrawAsWrittenAtOnce) {
  QStyleHints* hints = QApplication::styleHints();
  const int flash = hints->cursorFlashTime();
  hints->setCursorFlashTime(0);
  const QString marked = QStringLiteral("e") + QString(60, QChar(0x0301));
  const struct {
    const char* what;
    QString text;
  } texts[] = {
      {"plain words", QStringLiteral("Testing ").repeated(90)},
      {"letters with 60 marks each", marked.repeated(480)},
      {"marked words", (QStringLiteral("ab") + marked + QStringLiteral("cd ")).repeated(150)},
      // Glyphs in colour under marks stacked rows up: drawn whole where a repaint meets them.
      {"emoji with 60 marks each", (QStringLiteral("\U0001F600") + QString(60, QChar(0x0301))).repeated(480)},
      // Each new row scrolls the rows up a row and paints the strip uncovered, whose edge
      // meets the glyphs of the row above.
      {"ideographs and kana", QStringLiteral("\u6587\u5B57\u306F\u7A7A\u767D\u306A\u3057\u3067\u7D9A\u304F\u3002").repeated(60)},
      {"flags", QStringLiteral("\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA\U0001F1EF\U0001F1F5").repeated(120)},
      {"tabs between words", QStringLiteral("ab\tcd\t\tefg\t").repeated(90)},
  };
  const auto on_screen = [](QWidget& widget) { return widget.screen()->grabWindow(widget.winId()).toImage(); };
  for (const auto& text : texts) {
    for (const bool wrap : {false, true}) {
      for (const bool focused : {false, true}) {
        SCOPED_TRACE(testing::Message() << text.what << (wrap ? ", wrap on" : ", wrap off")
                                        << (focused ? ", with the caret" : ""));
        // As written, and after two turns of the wheel back (the whole pane painted anew
        // where the text was written at once). One pane after the other: each takes the focus.
        const auto shown = [&](bool by_ticks) {
          const auto pane = PaneWith(pane_->font(), text.text, wrap, by_ticks, focused);
          EXPECT_EQ(pane->hasFocus(), focused);
          const QRectF start = pane->CaretRect(0);
          EXPECT_LT(wrap ? start.bottom() : start.right(), 0) << "the text's start is in view: nothing scrolled";
          std::vector<QImage> images = {on_screen(*pane)};
          for (int turn = 0; turn < 2; ++turn) {
            QWheelEvent wheel(QPointF(50, 50), pane->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120),
                              Qt::NoButton, wrap ? Qt::NoModifier : Qt::ShiftModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(pane.get(), &wheel);
            QApplication::processEvents();
          }
          if (!by_ticks) pane->update();
          QApplication::processEvents();
          images.push_back(on_screen(*pane));
          return images;
        };
        const std::vector<QImage> written = shown(true);
        const std::vector<QImage> whole = shown(false);
        EXPECT_FALSE(written[0].isNull());
        EXPECT_TRUE(written[0] == whole[0]) << "written a tick at a time, it differs";
        EXPECT_TRUE(written[1] == whole[1]) << "turned back by the wheel, it differs";
      }
    }
  }
  hints->setCursorFlashTime(flash);
}

// A tab's width depends on where it stands in its row. Tabs in pieces that begin off a
// tab stop (after a run against the line, after emoji, after a word cut where no space
// came, after ideographs joined up to a piece's length), and a tab that reaches past the
// row's edge before an emoji, stand where Qt puts them laying out the whole paragraph at
// once: the same rows, every character at the same x in its row, and where the paragraph
// shows whole the same pixels.
TEST_F(PaneTest, TabsStandWhereTheWholeParagraphPutsThem) {
  const QString shalom = QStringLiteral("\u05E9\u05DC\u05D5\u05DD");
  const QString grin = QStringLiteral("\U0001F600");
  const QString ideographs = QStringLiteral("\u6587\u5B57\u306F\u7A7A\u767D").repeated(8);
  const QString cases[] = {
      QStringLiteral("abc ") + shalom + QStringLiteral("\tx\ty"),
      QStringLiteral("ab ") + grin + grin + QStringLiteral("\ta\t") + grin + QStringLiteral("\t\t") + grin,
      QString(150, u'm') + QStringLiteral("\tx\ty\t\tz"),
      ideographs + QStringLiteral("\tx\ty\t") + ideographs.left(7) + QStringLiteral("\tz"),
  };
  const QFontMetricsF metrics(pane_->font(), pane_);
  const qreal row_height = std::max(1.0, std::ceil(metrics.height()));
  for (const QString& text : cases) {
    SCOPED_TRACE(text.toStdString());
    for (const int width : {382, 251, 160}) {
      for (const bool wrap : {false, true}) {
        SCOPED_TRACE((wrap ? "wrap on at " : "wrap off at ") + std::to_string(width));
        const auto pane = PaneWith(pane_->font(), text, wrap, true, false, width);
        const QRect view = pane->contentsRect().adjusted(4, 4, -4, -4);
        QTextLayout layout(text, pane->font(), pane.get());
        QTextOption option;
        option.setTextDirection(Qt::LayoutDirectionAuto);
        option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        std::vector<std::pair<qsizetype, qsizetype>> lines;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
          line.setLineWidth(wrap ? view.width() : 1e7);
          line.setPosition(QPointF(0, static_cast<qreal>(lines.size()) * row_height + metrics.ascent() - line.ascent()));
          lines.emplace_back(line.textStart(), line.textStart() + line.textLength());
        }
        layout.endLayout();
        std::vector<std::pair<qsizetype, qsizetype>> rows;
        for (int row = 0; row < pane->RowCount(); ++row) rows.push_back(pane->RowRange(row));
        EXPECT_EQ(rows, lines);
        if (rows != lines) continue;
        // Every character's box in its row, from the row's left edge: rows may be aligned
        // apart. A box's edges are the carets on either side of it as Qt places them in its
        // run, which at a run's edge stand apart from the carets of the run beside it.
        std::vector<std::vector<std::pair<qreal, qreal>>> ours(lines.size());
        std::vector<std::vector<std::pair<qreal, qreal>>> theirs(lines.size());
        QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
        for (qsizetype at = 0; at < text.size();) {
          const qsizetype next = characters.toNextBoundary();
          const auto row = static_cast<std::size_t>(pane->RowOf(at));
          const QRectF box = pane->CharacterRect(at);
          ours[row].emplace_back(box.left(), box.right());
          const QTextLine line = layout.lineAt(static_cast<int>(row));
          int position = static_cast<int>(at);
          const qreal leading = line.cursorToX(&position, QTextLine::Leading);
          position = static_cast<int>(at);
          const qreal trailing = line.cursorToX(&position, QTextLine::Trailing);
          theirs[row].emplace_back(std::min(leading, trailing), std::max(leading, trailing));
          at = next;
        }
        for (std::size_t row = 0; row < lines.size(); ++row) {
          const auto left = [](const std::vector<std::pair<qreal, qreal>>& boxes) {
            qreal edge = INFINITY;
            for (const auto& box : boxes) edge = std::min(edge, box.first);
            return edge;
          };
          const qreal our_left = left(ours[row]);
          const qreal their_left = left(theirs[row]);
          for (std::size_t i = 0; i < ours[row].size(); ++i) {
            // Qt gives no edges of its own to the character at a run's edge.
            if (theirs[row][i].second - theirs[row][i].first < 1.0 / 128) continue;
            EXPECT_NEAR(ours[row][i].first - our_left, theirs[row][i].first - their_left, 1.0 / 128)
                << "the left edge of character " << i << " of row " << row;
            EXPECT_NEAR(ours[row][i].second - our_left, theirs[row][i].second - their_left, 1.0 / 128)
                << "the right edge of character " << i << " of row " << row;
            if (std::abs(ours[row][i].first - our_left - theirs[row][i].first + their_left) > 1.0 / 128) break;
          }
        }
        // Pixels where the paragraph shows whole.
        const bool shows_whole = wrap ? static_cast<qreal>(lines.size()) * row_height <= view.height()
                                      : layout.lineAt(0).naturalTextWidth() <= view.width();
        if (!shows_whole) continue;
        const QImage drawn = pane->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_TRUE(drawn == WithLayoutOverView(drawn, *pane, layout, view))
            << "the pane's pixels differ from the whole paragraph's";
      }
    }
  }
}

// What a screen reader hears of the pane, in characters (code points) as AT-SPI counts
// them, and what it reads back as each event comes.
struct Heard {
  QAccessible::Event type;
  int position = 0;  // an insertion's or an update's place, the caret's, a selection's start
  QString text;      // what an insertion or an update adds
  QString removed;   // what an update takes away
  int count = 0;     // the characters the pane holds for a reader as the event comes
  QString read;      // a reader's text at an insertion's place as it comes

  bool operator==(const Heard& other) const {
    return type == other.type && position == other.position && text == other.text && removed == other.removed;
  }
  friend std::ostream& operator<<(std::ostream& out, const Heard& heard) {
    return out << "{event " << heard.type << " at " << heard.position << ": '" << heard.text.toStdString() << "'"
               << (heard.removed.isEmpty() ? "" : " for '" + heard.removed.toStdString() + "'") << "}";
  }
};
Heard Event(QAccessible::Event type, int position, const QString& text = {}, const QString& removed = {}) {
  return {type, position, text, removed, 0, QString()};
}
Heard Inserted(int position, const QString& text) { return Event(QAccessible::TextInserted, position, text); }
Heard Caret(int position) { return Event(QAccessible::TextCaretMoved, position); }
Heard Selected(int start) { return Event(QAccessible::TextSelectionChanged, start); }
Heard Updated(const QString& removed, const QString& text) { return Event(QAccessible::TextUpdated, 0, text, removed); }
int Points(const QString& text) { return static_cast<int>(text.toUcs4().size()); }

std::vector<Heard>* heard = nullptr;

void Hear(QAccessibleEvent& event) {
  QAccessibleTextInterface* reader = QAccessible::queryAccessibleInterface(event.object())->textInterface();
  Heard got = Event(event.type(), 0);
  got.count = reader->characterCount();
  switch (event.type()) {
    case QAccessible::TextInserted: {
      const auto& inserted = static_cast<QAccessibleTextInsertEvent&>(event);
      got.position = inserted.changePosition();
      got.text = inserted.textInserted();
      got.read = reader->text(got.position, got.position + Points(got.text));
      break;
    }
    case QAccessible::TextUpdated: {
      const auto& updated = static_cast<QAccessibleTextUpdateEvent&>(event);
      got.position = updated.changePosition();
      got.text = updated.textInserted();
      got.removed = updated.textRemoved();
      break;
    }
    case QAccessible::TextCaretMoved:
      got.position = static_cast<QAccessibleTextCursorEvent&>(event).cursorPosition();
      break;
    case QAccessible::TextSelectionChanged:
      got.position = static_cast<QAccessibleTextSelectionEvent&>(event).selectionStart();
      break;
    default:
      return;
  }
  heard->push_back(got);
}

// Listens to the pane's events while it lives.
class Listening {
 public:
  Listening() {
    heard = &events;
    qtset::SetPaneEventObserver(&Hear);
  }
  ~Listening() {
    qtset::SetPaneEventObserver(nullptr);
    heard = nullptr;
  }
  std::vector<Heard> events;
};

// A tick as the memo writes it: the character appended, the caret put behind it with the
// batch and shown.
void Tick(qtset::QtPane& pane, const QString& character) {
  pane.Append(character);
  pane.SetCaret(pane.Text().size(), qtset::QtPane::Telling::WithTheWrites);
  pane.EnsureCaretVisible();
}

// Screen readers count characters, hear the ticks written in one pass of the event loop as
// one insertion and one caret move, read the text around any offset (the end included) by
// Marquill's characters, and find no way to rewrite the pane, which is named.
TEST_F(PaneTest, ScreenReadersCountCharacters) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(pane_);
  ASSERT_NE(accessible, nullptr);
  EXPECT_EQ(accessible->role(), QAccessible::EditableText);
  EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Output")) << "named, never by its text";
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
  const QString thumb = QStringLiteral("\U0001F44D\U0001F3FD");  // with a skin tone: 2 code points
  const QString flag = QStringLiteral("\U0001F1EB\U0001F1F7");   // 2 code points
  const std::vector<Case> cases = {
      {"a family emoji",
       QStringLiteral("Hi ") + family + QStringLiteral(" done"),
       {{WordBoundary, 0, QStringLiteral("Hi"), 0},
        {CharBoundary, 3, family, 3},
        {CharBoundary, 5, family, 3},
        {WordBoundary, 13, QStringLiteral("done"), 9},
        {CharBoundary, 13, QString(), 13},
        {SentenceBoundary, 13, QStringLiteral("Hi ") + family + QStringLiteral(" done"), 0}},
       {{CharBoundary, 13, QStringLiteral("e"), 12},
        {CharBoundary, 8, family, 3},
        {WordBoundary, 9, QStringLiteral(" "), 8},
        {CharBoundary, 0, QString(), 0}},
       {{CharBoundary, 3, QStringLiteral(" "), 8}, {CharBoundary, 2, family, 3}, {WordBoundary, 13, QString(), 13}}},
      {"a skin tone, a flag and combining marks",
       QStringLiteral("caf\u00E9 ") + thumb + QStringLiteral(" ") + flag + QStringLiteral(" e\u0301te\u0301 ok"),
       {{CharBoundary, 5, thumb, 5},
        {CharBoundary, 6, thumb, 5},
        {CharBoundary, 8, flag, 8},
        {CharBoundary, 9, flag, 8},
        {CharBoundary, 11, QStringLiteral("e\u0301"), 11},
        {CharBoundary, 12, QStringLiteral("e\u0301"), 11},
        {WordBoundary, 11, QStringLiteral("e\u0301te\u0301"), 11},
        {WordBoundary, 19, QStringLiteral("ok"), 17}},
       {{CharBoundary, 7, thumb, 5}, {CharBoundary, 10, flag, 8}, {CharBoundary, 13, QStringLiteral("e\u0301"), 11},
        {WordBoundary, 19, QStringLiteral(" "), 16}},
       {{CharBoundary, 4, thumb, 5}, {CharBoundary, 6, QStringLiteral(" "), 7}, {CharBoundary, 7, flag, 8},
        {CharBoundary, 10, QStringLiteral("e\u0301"), 11}, {WordBoundary, 11, QStringLiteral(" "), 16}}},
      {"a CR LF line break",
       QStringLiteral("ab\r\ncd"),
       {{LineBoundary, 0, QStringLiteral("ab"), 0},
        {LineBoundary, 6, QStringLiteral("cd"), 4},
        {CharBoundary, 2, QStringLiteral("\r\n"), 2},
        {WordBoundary, 6, QStringLiteral("cd"), 4}},
       {{LineBoundary, 6, QStringLiteral("ab"), 0}, {LineBoundary, 1, QString(), 0},
        {CharBoundary, 4, QStringLiteral("\r\n"), 2}},
       {{LineBoundary, 0, QStringLiteral("cd"), 4}, {LineBoundary, 6, QString(), 6},
        {CharBoundary, 1, QStringLiteral("\r\n"), 2}}},
      {"right-to-left words",
       QStringLiteral("ab \u0645\u0631\u062D\u0628\u0627 end"),
       {{WordBoundary, 3, QStringLiteral("\u0645\u0631\u062D\u0628\u0627"), 3},
        {WordBoundary, 5, QStringLiteral("\u0645\u0631\u062D\u0628\u0627"), 3},
        {WordBoundary, 12, QStringLiteral("end"), 9},
        {CharBoundary, 4, QStringLiteral("\u0631"), 4}},
       {{WordBoundary, 9, QStringLiteral(" "), 8}},
       {{WordBoundary, 3, QStringLiteral(" "), 8}}},
  };

  Listening listening;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pane_->SetText(QString());
    listening.events.clear();
    // One code point a tick, the caret following, in one pass of the event loop.
    const QList<uint> points = c.text.toUcs4();
    for (const uint point : points) {
      const char32_t one[] = {static_cast<char32_t>(point)};
      Tick(*pane_, QString::fromUcs4(one, 1));
    }
    const int count = static_cast<int>(points.size());
    EXPECT_TRUE(listening.events.empty()) << "nothing told while the event that wrote it runs";
    EXPECT_EQ(text->characterCount(), 0) << "a reader reads the pane as told";
    EXPECT_EQ(text->text(0, -1), QString());
    EXPECT_EQ(text->cursorPosition(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !listening.events.empty(); }, 5000));
    EXPECT_EQ(listening.events, (std::vector<Heard>{Inserted(0, c.text), Caret(count)}));
    EXPECT_EQ(listening.events[0].count, count) << "the pane holds the insertion as it comes";
    EXPECT_EQ(listening.events[0].read, c.text);
    EXPECT_EQ(text->characterCount(), count);
    EXPECT_EQ(text->cursorPosition(), count);
    EXPECT_EQ(text->text(0, count), c.text);
    EXPECT_EQ(text->text(0, -1), c.text);
    EXPECT_EQ(accessible->text(QAccessible::Value), c.text);
    for (int i = 0; i < count; ++i) {
      const char32_t one[] = {static_cast<char32_t>(points[i])};
      EXPECT_EQ(text->text(i, i + 1), QString::fromUcs4(one, 1)) << "character " << i;
    }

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
        EXPECT_EQ(end, segment.start + Points(segment.text));
      }
    }
  }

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

// A run at 1 ms: screen readers hear it in batches, at most one a period, each one
// insertion that follows the last and the caret at its end, together every character in
// order; as each comes, and between two, a reader reads the pane as told.
TEST_F(PaneTest, ScreenReadersHearARunInBatches) {
  const QString characters[] = {QStringLiteral("a"),       QStringLiteral("\U0001F44D\U0001F3FD"),
                                QStringLiteral(" "),       QStringLiteral("e\u0301"),
                                QStringLiteral("\U0001F1EB\U0001F1F7"), QStringLiteral("\n")};
  constexpr int kTicks = 600;
  QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(pane_)->textInterface();
  Listening listening;
  QString run;
  int written = 0;
  int ahead_of_the_told = 0;  // ticks at which a reader saw more than it had been told
  QElapsedTimer clock;
  QTimer ticks;
  ticks.setTimerType(Qt::PreciseTimer);
  QObject::connect(&ticks, &QTimer::timeout, [&] {
    int told = 0;
    for (const Heard& event : listening.events) told += Points(event.text);
    if (text->characterCount() != told) ++ahead_of_the_told;
    const QString& character = characters[static_cast<std::size_t>(written) % std::size(characters)];
    run += character;
    Tick(*pane_, character);
    if (++written == kTicks) ticks.stop();
  });
  clock.start();
  ticks.start(1);
  const auto heard_text = [&] {
    QString all;
    for (const Heard& event : listening.events) all += event.text;
    return all;
  };
  // The loop runs on its own (QTest's waits sleep between their passes), until the last
  // batch is heard or a minute has passed.
  QEventLoop loop;
  QTimer done;
  QObject::connect(&done, &QTimer::timeout, [&] {
    if ((!ticks.isActive() && heard_text() == run) || clock.elapsed() > 60000) loop.quit();
  });
  done.start(5);
  loop.exec();
  const double elapsed_ms = static_cast<double>(clock.elapsed());
  ASSERT_EQ(heard_text(), run) << "heard " << heard_text().size() << " of " << run.size() << " units";

  EXPECT_EQ(ahead_of_the_told, 0);
  int insertions = 0;
  int at = 0;
  for (std::size_t e = 0; e < listening.events.size(); ++e) {
    const Heard& event = listening.events[e];
    ASSERT_EQ(event.type, QAccessible::TextInserted) << "event " << e;
    EXPECT_EQ(event.position, at);
    at += Points(event.text);
    EXPECT_EQ(event.count, at) << "the pane holds what is told as it comes, and no more";
    EXPECT_EQ(event.read, event.text);
    ASSERT_LT(++e, listening.events.size());
    EXPECT_EQ(listening.events[e], Caret(at));
    ++insertions;
  }
  EXPECT_LE(insertions, elapsed_ms / (0.9 * pane::kReaderBatchMs) + 2) << "in " << elapsed_ms << " ms";
  EXPECT_LT(insertions, kTicks / 4) << "batches, not ticks";
}

// Whatever the user or a screen reader does to the pane is told at once, after what was
// waiting for the next batch; a text replaced drops what waited; a selection is told only
// where the highlight changes.
TEST_F(PaneTest, WhatWaitsIsToldFirst) {
  auto* elsewhere = new QWidget(window_.get());
  elsewhere->setFocusPolicy(Qt::StrongFocus);
  elsewhere->show();
  QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(pane_)->textInterface();
  struct Case {
    const char* what;
    int anchor;                 // the selection "abc" is told with runs from here to its end
    std::function<void()> act;  // while "def" waits to be told after it
    std::vector<Heard> heard;   // as soon as it has acted
  };
  const Case cases[] = {
      {"a key", 3, [&] { Key(Qt::Key_Left); }, {Inserted(3, "def"), Caret(5)}},
      {"the focus leaving", 3, [&] { elsewhere->setFocus(); }, {Inserted(3, "def"), Caret(6)}},
      {"a screen reader setting the caret", 3, [&] { text->setCursorPosition(1); }, {Inserted(3, "def"), Caret(1)}},
      {"a screen reader selecting", 3, [&] { text->setSelection(0, 1, 2); },
       {Inserted(3, "def"), Caret(2), Selected(1)}},
      {"the text replaced", 3, [&] { pane_->SetText(QStringLiteral("xy")); }, {Updated("abc", "xy")}},
      {"the run's timer gone (Stop, or the text done)", 3,
       [&] { pane::RunEndTellsPanes<toolkit::NativeTimer>::Around(std::make_unique<toolkit::NativeTimer>()).reset(); },
       {Inserted(3, "def"), Caret(6)}},
      {"the batch, collapsing a selection", 1,
       [&] { ASSERT_TRUE(QTest::qWaitFor([&] { return !heard->empty(); }, 5000)); },
       {Inserted(3, "def"), Caret(6), Selected(6)}},
  };
  Listening listening;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pane_->setFocus();
    pane_->SetText(QStringLiteral("abc"));
    pane_->SetSelection(c.anchor, 3);
    listening.events.clear();
    for (const QString& character : {QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("f")}) {
      Tick(*pane_, character);
    }
    c.act();
    EXPECT_EQ(listening.events, c.heard);
    // Nothing is left to tell.
    QTest::qWait(static_cast<int>(3 * pane::kReaderBatchMs));
    EXPECT_EQ(listening.events, c.heard);
  }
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
