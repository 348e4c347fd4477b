#include "widgetsets/pane/screen_reader.h"

#include <algorithm>
#include <vector>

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

namespace {

// The panes alive, on the one thread that makes them and their timers.
std::vector<ReaderNews*>& Panes() {
  static std::vector<ReaderNews*> panes;
  return panes;
}

}  // namespace

ReaderNews::ReaderNews(ReaderPlatform& platform) : platform_(platform) { Panes().push_back(this); }

ReaderNews::~ReaderNews() { std::erase(Panes(), this); }

void ReaderNews::EveryPaneTellsNow() {
  for (ReaderNews* news : Panes()) news->TellNow();
}

void ReaderNews::News(Telling telling) {
  if (!platform_.ReadersListen()) {
    told_ = platform_.ReaderNow();
  } else if (telling == Telling::Now) {
    TellNow();
  } else if (!series_) {
    // The first of a series: once the event that wrote it is done.
    series_ = platform_.StartBatchTimer(0);
    if (!series_) TellNow();
  }
}

bool ReaderNews::TellNow() {
  const ReaderView now = platform_.ReaderNow();
  const ReaderBatch batch = BatchBetween(told_, now);
  // Told before the events go: a reader asks back as it hears them.
  told_ = now;
  if (batch.Any() && platform_.ReadersListen()) platform_.TellReaders(batch, now);
  return batch.Any();
}

void ReaderNews::BatchDue() {
  if (TellNow()) {
    series_ = platform_.StartBatchTimer(kReaderBatchMs);
  } else {
    series_ = false;
    platform_.StopBatchTimer();
  }
}

void ReaderNews::Replaced() {
  told_ = platform_.ReaderNow();
  series_ = false;
  platform_.StopBatchTimer();
}

}  // namespace pane
