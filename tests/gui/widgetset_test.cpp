// The Qt widget set driven directly, in this process, on the toolkit's own application
// object: what the program's stories cannot show from outside.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <chrono>
#include <climits>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "res/icon.h"
#include "tests/gui/modal_dialog.h"
#include "tests/timers/timer_contract.h"
#include "toolkit/application.h"
#include "toolkit/dialog.h"
#include "toolkit/modules.h"
#include "toolkit/program.h"
#include "widgetsets/qt/qt_dialog.h"
#include "widgetsets/qt/qt_icon.h"
#include "widgetsets/qt/qt_memo.h"
#include "widgetsets/qt/qt_pane.h"
#include "widgetsets/qt/qt_timer.h"
#include "widgetsets/qt/qt_widgetset.h"

namespace {

using timers::TimerContract;

// Upper limit in milliseconds for a window to become active or a dialog to come up. The window
// wait returns as soon as its condition holds, so a larger value only makes a failing run slower.
constexpr int kWaitMs = 5000;

// The overrides are private because the widget set calls them through the NativeListener base. A
// test only reads the counters.
class CountingListener final : public toolkit::NativeListener {
 public:
  int clicks = 0;
  int close_requests = 0;

 private:
  void OnClicked() override { ++clicks; }
  void OnCloseRequested() override { ++close_requests; }
};

// The toolkit is started once for the whole suite, while each test gets a fresh window from SetUp.
// A test's own controls are locals of its body, so they are gone before TearDown deletes the
// window they sat on.
class QtWidgetSetTest : public testing::Test {
 protected:
  // The order matters: the module made from the Qt factory is started before Initialize, and
  // Widgets() is asked for only after both.
  static void SetUpTestSuite() {
    toolkit::SetCommandLine({"marquill_gui_tests"});
    toolkit::Modules::StartAll({toolkit::ToolkitModule(qtset::Factory())});
    toolkit::App().SetTitle("Widget set test");
    toolkit::App().Initialize();
  }
  // Ends what SetUpTestSuite started. QtTimers below starts the same modules for itself, so they
  // must not be left running when this suite is done.
  static void TearDownTestSuite() { toolkit::Modules::EndAll(); }

  static toolkit::WidgetSet& Widgets() { return toolkit::App().Widgets(); }

  // A shown window to put controls on.
  void SetUp() override {
    window_ = Widgets().CreateWindow("TestWindow", window_listener_);
    window_->SetBounds({10, 10, 400, 270});
    window_->Show();
    // Key and focus checks need an active window, since QApplication::focusWidget() gives null
    // without one. A failed ASSERT here makes googletest skip the test body.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dynamic_cast<qtset::QtNative&>(*window_).Widget(), kWaitMs));
  }
  void TearDown() override { window_.reset(); }

  // Gives the memo as its Qt type, so that tests can reach what it really holds and shows. The
  // cast is made first and ownership moves afterwards, so exactly one unique_ptr owns the memo at
  // the end.
  std::unique_ptr<qtset::QtMemo> MakeMemo() {
    auto native = Widgets().CreateMemo("", *window_);
    auto* memo = dynamic_cast<qtset::QtMemo*>(native.get());
    EXPECT_NE(memo, nullptr);
    static_cast<void>(native.release());
    return std::unique_ptr<qtset::QtMemo>(memo);
  }

  // Declared before window_, so it is destroyed after it: the window keeps a listener that
  // outlives it.
  CountingListener window_listener_;
  std::unique_ptr<toolkit::NativeWindow> window_;
};

// The cast is unchecked, so it relies on the memo's widget being a QtPane. The reference points
// into the memo's own widget and must not be used after the memo is gone.
const qtset::QtPane& PaneOf(const qtset::QtMemo& memo) { return *static_cast<qtset::QtPane*>(memo.Widget()); }

// However the text arrives, whole or in pieces, the memo holds exactly that text, and
// its pane shows it in the same rows.
TEST_F(QtWidgetSetTest, MemoHoldsTheTextExactlyWrittenWholeOrAppended) {
  // The first piece goes in by SetText and the others by AppendText, so pieces must hold at least
  // one string.
  struct Writing {
    const char* what;
    std::vector<std::string> pieces;
  };
  // 300 letters cannot fit in a memo 382 px wide, so with wrap on this word has to be broken
  // inside itself.
  const std::string long_line(300, 'w');
  // Several cases split a unit of text at a write boundary. "a", "\r", "\n", "b\r\n" joins to
  // "a\r\nb\r\n", where the second and third writes together make one line break.
  const Writing writings[] = {
      {"CR LF split over two writes", {"a\r", "\nb"}},
      {"CR and LF each alone", {"a", "\r", "\n", "b\r\n"}},
      {"lone CR and LF", {"x\ry", "\n", "z\r"}},
      {"tabs", {"\t", "a\tb"}},
      {"paragraph and line separators", {"p\u2029", "q\u2028r"}},
      {"no-break space and a character outside the BMP", {"\u00a0", "\U0001F600", "e"}},
      {"words that wrap, a letter at a time",
       {"The", " ", "q", "u", "i", "c", "k", " brown fox jumps over the lazy dog", ",", " again", " and again."}},
      {"a word longer than a row", {"x", long_line, "y z"}},
  };
  for (const bool wrap : {false, true}) {
    for (const Writing& writing : writings) {
      SCOPED_TRACE(std::string(writing.what) + (wrap ? ", wrap on" : ", wrap off"));
      std::string joined;
      for (const std::string& piece : writing.pieces) joined += piece;
      auto whole = MakeMemo();
      auto appended = MakeMemo();
      // Both memos get the same size and wrap mode before any text; otherwise their rows could
      // differ for reasons other than how the text arrived.
      for (auto* memo : {whole.get(), appended.get()}) {
        memo->SetBounds({8, 8, 382, 136});
        memo->SetWordWrap(wrap);
      }
      whole->SetText(joined);
      appended->SetText(writing.pieces.front());
      for (std::size_t i = 1; i < writing.pieces.size(); ++i) appended->AppendText(writing.pieces[i]);

      EXPECT_EQ(whole->Content(), QString::fromStdString(joined));
      EXPECT_EQ(appended->Content(), QString::fromStdString(joined));
      const qtset::QtPane& shown = PaneOf(*appended);
      const qtset::QtPane& expected = PaneOf(*whole);
      // Fatal on a mismatch, because the loop below asks both panes for the same row numbers.
      ASSERT_EQ(shown.RowCount(), expected.RowCount());
      for (int row = 0; row < shown.RowCount(); ++row) EXPECT_EQ(shown.RowRange(row), expected.RowRange(row)) << row;

      // The length is counted in QString's UTF-16 units, so a character outside the BMP counts as
      // two: no-break space, emoji and "e" give 1 + 2 + 1 = 4. The offsets tried are then 0, 4 and
      // 11, and the last must come back as 4.
      const auto length = static_cast<std::size_t>(whole->Content().size());
      for (const std::size_t offset : {std::size_t{0}, length, length + 7}) {
        appended->SetCaret(offset);
        EXPECT_EQ(appended->Caret(), std::min(offset, length)) << "caret at " << offset;
        EXPECT_EQ(shown.Anchor(), shown.Caret()) << "no selection";
      }
    }
  }
}

// The caret stays at its offset through writes, clamped to the end, and through word
// wrap switched either way; offsets count "\r\n" as two.
TEST_F(QtWidgetSetTest, MemoCaretKeepsItsOffsetThroughWrites) {
  auto memo = MakeMemo();
  memo->SetText("ab\r\ncd");
  // Offsets run a=0, b=1, CR=2, LF=3, c=4, d=5, so 5 stands between "c" and "d", one short of the
  // end at 6.
  memo->SetCaret(5);
  // The pair is split over two writes on purpose: the CR is first a line break alone, then must
  // merge with the LF, leaving three rows and not four.
  memo->AppendText("\r");
  memo->AppendText("\nef");
  EXPECT_EQ(memo->Caret(), 5u);
  EXPECT_EQ(PaneOf(*memo).RowCount(), 3) << "each CR LF pair is one line break";

  // Each switch lays the rows out anew; neither may move the caret or put line breaks into the
  // content.
  memo->SetWordWrap(true);
  memo->SetWordWrap(false);
  EXPECT_EQ(memo->Caret(), 5u);
  EXPECT_EQ(memo->Content(), QStringLiteral("ab\r\ncd\r\nef"));

  // The text is now ten units long, so 10 is its end. After "g" the end is 11 and the caret must
  // not follow it.
  memo->SetCaret(10);
  memo->AppendText("g");
  EXPECT_EQ(memo->Caret(), 10u) << "a caret at the end stays where it was";
  memo->SetText("xyz");
  EXPECT_EQ(memo->Caret(), 3u) << "clamped to the new end";
  memo->SetText("");
  EXPECT_EQ(memo->Caret(), 0u);
}

// The system timer's contract (tests/timers/timer_contract.h) on this widget set: on the
// timerfd, and on the grid kept by Qt's own timer that systems without a timerfd get.
// The timerfd's read is made to fail as a broken descriptor would: a directory is put in
// its place, which polls readable and cannot be read.
class QtTimers final : public timers::Platform {
 public:
  // Each instance starts and ends the toolkit for itself, so two must not be alive at once, nor
  // one beside the fixture's running suite.
  explicit QtTimers(bool on_qt_timer) : on_qt_timer_(on_qt_timer) {
    toolkit::SetCommandLine({"marquill_gui_tests"});
    toolkit::Modules::StartAll({toolkit::ToolkitModule(qtset::Factory())});
    toolkit::App().Initialize();
  }
  ~QtTimers() override { toolkit::Modules::EndAll(); }

  // Finds the new timer's descriptor by comparing the process's timerfds before and after: {7}
  // before and {7, 9} after leave 9. Timers on Qt's own timer return early and are not recorded,
  // so Break answers false for them.
  std::unique_ptr<toolkit::NativeTimer> Start(std::uint32_t period_ms, toolkit::TimerListener& listener) override {
    if (on_qt_timer_) return qtset::QtTimer::StartOnQtTimer(period_ms, listener, host_);
    const std::set<int> before = TimerFds();
    std::unique_ptr<toolkit::NativeTimer> timer = toolkit::App().Widgets().CreateTimer(period_ms, listener);
    std::set<int> made = TimerFds();
    for (const int fd : before) made.erase(fd);
    // Recorded only when the difference is a single descriptor, so that Break never replaces one
    // that belongs to something else.
    if (timer && made.size() == 1) fds_[timer.get()] = *made.begin();
    return timer;
  }
  bool Break(toolkit::NativeTimer& timer) override {
    const auto found = fds_.find(&timer);
    if (found == fds_.end()) return false;
    const int directory = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // dup2 closes the timerfd and puts the directory under the same number in one step, so the
    // timer goes on using its number without noticing. The first descriptor can then be closed, as
    // the copy stays open.
    const bool replaced = directory >= 0 && ::dup2(directory, found->second) == found->second;
    if (directory >= 0) ::close(directory);
    // Forgotten after one try, whether it worked or not, so a second Break on the same timer
    // returns false.
    fds_.erase(found);
    return replaced;
  }
  std::chrono::nanoseconds Now() override { return std::chrono::steady_clock::now().time_since_epoch(); }
  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds patience) override {
    // qWaitFor runs the event loop between looks at the condition, which is what lets the timers
    // fire while the test waits.
    return QTest::qWaitFor(done, static_cast<int>(patience.count()));
  }
  // Spins without running the event loop, so nothing that depends on the loop is delivered until
  // it returns.
  void Busy(std::chrono::milliseconds how_long) override {
    const auto until = std::chrono::steady_clock::now() + how_long;
    while (std::chrono::steady_clock::now() < until) {
    }
  }

 private:
  // This process's timerfds.
  static std::set<int> TimerFds() {
    std::set<int> fds;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
      // A descriptor can be closed between the listing and the reading of its link. With an error
      // code the read then gives an empty path, which does not match, instead of throwing.
      std::error_code error;
      if (std::filesystem::read_symlink(entry.path(), error) == "anon_inode:[timerfd]") {
        fds.insert(std::stoi(entry.path().filename().string()));
      }
    }
    return fds;
  }

  const bool on_qt_timer_;
  QObject host_;
  // Filled by Start and emptied by Break. The pointer serves only as a key and is never followed.
  std::map<const toolkit::NativeTimer*, int> fds_;
};

// The makers are lambdas because this line runs at static initialization, while a QtTimers starts
// the toolkit as soon as it is constructed.
INSTANTIATE_TEST_SUITE_P(
    Qt, TimerContract,
    testing::Values(timers::PlatformMaker{"SystemTimer", [] { return std::make_unique<QtTimers>(false); }},
                    timers::PlatformMaker{"QtTimer", [] { return std::make_unique<QtTimers>(true); }}),
    timers::MakerName);

// A group box's children sit in its client area, 2 px in and 16 px down; Qt's deletion
// of children with their parent and the toolkit's own deletion never meet, in any order.
TEST_F(QtWidgetSetTest, GroupBoxClientAreaAndDestructionInAnyOrder) {
  for (const bool window_first : {false, true}) {
    SCOPED_TRACE(window_first ? "window first" : "children first");
    // Declared before the window and the check box, so it outlives both in either order of
    // destruction.
    CountingListener listener;
    auto window = Widgets().CreateWindow("Window", listener);
    auto box = Widgets().CreateGroupBox("Box", *window);
    box->SetBounds({8, 200, 97, 43});
    auto edit = Widgets().CreateEdit("Edit", *box);
    edit->SetBounds({6, 0, 80, 21});
    auto check = Widgets().CreateCheckBox("Check", *window, listener);
    const QWidget* box_widget = dynamic_cast<qtset::QtNative&>(*box).Widget();
    const QWidget* client = box_widget->findChild<QWidget*>(QStringLiteral("Box.client"));
    ASSERT_NE(client, nullptr);
    // The box is 97 by 43. Taking 2 px from each side leaves 93 across; 16 px above and 2 px below
    // leave 25 down.
    EXPECT_EQ(client->geometry(), QRect(2, 16, 93, 25));
    const QWidget* edit_widget = dynamic_cast<qtset::QtNative&>(*edit).Widget();
    // Mapped to the top-level window, the offsets of box, client area and edit add up: 8 + 2 + 6 =
    // 16 across and 200 + 16 + 0 = 216 down.
    EXPECT_EQ(edit_widget->mapTo(edit_widget->window(), QPoint(0, 0)), QPoint(8 + 2 + 6, 200 + 16));

    // A description may give any int; Qt takes what fits its limits.
    for (const toolkit::Rect& extreme : {toolkit::Rect{INT_MAX, INT_MIN, INT_MAX, INT_MIN},
                                         toolkit::Rect{INT_MIN, INT_MAX, INT_MIN, INT_MAX}}) {
      window->SetBounds(extreme);
      box->SetBounds(extreme);
      check->SetBounds(extreme);
      // The client area is smaller than its box, so a tiny or negative box size must stop at zero
      // here and not go below it.
      EXPECT_GE(client->width(), 0);
      EXPECT_GE(client->height(), 0);
    }
    // Ordinary bounds must give the ordinary layout again, so nothing of the extreme values may
    // stick.
    box->SetBounds({8, 200, 97, 43});
    EXPECT_EQ(client->geometry(), QRect(2, 16, 93, 25));

    if (window_first) {
      // Qt deletes the child widgets with the window, but the toolkit objects for them live on.
      // Their Widget() turns null, setters do nothing and getters give the empty value. The raw
      // widget pointers taken above dangle from here on.
      window.reset();
      EXPECT_EQ(dynamic_cast<qtset::QtNative&>(*edit).Widget(), nullptr);
      edit->SetText("still safe to call");
      EXPECT_EQ(edit->Text(), "");
      check->SetChecked(true);
      EXPECT_FALSE(check->Checked());
    }
    // In the children-first round this deletes each control before its parent. In the other round
    // only the toolkit objects remain to be deleted, and the last reset finds an empty pointer.
    check.reset();
    edit.reset();
    box.reset();
    window.reset();
  }
}

// Only the user's clicks and toggles reach the listener: the mouse, and on a focused
// button Space or Enter; the arrow keys leave the focus where it is. A press that the
// mouse capture was taken from clicks nothing when the mouse is let go.
TEST_F(QtWidgetSetTest, ButtonsAndCheckBoxesReportUserClicksOnly) {
  CountingListener button_listener;
  CountingListener box_listener;
  auto button = Widgets().CreateButton("Button", *window_, button_listener);
  button->SetBounds({10, 10, 75, 25});
  // Qt leaves a child hidden when it is added to a parent already on screen, and a hidden widget
  // cannot take the focus.
  button->SetVisible(true);
  auto check = Widgets().CreateCheckBox("Check", *window_, box_listener);
  check->SetBounds({10, 50, 81, 17});
  check->SetCaption("Wrap words?");
  check->SetVisible(true);
  auto* button_widget = dynamic_cast<qtset::QtNative&>(*button).Widget();
  auto* check_widget = dynamic_cast<qtset::QtNative&>(*check).Widget();
  // The caption was set after bounds only 81 px wide, so the width is held against what Qt says
  // the caption needs.
  EXPECT_GE(check_widget->width(), check_widget->sizeHint().width()) << "the caption is not cut off";

  QTest::mouseClick(button_widget, Qt::LeftButton, {}, button_widget->rect().center());
  EXPECT_EQ(QApplication::focusWidget(), button_widget) << "a click gives a button the focus";
  QTest::keyClick(button_widget, Qt::Key_Space);
  QTest::keyClick(button_widget, Qt::Key_Return);
  QTest::keyClick(button_widget, Qt::Key_Right);
  // One click each for the mouse, Space and Return; the Right key adds none.
  EXPECT_EQ(button_listener.clicks, 3);
  EXPECT_EQ(QApplication::focusWidget(), button_widget) << "arrow keys do not move the focus";

  QTest::mousePress(button_widget, Qt::LeftButton, {}, button_widget->rect().center());
  EXPECT_TRUE(static_cast<QPushButton*>(button_widget)->isDown());
  Widgets().CancelMouseCapture();
  EXPECT_FALSE(static_cast<QPushButton*>(button_widget)->isDown());
  QTest::mouseRelease(button_widget, Qt::LeftButton, {}, button_widget->rect().center());
  EXPECT_EQ(button_listener.clicks, 3) << "the press was taken back";

  check->SetChecked(true);
  EXPECT_EQ(box_listener.clicks, 0);
  // The point is near the left edge at mid height, where the box itself is drawn, so the click
  // does not depend on the caption's width.
  QTest::mouseClick(check_widget, Qt::LeftButton, {}, QPoint(5, check_widget->height() / 2));
  EXPECT_EQ(box_listener.clicks, 1);
  EXPECT_FALSE(check->Checked());
  QTest::keyClick(check_widget, Qt::Key_Space);
  QTest::keyClick(check_widget, Qt::Key_Return);
  // Of the two keys only Space toggles. The state went from checked by code, to unchecked by the
  // mouse, to checked by Space, and Return left both count and state alone.
  EXPECT_EQ(box_listener.clicks, 2);
  EXPECT_TRUE(check->Checked());
}

// The answer function is run while the dialog is up and has to close it, since RunModal returns
// only then.
struct DialogAnswerCase {
  const char* what;
  std::function<void(QDialog&)> answer;
  toolkit::DialogAnswer expected;
};

// The focus is looked up again for every key, because an arrow key moves it: after Right, the next
// key must go to the newly focused button. With no focused widget the key goes to the dialog.
void KeysTo(QDialog& dialog, std::initializer_list<Qt::Key> keys) {
  for (const Qt::Key key : keys) QTest::keyClick(dialog.focusWidget() ? dialog.focusWidget() : &dialog, key);
}

// The dialog's keys follow the toolkit's rules; the close box is Cancel.
TEST_F(QtWidgetSetTest, MessageDialogLooksAndAnswersAsTheToolkitSays) {
  // Focus starts on OK, the first of two buttons. Right twice therefore goes OK, Cancel, OK, and
  // Left once goes from OK round to Cancel.
  const DialogAnswerCase cases[] = {
      {"Enter on OK", [](QDialog& d) { KeysTo(d, {Qt::Key_Return}); }, toolkit::DialogAnswer::Ok},
      {"Right, then Enter", [](QDialog& d) { KeysTo(d, {Qt::Key_Right, Qt::Key_Enter}); },
       toolkit::DialogAnswer::Cancel},
      {"Right twice wraps round to OK", [](QDialog& d) { KeysTo(d, {Qt::Key_Right, Qt::Key_Right, Qt::Key_Space}); },
       toolkit::DialogAnswer::Ok},
      {"Left wraps round to Cancel", [](QDialog& d) { KeysTo(d, {Qt::Key_Left, Qt::Key_Space}); },
       toolkit::DialogAnswer::Cancel},
      {"Escape", [](QDialog& d) { KeysTo(d, {Qt::Key_Escape}); }, toolkit::DialogAnswer::Cancel},
      {"the close box", [](QDialog& d) { d.close(); }, toolkit::DialogAnswer::Cancel},
      {"a click on Cancel",
       [](QDialog& d) {
         auto* cancel = d.findChild<QPushButton*>(QStringLiteral("button1"));
         QTest::mouseClick(cancel, Qt::LeftButton, {}, cancel->rect().center());
       },
       toolkit::DialogAnswer::Cancel},
      {"the access key of OK", [](QDialog& d) { QTest::keyClick(&d, Qt::Key_O, Qt::AltModifier); },
       toolkit::DialogAnswer::Ok},
  };
  // Thirty words of forty letters with spaces make 1230 characters: far too long for one row, yet
  // breakable between words.
  const std::string long_line(40, 'w');
  std::string long_text;
  for (int i = 0; i < 30; ++i) long_text += long_line + " ";

  for (const DialogAnswerCase& c : cases) {
    SCOPED_TRACE(c.what);
    toolkit::MessageDialog model(toolkit::DialogKind::Error, "Caption", "Tom & Jerry\r\r" + long_text + "\rthe end",
                                 {{"&OK", toolkit::DialogAnswer::Ok}, {"Cancel", toolkit::DialogAnswer::Cancel}}, 0);
    // Shows that the dialog really came up and was looked at. Without it, a dialog that ended by
    // itself with the expected answer would pass.
    bool looked = false;
    // Runs inside RunModal, so every way out of it must close the dialog or the test would hang.
    const auto look = [&](QDialog& shown) {
      QDialog* dialog = &shown;
      const auto* text = dialog->findChild<QLabel*>(QStringLiteral("text"));
      const auto* icon = dialog->findChild<QLabel*>(QStringLiteral("icon"));
      const auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("button0"));
      const auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("button1"));
      if (!(text && icon && ok && cancel)) {
        // Reported without ASSERT, which would return at once and leave the dialog open; done(0)
        // lets RunModal come back.
        ADD_FAILURE() << "the dialog lacks its text, icon or buttons";
        dialog->done(0);
        return;
      }
      EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Caption"));
      EXPECT_EQ(text->textFormat(), Qt::PlainText) << "\"&\" is shown as written";
      // Each lone CR of the message comes out as one line feed, so the two after "Jerry" leave an
      // empty line.
      EXPECT_TRUE(text->text().startsWith(QStringLiteral("Tom & Jerry\n\nwww")));
      EXPECT_TRUE(text->text().endsWith(QStringLiteral("\nthe end")));
      const int half_screen = dialog->screen()->availableGeometry().width() / 2;
      EXPECT_LE(text->width(), half_screen);
      EXPECT_GT(text->height(), 6 * text->fontMetrics().height()) << "the long line wraps";
      EXPECT_FALSE(icon->pixmap().isNull());
      EXPECT_LT(icon->geometry().right(), text->geometry().left()) << "the icon is left of the text";
      EXPECT_LE(icon->geometry().top(), text->geometry().top());
      EXPECT_GT(ok->geometry().top(), text->geometry().bottom()) << "the buttons are below the text";
      EXPECT_EQ(ok->geometry().top(), cancel->geometry().top()) << "in one row";
      EXPECT_LT(ok->geometry().right(), cancel->geometry().left()) << "OK first";
      // QRect::right() is the last pixel inside, hence the 1. In a dialog 301 px wide with Cancel
      // ending at 200, the right margin is 301 - 1 - 200 = 100, to match OK's left edge. One pixel
      // is allowed for an odd remainder.
      EXPECT_NEAR(ok->geometry().left(), dialog->width() - 1 - cancel->geometry().right(), 1) << "centred";
      EXPECT_EQ(dialog->focusWidget(), ok) << "OK has the focus when the dialog opens";
      EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize()) << "a fixed size";
      EXPECT_TRUE(ok->text() == QStringLiteral("&OK") && ok->isDefault());

      c.answer(*dialog);
    };
    // Must be set up before RunModal, which blocks until the dialog is answered.
    gui::WhenDialogIsUp(look, &looked, kWaitMs);
    EXPECT_EQ(Widgets().RunModal(model), c.expected);
    EXPECT_TRUE(looked);
  }
}

// The program's icon: Qt's reader and our own give the same pixels; broken files give
// nothing and do no harm.
TEST(QtIcon, OwnReaderMatchesQtsAndSurvivesBrokenFiles) {
  std::string ico;
  for (const std::string_view piece : res::MainIconPieces()) ico += piece;
  const std::vector<QImage> ours = qtset::DecodeIcoImages(ico);
  // Fatal on any other count, as ours[0] is read below.
  ASSERT_EQ(ours.size(), 1u);
  QImage theirs;
  ASSERT_TRUE(theirs.loadFromData(reinterpret_cast<const uchar*>(ico.data()), static_cast<int>(ico.size()), "ICO"));
  EXPECT_EQ(ours[0].size(), QSize(48, 48));
  // Compared as Qt keeps it: premultiplied, which rounds the faint edge pixels.
  EXPECT_EQ(ours[0].convertToFormat(QImage::Format_ARGB32_Premultiplied),
            theirs.convertToFormat(QImage::Format_ARGB32_Premultiplied));
  EXPECT_FALSE(qtset::IconFromIco(ico).isNull());

  // Cuts at 0, 97, 194 and so on, always short of the full size. Even a cut that keeps the headers
  // must give no image at all, not a partly filled one.
  for (std::size_t length = 0; length < ico.size(); length += 97) {
    const std::vector<QImage> cut = qtset::DecodeIcoImages(std::string_view(ico).substr(0, length));
    EXPECT_TRUE(cut.empty()) << "cut at " << length;
  }
  EXPECT_TRUE(qtset::IconFromIco("not an icon at all").isNull());
}

}  // namespace
