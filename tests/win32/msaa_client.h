// Reading windows as a screen reader does, through MSAA: a window's accessible object
// (AccessibleObjectFromWindow, which asks the window with WM_GETOBJECT, from this process
// or another), and the WinEvents a process raises, heard by an out-of-context hook.
#pragma once

#include <string>
#include <vector>

#include "widgetsets/win32/win32_api.h"

namespace wintest {

struct AccessibleView {
  bool found = false;  // false: the window gave no object
  std::wstring name;
  long role = 0;   // ROLE_SYSTEM_*
  long state = 0;  // STATE_SYSTEM_*
  std::wstring value;
  std::wstring description;
  RECT location{};
};

// Handles this thread's messages for a while (waiting for them, not spinning).
void HandleMessagesFor(DWORD milliseconds);

// The object of the window (OBJID_CLIENT, or OBJID_CARET and the like).
AccessibleView ReadAccessible(HWND hwnd, LONG object_id = -4 /* OBJID_CLIENT */);

// Counts the events of one kind that a process raises for a window's client object, as
// an out-of-context hook hears them: on this thread, while it handles its messages.
class WinEventCounter {
 public:
  WinEventCounter(DWORD event, DWORD process, HWND window);
  ~WinEventCounter();
  WinEventCounter(const WinEventCounter&) = delete;
  WinEventCounter& operator=(const WinEventCounter&) = delete;

  // Handles this thread's messages for a while, so that the hook hears what is waiting.
  void Listen(DWORD milliseconds);
  int Count() const { return count_; }
  bool Hooked() const { return hook_ != nullptr; }

 private:
  static void CALLBACK Heard(HWINEVENTHOOK hook, DWORD event, HWND hwnd, LONG object, LONG child, DWORD thread,
                             DWORD time);

  HWINEVENTHOOK hook_ = nullptr;
  HWND window_;
  int count_ = 0;
};

// Hears the pane's news as a screen reader does, by an out-of-context hook on this thread:
// its value changed (the client object) and its caret moved (the caret object), each with
// what a reader reads back as it hears it.
class PaneNewsRecorder {
 public:
  struct Heard {
    DWORD event;         // EVENT_OBJECT_VALUECHANGE or EVENT_OBJECT_LOCATIONCHANGE
    std::wstring value;  // the pane's value as it is heard
  };
  explicit PaneNewsRecorder(HWND pane);
  ~PaneNewsRecorder();
  PaneNewsRecorder(const PaneNewsRecorder&) = delete;
  PaneNewsRecorder& operator=(const PaneNewsRecorder&) = delete;

  bool Hooked() const { return hook_ != nullptr; }
  // Handles this thread's messages for a while, so that the hook hears what is waiting.
  void Listen(DWORD milliseconds);
  std::vector<Heard> heard;

 private:
  static void CALLBACK Heard_(HWINEVENTHOOK hook, DWORD event, HWND hwnd, LONG object, LONG child, DWORD thread,
                              DWORD time);

  HWINEVENTHOOK hook_ = nullptr;
  HWND pane_;
};

}  // namespace wintest
