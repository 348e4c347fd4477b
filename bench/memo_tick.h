// The cost of one tick of a run on a widget set's memo, as Form1's timer handler spends
// it: Memo1.SetText(Memo1.Text() + ch), which appends the new character to the control,
// then SetSelStart(TextLength()), which moves the caret and scrolls it into view; then
// the events that are waiting, the repaint among them. The pane already holds 1 KB,
// 10 KB or 100 KB of the kind of text Marquill writes (one long line), with word wrap off
// and on. Against it: the same tick replacing the control's whole text.
//
// Shared by the benchmark programs of the widget sets: each provides
// HandleWaitingEvents() for its platform and hands its main over to RunMemoTickBenchmarks
// with its widget set.
#pragma once

#include "toolkit/widgetset.h"

namespace memobench {

// One pass over the events the platform has waiting.
void HandleWaitingEvents();

// Starts the toolkit on the widget set, runs BM_TickAppending and BM_TickReplacingAll on a
// pane made on first use, ends the toolkit; returns main's code.
int RunMemoTickBenchmarks(int argc, char** argv, const char* program, const toolkit::WidgetSetFactory& widgets);

}  // namespace memobench
