// What a batch tells screen readers, from the pane as they know it to the pane as it is.
#include "widgetsets/pane/screen_reader.h"

#include <gtest/gtest.h>

namespace {

using pane::BatchBetween;
using pane::ReaderView;

TEST(ScreenReaderBatch, TellsTheTextAddedTheCaretAndAChangedHighlight) {
  using Inserted = std::optional<std::pair<std::size_t, std::size_t>>;
  struct Case {
    const char* what;
    ReaderView told;
    ReaderView now;
    Inserted inserted;
    bool caret_moved;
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

}  // namespace
