// A window of its own holding one memo, or one field in a group box, as the program's, in
// this process: what the pane's, the field's and the UI Automation tests drive. The widget set's UI Automation functions are
// the system's, or those a test gives (its own, to watch the provider; null for none).
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "widgetsets/win32/pane/win32_uia.h"
#include "widgetsets/win32/win32_edit.h"
#include "widgetsets/win32/win32_groupbox.h"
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

class FieldWindowTest : public testing::Test {
 protected:
  explicit FieldWindowTest(const win32set::uia::Functions* automation = win32set::uia::Uia())
      : widgets_(automation) {}

  void SetUp() override {
    widgets_.Initialize();
    window_ = widgets_.CreateWindow("TestWindow", listener_);
    window_->SetBounds({10, 10, 400, 120});
    window_->Show();
    group_ = widgets_.CreateGroupBox("GroupBox1", *window_);
    group_->SetBounds({8, 8, 380, 60});
    group_->SetCaption("Te&xt to write");
    auto made = widgets_.CreateEdit("Edit1", *group_);
    edit_.reset(dynamic_cast<win32set::Win32Edit*>(made.release()));
    edit_->SetBounds({8, 8, 300, 21});
    edit_->SetFont({.name = "System", .height = -13});
  }

  win32set::Win32Field& Field() { return edit_->Field(); }
  HWND FieldWindow() { return edit_->Handle(); }

  class NoListener final : public toolkit::NativeListener {};
  // Declared in the order they go in: the widget set last.
  win32set::Win32WidgetSet widgets_;
  NoListener listener_;
  std::unique_ptr<toolkit::NativeWindow> window_;
  std::unique_ptr<toolkit::NativeGroupBox> group_;
  std::unique_ptr<win32set::Win32Edit> edit_;
};

}  // namespace win32test
