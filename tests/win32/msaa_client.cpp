/*
 * Reads a window's accessible object into plain values and counts or records WinEvents through
 * out-of-context hooks. Such hooks call back only while the thread that set them handles messages,
 * so a caller constructs a counter or recorder, lets the events happen, then calls Listen before
 * looking at the results. The callbacks get no pointer of ours and find their object through a
 * file-wide pointer, set by the constructor and cleared by the destructor.
 */
#include "tests/win32/msaa_client.h"

#include <oleacc.h>

namespace wintest {

namespace {

// Takes ownership of the BSTR and frees it. The length comes from SysStringLen, so embedded nulls
// survive; null gives an empty string.
std::wstring Take(BSTR text) {
  std::wstring taken = text != nullptr ? std::wstring(text, SysStringLen(text)) : std::wstring();
  SysFreeString(text);
  return taken;
}

// A role may also come as a string; anything but VT_I4 reads as 0.
long Number(const VARIANT& value) { return value.vt == VT_I4 ? value.lVal : 0; }

WinEventCounter* listening = nullptr;  // the one counter this thread's hook reports to
PaneNewsRecorder* recording = nullptr;  // the one recorder this thread's hook reports to

}  // namespace

void HandleMessagesFor(DWORD milliseconds) {
  const DWORD until = GetTickCount() + milliseconds;
  // The signed difference holds across the tick counter's wrap: from 0xFFFFFFF0 for 32 ms, until
  // is 0x10 and the difference still 32. Zero milliseconds handles nothing.
  for (DWORD now = GetTickCount(); static_cast<LONG>(until - now) > 0; now = GetTickCount()) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, until - now, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
}

AccessibleView ReadAccessible(HWND hwnd, LONG object_id) {
  // An object from another process arrives marshalled: COM on this thread while it is read.
  struct Com {
    // S_FALSE, COM already started here, counts as success and needs its CoUninitialize too; a
    // failed call must not be balanced.
    const bool started = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    ~Com() {
      if (started) CoUninitialize();
    }
  } com;
  AccessibleView view;
  IAccessible* object = nullptr;
  if (FAILED(AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(object_id), __uuidof(IAccessible),
                                        reinterpret_cast<void**>(&object))) ||
      object == nullptr) {
    return view;
  }
  view.found = true;
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR text = nullptr;
  if (object->get_accName(self, &text) == S_OK) view.name = Take(text);
  text = nullptr;
  if (object->get_accValue(self, &text) == S_OK) view.value = Take(text);
  text = nullptr;
  if (object->get_accDescription(self, &text) == S_OK) view.description = Take(text);
  VARIANT answer;
  VariantInit(&answer);
  if (object->get_accRole(self, &answer) == S_OK) view.role = Number(answer);
  VariantClear(&answer);
  if (object->get_accState(self, &answer) == S_OK) view.state = Number(answer);
  VariantClear(&answer);
  LONG left = 0, top = 0, width = 0, height = 0;
  // accLocation gives a width and height, the RECT edges: left 10, width 400 makes right 410.
  if (object->accLocation(&left, &top, &width, &height, self) == S_OK) view.location = {left, top, left + width, top + height};
  object->Release();
  return view;
}

WinEventCounter::WinEventCounter(DWORD event, DWORD process, HWND window) : window_(window) {
  listening = this;
  hook_ = SetWinEventHook(event, event, nullptr, &WinEventCounter::Heard, process, 0, WINEVENT_OUTOFCONTEXT);
}

WinEventCounter::~WinEventCounter() {
  if (hook_) UnhookWinEvent(hook_);
  listening = nullptr;
}

void WinEventCounter::Listen(DWORD milliseconds) { HandleMessagesFor(milliseconds); }

void CALLBACK WinEventCounter::Heard(HWINEVENTHOOK, DWORD, HWND hwnd, LONG object, LONG child, DWORD, DWORD) {
  if (listening != nullptr && hwnd == listening->window_ && object == OBJID_CLIENT && child == CHILDID_SELF) {
    ++listening->count_;
  }
}

PaneNewsRecorder::PaneNewsRecorder(HWND pane) : pane_(pane) {
  recording = this;
  // The range also takes in name and description changes, which Heard_ drops.
  hook_ = SetWinEventHook(EVENT_OBJECT_LOCATIONCHANGE, EVENT_OBJECT_VALUECHANGE, nullptr, &PaneNewsRecorder::Heard_,
                          GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
}

PaneNewsRecorder::~PaneNewsRecorder() {
  if (hook_) UnhookWinEvent(hook_);
  recording = nullptr;
}

void PaneNewsRecorder::Listen(DWORD milliseconds) { HandleMessagesFor(milliseconds); }

void CALLBACK PaneNewsRecorder::Heard_(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child, DWORD, DWORD) {
  if (recording == nullptr || hwnd != recording->pane_ || child != CHILDID_SELF) return;
  const bool value = event == EVENT_OBJECT_VALUECHANGE && object == OBJID_CLIENT;
  const bool caret = event == EVENT_OBJECT_LOCATIONCHANGE && object == OBJID_CARET;
  // The value is read when the event is handled, so it may already be newer than the change that
  // raised it.
  if (value || caret) recording->heard.push_back({event, ReadAccessible(hwnd).value});
}

}  // namespace wintest
