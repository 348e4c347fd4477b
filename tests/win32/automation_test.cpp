// The pane's UI Automation provider, called in this process as UI Automation calls it on
// a client's behalf: Wine 8 serves the provider's properties to other processes
// (program_test.cpp reads them from there) but has neither the Text pattern nor events for
// a client, so the patterns, ranges and events are driven here, on the provider the
// pane's window hands out. The widget set is given UI Automation's functions with a
// test's in front (WatchedAutomation): they keep the provider handed out, count the
// events and say whether a client listens.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/win32/memo_window.h"
#include "tests/win32/msaa_client.h"
#include "tests/win32/user_input.h"
#include "widgetsets/pane/screen_reader.h"
#include "widgetsets/win32/win32_memo.h"
#include "widgetsets/win32/pane/win32_uia.h"
#include "widgetsets/win32/win32_widgetset.h"
// After win32_api.h, which takes back the macro that would rename CreateWindow.
#include <oleacc.h>

namespace {

using win32set::uia::ITextProvider2;
using win32set::uia::ITextRangeProvider;
using win32set::uia::IValueProvider;
using win32set::uia::TextUnit;
namespace uia = win32set::uia;

// A reference released when it goes.
template <typename T>
class Held {
 public:
  Held() = default;
  // Takes over the caller's reference without an AddRef, so the pointer passed in must come with a
  // reference to give away.
  explicit Held(T* object) : object_(object) {}
  ~Held() {
    if (object_) object_->Release();
  }
  // Not copyable, as two holders of one reference would both release it.
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  T* operator->() const { return object_; }
  // Lends the pointer. The reference stays here, so the caller must not release it.
  T* get() const { return object_; }
  // For COM calls that return an object through a pointer argument. Whatever is held is
  // overwritten without a release, so use it only while this is empty.
  T** out() { return &object_; }

 private:
  T* object_ = nullptr;
};

// Copies a BSTR and frees it, so the caller must not use it afterwards. The length comes from
// SysStringLen, which keeps embedded NULs. A null BSTR stands for the empty string, and
// SysFreeString accepts it.
std::u16string Take(BSTR text) {
  std::u16string taken = text != nullptr ? std::u16string(reinterpret_cast<const char16_t*>(text), SysStringLen(text)) : u"";
  SysFreeString(text);
  return taken;
}

// The range's text, where -1 asks for all of it. With text starting as null, a failed call that
// writes nothing reads as empty besides being reported.
std::u16string TextOf(ITextRangeProvider* range, int max_length = -1) {
  BSTR text = nullptr;
  EXPECT_EQ(range->GetText(max_length, &text), S_OK);
  return Take(text);
}

// The ranges of an array UI Automation is given, each with a reference of its own.
std::vector<ITextRangeProvider*> Ranges(SAFEARRAY* array) {
  std::vector<ITextRangeProvider*> ranges;
  if (array == nullptr) return ranges;
  // These starting bounds describe an empty array, so the loop does not run if the bounds cannot
  // be read.
  LONG low = 0, high = -1;
  SafeArrayGetLBound(array, 1, &low);
  SafeArrayGetUBound(array, 1, &high);
  for (LONG i = low; i <= high; ++i) {
    IUnknown* object = nullptr;
    // SafeArrayGetElement adds a reference to the object it copies out, and QueryInterface adds
    // another for the range. The first is released at once and the second goes to the caller, so
    // the ranges outlive the array destroyed below. The caller must release each one.
    SafeArrayGetElement(array, &i, &object);
    void* range = nullptr;
    object->QueryInterface(uia::kTextRangeProviderId, &range);
    object->Release();
    ranges.push_back(static_cast<ITextRangeProvider*>(range));
  }
  SafeArrayDestroy(array);
  return ranges;
}

// The array is a flat list of doubles, four to a box: left, top, width and height. They become a
// RECT by adding the sizes to the corner, so 10, 20, 30, 5 gives left 10, top 20, right 40, bottom
// 25. A null array gives no boxes.
std::vector<RECT> Boxes(ITextRangeProvider* range) {
  SAFEARRAY* array = nullptr;
  EXPECT_EQ(range->GetBoundingRectangles(&array), S_OK);
  std::vector<RECT> boxes;
  if (array == nullptr) return boxes;
  LONG low = 0, high = -1;
  SafeArrayGetLBound(array, 1, &low);
  SafeArrayGetUBound(array, 1, &high);
  // The bound i + 3 keeps the inner loop inside the array even if its length is not a multiple of
  // four.
  for (LONG i = low; i + 3 <= high; i += 4) {
    double value[4];
    for (LONG k = 0; k < 4; ++k) {
      LONG index = i + k;
      SafeArrayGetElement(array, &index, &value[k]);
    }
    boxes.push_back({static_cast<LONG>(value[0]), static_cast<LONG>(value[1]), static_cast<LONG>(value[0] + value[2]),
                     static_cast<LONG>(value[1] + value[3])});
  }
  SafeArrayDestroy(array);
  return boxes;
}

// The first match of the text in the range, or null.
ITextRangeProvider* Find(ITextRangeProvider* range, const wchar_t* text, bool backward, bool ignore_case) {
  // FindText takes a BSTR, which carries its length in front of the characters, so a plain wide
  // literal will not do. No match is still S_OK with found left null. A match comes with a
  // reference the caller must release.
  BSTR wanted = SysAllocString(text);
  ITextRangeProvider* found = nullptr;
  EXPECT_EQ(range->FindText(wanted, backward, ignore_case, &found), S_OK);
  SysFreeString(wanted);
  return found;
}

// Handles this thread's messages for a while.
void Pump(DWORD milliseconds) { wintest::HandleMessagesFor(milliseconds); }

// Handles this thread's messages until screen readers have been told all the pane holds
// (five seconds at most).
void UntilTold(const win32set::Win32Pane& pane) {
  for (int waited = 0; waited < 5000 && pane.ToldText().size() != pane.Text().size(); waited += 5) Pump(5);
}

// UI Automation's functions as the tests give them to the widget set: the system's, but
// the last provider handed out for WM_GETOBJECT kept (with a reference), the events
// counted and not raised, and a client said to listen or not.
struct WatchedAutomation {
  static inline IRawElementProviderSimple* handed = nullptr;
  static inline bool listening = false;
  static inline int text_changed = 0;
  static inline int selection_changed = 0;

  // Null without UIAutomationCore.dll.
  static const uia::Functions* Functions() {
    static const uia::Functions functions = [] {
      uia::Functions watched = uia::Uia() != nullptr ? *uia::Uia() : uia::Functions{};
      watched.ReturnRawElementProvider = &Return;
      watched.ClientsAreListening = &Listening;
      watched.RaiseAutomationEvent = &Raise;
      return watched;
    }();
    return uia::Uia() != nullptr ? &functions : nullptr;
  }
  static void Reset() {
    Forget();
    listening = false;
    text_changed = 0;
    selection_changed = 0;
  }
  // The provider last handed out, with its reference, or null.
  static IRawElementProviderSimple* Take() { return std::exchange(handed, nullptr); }
  static void Forget() {
    if (IRawElementProviderSimple* kept = Take()) kept->Release();
  }

  static LRESULT WINAPI Return(HWND hwnd, WPARAM wparam, LPARAM lparam, IRawElementProviderSimple* provider) {
    if (provider != nullptr) {
      Forget();
      provider->AddRef();
      handed = provider;
    }
    return uia::Uia()->ReturnRawElementProvider(hwnd, wparam, lparam, provider);
  }
  static BOOL WINAPI Listening() { return listening; }
  static HRESULT WINAPI Raise(IRawElementProviderSimple* element, EVENTID event) {
    if (event == uia::kTextChangedEvent) ++text_changed;
    if (event == uia::kTextSelectionChangedEvent) ++selection_changed;
    if (heard != nullptr) heard->push_back({event, DocumentText(element)});
    return S_OK;
  }

  // An event raised, and the document's text a client reads back as it comes.
  struct Heard {
    EVENTID event;
    std::u16string text;
    bool operator==(const Heard&) const = default;
  };
  static inline std::vector<Heard>* heard = nullptr;  // null: not recorded

  static std::u16string DocumentText(IRawElementProviderSimple* element) {
    IUnknown* pattern = nullptr;
    if (element->GetPatternProvider(uia::kTextPattern, &pattern) != S_OK || pattern == nullptr) return u"(no text)";
    void* text = nullptr;
    pattern->QueryInterface(uia::kTextProviderId, &text);
    pattern->Release();
    Held<uia::ITextProvider> provider(static_cast<uia::ITextProvider*>(text));
    Held<ITextRangeProvider> document;
    if (provider.get() == nullptr || provider->get_DocumentRange(document.out()) != S_OK) return u"(no range)";
    return TextOf(document.get());
  }
};

// A window of ours (the pane's or the field's fixture) whose UI Automation is watched.
template <typename Window>
class WatchedWindowTest : public Window {
 protected:
  WatchedWindowTest() : Window(WatchedAutomation::Functions()) {}

  void SetUp() override {
    ASSERT_NE(uia::Uia(), nullptr) << "UIAutomationCore.dll is there under Wine";
    WatchedAutomation::Reset();
    Window::SetUp();
  }
  void TearDown() override { WatchedAutomation::Forget(); }

  // The window that serves UI Automation.
  virtual HWND Served() = 0;
  // The provider the window hands UI Automation, kept until the test ends.
  IRawElementProviderSimple* Element() {
    if (element_.get() == nullptr) {
      SendMessageW(Served(), WM_GETOBJECT, 0, static_cast<LPARAM>(uia::kRootObjectId));
      *element_.out() = WatchedAutomation::Take();
    }
    return element_.get();
  }
  // One of the element's patterns (a reference for the caller).
  template <typename Pattern>
  Pattern* PatternOf(PATTERNID id, const GUID& interface_id) {
    IUnknown* pattern = nullptr;
    EXPECT_EQ(Element()->GetPatternProvider(id, &pattern), S_OK);
    void* found = nullptr;
    if (pattern) pattern->QueryInterface(interface_id, &found);
    if (pattern) pattern->Release();
    return static_cast<Pattern*>(found);
  }

  Held<IRawElementProviderSimple> element_;
};

class PaneAutomationTest : public WatchedWindowTest<win32test::MemoWindowTest> {
 protected:
  void SetUp() override {
    WatchedWindowTest::SetUp();
    if (HasFatalFailure()) return;
    memo_->SetWordWrap(false);
  }
  HWND Served() override { return memo_->Handle(); }

  void SetText(const std::u16string& text) { Pane().SetText(text); }

  // The element's Text pattern (a reference for the caller).
  ITextProvider2* Text() { return PatternOf<ITextProvider2>(uia::kTextPattern, uia::kTextProvider2Id); }
  ITextRangeProvider* Document() {
    Held<ITextProvider2> text(Text());
    ITextRangeProvider* range = nullptr;
    EXPECT_EQ(text->get_DocumentRange(&range), S_OK);
    return range;
  }
  // An empty range at the offset: the caret's, put there.
  ITextRangeProvider* At(std::size_t offset) {
    Pane().SetSelection(offset, offset);
    Held<ITextProvider2> text(Text());
    BOOL active = FALSE;
    ITextRangeProvider* range = nullptr;
    EXPECT_EQ(text->GetCaretRange(&active, &range), S_OK);
    return range;
  }
  // Where a range starts: the length of the text before it.
  std::size_t StartOf(ITextRangeProvider* range) {
    Held<ITextRangeProvider> before(Document());
    EXPECT_EQ(before->MoveEndpointByRange(uia::TextPatternRangeEndpoint_End, range, uia::TextPatternRangeEndpoint_Start),
              S_OK);
    return TextOf(before.get()).size();
  }
};

// A flag, a thumb with its skin tone, "e" with a combining accent, "\r\n", two Arabic words.
const std::u16string kHardText =
    u"\U0001F1EB\U0001F1F7 \U0001F44D\U0001F3FD e\u0301\r\n\u0645\u0631\u062D\u0628\u0627 \u0628\u0643\u0645 end";

TEST_F(PaneAutomationTest, RangesExpandAndMoveByWholeCharactersWordsLinesAndParagraphs) {
  SetText(kHardText);
  struct Expansion {
    std::size_t offset;
    TextUnit unit;
    std::u16string text;
  };
  for (const Expansion& c : std::vector<Expansion>{
           {2, uia::TextUnit_Character, u"\U0001F1EB\U0001F1F7"},
           {6, uia::TextUnit_Character, u"\U0001F44D\U0001F3FD"},
           {11, uia::TextUnit_Character, u"e\u0301"},
           {13, uia::TextUnit_Character, u"\r\n"},
           {1, uia::TextUnit_Word, u"\U0001F1EB\U0001F1F7 "},
           {16, uia::TextUnit_Word, u"\u0645\u0631\u062D\u0628\u0627 "},
           {27, uia::TextUnit_Word, u"end"},
           {3, uia::TextUnit_Line, kHardText.substr(0, 14)},
           {27, uia::TextUnit_Line, kHardText.substr(14)},
           {20, uia::TextUnit_Paragraph, kHardText.substr(14)},
           {5, uia::TextUnit_Format, kHardText},
           {5, uia::TextUnit_Page, kHardText},
           {5, uia::TextUnit_Document, kHardText},
       }) {
    SCOPED_TRACE(testing::Message() << "expand at " << c.offset << " by unit " << c.unit);
    Held<ITextRangeProvider> range(At(c.offset));
    ASSERT_EQ(range->ExpandToEnclosingUnit(c.unit), S_OK);
    EXPECT_EQ(TextOf(range.get()), c.text);
  }

  struct Motion {
    std::size_t offset;
    TextUnit unit;
    int count;
    int moved;
    std::size_t start;  // where the range starts after
  };
  for (const Motion& c : std::vector<Motion>{
           {0, uia::TextUnit_Character, 3, 3, 9},   // the flag, a space, the thumb
           {14, uia::TextUnit_Character, -1, -1, 12},  // "\r\n" at once
           {11, uia::TextUnit_Character, 1, 1, 12},  // from inside "e" + accent, past the accent
           {12, uia::TextUnit_Character, -1, -1, 10},  // back over "e" + accent whole
           {9, uia::TextUnit_Character, -1, -1, 5},    // back over the thumb with its skin tone
           {4, uia::TextUnit_Character, -1, -1, 0},    // back over the flag
           {27, uia::TextUnit_Word, -2, -2, 20},
           {14, uia::TextUnit_Word, -1, -1, 12},
           {0, uia::TextUnit_Line, 5, 2, 27},
           {27, uia::TextUnit_Document, -3, -1, 0},
       }) {
    SCOPED_TRACE(testing::Message() << "move from " << c.offset << " by " << c.count << " of unit " << c.unit);
    Held<ITextRangeProvider> range(At(c.offset));
    int moved = 0;
    ASSERT_EQ(range->Move(c.unit, c.count, &moved), S_OK);
    EXPECT_EQ(moved, c.moved);
    EXPECT_EQ(StartOf(range.get()), c.start);
    EXPECT_EQ(TextOf(range.get()), u"") << "an empty range stays empty";
  }

  // A range of a unit moves as a unit: word by word, line by line, never past the last.
  Held<ITextRangeProvider> word(At(1));
  word->ExpandToEnclosingUnit(uia::TextUnit_Word);
  int moved = 0;
  ASSERT_EQ(word->Move(uia::TextUnit_Word, 2, &moved), S_OK);
  EXPECT_EQ(moved, 2);
  EXPECT_EQ(TextOf(word.get()), u"e\u0301");
  Held<ITextRangeProvider> line(At(0));
  line->ExpandToEnclosingUnit(uia::TextUnit_Line);
  line->Move(uia::TextUnit_Line, 1, &moved);
  EXPECT_EQ(moved, 1);
  EXPECT_EQ(TextOf(line.get()), kHardText.substr(14));
  line->Move(uia::TextUnit_Line, 1, &moved);
  EXPECT_EQ(moved, 0) << "the last line";

  // One end moved by characters: the other stays, and follows where it is crossed.
  Held<ITextRangeProvider> stretch(At(0));
  stretch->MoveEndpointByUnit(uia::TextPatternRangeEndpoint_End, uia::TextUnit_Character, 2, &moved);
  EXPECT_EQ(TextOf(stretch.get()), u"\U0001F1EB\U0001F1F7 ");
  stretch->MoveEndpointByUnit(uia::TextPatternRangeEndpoint_Start, uia::TextUnit_Word, 2, &moved);
  EXPECT_EQ(moved, 2);
  EXPECT_EQ(TextOf(stretch.get()), u"");
  EXPECT_EQ(StartOf(stretch.get()), 10u);
}

TEST_F(PaneAutomationTest, ARangeHeldAcrossGrowthAndCleanReadsOnlyWhatIsThere) {
  SetText(u"Hello");
  Held<ITextRangeProvider> hello(Document());
  memo_->AppendText(" world");
  Held<ITextRangeProvider> untold(Document());
  EXPECT_EQ(TextOf(untold.get()), u"Hello") << "the text as told, until the batch";
  UntilTold(Pane());
  EXPECT_EQ(TextOf(hello.get()), u"Hello") << "a range keeps its ends as the text grows";
  Held<ITextRangeProvider> world(Document());
  int moved = 0;
  world->MoveEndpointByUnit(uia::TextPatternRangeEndpoint_Start, uia::TextUnit_Word, 1, &moved);
  EXPECT_EQ(TextOf(world.get()), u"world");

  memo_->SetText("");  // Clean
  EXPECT_EQ(TextOf(hello.get()), u"");
  Held<ITextRangeProvider> empty(Document());
  int order = 1;
  EXPECT_EQ(hello->CompareEndpoints(uia::TextPatternRangeEndpoint_End, empty.get(), uia::TextPatternRangeEndpoint_End,
                                    &order),
            S_OK);
  EXPECT_EQ(order, 0) << "clamped to the empty text";
  EXPECT_EQ(hello->ExpandToEnclosingUnit(uia::TextUnit_Word), S_OK);
  EXPECT_EQ(hello->Move(uia::TextUnit_Character, -1, &moved), S_OK);
  EXPECT_EQ(moved, 0);

  memo_->AppendText("Hi");
  UntilTold(Pane());
  EXPECT_EQ(TextOf(world.get()), u"") << "ends past the new text stay at its end";
  EXPECT_EQ(world->Move(uia::TextUnit_Character, -1, &moved), S_OK);
  EXPECT_EQ(moved, -1);
  EXPECT_EQ(StartOf(world.get()), 1u);
  EXPECT_TRUE(Boxes(world.get()).size() <= 1);
}

TEST_F(PaneAutomationTest, GetTextStopsAtTheLengthAskedAndNeverSplitsASurrogatePair) {
  // The emoji takes two units, 1 and 2, so the text is four units long. A limit of 2 would cut the
  // pair in half and gives only "a", while 3 takes in the whole pair.
  SetText(u"a\U0001F600b");
  Held<ITextRangeProvider> all(Document());
  EXPECT_EQ(TextOf(all.get(), -1), u"a\U0001F600b");
  EXPECT_EQ(TextOf(all.get(), 0), u"");
  EXPECT_EQ(TextOf(all.get(), 2), u"a");
  EXPECT_EQ(TextOf(all.get(), 3), u"a\U0001F600");
  EXPECT_EQ(TextOf(all.get(), 100), u"a\U0001F600b");
  BSTR text = nullptr;
  // Of the negative lengths only -1 has a meaning, "no limit". Others are refused.
  EXPECT_EQ(all->GetText(-2, &text), E_INVALIDARG);
}

TEST_F(PaneAutomationTest, BoundingRectanglesCoverTheRowsInViewOnTheScreen) {
  SetText(u"one two\r\nthree");
  RECT pane;
  GetWindowRect(memo_->Handle(), &pane);
  Held<ITextRangeProvider> all(Document());
  const std::vector<RECT> rows = Boxes(all.get());
  ASSERT_EQ(rows.size(), 2u) << "one a row";
  for (const RECT& row : rows) {
    EXPECT_GT(row.right, row.left);
    EXPECT_GT(row.bottom, row.top);
    EXPECT_GE(row.left, pane.left);
    EXPECT_LE(row.right, pane.right);
    EXPECT_GE(row.top, pane.top);
    EXPECT_LE(row.bottom, pane.bottom);
  }
  EXPECT_LE(rows[0].bottom, rows[1].top);
  Held<ITextProvider2> text(Text());
  Held<ITextRangeProvider> found(Find(all.get(), L"TWO", false, true));
  ASSERT_NE(found.get(), nullptr);
  EXPECT_EQ(TextOf(found.get()), u"two");
  const std::vector<RECT> word = Boxes(found.get());
  ASSERT_EQ(word.size(), 1u);
  EXPECT_GT(word[0].left, rows[0].left) << "the word alone, right of the line's start";
  EXPECT_LT(word[0].right - word[0].left, rows[0].right - rows[0].left);
  Held<ITextRangeProvider> caret(At(3));
  ASSERT_EQ(Boxes(caret.get()).size(), 1u) << "an empty range: the caret's place";

  // The first row scrolled out of view has no box, and the rows in view are the ones read.
  std::u16string many;
  for (int i = 0; i < 200; ++i) many += u"line " + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + u"\r\n";
  SetText(many);
  Held<ITextRangeProvider> first(At(0));
  first->ExpandToEnclosingUnit(uia::TextUnit_Line);
  Pane().SetSelection(many.size(), many.size());
  Pane().ShowCaret();
  EXPECT_TRUE(Boxes(first.get()).empty());
  SAFEARRAY* visible = nullptr;
  ASSERT_EQ(text->GetVisibleRanges(&visible), S_OK);
  std::vector<ITextRangeProvider*> ranges = Ranges(visible);
  ASSERT_EQ(ranges.size(), 1u);
  const std::u16string shown = TextOf(ranges[0]);
  EXPECT_GT(shown.size(), 0u);
  EXPECT_LT(shown.size(), many.size() / 4);
  EXPECT_EQ(many.substr(many.size() - shown.size()), shown) << "the last rows, to the end";
  for (ITextRangeProvider* range : ranges) range->Release();
}

TEST_F(PaneAutomationTest, TheSelectionAndTheCaretAreThePanesBothWays) {
  SetText(u"one two three");
  // The anchor is 4 and the caret 7, so the caret range read below must be empty and start at 7,
  // the moving end of the selection.
  Pane().SetSelection(4, 7);
  Held<ITextProvider2> text(Text());
  SAFEARRAY* selection = nullptr;
  ASSERT_EQ(text->GetSelection(&selection), S_OK);
  std::vector<ITextRangeProvider*> ranges = Ranges(selection);
  ASSERT_EQ(ranges.size(), 1u);
  EXPECT_EQ(TextOf(ranges[0]), u"two");
  ranges[0]->Release();
  BOOL active = TRUE;
  Held<ITextRangeProvider> caret;
  ASSERT_EQ(text->GetCaretRange(&active, caret.out()), S_OK);
  EXPECT_EQ(StartOf(caret.get()), 7u);
  EXPECT_EQ(TextOf(caret.get()), u"");

  Held<ITextRangeProvider> all(Document());
  // The temporary holder lives to the end of the statement, so a match found by mistake would
  // still be released.
  EXPECT_EQ(Held<ITextRangeProvider>(Find(all.get(), L"THREE", false, false)).get(), nullptr) << "case kept";
  Held<ITextRangeProvider> three(Find(all.get(), L"three", true, false));
  ASSERT_NE(three.get(), nullptr);
  ASSERT_EQ(three->Select(), S_OK);
  // Selecting through the range sets the pane's own selection, with the anchor at the start of
  // "three" and the caret at its end.
  EXPECT_EQ(Pane().Anchor(), 8u);
  EXPECT_EQ(Pane().Caret(), 13u);
  EXPECT_EQ(three->AddToSelection(), uia::kInvalidOperation) << "one selection only";

  // A point on the screen: the boundary nearest to it.
  const RECT box = Pane().CharacterBox(5);
  // One pixel in from the left edge is nearer to the boundary before character 5 than to the one
  // after it, so the expected offset is 5 and not 6.
  POINT middle{box.left + 1, (box.top + box.bottom) / 2};
  // The character box is in client coordinates, while RangeFromPoint expects a point on the
  // screen.
  ClientToScreen(memo_->Handle(), &middle);
  Held<ITextRangeProvider> at;
  ASSERT_EQ(text->RangeFromPoint({static_cast<double>(middle.x), static_cast<double>(middle.y)}, at.out()), S_OK);
  EXPECT_EQ(StartOf(at.get()), 5u);
  Held<ITextRangeProvider> none;
  // The text has no embedded child elements, so even the pane's own element is refused as a child.
  EXPECT_EQ(text->RangeFromChild(Element(), none.out()), E_INVALIDARG);
}

TEST_F(PaneAutomationTest, TheTextIsReadOnlyBoldAndLime) {
  SetText(u"Hi");
  Held<ITextRangeProvider> all(Document());
  VARIANT value;
  ASSERT_EQ(all->GetAttributeValue(uia::kIsReadOnlyAttribute, &value), S_OK);
  EXPECT_EQ(value.vt, VT_BOOL);
  EXPECT_EQ(value.boolVal, VARIANT_TRUE);
  ASSERT_EQ(all->GetAttributeValue(uia::kFontWeightAttribute, &value), S_OK);
  EXPECT_EQ(value.vt, VT_I4);
  EXPECT_EQ(value.lVal, FW_BOLD);
  ASSERT_EQ(all->GetAttributeValue(uia::kForegroundColorAttribute, &value), S_OK);
  EXPECT_EQ(value.vt, VT_I4);
  EXPECT_EQ(static_cast<COLORREF>(value.lVal), RGB(0, 255, 0));
  ASSERT_EQ(all->GetAttributeValue(40005 /* font name */, &value), S_OK);
  EXPECT_EQ(value.vt, VT_UNKNOWN) << "UI Automation's value for \"not supported\"";
  // The "not supported" value is an object with a reference to release. The values read before it
  // are plain numbers and own nothing.
  VariantClear(&value);

  VARIANT bold;
  VariantInit(&bold);
  bold.vt = VT_I4;
  bold.lVal = FW_BOLD;
  Held<ITextRangeProvider> found;
  // All the text has one format, so a search for bold finds the whole of it, and the search for
  // normal weight further down succeeds with a null range.
  ASSERT_EQ(all->FindAttribute(uia::kFontWeightAttribute, bold, FALSE, found.out()), S_OK);
  ASSERT_NE(found.get(), nullptr);
  EXPECT_EQ(TextOf(found.get()), u"Hi");
  bold.lVal = FW_NORMAL;
  Held<ITextRangeProvider> not_found;
  ASSERT_EQ(all->FindAttribute(uia::kFontWeightAttribute, bold, FALSE, not_found.out()), S_OK);
  EXPECT_EQ(not_found.get(), nullptr);
  SAFEARRAY* children = nullptr;
  ASSERT_EQ(all->GetChildren(&children), S_OK);
  EXPECT_TRUE(Ranges(children).empty());
}

// The element beside MSAA's object: a read-only document with the text as its value, named
// "Output" (never by its text); and every object a client keeps answers "gone" once
// the pane is.
TEST_F(PaneAutomationTest, ThePaneServesItsElementBesideMsaaAndAnswersGoneOnceItIs) {
  SetText(u"Hello");
  EXPECT_NE(SendMessageW(memo_->Handle(), WM_GETOBJECT, 0, static_cast<LPARAM>(uia::kRootObjectId)), 0);
  EXPECT_EQ(wintest::ReadAccessible(memo_->Handle()).role, ROLE_SYSTEM_TEXT) << "MSAA as before";

  IRawElementProviderSimple* element = Element();
  ASSERT_NE(element, nullptr);
  VARIANT value;
  ASSERT_EQ(element->GetPropertyValue(uia::kControlTypeProperty, &value), S_OK);
  EXPECT_EQ(value.lVal, uia::kDocumentControlType);
  ASSERT_EQ(element->GetPropertyValue(uia::kAutomationIdProperty, &value), S_OK);
  EXPECT_EQ(Take(value.bstrVal), u"Memo1");
  ASSERT_EQ(element->GetPropertyValue(uia::kNameProperty, &value), S_OK);
  EXPECT_EQ(Take(value.bstrVal), u"Output");
  ASSERT_EQ(element->GetPropertyValue(uia::kIsKeyboardFocusableProperty, &value), S_OK);
  EXPECT_EQ(value.boolVal, VARIANT_TRUE);
  Held<IRawElementProviderSimple> host;
  EXPECT_EQ(element->get_HostRawElementProvider(host.out()), S_OK);
  EXPECT_NE(host.get(), nullptr);

  IUnknown* pattern = nullptr;
  ASSERT_EQ(element->GetPatternProvider(uia::kValuePattern, &pattern), S_OK);
  void* raw = nullptr;
  ASSERT_EQ(pattern->QueryInterface(uia::kValueProviderId, &raw), S_OK);
  pattern->Release();
  Held<IValueProvider> text_value(static_cast<IValueProvider*>(raw));
  BSTR text = nullptr;
  ASSERT_EQ(text_value->get_Value(&text), S_OK);
  EXPECT_EQ(Take(text), u"Hello");
  BOOL read_only = FALSE;
  EXPECT_EQ(text_value->get_IsReadOnly(&read_only), S_OK);
  EXPECT_TRUE(read_only);
  EXPECT_EQ(text_value->SetValue(L"changed"), E_ACCESSDENIED);

  Held<ITextProvider2> text_pattern(Text());
  Held<ITextRangeProvider> range(Document());
  memo_.reset();
  EXPECT_EQ(element->GetPropertyValue(uia::kControlTypeProperty, &value), uia::kElementNotAvailable);
  EXPECT_EQ(range->GetText(-1, &text), uia::kElementNotAvailable);
  int moved = 0;
  EXPECT_EQ(range->Move(uia::TextUnit_Word, 1, &moved), uia::kElementNotAvailable);
  Held<ITextRangeProvider> none;
  EXPECT_EQ(text_pattern->get_DocumentRange(none.out()), uia::kElementNotAvailable);
  EXPECT_EQ(text_value->get_Value(&text), uia::kElementNotAvailable);
}

// A tick as the memo writes it: the character appended, the caret put behind it and shown.
void Tick(win32set::Win32Memo& memo, const std::string& character) {
  memo.AppendText(character);
  memo.SetCaret(static_cast<std::size_t>(-1));  // the end, clamped
}

// Records the events raised while it lives, a client said to listen.
struct Recording {
  Recording() {
    WatchedAutomation::listening = true;
    WatchedAutomation::heard = &heard;
  }
  ~Recording() {
    WatchedAutomation::heard = nullptr;
    WatchedAutomation::listening = false;
  }
  std::vector<WatchedAutomation::Heard> heard;
};

// The writes of one pass of the message loop raise one TextChanged and one
// TextSelectionChanged, once the pass is done, and Clean its own at once; only while a
// client listens.
TEST_F(PaneAutomationTest, TheWritesOfAPassRaiseTextChangedOnceWhileAClientListens) {
  for (const char* tail : {"a", "b"}) Tick(*memo_, tail);
  Pump(3 * pane::kReaderBatchMs);
  EXPECT_EQ(WatchedAutomation::text_changed, 0) << "nobody listens";

  Recording recording;
  for (const char* tail : {"c", "\xC3\xA9", " "}) Tick(*memo_, tail);
  EXPECT_TRUE(recording.heard.empty()) << "nothing while the pass that wrote runs";
  Pump(3 * pane::kReaderBatchMs);
  EXPECT_EQ(recording.heard, (std::vector<WatchedAutomation::Heard>{{uia::kTextChangedEvent, u"abc\u00E9 "},
                                                                    {uia::kTextSelectionChangedEvent, u"abc\u00E9 "}}));
  recording.heard.clear();
  memo_->SetText("");
  EXPECT_EQ(recording.heard, (std::vector<WatchedAutomation::Heard>{{uia::kTextChangedEvent, u""}})) << "Clean, at once";
  memo_.reset();
}

// A run at 1 ms: TextChanged at most once a period, the document read as each comes a
// longer start of the run, the last all of it, and between two the document as of the
// last; a TextSelectionChanged with each, for the caret behind it.
TEST_F(PaneAutomationTest, ARunRaisesItsEventsInBatches) {
  const std::string characters[] = {"a", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", " ", "e\xCC\x81",
                                    "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7", "\r\n"};
  constexpr int kTicks = 600;
  Recording recording;
  std::u16string run;
  int read_ahead = 0;  // ticks at which the document held more than the last TextChanged told
  const auto start = std::chrono::steady_clock::now();
  for (int tick = 0; tick < kTicks; ++tick) {
    std::u16string told;
    for (const auto& heard : recording.heard) {
      if (heard.event == uia::kTextChangedEvent) told = heard.text;
    }
    Held<ITextRangeProvider> document(Document());
    if (TextOf(document.get()) != told) ++read_ahead;
    const std::string& character = characters[static_cast<std::size_t>(tick) % std::size(characters)];
    const std::wstring wide = win32set::Widen(character);
    run += std::u16string(wide.begin(), wide.end());
    Tick(*memo_, character);
    Pump(1);
  }
  const auto heard_all = [&] {
    return !recording.heard.empty() && recording.heard.back().text == run;
  };
  for (int waited = 0; waited < 10000 && !heard_all(); waited += 10) Pump(10);
  const double elapsed_ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  ASSERT_TRUE(heard_all());
  EXPECT_EQ(read_ahead, 0);

  std::u16string told;
  int batches = 0;
  for (std::size_t e = 0; e < recording.heard.size(); ++e) {
    const auto& heard = recording.heard[e];
    ASSERT_EQ(heard.event, uia::kTextChangedEvent) << "event " << e;
    EXPECT_GT(heard.text.size(), told.size());
    EXPECT_EQ(run.substr(0, heard.text.size()), heard.text) << "the run's start, in order";
    told = heard.text;
    ++batches;
    ASSERT_LT(++e, recording.heard.size());
    EXPECT_EQ(recording.heard[e], (WatchedAutomation::Heard{uia::kTextSelectionChangedEvent, told}));
  }
  EXPECT_LE(batches, elapsed_ms / (0.9 * pane::kReaderBatchMs) + 2) << "in " << elapsed_ms << " ms";
  EXPECT_LT(batches, kTicks / 4) << "batches, not ticks";
  memo_.reset();
}

// Whatever the user or a client does to the pane is told at once, after what was waiting
// for the next batch; a text replaced drops what waited.
// A timer's listener for a timer that is gone before it could tick.
class NoTicks final : public toolkit::TimerListener {
  void OnTick() override {}
  void OnFailed() override {}
};

TEST_F(PaneAutomationTest, WhatWaitsIsToldFirst) {
  HWND elsewhere = CreateWindowExW(0, L"BUTTON", L"Elsewhere", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 8, 150, 80, 24,
                                   GetParent(memo_->Handle()), nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(elsewhere, nullptr);
  using H = WatchedAutomation::Heard;
  const H written{uia::kTextChangedEvent, u"abcdef"};
  const H moved{uia::kTextSelectionChangedEvent, u"abcdef"};
  struct Case {
    const char* what;
    std::function<void()> act;  // while "def" waits to be told
    std::vector<H> heard;       // as soon as it has acted
  };
  const Case cases[] = {
      {"a key", [&] { SendMessageW(memo_->Handle(), WM_KEYDOWN, VK_LEFT, 1); }, {written, moved}},
      {"the focus leaving", [&] { SetFocus(elsewhere); }, {written, moved}},
      {"a client selecting",
       [&] {
         Held<ITextRangeProvider> range(Document());
         range->Select();
       },
       {written, moved}},
      {"the text replaced", [&] { memo_->SetText("xy"); }, {{uia::kTextChangedEvent, u"xy"}}},
      {"the run's timer gone (Stop, or the text done)",
       [&] {
         NoTicks listener;
         widgets_.CreateTimer(60000, listener).reset();
       },
       {written, moved}},
  };
  Recording recording;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetFocus(memo_->Handle());
    SetText(u"abc");
    Pane().SetSelection(3, 3);
    recording.heard.clear();
    for (const char* character : {"d", "e", "f"}) Tick(*memo_, character);
    Held<ITextRangeProvider> document(Document());
    EXPECT_EQ(TextOf(document.get()), u"abc") << "read as told";
    c.act();
    EXPECT_EQ(recording.heard, c.heard);
    Pump(3 * pane::kReaderBatchMs);
    EXPECT_EQ(recording.heard, c.heard) << "nothing left to tell";
  }
  DestroyWindow(elsewhere);
}

// Without UIAutomationCore.dll the pane serves no provider, and UI Automation reads it
// through MSAA's proxy.
class PaneWithoutAutomationTest : public win32test::MemoWindowTest {
 protected:
  PaneWithoutAutomationTest() : MemoWindowTest(nullptr) {}
};

TEST_F(PaneWithoutAutomationTest, ThePaneServesMsaaAlone) {
  Pane().SetText(u"Hello");
  EXPECT_EQ(SendMessageW(memo_->Handle(), WM_GETOBJECT, 0, static_cast<LPARAM>(uia::kRootObjectId)), 0);
  const wintest::AccessibleView pane = wintest::ReadAccessible(memo_->Handle());
  EXPECT_EQ(pane.role, ROLE_SYSTEM_TEXT);
  EXPECT_EQ(pane.value, L"Hello");
  Pane().SetSelection(1, 3);
  memo_->AppendText(" world");
  UntilTold(Pane());
  EXPECT_EQ(wintest::ReadAccessible(memo_->Handle()).value, L"Hello world") << "writes and moves go on with no provider to tell";
}

// The field: the same provider, an edit named by its group box, whose Value pattern edits
// through the field's editor.
class FieldAutomationTest : public WatchedWindowTest<win32test::FieldWindowTest> {
 protected:
  HWND Served() override { return FieldWindow(); }
};

TEST_F(FieldAutomationTest, TheFieldIsAnEditNamedByItsFrameWhoseValueEditsIt) {
  edit_->SetText("100");
  Held<IValueProvider> value(PatternOf<IValueProvider>(uia::kValuePattern, uia::kValueProviderId));
  ASSERT_NE(value.get(), nullptr);
  VARIANT property;
  ASSERT_EQ(element_->GetPropertyValue(uia::kControlTypeProperty, &property), S_OK);
  EXPECT_EQ(property.lVal, uia::kEditControlType);
  ASSERT_EQ(element_->GetPropertyValue(uia::kNameProperty, &property), S_OK);
  EXPECT_EQ(Take(property.bstrVal), u"Text to write");
  ASSERT_EQ(element_->GetPropertyValue(uia::kAutomationIdProperty, &property), S_OK);
  EXPECT_EQ(Take(property.bstrVal), u"Edit1");

  BSTR text = nullptr;
  ASSERT_EQ(value->get_Value(&text), S_OK);
  EXPECT_EQ(Take(text), u"100");
  BOOL read_only = TRUE;
  EXPECT_EQ(value->get_IsReadOnly(&read_only), S_OK);
  EXPECT_FALSE(read_only);
  {
    Recording recording;
    EXPECT_EQ(value->SetValue(L"2\U0001F600"), S_OK);
    EXPECT_EQ(edit_->Text(), "2\xF0\x9F\x98\x80");
    EXPECT_GE(WatchedAutomation::text_changed, 1) << "told at once";
  }
  wintest::Press(FieldWindow(), 'Z', false, true);
  EXPECT_EQ(edit_->Text(), "100") << "an edit of the field's own, undone as one";
  edit_->SetEnabled(false);
  EXPECT_EQ(value->SetValue(L"no"), uia::kElementNotEnabled);
  edit_->SetEnabled(true);
  EXPECT_EQ(edit_->Text(), "100");

  // The Text pattern reads the field as the pane's does, and selects in it.
  Held<ITextProvider2> pattern(PatternOf<ITextProvider2>(uia::kTextPattern, uia::kTextProvider2Id));
  ASSERT_NE(pattern.get(), nullptr);
  edit_->SetText("one two");
  Held<ITextRangeProvider> all;
  ASSERT_EQ(pattern->get_DocumentRange(all.out()), S_OK);
  EXPECT_EQ(TextOf(all.get()), u"one two");
  Held<ITextRangeProvider> two(Find(all.get(), L"two", false, false));
  ASSERT_NE(two.get(), nullptr);
  ASSERT_EQ(two->Select(), S_OK);
  EXPECT_EQ(Field().Anchor(), 4u);
  EXPECT_EQ(Field().Caret(), 7u);
  VARIANT attribute;
  ASSERT_EQ(two->GetAttributeValue(uia::kIsReadOnlyAttribute, &attribute), S_OK);
  EXPECT_EQ(attribute.boolVal, VARIANT_FALSE);
  std::vector<RECT> boxes = Boxes(two.get());
  ASSERT_EQ(boxes.size(), 1u) << "one row";
  EXPECT_LT(boxes[0].left, boxes[0].right);
}

TEST_F(FieldAutomationTest, MsaaReadsAnEditableFieldAndSetsItsValue) {
  edit_->SetText("100");
  SetFocus(FieldWindow());
  wintest::AccessibleView field = wintest::ReadAccessible(FieldWindow());
  EXPECT_EQ(field.name, L"Text to write");
  EXPECT_EQ(field.role, ROLE_SYSTEM_TEXT);
  EXPECT_EQ(field.value, L"100");
  EXPECT_EQ(field.state & STATE_SYSTEM_READONLY, 0);
  EXPECT_NE(field.state & STATE_SYSTEM_FOCUSABLE, 0);
  EXPECT_NE(field.state & STATE_SYSTEM_FOCUSED, 0);

  IAccessible* object = nullptr;
  ASSERT_EQ(AccessibleObjectFromWindow(FieldWindow(), static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                       reinterpret_cast<void**>(&object)),
            S_OK);
  VARIANT self;
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR changed = SysAllocString(L"250");
  EXPECT_EQ(object->put_accValue(self, changed), S_OK);
  EXPECT_EQ(edit_->Text(), "250");
  edit_->SetEnabled(false);
  EXPECT_NE(wintest::ReadAccessible(FieldWindow()).state & STATE_SYSTEM_UNAVAILABLE, 0);
  EXPECT_NE(object->put_accValue(self, changed), S_OK) << "no input while disabled";
  EXPECT_EQ(edit_->Text(), "250");
  SysFreeString(changed);
  object->Release();
}

}  // namespace
