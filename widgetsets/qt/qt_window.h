// The Qt top-level window: a fixed or sizeable frame around a client area of exactly the
// toolkit's size, placed by its outer corner. The close box goes to the toolkit, which
// decides; Qt never hides or destroys the window by itself.
#pragma once

#include <QCloseEvent>
#include <QPointer>
#include <QWidget>
#include <string>
#include <string_view>
#include <vector>

#include "widgetsets/qt/qt_control.h"

namespace qtset {

class WindowWidget final : public QWidget {
 public:
  explicit WindowWidget(toolkit::NativeListener& listener) : listener_(listener) {}

 protected:
  // The close box, the system menu, Alt+F4 and close(): the window stays, and the toolkit
  // is asked. Quitting is the toolkit's call, through WidgetSet::Quit.
  void closeEvent(QCloseEvent* event) override;

 private:
  toolkit::NativeListener& listener_;
};

class QtWindow final : public QtControl<toolkit::NativeWindow>, public QtContainer {
 public:
  QtWindow(std::string_view name, toolkit::NativeListener& listener);

  QWidget* ClientArea() const override { return Widget(); }

  // The outer top-left corner on the screen and the client area's size.
  void SetBounds(const toolkit::Rect& bounds) override;
  void SetVisible(bool visible) override;
  void SetCaption(const std::string& caption) override;
  void SetStyle(const toolkit::WindowStyle& style) override;
  void SetTabSequence(const std::vector<toolkit::NativeControl*>& controls) override;
  void Show() override;

 protected:
  // A window is filled with the button face colour, as dialogs on the desktop are.
  QColor DefaultColor(QPalette::ColorRole role) const override;

 private:
  void ApplyGeometry();

  toolkit::Rect bounds_;
  toolkit::WindowStyle style_;
  std::vector<QPointer<QWidget>> tab_sequence_;
  bool visible_ = true;
  bool shown_ = false;
};

}  // namespace qtset
