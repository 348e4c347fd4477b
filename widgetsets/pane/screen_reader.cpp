#include "widgetsets/pane/screen_reader.h"

#include <algorithm>

namespace pane {

ReaderBatch BatchBetween(const ReaderView& told, const ReaderView& now) {
  ReaderBatch batch;
  if (now.length > told.length) batch.inserted = std::pair(told.length, now.length);
  batch.caret_moved = now.caret != told.caret;
  // A highlight shown before or now, and not the same one.
  const auto highlight = [](const ReaderView& view) {
    return std::pair(std::min(view.anchor, view.caret), std::max(view.anchor, view.caret));
  };
  const bool shown = told.anchor != told.caret || now.anchor != now.caret;
  batch.selection_changed = shown && highlight(told) != highlight(now);
  return batch;
}

}  // namespace pane
