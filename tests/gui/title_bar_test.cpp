// The title bar the program draws where a Wayland compositor draws none, on Qt's offscreen
// platform: which buttons and menu items each window's hints give, and what they do.
#include <gtest/gtest.h>

#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QStyleFactory>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <memory>
#include <string>

#include "widgetsets/qt/qt_title_bar.h"

namespace {

constexpr int kWaitMs = 5000;
constexpr Qt::WindowFlags kMainWindow =
    Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
constexpr Qt::WindowFlags kDialog = Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

// A window that, like Marquill's, stays when asked to close and counts the asking.
class Window final : public QWidget {
 public:
  Window() : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::FramelessWindowHint) {
    resize(400, 200);
    setWindowTitle(QStringLiteral("Marquill"));
  }
  int closes = 0;

 protected:
  void closeEvent(QCloseEvent* event) override {
    event->ignore();
    ++closes;
  }
};

std::string Buttons(const qtset::TitleBar& bar) {
  std::string shown;
  const std::pair<QStyle::SubControl, const char*> buttons[] = {{QStyle::SC_TitleBarSysMenu, "menu"},
                                                                {QStyle::SC_TitleBarMinButton, "minimise"},
                                                                {QStyle::SC_TitleBarMaxButton, "maximise"},
                                                                {QStyle::SC_TitleBarCloseButton, "close"}};
  for (const auto& [button, name] : buttons) {
    if (!bar.ButtonRect(button).isEmpty()) shown += std::string(shown.empty() ? "" : " ") + name;
  }
  return shown;
}

std::string MenuItems(qtset::TitleBar& bar) {
  std::string items;
  for (const QAction* action : bar.SystemMenu()->actions()) {
    if (action->isSeparator()) continue;
    items += std::string(items.empty() ? "" : ",") + action->text().toStdString() + (action->isEnabled() ? "" : "(off)");
  }
  return items;
}

TEST(TitleBar, ShowsOnlyWhatTheHintsAllow) {
  struct Case {
    const char* what;
    Qt::WindowFlags hints;
    const char* buttons;
    const char* menu;
  };
  const Case cases[] = {
      {"the main window", kMainWindow, "menu minimise close", "Mi&nimize,&Close"},
      {"the dialog", kDialog, "menu close", "&Close"},
      {"a sizeable window", kMainWindow | Qt::WindowMaximizeButtonHint, "menu minimise maximise close",
       "&Restore(off),Mi&nimize,Ma&ximize,&Close"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Window window;
    qtset::TitleBar bar(window);
    bar.SetHints(c.hints);
    bar.resize(window.width(), bar.Height());
    EXPECT_GT(bar.Height(), 0);
    EXPECT_EQ(Buttons(bar), c.buttons);
    EXPECT_EQ(MenuItems(bar), c.menu);
  }
}

TEST(TitleBar, ButtonsDoWhatTheFramesDo) {
  Window window;
  auto* bar = new qtset::TitleBar(window);
  bar->SetHints(kMainWindow);
  bar->setGeometry(0, 0, window.width(), bar->Height());
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kWaitMs));
  const QPoint close = bar->ButtonRect(QStyle::SC_TitleBarCloseButton).center();
  const QPoint caption(window.width() / 2, bar->Height() / 2);

  // Let go elsewhere, a press is undone.
  QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, close);
  QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, caption);
  EXPECT_EQ(window.closes, 0);
  // The close button and the menu's Close ask the window, which decides.
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, close);
  EXPECT_EQ(window.closes, 1);
  bar->SystemMenu()->actions().back()->trigger();
  EXPECT_EQ(window.closes, 2);
  EXPECT_TRUE(window.isVisible());
  // A double click on the caption does not maximise a window without a maximise button.
  QTest::mouseDClick(bar, Qt::LeftButton, Qt::NoModifier, caption);
  EXPECT_FALSE(window.isMaximized());
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->ButtonRect(QStyle::SC_TitleBarMinButton).center());
  EXPECT_TRUE(window.isMinimized());
}

// A font that makes the bar taller tells the window, which keeps its client area's size.
TEST(TitleBar, TellsTheWindowWhenAFontChangesItsHeight) {
  // Qt's Windows style sizes the bar by the font (Fusion's is fixed).
  const std::unique_ptr<QStyle> style(QStyleFactory::create(QStringLiteral("Windows")));
  ASSERT_NE(style, nullptr);
  Window window;
  auto* bar = new qtset::TitleBar(window);
  bar->setStyle(style.get());
  int told = 0;
  bar->OnHeightChanged([&told] { ++told; });
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kWaitMs));
  const int before = bar->height();
  EXPECT_EQ(told, 0);
  QFont font = window.font();
  font.setPixelSize(before * 2);
  window.setFont(font);
  EXPECT_GT(bar->height(), before);
  EXPECT_EQ(told, 1);
}

}  // namespace
