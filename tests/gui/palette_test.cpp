// The pane under the desktop themes people use: Marquill's window made on Qt's offscreen
// platform under each palette, and each palette taken on while it is shown. The pane's
// colour is read from a picture of it, and the lime letters must stand out from it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPalette>
#include <QTest>
#include <QWidget>
#include <string>
#include <vector>

#include "marquill/form1.h"
#include "toolkit/application.h"
#include "toolkit/modules.h"
#include "toolkit/program.h"
#include "widgetsets/qt/qt_control.h"
#include "widgetsets/qt/qt_widgetset.h"

namespace {

constexpr int kWaitMs = 5000;
const QColor kLime(0, 255, 0);

// Marquill's window, made and shown as the program makes it, and ended with the toolkit.
class Program {
 public:
  Program() {
    toolkit::SetCommandLine({"marquill_window_tests"});
    toolkit::Modules::StartAll({toolkit::ToolkitModule(qtset::Factory()), marquill::MainWindowModule()});
    toolkit::App().SetTitle("Marquill");
    toolkit::App().Initialize();
    toolkit::App().CreateForm(marquill::Form1);
    marquill::Form1->Show();
  }
  ~Program() {
    toolkit::App().DestroyComponents();
    toolkit::Modules::EndAll();
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  static QWidget* Pane() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (auto* pane = window->findChild<QWidget*>(QStringLiteral("Memo1"))) return pane;
    }
    return nullptr;
  }

  // The colour of the middle of the empty pane, as it is drawn.
  static QColor PaneColor() {
    QWidget* pane = Pane();
    if (pane == nullptr) return {};
    QApplication::processEvents();
    const QImage image = pane->grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
  }
};

std::string Name(const QColor& color) { return color.name().toStdString(); }

struct Theme {
  const char* name;
  QPalette palette;
  QColor pane;  // the colour the pane must have under it
};

QPalette WithShadow(QPalette palette, const QColor& shadow) {
  palette.setColor(QPalette::Shadow, shadow);
  return palette;
}

// A dark desktop like KDE's Breeze Dark: dark window and fields, light text, a dark shade.
QPalette DarkKdeLike() {
  QPalette dark(QColor(0x31, 0x36, 0x3b), QColor(0x31, 0x36, 0x3b));
  dark.setColor(QPalette::Base, QColor(0x23, 0x26, 0x29));
  dark.setColor(QPalette::Text, QColor(0xef, 0xf0, 0xf1));
  dark.setColor(QPalette::WindowText, QColor(0xef, 0xf0, 0xf1));
  dark.setColor(QPalette::Shadow, QColor(0x14, 0x16, 0x18));
  return dark;
}

std::vector<Theme> Themes(const QPalette& standard) {
  const QColor standard_shade = standard.color(QPalette::Shadow);
  return {
      // Qt's own palette: its shade, #767676, keeps lime at 3.3:1.
      {"Qt's default", standard, standard_shade},
      {"dark, like KDE's Breeze Dark", DarkKdeLike(), QColor(0x14, 0x16, 0x18)},
      // qt6ct's "darker", "airy" and "sand" schemes give the shade a near white.
      {"qt6ct-like, light shade #E7E4E0", WithShadow(standard, QColor(0xe7, 0xe4, 0xe0)), qtset::kDarkFrameColor},
      {"qt6ct-like dark scheme, light shade", WithShadow(DarkKdeLike(), QColor(0xe7, 0xe4, 0xe0)),
       qtset::kDarkFrameColor},
      {"white shade", WithShadow(standard, Qt::white), qtset::kDarkFrameColor},
      // Either side of 3:1.
      {"grey #7D7D7D, lime just below 3:1", WithShadow(standard, QColor(0x7d, 0x7d, 0x7d)), qtset::kDarkFrameColor},
      {"grey #747474, lime just above 3:1", WithShadow(standard, QColor(0x74, 0x74, 0x74)), QColor(0x74, 0x74, 0x74)},
      {"black shade", WithShadow(standard, Qt::black), QColor(Qt::black)},
  };
}

void ExpectReadable(const Theme& theme, const char* when) {
  const QColor pane = Program::PaneColor();
  EXPECT_EQ(Name(pane), Name(theme.pane)) << when;
  EXPECT_GE(qtset::ContrastRatio(kLime, pane), 3.0) << when << ": lime on " << Name(pane);
}

TEST(PaneUnderThemes, LimeLettersStayReadable) {
  const QPalette standard = QApplication::palette();
  ASSERT_GE(qtset::ContrastRatio(kLime, qtset::kDarkFrameColor), 3.0);
  for (const Theme& theme : Themes(standard)) {
    SCOPED_TRACE(theme.name);
    // The desktop's theme as the program starts.
    QApplication::setPalette(theme.palette);
    {
      Program program;
      ASSERT_NE(Program::Pane(), nullptr);
      ASSERT_TRUE(QTest::qWaitForWindowExposed(Program::Pane()->window(), kWaitMs));
      ExpectReadable(theme, "made under the theme");
      // The desktop switching themes while the program runs.
      QApplication::setPalette(standard);
      EXPECT_EQ(Name(Program::PaneColor()), Name(standard.color(QPalette::Shadow))) << "back to Qt's default";
      QApplication::setPalette(theme.palette);
      ExpectReadable(theme, "taken on while shown");
    }
    QApplication::setPalette(standard);
  }
}

// The contrast ratio against figures worked out by hand.
TEST(PaneUnderThemes, ContrastRatioMatchesKnownValues) {
  struct Case {
    QColor a, b;
    double ratio;
  };
  for (const Case& c : {Case{Qt::black, Qt::white, 21.0}, Case{Qt::white, Qt::black, 21.0},
                        Case{QColor(0x77, 0x77, 0x77), Qt::white, 4.48}, Case{kLime, QColor(0x76, 0x76, 0x76), 3.31},
                        Case{kLime, QColor(0xe7, 0xe4, 0xe0), 1.08}, Case{kLime, qtset::kDarkFrameColor, 4.32},
                        Case{kLime, kLime, 1.0}}) {
    EXPECT_NEAR(qtset::ContrastRatio(c.a, c.b), c.ratio, 0.01) << Name(c.a) << " on " << Name(c.b);
  }
}

}  // namespace

// The main of the window tests (window_state_test.cpp too): Qt's offscreen platform.
int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  testing::InitGoogleTest(&argc, argv);
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
