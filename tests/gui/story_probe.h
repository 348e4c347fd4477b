// The shared user stories (tests/stories/story.h) on the Qt widget set: the real program,
// acted on from inside its own event loops.
#pragma once

#include <string>

#include "tests/stories/story.h"

namespace gui {

// What the child prints before each action (stories::Describe), without flushing: the
// line must still come out when the action ends the process from inside a loop.
std::string UnflushedLineBefore(const std::string& action);

// Tells the story to the program (app::RunMarquill) and returns the exit code for the
// process: the program's own, 1 when a sight did not hold, kTimedOutExitCode when the
// program did not end after the story.
int RunSharedStory(const stories::Story& story, const std::string& program);

}  // namespace gui
