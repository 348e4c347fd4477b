// What every pane tells screen readers, without a platform: its name, and its news in
// batches.
//
// A run writes a character a tick, up to a thousand a second. Told one by one, a screen
// reader falls minutes behind, since it asks questions back after each event. So a pane
// tells what the program does to it in batches: the first change after a quiet period at
// once (when the event that made it has been handled, so that a tick's text and its caret
// go together), then at most one batch a period, each with one insertion of all the text
// written since the last and one caret move at its end, and a selection change only where
// the highlight changed; a period with nothing new ends the series. When a run ends (its
// timer goes: RunEndTellsPanes) the last batch goes at once. What the user does to the pane,
// and what a screen reader asks of it, is told at once, after what was waiting; so is
// everything waiting before the focus leaves the pane.
//
// Between two batches a screen reader reads the pane as it was told (ReaderView): the text
// up to the end of the last insertion, the caret and selection of the last batch. So the
// offsets of every event agree with what a reader reads back when it comes, and a reader
// that keeps its own copy of the text from the events never finds the text of an insertion
// there before the insertion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

namespace pane {

// The pane's name: its only label, so that screen readers say "Output, read only text"
// and never read its text as its name.
inline constexpr std::u16string_view kReaderName = u"Output";

// How long a batch gathers: a tenth of a second, which a user cannot tell from at once,
// while a batch's insertion and caret move make a third of a 60 Hz frame rate. (The
// measurements against one frame and half this are in docs/figures.md.)
inline constexpr std::uint32_t kReaderBatchMs = 100;

// The pane as screen readers know it, in the pane's offsets (UTF-16 units).
struct ReaderView {
  std::size_t length = 0;  // the text up to here
  std::size_t anchor = 0;
  std::size_t caret = 0;
  bool operator==(const ReaderView&) const = default;
};

// What one batch tells, from what readers knew to what the pane holds now.
struct ReaderBatch {
  std::optional<std::pair<std::size_t, std::size_t>> inserted;  // the text between these offsets
  bool caret_moved = false;
  bool selection_changed = false;
  bool Any() const { return inserted || caret_moved || selection_changed; }
};

// `now` holds at least the text `told` holds (a pane whose text is replaced tells that by
// itself, and knows `now` from then on).
ReaderBatch BatchBetween(const ReaderView& told, const ReaderView& now);

// When screen readers hear of a change: at once (the user's, a reader's own), or with the
// batch of the program's writes.
enum class Telling { Now, WithTheWrites };

// What a pane does for its ReaderNews: the platform's side.
class ReaderPlatform {
 public:
  // Whether anyone listens; where nobody does, readers that come later find the pane as it is.
  virtual bool ReadersListen() const = 0;
  virtual ReaderView ReaderNow() const = 0;
  // Raises the batch's events; `now` is told already.
  virtual void TellReaders(const ReaderBatch& batch, const ReaderView& now) = 0;
  // The batch's timer: once, `ms` from now (0: as soon as the event being handled is
  // done), calling ReaderNews::BatchDue; started again, it replaces the one running.
  // False where no timer could be had: readers are told at once then.
  virtual bool StartBatchTimer(std::uint32_t ms) = 0;
  virtual void StopBatchTimer() = 0;

 protected:
  ~ReaderPlatform() = default;
};

// The series of batches a pane tells, and the pane as told.
class ReaderNews {
 public:
  explicit ReaderNews(ReaderPlatform& platform);
  ~ReaderNews();
  ReaderNews(const ReaderNews&) = delete;
  ReaderNews& operator=(const ReaderNews&) = delete;

  // A run has ended (its timer is gone, by Stop or at the text's end): every pane tells
  // what waited for its next batch at once, so that the last batch does not lag the run.
  static void EveryPaneTellsNow();

  const ReaderView& Told() const { return told_; }
  // Something new: told at once, or with the batch of the writes.
  void News(Telling telling);
  // Tells what readers have not heard yet; true when there was something.
  bool TellNow();
  // The batch's timer ran out: a batch told, the next no sooner than a period from now;
  // nothing new ends the series.
  void BatchDue();
  // The text was replaced, and the pane tells that itself: readers know the pane as it is
  // now, and what waited is gone.
  void Replaced();

 private:
  ReaderPlatform& platform_;
  ReaderView told_;
  bool series_ = false;  // the batch's timer runs
};

// A widget set's timer as it hands it out: the timer itself, and once it is gone (its run
// has ended) every pane tells what waited. `Timer` is the toolkit's timer interface, which
// this folder does not know.
template <class Timer>
class RunEndTellsPanes final : public Timer {
 public:
  static std::unique_ptr<Timer> Around(std::unique_ptr<Timer> timer) {
    if (!timer) return nullptr;
    return std::unique_ptr<Timer>(new RunEndTellsPanes(std::move(timer)));
  }
  ~RunEndTellsPanes() override {
    timer_.reset();
    ReaderNews::EveryPaneTellsNow();
  }

 private:
  explicit RunEndTellsPanes(std::unique_ptr<Timer> timer) : timer_(std::move(timer)) {}
  std::unique_ptr<Timer> timer_;
};

}  // namespace pane
