#include "toolkit/application.h"

#include "toolkit/form.h"
#include "toolkit/program.h"

namespace toolkit {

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
  widgets_->Initialize();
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
  // An error that escapes the report itself arose while a report ran: the program ends
  // at once, without a second report.
  CatchErrors([&] { HandleException(error); }, [](std::exception_ptr) { EndProgram(0); });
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

void TimerListener::Failed() {
  App().Deliver([this] { OnFailed(); });
}

}  // namespace toolkit
