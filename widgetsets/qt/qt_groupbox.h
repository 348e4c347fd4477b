// The Qt group box: a QGroupBox with an inner client widget, so that the controls in it
// are placed relative to the area inside the frame and below the caption. That area is
// 2 px in from each side and 16 px down from the top: 4 px narrower and 18 px lower
// than the box. The frame's top edge runs through the middle of the caption, as the
// toolkit's places assume; Qt's styles would put the whole caption above the frame and
// leave the controls sitting on its top edge.
//
// The box labels the fields inside it: each edit field in its client area has the caption
// as its accessible name, as a label beside it would give, and takes every new caption.
#pragma once

#include <QGroupBox>
#include <QPointer>
#include <string>
#include <string_view>

#include "widgetsets/qt/qt_control.h"

namespace qtset {

class GroupBoxWidget final : public QGroupBox {
 public:
  static constexpr int kCaptionLeft = 8;
  explicit GroupBoxWidget(QWidget* parent) : QGroupBox(parent) {}

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// Names the field after the caption of the group box whose client area holds it; a field
// anywhere else keeps its name.
void NameAfterFrame(QWidget& field);

class QtGroupBox final : public QtControl<toolkit::NativeGroupBox>, public QtContainer {
 public:
  static constexpr int kClientLeft = 2;
  static constexpr int kClientTop = 16;
  static constexpr int kClientRight = 2;
  static constexpr int kClientBottom = 2;

  QtGroupBox(std::string_view name, QWidget& parent);

  QWidget* ClientArea() const override { return client_.data(); }
  void SetBounds(const toolkit::Rect& bounds) override;
  void SetCaption(const std::string& caption) override;

 private:
  QPointer<QWidget> client_;  // a child of the box: Qt deletes it with the box
};

}  // namespace qtset
