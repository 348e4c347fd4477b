// The yardstick for Marquill's start: a Qt Widgets program with one empty window of the
// same client size.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Bare"));
  window.setFixedSize(400, 270);
  window.show();
  return QApplication::exec();
}
