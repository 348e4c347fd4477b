#include "toolkit/application.h"

#include <cstdio>

#include "toolkit/button.h"
#include "toolkit/checkbox.h"
#include "toolkit/edit.h"
#include "toolkit/exceptions.h"
#include "toolkit/form.h"
#include "toolkit/groupbox.h"
#include "toolkit/memo.h"
#include "toolkit/modules.h"
#include "toolkit/timer.h"

namespace toolkit {

namespace {

std::unique_ptr<Application>& TheApplication() {
  static std::unique_ptr<Application> application;
  return application;
}

std::vector<std::string>& CommandLine() {
  static std::vector<std::string> args;
  return args;
}

bool last_chance_running = false;

void StartToolkit() {
  for (const ClassInfo* info : {&TMemo::Info(), &TEdit::Info(), &TButton::Info(), &TCheckBox::Info(),
                                &TGroupBox::Info(), &TTimer::Info()}) {
    ClassRegistry::Register(*info);
  }
  last_chance_running = false;
  TheApplication() = std::make_unique<Application>(CreateWidgetSet(), CommandLine());
}

void EndToolkit() { TheApplication().reset(); }

}  // namespace

Module ToolkitModule() { return {"toolkit", &StartToolkit, &EndToolkit}; }

Application& App() { return *TheApplication(); }
bool HasApplication() { return TheApplication() != nullptr; }
void SetCommandLine(std::vector<std::string> args) { CommandLine() = std::move(args); }

const ClassInfo& Application::Info() {
  static const ClassInfo info("TApplication", nullptr, nullptr, {});
  return info;
}

Application::Application(std::unique_ptr<WidgetSet> widgets, std::vector<std::string> args)
    : widgets_(std::move(widgets)) {
  log_.Configure(args);
  exe_name_ = args.empty() ? std::string() : DebugLog::ProgramName(args[0]);
}

Application::~Application() {
  // The windows go before the widget set that made them.
  DestroyComponents();
}

void Application::Initialize() {
  widgets_->Initialize(title_);
  initialized_ = true;
  if (const Resource* icon = resources_.Find("MAINICON"); icon && icon->type == "ICO") {
    widgets_->SetIcon(icon->value);
  }
}

void Application::AdoptForm(std::unique_ptr<TForm> form) {
  TForm& adopted = static_cast<TForm&>(InsertComponent(std::move(form)));
  if (main_form_ == nullptr) main_form_ = &adopted;
}

void Application::Run() {
  if (main_form_ != nullptr) main_form_->Show();
  if (!terminated_) widgets_->RunLoop();
}

void Application::Terminate() {
  if (terminated_) return;
  terminated_ = true;
  widgets_->Quit();
}

void Application::HandleException(std::exception_ptr error) {
  if (report_ != nullptr) {
    report_->HandleException(error);
    return;
  }
  // No report installed: the error at least reaches the log.
  try {
    std::rethrow_exception(error);
  } catch (const Exception& e) {
    log_.Write(e.Message());
  } catch (...) {
    log_.Write("an error that is no Exception");
  }
}

void Application::ReportEscaped(std::exception_ptr error) {
  try {
    HandleException(error);
  } catch (const ProcessExit&) {
    throw;
  } catch (...) {
    // An error escaped the report itself. Its mark is still on, so this second report
    // ends the program at once.
    HandleException(std::current_exception());
  }
}

void Application::EndProgram(int code) {
  if (!ending_) {
    ending_ = true;
    DestroyComponents();
    // Frees this object among the toolkit's own things: nothing of it is used after.
    Modules::EndAll();
  }
  ExitProcess(code);
}

void NativeListener::Clicked() {
  App().Deliver([this] { OnClicked(); });
}

void NativeListener::CloseRequested() {
  App().Deliver([this] { OnCloseRequested(); });
}

void TimerListener::Ticked() {
  App().Deliver([this] { OnTick(); });
}

namespace {

// The last-chance path may have no window to show an error in: the message also goes
// to standard error, as a runtime error would.
void PrintError(const std::string& program, std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), e.Message().c_str());
  } catch (...) {
    std::fprintf(stderr, "%s: an error that is no Exception\n", program.c_str());
  }
}

}  // namespace

void LastChance(std::exception_ptr error) {
  if (!HasApplication()) {
    const auto& args = CommandLine();
    PrintError(args.empty() ? "error" : DebugLog::ProgramName(args[0]), error);
    Modules::EndAll();
    ExitProcess(217);
  }
  Application& app = App();
  if (last_chance_running || app.Ending()) app.EndProgram(0);
  last_chance_running = true;
  PrintError(app.ExeName(), error);
  try {
    app.HandleException(error);
  } catch (const ProcessExit&) {
    throw;
  } catch (...) {
    app.EndProgram(0);
  }
  app.EndProgram(217);
}

}  // namespace toolkit
