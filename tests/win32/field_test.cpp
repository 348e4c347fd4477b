// The Win32 one-line field, driven in this process as the user's keys, characters,
// clicks, clipboard, context menu and input method reach its window.
#include <gtest/gtest.h>

#include <cwchar>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/win32/memo_window.h"
#include "tests/win32/msaa_client.h"
#include "tests/win32/selection_drawing.h"
#include "tests/win32/user_input.h"
#include "widgetsets/win32/pane/win32_field.h"
#include "widgetsets/win32/win32_edit.h"

#include <imm.h>

namespace {

using wintest::Click;
using wintest::Clipboard;
using wintest::Press;
using wintest::PutOnClipboard;

// Drives a field window with messages and checks the text, selection and caret it then holds. A
// test typically puts a known text and selection in place, sends input, and reads the field's
// state back. Typing goes as one WM_CHAR for each UTF-16 unit, so a character beyond U+FFFF takes
// two messages. An open menu holds up its sender, so a thread timer inspects it and picks an item
// from inside. Composition is tested first through the IMM calls, then with bare messages and a
// substituted reader.
void Type(HWND hwnd, std::u16string_view units) {
  for (char16_t unit : units) SendMessageW(hwnd, WM_CHAR, unit, 1);
}

class Win32FieldTest : public win32test::FieldWindowTest {
 protected:
  // The base SetUp comes first because the field's window is used right after it. The caret test
  // relies on the focus set here.
  void SetUp() override {
    FieldWindowTest::SetUp();
    SetFocus(FieldWindow());
  }
  // The text goes in before the selection, whose offsets refer to the new text. With anchor equal
  // to caret, nothing is selected.
  void Hold(const std::u16string& text, std::size_t anchor, std::size_t caret) {
    Field().SetText(text);
    Field().SetSelection(anchor, caret);
  }
  // The point is in the field's client coordinates, so a caller that needs screen coordinates
  // converts it.
  POINT Middle(std::size_t offset) {
    const RECT box = Field().CharacterBox(offset);
    return {(box.left + box.right) / 2, (box.top + box.bottom) / 2};
  }
};

// Each row: the text and selection held, what the user does, what is held after.
TEST_F(Win32FieldTest, KeysAndCharactersEditTheText) {
  // Offsets count UTF-16 units, not characters: "x" followed by an emoji ends at 3.
  struct Case {
    const char* what;
    std::u16string text;
    std::size_t anchor, caret;
    std::function<void(HWND)> act;
    std::u16string after;
    std::size_t caret_after;
  };
  // In the last row the cut leaves "bc", the first paste gives "abc" with the caret at 1, the
  // second gives "aabc", and the undo takes back only the second paste. The Ctrl+Z row likewise
  // expects both typed letters to go in one step.
  const Case cases[] = {
      {"typed", u"", 0, 0, [](HWND w) { Type(w, u"ab"); }, u"ab", 2},
      {"a surrogate pair in two WM_CHARs, joined", u"x", 1, 1, [](HWND w) { Type(w, u"\U0001F600"); },
       u"x\U0001F600", 3},
      {"half a pair alone types nothing", u"x", 1, 1, [](HWND w) { Type(w, u"\xDE00"); }, u"x", 1},
      {"no control characters", u"x", 1, 1, [](HWND w) { Type(w, u"\x01\x08\x0D\x1B\x09\x7F"); }, u"x", 1},
      {"typing over the selection", u"abcd", 1, 3, [](HWND w) { Type(w, u"z"); }, u"azd", 2},
      {"Backspace takes the accent off", u"e\u0301", 2, 2, [](HWND w) { Press(w, VK_BACK); }, u"e", 1},
      {"Delete takes the thumb with its tone", u"\U0001F44D\U0001F3FDx", 0, 0, [](HWND w) { Press(w, VK_DELETE); },
       u"x", 0},
      {"Ctrl+A, then typing", u"all of it", 3, 3, [](HWND w) { Press(w, 'A', false, true), Type(w, u"z"); }, u"z", 1},
      {"Shift+Left twice, Backspace", u"abc", 3, 3,
       [](HWND w) { Press(w, VK_LEFT, true), Press(w, VK_LEFT, true), Press(w, VK_BACK); }, u"a", 1},
      {"Home, then typing", u"bc", 2, 2, [](HWND w) { Press(w, VK_HOME), Type(w, u"a"); }, u"abc", 1},
      {"Ctrl+Backspace by word", u"one two", 7, 7, [](HWND w) { Press(w, VK_BACK, false, true); }, u"one ", 4},
      {"Ctrl+Z undoes the typing", u"x", 1, 1, [](HWND w) { Type(w, u"ab"), Press(w, 'Z', false, true); }, u"x", 1},
      {"Ctrl+Y redoes it", u"x", 1, 1,
       [](HWND w) { Type(w, u"ab"), Press(w, 'Z', false, true), Press(w, 'Y', false, true); }, u"xab", 3},
      {"Ctrl+X, End, Ctrl+V", u"abc", 0, 1,
       [](HWND w) { Press(w, 'X', false, true), Press(w, VK_END), Press(w, 'V', false, true); }, u"bca", 3},
      {"Shift+Delete, Shift+Insert", u"abc", 0, 1,
       [](HWND w) { Press(w, VK_DELETE, true), Press(w, VK_END), Press(w, VK_INSERT, true); }, u"bca", 3},
      {"Ctrl+Insert copies, Shift+Insert pastes", u"abc", 0, 1,
       [](HWND w) { Press(w, VK_INSERT, false, true), Press(w, VK_END), Press(w, VK_INSERT, true); }, u"abca", 4},
      {"Up and Down are not the field's", u"abc", 1, 1, [](HWND w) { Press(w, VK_UP), Press(w, VK_DOWN); }, u"abc", 1},
      {"WM_CUT, WM_PASTE, WM_UNDO", u"abc", 0, 1,
       [](HWND w) {
         SendMessageW(w, WM_CUT, 0, 0), SendMessageW(w, WM_PASTE, 0, 0), SendMessageW(w, WM_PASTE, 0, 0);
         SendMessageW(w, WM_UNDO, 0, 0);
       },
       u"abc", 1},
  };
  // The rows share one field and one clipboard. Hold resets the field for each, and a row that
  // pastes first cuts or copies for itself, so the order of the rows doesn't matter.
  for (const Case& c : cases) {
    Hold(c.text, c.anchor, c.caret);
    c.act(FieldWindow());
    EXPECT_EQ(Field().Text(), c.after) << c.what;
    EXPECT_EQ(Field().Caret(), c.caret_after) << c.what;
  }
  Hold(u"abc", 0, 2);
  Press(FieldWindow(), 'C', false, true);
  EXPECT_EQ(Clipboard(FieldWindow()), u"ab") << "Ctrl+C copies the selection as held";
}

TEST_F(Win32FieldTest, ClicksPlaceTheCaretAndTwoSelectAWordAndThreeAll) {
  Hold(u"first second third", 0, 0);
  const POINT at = Middle(8);  // in "second", units 6 to 12
  Click(FieldWindow(), at);
  EXPECT_EQ(Field().Caret(), Field().Anchor());
  // The point is the middle of the character at 8, so rounding may put the caret on either side of
  // it.
  EXPECT_GE(Field().Caret(), 8u);
  EXPECT_LE(Field().Caret(), 9u);
  // The same point again within the double-click time counts as the second click. "second" covers
  // 6 to 12, without the space after it. The smaller and larger offsets are compared, so the test
  // doesn't care which end holds the caret.
  Click(FieldWindow(), at);
  EXPECT_EQ(std::min(Field().Anchor(), Field().Caret()), 6u);
  EXPECT_EQ(std::max(Field().Anchor(), Field().Caret()), 12u);
  Click(FieldWindow(), at);
  EXPECT_EQ(std::min(Field().Anchor(), Field().Caret()), 0u);
  EXPECT_EQ(std::max(Field().Anchor(), Field().Caret()), 18u) << "the whole row";

  // A drag from the first character to the fourth selects between.
  Hold(u"abcdef", 0, 0);
  wintest::HandleMessagesFor(GetDoubleClickTime() + 50);  // the next press is a first click
  const RECT first = Field().CharacterBox(0);
  const RECT fourth = Field().CharacterBox(3);
  // One pixel inside a character's left edge puts the caret before it, so the drag runs from 0 to
  // 3 and takes "abc".
  SendMessageW(FieldWindow(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(first.left + 1, first.top + 2));
  SendMessageW(FieldWindow(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(fourth.left + 1, fourth.top + 2));
  SendMessageW(FieldWindow(), WM_LBUTTONUP, 0, MAKELPARAM(fourth.left + 1, fourth.top + 2));
  EXPECT_EQ(Field().Anchor(), 0u);
  EXPECT_EQ(Field().Caret(), 3u);
}

// What the open menu offered, and the item to choose by its underlined letter; the menu
// runs its own loop, so a thread timer looks at it from inside.
struct MenuChoice {
  // Static because a timer procedure gets no pointer of the caller's through which to reach an
  // object.
  static inline wchar_t letter = 0;
  static inline std::vector<std::pair<std::wstring, bool>> offered;  // label, enabled

  static void CALLBACK Look(HWND, UINT, UINT_PTR timer, DWORD) {
    // "#32768" is the system's window class for menus. While none is open yet, the timer is left
    // running and the next tick looks again.
    HWND menu_window = FindWindowW(L"#32768", nullptr);
    if (menu_window == nullptr) return;
    KillTimer(nullptr, timer);
    auto menu = reinterpret_cast<HMENU>(SendMessageW(menu_window, MN_GETHMENU, 0, 0));
    offered.clear();
    for (int item = 0; menu != nullptr && item < GetMenuItemCount(menu); ++item) {
      wchar_t label[64] = {};
      MENUITEMINFOW info{};
      info.cbSize = sizeof info;
      info.fMask = MIIM_STATE | MIIM_STRING | MIIM_FTYPE;
      info.dwTypeData = label;
      // One less than the array, which starts zeroed, so the label stays terminated.
      info.cch = 63;
      GetMenuItemInfoW(menu, static_cast<UINT>(item), TRUE, &info);
      // Separators are left out, so positions in `offered` are not item positions in the menu.
      if (info.fType & MFT_SEPARATOR) continue;
      offered.emplace_back(label, (info.fState & MFS_GRAYED) == 0);
    }
    // Posted rather than sent, so the menu's own loop takes the letter after this callback
    // returns.
    PostMessageW(menu_window, WM_CHAR, letter, 0);
  }
  // Opens the menu as `open` does and chooses the item.
  static void Choose(wchar_t item_letter, const std::function<void()>& open) {
    letter = item_letter;
    offered.clear();
    // With no window the system chooses the timer's id, so the returned value is the one to kill.
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, &Look);
    open();
    // Look has already stopped the timer if it found a menu; this stops it when none opened.
    KillTimer(nullptr, timer);
  }
};

// Selecting through Devanagari conjuncts, the highlight ends where the caret stands, as in
// the pane: the word alone, and after letters of the field's own face.
TEST_F(Win32FieldTest, TheHighlightEndsWhereTheCaretStands) {
  // The second text puts three units before the word, which then starts at 3 instead of 0.
  for (const std::u16string& text : {wintest::kConjuncts, u"ab " + wintest::kConjuncts}) {
    SCOPED_TRACE(text.size() == wintest::kConjuncts.size() ? "the word alone" : "after Latin letters");
    Field().SetText(text);
    wintest::ExpectTheHighlightEndsWhereTheCaretStands(FieldWindow(), Field(), wintest::kConjuncts);
  }
}

TEST_F(Win32FieldTest, TheContextMenuOffersWhatCanBeDoneAndDoesIt) {
  // "two" is selected, while the right click below lands in "one". That Delete still removes "two"
  // shows that the click leaves the selection alone.
  Hold(u"one two", 4, 7);
  PutOnClipboard(FieldWindow(), u"pasted");
  const HWND field = FieldWindow();
  const auto right_click = [&] {
    POINT at = Middle(1);
    // WM_CONTEXTMENU carries screen coordinates.
    ClientToScreen(field, &at);
    SendMessageW(field, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(field), MAKELPARAM(at.x, at.y));
  };
  MenuChoice::Choose(L'd', right_click);
  // Nothing has been edited since Hold, so Undo and Redo are gray; the selection enables Cut, Copy
  // and Delete. The list is taken while the menu is open, before Delete changes the text.
  const std::vector<std::pair<std::wstring, bool>> offered = {
      {L"&Undo\tCtrl+Z", false}, {L"&Redo\tCtrl+Y", false}, {L"Cu&t\tCtrl+X", true}, {L"&Copy\tCtrl+C", true},
      {L"&Paste\tCtrl+V", true}, {L"&Delete\tDel", true},   {L"Select &All\tCtrl+A", true}};
  EXPECT_EQ(MenuChoice::offered, offered);
  EXPECT_EQ(Field().Text(), u"one ") << "Delete";

  struct Step {
    wchar_t letter;
    std::u16string after;
  };
  // Each step builds on the one before: undo brings back the "two" just deleted, Select All
  // changes only the selection, Cut then empties the field, and Paste refills it from the
  // clipboard.
  const Step steps[] = {{L'u', u"one two"}, {L'a', u"one two"}, {L't', u""}, {L'p', u"one two"}};
  for (const Step& step : steps) {
    // The Menu key, then Shift+F10: both open it at the caret.
    MenuChoice::Choose(step.letter, [&] { step.letter == L'u' ? Press(field, VK_APPS) : Press(field, VK_F10, true); });
    EXPECT_EQ(Field().Text(), step.after) << static_cast<char>(step.letter);
  }
  // The clipboard held "pasted" before, so this also shows that the cut replaced it.
  EXPECT_EQ(Clipboard(field), u"one two") << "cut, then pasted";
}

// Wine's own input method composes what ImmSetCompositionString hands it and sends the
// field the messages an IME sends.
TEST_F(Win32FieldTest, AnInputMethodsCompositionShowsAtTheCaretAndCommitsAsTyped) {
  const HWND field = FieldWindow();
  Hold(u"ab", 1, 1);
  HIMC context = ImmGetContext(field);
  ASSERT_NE(context, nullptr);
  ImmSetOpenStatus(context, TRUE);
  const auto compose = [&](const wchar_t* text) {
    // The length is in bytes, not characters. Messages are then handled for a while so that the
    // field has caught up before anything is checked.
    ImmSetCompositionStringW(context, SCS_SETSTR, const_cast<wchar_t*>(text),
                             static_cast<DWORD>(std::wcslen(text) * sizeof(wchar_t)), nullptr, 0);
    wintest::HandleMessagesFor(50);
  };
  compose(L"ka");
  // "ka" stands at the caret, between "a" and "b", and so covers 1 to 3 of what is shown.
  EXPECT_EQ(Field().Shown(), u"akab");
  EXPECT_EQ(Field().Text(), u"ab") << "a composition is not the program's text";
  EXPECT_EQ(Field().Composition(), std::make_pair(std::size_t{1}, std::size_t{3}));
  COMPOSITIONFORM placed{};
  ImmGetCompositionWindow(context, &placed);
  EXPECT_EQ(placed.dwStyle, static_cast<DWORD>(CFS_POINT));
  EXPECT_NEAR(placed.ptCurrentPos.x, Field().CharacterBox(Field().Caret()).left, 1) << "the IME's window at the caret";

  ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_COMPLETE, 0);
  wintest::HandleMessagesFor(50);
  EXPECT_EQ(Field().Text(), u"akab");
  EXPECT_EQ(Field().Composition(), std::nullopt);
  compose(L"x");
  ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_CANCEL, 0);
  wintest::HandleMessagesFor(50);
  EXPECT_EQ(Field().Shown(), u"akab") << "cancelled: nothing left";
  // One undo removes the whole "ka". The cancelled "x" came later but left no undo step of its
  // own, or this would not reach the commit.
  Press(field, 'Z', false, true);
  EXPECT_EQ(Field().Text(), u"ab") << "the commit is undone as typing";
  ImmSetOpenStatus(context, FALSE);
  ImmReleaseContext(field, context);
}

// Wine's input method keeps its cursor at the composition's end: where another puts it
// inside, the messages come with a made-up reader of the composition.
TEST_F(Win32FieldTest, TheCaretStandsWhereTheInputMethodPutsItInsideTheComposition) {
  std::u16string composing = u"kan";
  std::u16string result;
  // The reader captures both strings by reference, so changing them below changes what the next
  // message makes the field read.
  Field().SetCompositionReader({.text = [&](HWND, DWORD kind) { return kind == GCS_RESULTSTR ? result : composing; },
                                .cursor = [](HWND) { return std::size_t{1}; }});
  const HWND field = FieldWindow();
  Hold(u"ab", 1, 1);
  SendMessageW(field, WM_IME_STARTCOMPOSITION, 0, 0);
  SendMessageW(field, WM_IME_COMPOSITION, 0, GCS_COMPSTR | GCS_CURSORPOS);
  EXPECT_EQ(Field().Shown(), u"akanb");
  // The composition starts at 1 and the reader's cursor is 1 unit into it, hence 2.
  EXPECT_EQ(Field().Caret(), 2u);
  composing.clear();
  result = u"\u304B\u3093";
  // One message carries both the result and a now empty composition. The two kana replace "kan"
  // after the "a", leaving the caret at 1 + 2 = 3.
  SendMessageW(field, WM_IME_COMPOSITION, 0, GCS_RESULTSTR | GCS_COMPSTR);
  SendMessageW(field, WM_IME_ENDCOMPOSITION, 0, 0);
  EXPECT_EQ(Field().Text(), u"a\u304B\u3093b");
  EXPECT_EQ(Field().Caret(), 3u);
}

// Focused, the field shows the system caret; disabled, it gives the focus on and the caret goes.
TEST_F(Win32FieldTest, TheCaretShowsOnlyWhileTheFieldHasTheFocus) {
  // Asks the system which window of this thread owns the caret. The zeroed structure gives null if
  // there is none, and cbSize must be set before the call.
  const auto caret_window = [] {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetCurrentThreadId(), &info);
    return info.hwndCaret;
  };
  EXPECT_EQ(caret_window(), FieldWindow());
  edit_->SetEnabled(false);
  EXPECT_NE(caret_window(), FieldWindow());
  edit_->SetEnabled(true);
  // The focus is set again explicitly, as it moved away when the field was disabled.
  SetFocus(FieldWindow());
  EXPECT_EQ(caret_window(), FieldWindow());
}

// Other programs read and write the field as an EDIT.
TEST_F(Win32FieldTest, OtherProgramsReadAndWriteItAsAnEdit) {
  const HWND field = FieldWindow();
  SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"x \U0001F600 y"));
  EXPECT_EQ(Field().Text(), u"x \U0001F600 y");
  EXPECT_EQ(Field().Caret(), 0u) << "as an EDIT: the caret at the start";
  // x, space, two units for the emoji, space and y make 6.
  EXPECT_EQ(SendMessageW(field, WM_GETTEXTLENGTH, 0, 0), 6);
  wchar_t text[4] = {};
  // The buffer size of 4 counts the terminator, so 3 units fit and the cut falls inside the
  // surrogate pair, keeping its first half.
  EXPECT_EQ(SendMessageW(field, WM_GETTEXT, 4, reinterpret_cast<LPARAM>(text)), 3);
  EXPECT_STREQ(text, L"x \xD83D");
  // 2 to 4 is exactly the emoji's pair.
  SendMessageW(field, EM_SETSEL, 2, 4);
  DWORD start = 0, end = 0;
  SendMessageW(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 2u);
  EXPECT_EQ(end, 4u);
  // The widget gives its text as UTF-8, where the pair becomes four bytes.
  EXPECT_EQ(edit_->Text(), "x \xF0\x9F\x98\x80 y");
}

}  // namespace
