// What a batch tells screen readers, from the pane as they know it to the pane as it is.
#include "widgetsets/pane/screen_reader.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using pane::BatchBetween;
using pane::ReaderView;

TEST(ScreenReaderBatch, TellsTheTextAddedTheCaretAndAChangedHighlight) {
  using Inserted = std::optional<std::pair<std::size_t, std::size_t>>;
  // Each row gives two views as {text length, anchor, caret}, then what the batch between them
  // must hold.
  struct Case {
    const char* what;
    ReaderView told;
    ReaderView now;
    // A half-open stretch of offsets: growing from length 5 to 9 gives {5, 9}, wherever the caret
    // is. Empty when the length stays the same.
    Inserted inserted;
    bool caret_moved;
    // This follows the highlighted stretch, not its ends: from {2, 5} to {5, 2} the caret moves
    // but the same text stays selected, so it is false. A caret moving with nothing selected
    // leaves it false too.
    bool selection_changed;
  };
  const Case cases[] = {
      {"nothing new", {5, 5, 5}, {5, 5, 5}, {}, false, false},
      {"ticks written, the caret behind them", {5, 5, 5}, {9, 9, 9}, Inserted({5, 9}), true, false},
      {"ticks written, the caret left where it was", {5, 2, 2}, {9, 2, 2}, Inserted({5, 9}), false, false},
      {"the caret moved, nothing selected", {9, 9, 9}, {9, 3, 3}, {}, true, false},
      {"a selection made", {9, 9, 9}, {9, 2, 9}, {}, false, true},
      {"a selection collapsed by a tick", {9, 2, 9}, {12, 12, 12}, Inserted({9, 12}), true, true},
      {"a selection extended", {9, 2, 5}, {9, 2, 7}, {}, true, true},
      {"the same highlight, its ends swapped", {9, 2, 5}, {9, 5, 2}, {}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const pane::ReaderBatch batch = BatchBetween(c.told, c.now);
    EXPECT_EQ(batch.inserted, c.inserted);
    EXPECT_EQ(batch.caret_moved, c.caret_moved);
    EXPECT_EQ(batch.selection_changed, c.selection_changed);
    EXPECT_EQ(batch.Any(), c.inserted || c.caret_moved || c.selection_changed);
  }
}

// A pane's side of the series: its state, the timer asked for, and what it told.
class FakePlatform final : public pane::ReaderPlatform {
 public:
  bool ReadersListen() const override { return listening; }
  ReaderView ReaderNow() const override { return now; }
  // Only the view is kept; the contents of a batch are checked through BatchBetween above.
  void TellReaders(const pane::ReaderBatch&, const ReaderView& told) override { batches.push_back(told); }
  bool StartBatchTimer(std::uint32_t ms) override {
    // Recorded even when the timer is then refused. Signed, so that -1 can stand for a stop in the
    // same list.
    timers.push_back(static_cast<int>(ms));
    return timers_work;
  }
  void StopBatchTimer() override { timers.push_back(-1); }

  bool listening = true;
  bool timers_work = true;
  ReaderView now;
  std::vector<ReaderView> batches;  // the pane as each batch told it
  std::vector<int> timers;          // each timer asked for, -1 for a stop
};

// The fake timer never fires by itself: the test calls BatchDue where the timer would.
TEST(ScreenReaderNews, WritesWaitForTheBatchWhichComesAPeriodApart) {
  FakePlatform platform;
  pane::ReaderNews news(platform);
  const int period = static_cast<int>(pane::kReaderBatchMs);
  for (std::size_t length = 1; length <= 3; ++length) {
    platform.now = {length, length, length};
    news.News(pane::Telling::WithTheWrites);
  }
  EXPECT_TRUE(platform.batches.empty());
  EXPECT_EQ(news.Told(), ReaderView{});
  // The first write of a series asks for a timer of 0 ms, and the two after it ask for none
  // because one is already pending.
  EXPECT_EQ(platform.timers, (std::vector<int>{0})) << "one timer for the series";
  news.BatchDue();
  EXPECT_EQ(platform.batches, (std::vector<ReaderView>{{3, 3, 3}}));
  EXPECT_EQ(news.Told(), (ReaderView{3, 3, 3}));
  platform.now = {5, 5, 5};
  news.News(pane::Telling::WithTheWrites);
  news.BatchDue();
  // Each batch that told something asked for one more period; this one finds the view equal to the
  // one told and stops the timer, hence the closing -1 below.
  news.BatchDue();  // nothing new: the series ends
  EXPECT_EQ(platform.batches, (std::vector<ReaderView>{{3, 3, 3}, {5, 5, 5}}));
  EXPECT_EQ(platform.timers, (std::vector<int>{0, period, period, -1}));

  // The user's change tells what waited with it, at once.
  platform.now = {6, 6, 6};
  news.News(pane::Telling::WithTheWrites);
  platform.now = {6, 2, 2};
  news.News(pane::Telling::Now);
  EXPECT_EQ(platform.batches.back(), (ReaderView{6, 2, 2}));
  // A text replaced drops what waited.
  platform.now = {1, 1, 1};
  news.Replaced();
  EXPECT_EQ(news.Told(), (ReaderView{1, 1, 1}));
  EXPECT_EQ(platform.timers.back(), -1);
}

// EveryPaneTellsNow is static, so it has to find the living ReaderNews objects by itself.
TEST(ScreenReaderNews, ARunsEndTellsWhatWaitsInEveryPane) {
  FakePlatform one;
  FakePlatform other;
  pane::ReaderNews first(one);
  pane::ReaderNews second(other);
  one.now = {4, 4, 4};
  first.News(pane::Telling::WithTheWrites);
  EXPECT_TRUE(one.batches.empty());
  pane::ReaderNews::EveryPaneTellsNow();
  EXPECT_EQ(one.batches, (std::vector<ReaderView>{{4, 4, 4}}));
  EXPECT_TRUE(other.batches.empty()) << "a pane with nothing new tells nothing";
  {
    // Destroyed at the end of this block; if it could still be reached, the next call would use a
    // dead object.
    pane::ReaderNews gone(other);
  }
  pane::ReaderNews::EveryPaneTellsNow();  // a pane that has gone is not asked
  // Still one batch: the first pane's view has not changed since it was told.
  EXPECT_EQ(one.batches.size(), 1u);
}

TEST(ScreenReaderNews, WithoutATimerOrAListenerNothingWaits) {
  FakePlatform platform;
  pane::ReaderNews news(platform);
  platform.timers_work = false;
  platform.now = {2, 2, 2};
  news.News(pane::Telling::WithTheWrites);
  EXPECT_EQ(platform.batches, (std::vector<ReaderView>{{2, 2, 2}})) << "no timer: told at once";
  platform.now = {3, 3, 3};
  news.News(pane::Telling::WithTheWrites);
  // If the refused timer had left the series marked as running, this write would wait for a
  // BatchDue that never comes.
  EXPECT_EQ(platform.batches.size(), 2u) << "and again, the series not left hanging";

  platform.listening = false;
  platform.now = {4, 4, 4};
  news.News(pane::Telling::WithTheWrites);
  EXPECT_EQ(platform.batches.size(), 2u);
  // Told moves on though no batch was sent, so text written while nobody listened is not announced
  // later as new.
  EXPECT_EQ(news.Told(), (ReaderView{4, 4, 4})) << "a reader that comes later finds the pane as it is";
}

}  // namespace
