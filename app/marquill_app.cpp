#include "app/marquill_app.h"

#include "errors/error_report.h"
#include "marquill/form1.h"
#include "res/icon.h"
#include "toolkit/application.h"
#include "toolkit/modules.h"
#include "toolkit/program.h"

namespace app {

namespace {

errors::ErrorReport& Report() {
  static errors::ErrorReport report;
  return report;
}

// The error report joins the application as soon as the toolkit has made it, with its
// flags as at the start of a process.
toolkit::Module ErrorReportModule() {
  return {"errors",
          [] {
            Report() = errors::ErrorReport();
            toolkit::App().SetReport(&Report());
          },
          nullptr};
}

}  // namespace

int RunMarquill(const toolkit::WidgetSetFactory& widgets, std::vector<std::string> args) {
  return toolkit::RunProgram([&] {
    toolkit::SetCommandLine(std::move(args));
    toolkit::Modules::StartAll({toolkit::ToolkitModule(widgets), ErrorReportModule(), marquill::MainWindowModule()});

    toolkit::Application& application = toolkit::App();
    application.SetTitle("Marquill");
    application.Resources().Add("MAINICON", "ICO", res::MainIconPieces());
    application.Initialize();
    application.CreateForm(marquill::Form1);
    application.Run();

    application.DestroyComponents();
    toolkit::Modules::EndAll();
  });
}

}  // namespace app
