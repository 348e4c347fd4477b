// The application object: title, icon, initialisation, the main window, the event loop
// with its catch of errors, and the terminating flag. There is one, made by the
// toolkit's module start-up and freed by its end (program.h).
#pragma once

#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/component.h"
#include "toolkit/debuglog.h"
#include "toolkit/exceptions.h"
#include "toolkit/resources.h"
#include "toolkit/widgetset.h"

namespace toolkit {

class TForm;

// Shows an error that escaped an event handler. Installed by the program.
class ExceptionReport {
 public:
  virtual ~ExceptionReport() = default;
  virtual void HandleException(std::exception_ptr error) = 0;
};

class Application : public Component {
 public:
  static const ClassInfo& Info();
  const ClassInfo& Class() const override { return Info(); }

  Application(std::unique_ptr<WidgetSet> widgets, std::vector<std::string> args);
  ~Application() override;

  WidgetSet& Widgets() { return *widgets_; }
  ResourceList& Resources() { return resources_; }
  const DebugLog& Log() const { return log_; }
  // The executable's file name without folder and extension.
  const std::string& ExeName() const { return exe_name_; }

  const std::string& Title() const { return title_; }
  void SetTitle(std::string title) { title_ = std::move(title); }

  // Starts the widget set with the title, and sets the icon registered as MAINICON.
  void Initialize();
  bool Initialized() const { return initialized_; }

  // Creates a form owned by the application. `form` refers to it before it is built,
  // so that code running while it is built can reach it; it is reset if building fails.
  // The first form created is the main window.
  template <typename Form>
  void CreateForm(Form*& form) {
    auto owned = std::make_unique<Form>();
    form = owned.get();
    try {
      owned->Load();
    } catch (...) {
      form = nullptr;
      throw;
    }
    AdoptForm(std::move(owned));
  }
  TForm* MainForm() const { return main_form_; }

  // Shows the main window and runs the event loop until the program terminates.
  void Run();
  bool Terminated() const { return terminated_; }
  void Terminate();

  void SetReport(ExceptionReport* report) { report_ = report; }
  // Hands an error that escaped a handler to the report.
  void HandleException(std::exception_ptr error);
  // A catch point: runs a handler, and hands whatever escapes it to the report.
  template <typename Handler>
  void Deliver(Handler&& handler) {
    CatchErrors(std::forward<Handler>(handler), [this](std::exception_ptr error) { ReportEscaped(error); });
  }

 private:
  void AdoptForm(std::unique_ptr<TForm> form);
  void ReportEscaped(std::exception_ptr error);

  std::unique_ptr<WidgetSet> widgets_;
  ResourceList resources_;
  DebugLog log_;
  std::string exe_name_;
  std::string title_;
  bool initialized_ = false;
  bool terminated_ = false;
  TForm* main_form_ = nullptr;
  ExceptionReport* report_ = nullptr;
};

// The one application object; it exists from the toolkit's module start-up to its end.
Application& App();
bool HasApplication();

}  // namespace toolkit
