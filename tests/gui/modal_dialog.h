// For tests that run the widget set's modal dialog in this process: acting on it from
// inside its own loop, every wait bounded.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <functional>
#include <utility>

namespace gui {

// Once the loop that is started next shows a modal dialog and makes it active, `act` is
// run on it and `*acted` set; a dialog that `act` leaves up is a failure and is closed.
// No dialog within the wait is a failure too.
inline void WhenDialogIsUp(std::function<void(QDialog&)> act, bool* acted, int wait_ms = 5000) {
  QTimer::singleShot(0, [act = std::move(act), acted, wait_ms] {
    QDialog* dialog = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] {
          dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
          return dialog && dialog->isVisible() && dialog->isActiveWindow();
        },
        wait_ms);
    if (!shown) {
      ADD_FAILURE() << "no dialog";
      return;
    }
    *acted = true;
    act(*dialog);
    if (!QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, wait_ms)) {
      ADD_FAILURE() << "the dialog is still up";
      dialog->done(0);
    }
  });
}

}  // namespace gui
