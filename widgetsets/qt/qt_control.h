// What every Qt native control shares: its widget, held weakly because Qt deletes child
// widgets with their parent, and the common NativeControl calls (place, enabled,
// visible, colour, font) done once for all kinds. System colours follow the desktop's
// palette when it changes.
#pragma once

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QPalette>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>
#include <string_view>

#include "toolkit/graphics.h"
#include "toolkit/widgetset.h"

namespace qtset {

// The toolkit's place as Qt can take it: any int may come from a window description, but
// Qt's rectangles overflow beyond its widget size limit.
QRect PlaceOf(const toolkit::Rect& bounds);

// The toolkit's colour on this platform: system colours come from the palette.
// `fallback` is what clDefault means for the asking control.
QColor ResolveColor(toolkit::Color color, const QPalette& palette, QColor fallback);

// The contrast ratio of two colours as the web's accessibility guidelines reckon it,
// from 1 (the same) to 21 (black on white).
double ContrastRatio(const QColor& a, const QColor& b);
// The window-frame colour Windows has by default; the frame colour where the palette's
// would leave light letters on it unreadable (see ResolveColor).
inline const QColor kDarkFrameColor(100, 100, 100);

// Calls back when the application's palette changes (the desktop's theme did), so that
// system colours follow it.
class PaletteWatch final : public QObject {
 public:
  PaletteWatch(QWidget& widget, std::function<void()> changed);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void()> changed_;
  bool following_ = false;
};
// The toolkit's font on this platform, starting from `base` for whatever it leaves open.
QFont ResolveFont(const toolkit::Font& font, const QFont& base);

// The part of every native control that owns a widget.
class QtNative {
 public:
  QtNative(const QtNative&) = delete;
  QtNative& operator=(const QtNative&) = delete;
  // Deletes the widget unless Qt already did so with its parent.
  virtual ~QtNative();

  // Null once Qt has deleted the widget with its parent.
  QWidget* Widget() const { return widget_.data(); }

 protected:
  QtNative(QWidget* widget, std::string_view name);
  // The widget's object name, by which tests and tools find it.
  void Rename(std::string_view name);

 private:
  QPointer<QWidget> widget_;
};

// A native control that holds others (a window, a group box): the widget their
// bounds are relative to.
class QtContainer {
 public:
  virtual QWidget* ClientArea() const = 0;

 protected:
  ~QtContainer() = default;
};

// The widget to create a child of `parent` in; `parent` must be a Qt window or group box.
QWidget& ClientAreaOf(toolkit::NativeControl& parent);

// The NativeControl calls for one kind of control. `background` and `foreground` are the
// palette roles its colour and its font's colour paint.
template <typename Interface>
class QtControl : public Interface, public QtNative {
 public:
  void SetName(std::string_view name) override { Rename(name); }
  void SetBounds(const toolkit::Rect& bounds) override {
    if (QWidget* widget = Widget()) widget->setGeometry(PlaceOf(bounds));
  }
  void SetEnabled(bool enabled) override {
    // Qt moves the focus on to the next control in the chain when the focused one is disabled.
    if (QWidget* widget = Widget()) widget->setEnabled(enabled);
  }
  void SetVisible(bool visible) override {
    if (QWidget* widget = Widget()) widget->setVisible(visible);
  }
  void SetColor(toolkit::Color color) override {
    background_color_ = color;
    if (!ApplyColor(background_, color, background_painted_)) return;
    // Widgets that draw no background of their own (check boxes, group boxes) only
    // show a colour that is filled in for them.
    if (QWidget* widget = Widget(); widget && background_ == QPalette::Window && !widget->isWindow()) {
      widget->setAutoFillBackground(color != toolkit::clDefault);
    }
  }
  void SetFont(const toolkit::Font& font) override {
    QWidget* widget = Widget();
    if (widget == nullptr) return;
    widget->setFont(ResolveFont(font, QApplication::font(widget)));
    foreground_color_ = font.color;
    ApplyColor(foreground_, font.color, foreground_painted_);
  }

 protected:
  QtControl(QWidget* widget, std::string_view name, QPalette::ColorRole background, QPalette::ColorRole foreground)
      : QtNative(widget, name), background_(background), foreground_(foreground) {
    new PaletteWatch(*widget, [this] { FollowPalette(); });
  }

  // What clDefault paints a role with once the control has had a colour of its own.
  virtual QColor DefaultColor(QPalette::ColorRole role) const { return QApplication::palette(Widget()).color(role); }
  // The application's palette changed: the colours given are resolved again in it.
  virtual void FollowPalette() {
    ApplyColor(background_, background_color_, background_painted_);
    ApplyColor(foreground_, foreground_color_, foreground_painted_);
  }
  bool BackgroundPainted() const { return background_painted_; }

 private:
  // Paints the role with the colour. clDefault leaves a role the control never painted
  // alone, so that it keeps what it inherits from the controls it lies on; false then.
  bool ApplyColor(QPalette::ColorRole role, toolkit::Color color, bool& painted) {
    QWidget* widget = Widget();
    if (widget == nullptr || (color == toolkit::clDefault && !painted)) return false;
    painted = color != toolkit::clDefault;
    QPalette palette = widget->palette();
    palette.setColor(role, ResolveColor(color, QApplication::palette(widget), DefaultColor(role)));
    widget->setPalette(palette);
    return true;
  }

  QPalette::ColorRole background_;
  QPalette::ColorRole foreground_;
  toolkit::Color background_color_ = toolkit::clDefault;
  toolkit::Color foreground_color_ = toolkit::clDefault;
  bool background_painted_ = false;
  bool foreground_painted_ = false;
};

}  // namespace qtset
