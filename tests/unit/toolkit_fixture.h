// What the in-process tests share: the toolkit started on the headless widget set with a
// scripted user, and a small form class to build windows from test descriptions.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/application.h"
#include "toolkit/button.h"
#include "toolkit/class_registry.h"
#include "toolkit/dialog.h"
#include "toolkit/form.h"
#include "toolkit/memo.h"
#include "toolkit/modules.h"
#include "toolkit/program.h"
#include "toolkit/published.h"
#include "widgetsets/headless/headless.h"

namespace unit {

// A user that acts out a list of steps: "OK" and "Cancel" answer the dialog, "wait N"
// lets N virtual milliseconds pass, "throw" raises an error from inside the event loop.
// With no step left it does nothing more (the dialog is then closed by its close box).
class ScriptedUser : public headless::User {
 public:
  std::deque<std::string> steps;
  // The caption and text of every dialog the user saw, in order.
  std::vector<std::string> captions;
  std::vector<std::string> dialogs;

  bool Act(headless::HeadlessWidgetSet& widgets) override {
    if (const toolkit::MessageDialog* dialog = widgets.Dialog(); dialog != nullptr && dialog != seen_) {
      seen_ = dialog;
      captions.push_back(dialog->Caption());
      dialogs.push_back(dialog->Text());
    }
    if (steps.empty()) {
      seen_ = nullptr;  // the dialog, if one is up, is closed now
      return false;
    }
    const std::string step = std::move(steps.front());
    steps.pop_front();
    if (step == "OK" || step == "Cancel") {
      widgets.Click(step);
      seen_ = nullptr;
    } else if (step.starts_with("wait ")) {
      widgets.Wait(std::stoull(step.substr(5)));
    } else if (step == "throw") {
      throw std::runtime_error("thrown by the user");
    } else {
      ADD_FAILURE() << "unknown step " << step;
      return false;
    }
    return true;
  }

 private:
  const toolkit::MessageDialog* seen_ = nullptr;
};

// The toolkit's module started before each test and ended after it.
class ToolkitTest : public ::testing::Test {
 protected:
  void SetUp() override { StartToolkit(); }
  // Also starts it again after a test ended the program.
  void StartToolkit() {
    toolkit::SetCommandLine({"test"});
    toolkit::Modules::StartAll({toolkit::ToolkitModule(headless::Factory({.user = &user_}))});
  }
  // A test that ended the program has ended the modules already; this does nothing then.
  void TearDown() override { toolkit::Modules::EndAll(); }

  static headless::HeadlessWidgetSet& Widgets() {
    return static_cast<headless::HeadlessWidgetSet&>(toolkit::App().Widgets());
  }

  ScriptedUser user_;
};

// A form with one published member of each kind the tests need, and two handlers.
class TTestForm : public toolkit::TForm {
 public:
  static const toolkit::ClassInfo& Info() {
    static const toolkit::FieldInfo fields[] = {
        {"Button1", toolkit::Assign<&TTestForm::Button1>},
        {"Memo1", toolkit::Assign<&TTestForm::Memo1>},
    };
    static const toolkit::MethodInfo methods[] = {
        {"Button1Click", toolkit::Call<&TTestForm::Button1Click>},
        {"Tick", toolkit::Call<&TTestForm::Tick>},
    };
    static const toolkit::ClassInfo info("TTestForm", &toolkit::TForm::Info(), nullptr,
                                         {.methods = methods, .fields = fields});
    return info;
  }
  const toolkit::ClassInfo& Class() const override { return Info(); }

  toolkit::TButton* Button1 = nullptr;
  toolkit::TMemo* Memo1 = nullptr;
  std::vector<toolkit::Component*> clicks;
  std::vector<std::uint64_t> ticks;

  void Button1Click(toolkit::Component* sender) { clicks.push_back(sender); }
  void Tick(toolkit::Component*) {
    ticks.push_back(static_cast<headless::HeadlessWidgetSet&>(toolkit::App().Widgets()).Now());
  }
};

}  // namespace unit
