// A Qt window takes only the states its frame offers, whoever asks: here the program asks
// through the window's QWindow, as Qt's own title bar does on Wayland, on the offscreen
// platform (wayland_test.cpp asks on weston).
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWindow>
#include <memory>

#include "toolkit/application.h"
#include "toolkit/modules.h"
#include "toolkit/program.h"
#include "widgetsets/qt/qt_control.h"
#include "widgetsets/qt/qt_widgetset.h"

namespace {

constexpr int kWaitMs = 5000;

class NoListener final : public toolkit::NativeListener {
  void OnClicked() override {}
  void OnCloseRequested() override {}
};

TEST(WindowStates, OnlyThoseTheFrameOffers) {
  struct Case {
    const char* what;
    toolkit::WindowStyle style;
    Qt::WindowState asked;
    Qt::WindowStates kept;  // what the window is in afterwards
  };
  const toolkit::WindowStyle fixed{false, true, false};           // Marquill's window
  const toolkit::WindowStyle fixed_max_box{false, true, true};    // fixed, though a maximise box is asked for
  const toolkit::WindowStyle sizeable{true, true, true};         // the toolkit's default
  const toolkit::WindowStyle no_min_box{false, false, false};     // like the message dialog
  const Case cases[] = {
      {"fixed, maximised", fixed, Qt::WindowMaximized, Qt::WindowNoState},
      {"fixed, full screen", fixed, Qt::WindowFullScreen, Qt::WindowNoState},
      {"fixed, minimised", fixed, Qt::WindowMinimized, Qt::WindowMinimized},
      {"fixed with a maximise box, maximised", fixed_max_box, Qt::WindowMaximized, Qt::WindowNoState},
      {"sizeable, maximised", sizeable, Qt::WindowMaximized, Qt::WindowMaximized},
      {"no minimise box, minimised", no_min_box, Qt::WindowMinimized, Qt::WindowNoState},
  };
  toolkit::SetCommandLine({"marquill_window_tests"});
  toolkit::Modules::StartAll({toolkit::ToolkitModule(qtset::Factory())});
  toolkit::App().Initialize();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NoListener listener;
    std::unique_ptr<toolkit::NativeWindow> native = toolkit::App().Widgets().CreateWindow("Window", listener);
    native->SetStyle(c.style);
    native->SetBounds({10, 10, 400, 270});
    native->Show();
    QWidget* window = dynamic_cast<qtset::QtNative&>(*native).Widget();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, kWaitMs));
    EXPECT_EQ((window->windowFlags() & Qt::WindowMaximizeButtonHint) != 0, c.style.resizable && c.style.maximize_box);
    window->windowHandle()->setWindowStates(c.asked);
    QApplication::processEvents();
    EXPECT_EQ(window->windowHandle()->windowStates(), c.kept);
    if (c.kept == Qt::WindowNoState) {
      EXPECT_EQ(window->size(), QSize(400, 270));
    }
  }
  toolkit::Modules::EndAll();
}

}  // namespace
