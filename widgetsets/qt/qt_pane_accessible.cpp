/*
 * Answers a screen reader's questions about a widget's text and passes the widget's news back to
 * it. A question arrives in TextAccessible counted in code points, is turned into UTF-16 units,
 * put to the ReadableText behind it, and its answer is turned back. News takes the opposite path:
 * NotifyPaneEvent finds the widget's interface, has it translate the event, and gives the result
 * to the observer and then to Qt. Both paths share one CodePointIndex, so an event that changes
 * the text must drop the marks it made stale before any offset is converted.
 */
#include "widgetsets/qt/qt_pane_accessible.h"

#include <QTextBoundaryFinder>
#include <QWidget>
#include <algorithm>
#include <climits>
#include <iterator>

#include "widgetsets/qt/qt_pane_parts.h"

namespace qtset {

namespace {

// Qt's interface counts in int while the text counts in qsizetype: a larger value sticks at
// INT_MAX instead of wrapping to a negative one.
int ToInt(qsizetype value) { return static_cast<int>(std::clamp<qsizetype>(value, 0, INT_MAX)); }

// One slot for all widgets: setting an observer replaces the one before.
PaneEventObserver observer = nullptr;

// Where the code point that starts at `at` ends; a high surrogate without its low one is a
// code point of its own.
qsizetype NextPoint(QStringView text, qsizetype at) {
  // The caller must pass an offset below the size. The size is tested before the next unit is
  // read, so a high surrogate in last place counts as one unit. With a letter, a surrogate pair
  // and a letter, the starts are 0, 1 and 3.
  return at + (text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate() ? 2 : 1);
}

// An offset inside a surrogate pair moved to the pair's start.
qsizetype PointStart(QStringView text, qsizetype at) {
  // The text's end comes back unchanged, since there is no unit to read there.
  if (at > 0 && at < text.size() && text[at].isLowSurrogate() && text[at - 1].isHighSurrogate()) return at - 1;
  return at;
}

// How far either side of an offset the text is looked at for its word, sentence or
// paragraph: a longer one is answered in pieces this long, so that an answer costs the
// same whatever the pane holds.
constexpr qsizetype kReach = 2048;

// A break belongs to the paragraph it ends, and CR LF is one break: in "a\r\nb" offset 2 is no
// start, offset 3 is. The text's start and end give false, because SegmentAt supplies the outer
// edges itself.
bool ParagraphStartsAt(QStringView text, qsizetype at) {
  if (at <= 0 || at >= text.size()) return false;
  const QChar before = text[at - 1];
  if (before == u'\r') return text[at] != u'\n';
  return before == u'\n' || before == QChar(0x2028) || before == QChar(0x2029);
}

}  // namespace

qsizetype CodePointIndex::Units(QStringView text, qsizetype points) {
  // A last mark beyond the end shows that the text shrank. A replacement of the same or greater
  // length does not show here, so it has to be announced through Forget or ForgetFrom.
  if (marks_.back() > text.size()) Forget();
  const qsizetype wanted = std::max<qsizetype>(points, 0) / kStride;
  // Marks are made only up to the one wanted: code point 1300 needs mark 2 (1300 / 512), and the
  // walk below covers the other 276.
  while (static_cast<qsizetype>(marks_.size()) <= wanted && AddMark(text)) {
  }
  // Where the text ends before the wanted mark, the last one made serves. The end is then at most
  // kStride code points on, so the walk stays short and stops there.
  const auto mark = static_cast<std::size_t>(std::min<qsizetype>(wanted, static_cast<qsizetype>(marks_.size()) - 1));
  qsizetype at = marks_[mark];
  for (qsizetype left = points - static_cast<qsizetype>(mark) * kStride; left > 0 && at < text.size(); --left) {
    at = NextPoint(text, at);
  }
  return at;
}

qsizetype CodePointIndex::Points(QStringView text, qsizetype units) {
  if (marks_.back() > text.size()) Forget();
  units = std::clamp<qsizetype>(units, 0, text.size());
  // Goes on until a mark lies past the offset or the text yields no more, so that the search below
  // finds the nearest mark before it.
  while (marks_.back() <= units && AddMark(text)) {
  }
  const auto after = std::upper_bound(marks_.begin(), marks_.end(), units);
  // The first mark is 0 and the offset is not negative, so there is a mark at or before it. With
  // marks 0, 600 and 1200, offset 700 gives mark 1: counting starts at 512 points and walks from
  // unit 600.
  const auto mark = static_cast<qsizetype>(after - marks_.begin()) - 1;
  qsizetype points = mark * kStride;
  for (qsizetype at = marks_[static_cast<std::size_t>(mark)]; at < units; at = NextPoint(text, at)) ++points;
  return points;
}

// A mark exactly at the offset stays, as it counts only what comes before the change. The mark at
// 0 is never removed, which lets the other methods read the last mark without a check.
void CodePointIndex::ForgetFrom(qsizetype units) {
  while (marks_.size() > 1 && marks_.back() > units) marks_.pop_back();
}

bool CodePointIndex::AddMark(QStringView text) {
  qsizetype at = marks_.back();
  for (qsizetype walked = 0; walked < kStride; ++walked) {
    // NextPoint reads the unit at the offset, so the end has to be ruled out before each step.
    if (at >= text.size()) return false;
    at = NextPoint(text, at);
  }
  // A mark only where a unit follows: a high surrogate at the very end may yet be joined
  // by its low one.
  if (at >= text.size()) return false;
  marks_.push_back(at);
  return true;
}

bool PaneEventsWanted() { return observer != nullptr || QAccessible::isActive(); }

void NotifyPaneEvent(QAccessibleEvent& event) {
  // The cast gives null where the object's interface is not ours; the event then goes out with its
  // offsets as they came.
  auto* pane = dynamic_cast<TextAccessible*>(QAccessible::queryAccessibleInterface(event.object()));
  std::unique_ptr<QAccessibleEvent> translated = pane ? pane->TranslatedEvent(event) : nullptr;
  QAccessibleEvent& told = translated ? *translated : event;
  // The observer sees the same translated event as the platform, in code points, and sees it
  // first.
  if (observer != nullptr) observer(told);
  QAccessible::updateAccessibility(&told);
}
void SetPaneEventObserver(PaneEventObserver new_observer) { observer = new_observer; }

void RegisterTextAccessibility(QWidget& widget, ReadableText& text) {
  // The cache maps the widget to the interface from now on, and frees the interface when
  // the widget goes.
  QAccessible::registerAccessibleInterface(new TextAccessible(widget, text));
}

// The role is the same for read-only and editable widgets; state() and interface_cast() tell them
// apart. The text is kept by reference and has to outlive this object.
TextAccessible::TextAccessible(QWidget& widget, ReadableText& text)
    : QAccessibleWidget(&widget, QAccessible::EditableText), text_(text) {}

// A view that owns nothing: it holds only until the widget's text next changes, so it is fetched
// anew for each question.
QStringView TextAccessible::Told() const { return Readable().ToldText(); }

QAccessible::State TextAccessible::state() const {
  QAccessible::State state = QAccessibleWidget::state();
  const bool editable = Readable().Editable();
  // These flags follow Editable() alone, so a widget never reports itself as both read-only and
  // editable.
  state.readOnly = !editable;
  state.editable = editable;
  state.multiLine = !editable;
  state.selectableText = true;
  state.focusable = true;
  return state;
}

QString TextAccessible::text(QAccessible::Text kind) const {
  if (kind == QAccessible::Name && !Readable().Editable()) {
    return ToQString(pane::kReaderName);
  }
  // Copies all the text told, so unlike the questions by offset its cost grows with the text.
  if (kind == QAccessible::Value) return Told().toString();
  return QAccessibleWidget::text(kind);
}

void* TextAccessible::interface_cast(QAccessible::InterfaceType type) {
  // The caller gets a bare void pointer and casts it to the interface asked for. With several base
  // classes each sits at its own address, so the conversion has to happen here, before the type is
  // lost.
  if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
  if (type == QAccessible::EditableTextInterface && Readable().Editable()) {
    return static_cast<QAccessibleEditableTextInterface*>(this);
  }
  return QAccessibleWidget::interface_cast(type);
}

// Even const questions may add marks to the index, which is why it is mutable.
int TextAccessible::ToPoints(qsizetype units) const { return ToInt(index_.Points(Told(), units)); }

// A negative offset becomes 0 here, so a method that takes -1 as the end has to test for it before
// converting.
qsizetype TextAccessible::ToUnits(int points) const { return index_.Units(Told(), std::max(points, 0)); }

// Offsets are converted against the text as told at the moment of the call, so the widget's told
// text must already hold the change that the event reports.
std::unique_ptr<QAccessibleEvent> TextAccessible::TranslatedEvent(const QAccessibleEvent& event) {
  QObject* pane = event.object();
  switch (event.type()) {
    case QAccessible::TextInserted: {
      const auto& inserted = static_cast<const QAccessibleTextInsertEvent&>(event);
      // Comes before the conversions: the cursor may lie past the change, where old marks would
      // give a wrong count.
      index_.ForgetFrom(inserted.changePosition());
      auto told = std::make_unique<QAccessibleTextInsertEvent>(pane, ToPoints(inserted.changePosition()),
                                                               inserted.textInserted());
      // Qt's constructor puts the cursor at the position plus the text's length in UTF-16 units,
      // which is too far where the text holds surrogate pairs.
      told->setCursorPosition(ToPoints(inserted.cursorPosition()));
      return told;
    }
    case QAccessible::TextRemoved: {
      const auto& removed = static_cast<const QAccessibleTextRemoveEvent&>(event);
      // After 100 units are removed at 50, a mark that stood at 600 would still claim 512 code
      // points before it, so it has to go first.
      index_.ForgetFrom(removed.changePosition());
      auto told = std::make_unique<QAccessibleTextRemoveEvent>(pane, ToPoints(removed.changePosition()),
                                                               removed.textRemoved());
      told->setCursorPosition(ToPoints(removed.cursorPosition()));
      return told;
    }
    case QAccessible::TextUpdated: {
      // A new text: what was indexed of the old one holds no more.
      index_.Forget();
      const auto& updated = static_cast<const QAccessibleTextUpdateEvent&>(event);
      auto told = std::make_unique<QAccessibleTextUpdateEvent>(pane, ToPoints(updated.changePosition()),
                                                               updated.textRemoved(), updated.textInserted());
      told->setCursorPosition(ToPoints(updated.cursorPosition()));
      return told;
    }
    // The text is the same, so the index keeps its marks.
    case QAccessible::TextCaretMoved: {
      const auto& moved = static_cast<const QAccessibleTextCursorEvent&>(event);
      return std::make_unique<QAccessibleTextCursorEvent>(pane, ToPoints(moved.cursorPosition()));
    }
    case QAccessible::TextSelectionChanged: {
      const auto& selected = static_cast<const QAccessibleTextSelectionEvent&>(event);
      auto told = std::make_unique<QAccessibleTextSelectionEvent>(pane, ToPoints(selected.selectionStart()),
                                                                  ToPoints(selected.selectionEnd()));
      // The constructor takes the selection's start for the cursor; the caret may be at either
      // end.
      told->setCursorPosition(ToPoints(selected.cursorPosition()));
      return told;
    }
    default:
      return nullptr;
  }
}

void TextAccessible::selection(int selection_index, int* start_offset, int* end_offset) const {
  *start_offset = *end_offset = 0;
  if (selection_index != 0 || selectionCount() == 0) return;
  // A selection made backwards has its caret before its anchor: anchor 9 and caret 4 are reported
  // as 4 to 9.
  const pane::ReaderView& told = Readable().ToldView();
  *start_offset = ToPoints(static_cast<qsizetype>(std::min(told.anchor, told.caret)));
  *end_offset = ToPoints(static_cast<qsizetype>(std::max(told.anchor, told.caret)));
}

int TextAccessible::selectionCount() const { return Readable().ToldView().anchor != Readable().ToldView().caret ? 1 : 0; }

// There is one selection at most, so adding one replaces what was selected.
void TextAccessible::addSelection(int start_offset, int end_offset) { setSelection(0, start_offset, end_offset); }

void TextAccessible::removeSelection(int selection_index) {
  if (selection_index == 0) {
    // The selection collapses onto the caret, which stays where it was.
    const auto caret = static_cast<qsizetype>(Readable().ToldView().caret);
    Readable().SelectForReader(caret, caret);
  }
}

void TextAccessible::setSelection(int selection_index, int start_offset, int end_offset) {
  // The start becomes the anchor and the end the caret, so a start greater than the end selects
  // backwards.
  if (selection_index == 0) Readable().SelectForReader(ToUnits(start_offset), ToUnits(end_offset));
}

int TextAccessible::cursorPosition() const { return ToPoints(static_cast<qsizetype>(Readable().ToldView().caret)); }

void TextAccessible::setCursorPosition(int position) {
  const qsizetype caret = ToUnits(position);
  Readable().SelectForReader(caret, caret);
  // Scrolls as well, which setSelection does not ask for.
  Readable().ShowOffset(caret);
}

QString TextAccessible::text(int start_offset, int end_offset) const {
  QStringView text = Told();
  // A start past the end is clamped to it, and an end before the start is raised to the start;
  // both read as an empty string.
  const qsizetype start = ToUnits(start_offset);
  // -1 reads to the end, as AT-SPI asks.
  const qsizetype end = end_offset < 0 ? text.size() : std::max(start, ToUnits(end_offset));
  return text.mid(start, end - start).toString();
}

std::pair<qsizetype, qsizetype> TextAccessible::SegmentAt(qsizetype offset, QAccessible::TextBoundaryType type) const {
  QStringView text = Told();
  const qsizetype size = text.size();
  const qsizetype at = PointStart(text, std::clamp<qsizetype>(offset, 0, size));
  // The pane's own units, of the text as told.
  const auto told = [size](std::pair<qsizetype, qsizetype> unit) {
    // The widget's rows and characters may reach past what has been told: with 10 units told, a
    // row from 8 to 15 is answered as 8 to 10.
    return std::pair(std::min(unit.first, size), std::min(unit.second, size));
  };
  switch (type) {
    case QAccessible::CharBoundary:
      return told(Readable().CharacterAt(at));
    case QAccessible::LineBoundary:
      return told(Readable().RowRange(Readable().RowOf(at)));
    case QAccessible::NoBoundary:
      return {0, size};
    case QAccessible::WordBoundary:
    case QAccessible::SentenceBoundary:
    case QAccessible::ParagraphBoundary:
      break;
  }
  // Only the window around the offset is looked at. Its own edges are no boundaries,
  // unless they are the text's: where none is found inside, the window's edge stands in.
  const qsizetype low = PointStart(text, std::max<qsizetype>(0, at - kReach));
  const qsizetype high = PointStart(text, std::min(size, at + kReach));
  std::vector<qsizetype> starts;
  if (type == QAccessible::ParagraphBoundary) {
    for (qsizetype i = low + 1; i < high; ++i) {
      if (ParagraphStartsAt(text, i)) starts.push_back(i);
    }
  } else {
    // The finder sees only the window and counts from its start, hence low is added to each
    // boundary. It returns -1 when it runs out, which ends the loop.
    QTextBoundaryFinder finder(type == QAccessible::WordBoundary ? QTextBoundaryFinder::Word : QTextBoundaryFinder::Sentence,
                               text.constData() + low, high - low);
    // Between two boundaries, as Qt's own text widgets answer: a word, the blanks between
    // two words, a sentence.
    for (qsizetype i = finder.toNextBoundary(); i > 0 && i < high - low; i = finder.toNextBoundary()) {
      starts.push_back(low + i);
    }
  }
  // An offset on a boundary belongs to the segment that starts there. For words in "one two" the
  // starts are 3 and 4: offset 3 gives the blank, 3 to 4, and offset 5 gives 4 to 7, the window's
  // edge standing in for the end.
  const auto next = std::upper_bound(starts.begin(), starts.end(), at);
  const qsizetype start = next == starts.begin() ? low : *std::prev(next);
  const qsizetype end = next == starts.end() ? high : *next;
  return {start, end};
}

// The segment is in UTF-16 units, which cut the text; only the two offsets handed back are in code
// points.
QString TextAccessible::Answer(std::pair<qsizetype, qsizetype> segment, int* start, int* end) const {
  *start = ToPoints(segment.first);
  *end = ToPoints(segment.second);
  return Told().mid(segment.first, segment.second - segment.first).toString();
}

QString TextAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const {
  const qsizetype at = ToUnits(offset);
  // Rows leave out their line breaks, so one row's end need not be the next one's start:
  // neighbours are found by row number, not by stepping one unit over the edge.
  if (type == QAccessible::LineBoundary) {
    const int row = Readable().RowOf(at);
    return row == 0 ? Answer({0, 0}, start, end) : Answer(Readable().RowRange(row - 1), start, end);
  }
  // At the end, the character before is the last one; otherwise the segment before this one.
  const auto [here, there] = SegmentAt(at, type);
  const qsizetype before = type == QAccessible::CharBoundary && at == Told().size() ? at : here;
  if (before == 0) return Answer({0, 0}, start, end);
  // The unit just before the segment lies in the one wanted: for words in "one two", offset 5 lies
  // in 4 to 7, so offset 3 is looked up and gives the blank.
  return Answer(SegmentAt(before - 1, type), start, end);
}

QString TextAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const {
  const qsizetype size = Told().size();
  const qsizetype at = ToUnits(offset);
  if (type == QAccessible::LineBoundary) {
    const int row = Readable().RowOf(at);
    // Rows past the end of the text as told are none yet.
    if (row + 1 >= Readable().RowCount() || Readable().RowRange(row + 1).first >= size) {
      return Answer({size, size}, start, end);
    }
    const auto [row_start, row_end] = Readable().RowRange(row + 1);
    // The next row may have begun within the told text and run on past it, so its end is cut to
    // what was told.
    return Answer({row_start, std::min(row_end, size)}, start, end);
  }
  const qsizetype after = SegmentAt(at, type).second;
  if (after >= size) return Answer({size, size}, start, end);
  return Answer(SegmentAt(after, type), start, end);
}

QString TextAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const {
  return Answer(SegmentAt(ToUnits(offset), type), start, end);
}

// With an empty index this walks the whole text to make its marks; later calls go on from the last
// mark.
int TextAccessible::characterCount() const { return ToPoints(Told().size()); }

QRect TextAccessible::characterRect(int offset) const {
  const qsizetype at = ToUnits(offset);
  if (at >= Told().size()) return {};
  // Rounded outwards to whole pixels, so that the box covers the whole character.
  const QRect box = Readable().CharacterRect(at).toAlignedRect();
  if (box.isNull()) return {};
  // Only the corner is mapped to the screen; the size is carried over.
  return QRect(widget()->mapToGlobal(box.topLeft()), box.size());
}

int TextAccessible::offsetAtPoint(const QPoint& point) const {
  const QPoint local = widget()->mapFromGlobal(point);
  if (!Readable().TextArea().contains(local)) return -1;
  // The nearest offset may lie in text not yet told, so it is held to the told end.
  return ToPoints(std::min(Readable().OffsetAt(local), Told().size()));
}

void TextAccessible::scrollToSubstring(int start_index, int end_index) {
  // Shows the substring's end, then its start: the start wins where both do not fit.
  Readable().ShowOffset(ToUnits(end_index));
  Readable().ShowOffset(ToUnits(start_index));
}

QString TextAccessible::attributes(int offset, int* start_offset, int* end_offset) const {
  // One look for the whole text: no attributes of its own.
  static_cast<void>(offset);
  *start_offset = 0;
  *end_offset = characterCount();
  return {};
}

void TextAccessible::deleteText(int start_offset, int end_offset) { replaceText(start_offset, end_offset, QString()); }

void TextAccessible::insertText(int offset, const QString& text) { replaceText(offset, offset, text); }

void TextAccessible::replaceText(int start_offset, int end_offset, const QString& text) {
  // deleteText and insertText come through here too, so this one test keeps a read-only widget's
  // text from being changed by any of the three.
  if (!Readable().Editable()) return;
  const qsizetype start = ToUnits(start_offset);
  // -1 reaches to the end, as in text().
  const qsizetype end = end_offset < 0 ? Told().size() : std::max(start, ToUnits(end_offset));
  // Both offsets were converted before the text changes under them. The index is not touched here:
  // TranslatedEvent drops stale marks when the change is reported.
  Readable().ReplaceForReader(start, end, text);
}

}  // namespace qtset
