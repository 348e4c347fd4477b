// A window of its own holding one memo, as the program's, in this process: what the pane's
// tests and the UI Automation tests drive. The widget set's UI Automation functions are
// the system's, or those a test gives (its own, to watch the provider; null for none).
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "widgetsets/win32/pane/win32_uia.h"
#include "widgetsets/win32/win32_memo.h"
#include "widgetsets/win32/win32_widgetset.h"

namespace win32test {

class MemoWindowTest : public testing::Test {
 protected:
  explicit MemoWindowTest(const win32set::uia::Functions* automation = win32set::uia::Uia())
      : widgets_(automation) {}

  void SetUp() override {
    widgets_.Initialize();
    window_ = widgets_.CreateWindow("TestWindow", listener_);
    window_->SetBounds({10, 10, 400, 270});
    window_->Show();
    auto made = widgets_.CreateMemo("Memo1", *window_);
    memo_.reset(dynamic_cast<win32set::Win32Memo*>(made.release()));
    memo_->SetBounds({8, 8, 382, 136});
    memo_->SetFont({.name = "System", .height = -13, .bold = true, .color = toolkit::clLime});
  }

  win32set::Win32Pane& Pane() { return memo_->Pane(); }
  HWND PaneWindow() { return memo_->Handle(); }

  class NoListener final : public toolkit::NativeListener {};
  // Declared in the order they go in: the widget set last.
  win32set::Win32WidgetSet widgets_;
  NoListener listener_;
  std::unique_ptr<toolkit::NativeWindow> window_;
  std::unique_ptr<win32set::Win32Memo> memo_;
};

}  // namespace win32test
