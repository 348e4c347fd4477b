#include "widgetsets/qt/qt_control.h"

#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace qtset {

QRect PlaceOf(const toolkit::Rect& bounds) {
  const auto position = [](int value) { return std::clamp(value, -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX); };
  const auto size = [](int value) { return std::clamp(value, 0, QWIDGETSIZE_MAX); };
  return QRect(position(bounds.left), position(bounds.top), size(bounds.width), size(bounds.height));
}

QColor ResolveColor(toolkit::Color color, const QPalette& palette, QColor fallback) {
  switch (color.kind) {
    case toolkit::Color::Kind::Default:
      return fallback;
    case toolkit::Color::Kind::Rgb:
      return QColor((color.rgb >> 16) & 0xFF, (color.rgb >> 8) & 0xFF, color.rgb & 0xFF);
    case toolkit::Color::Kind::ButtonFace:
      return palette.color(QPalette::Button);
    case toolkit::Color::Kind::WindowFrame: {
      // Qt's frame shade. Frames are dark on the desktops the toolkit knows, and light
      // letters are drawn on them (the pane's lime); some themes make the shade light
      // (qt6ct's "airy" and "sand" schemes: #E7E4E0), and then Windows' own frame colour
      // is taken instead. 3:1 is the guidelines' least contrast for large or bold text.
      const QColor shade = palette.color(QPalette::Shadow);
      return ContrastRatio(shade, QColor(0, 255, 0)) >= 3.0 ? shade : kDarkFrameColor;
    }
  }
  return fallback;
}

namespace {

// The relative luminance of an sRGB colour.
double Luminance(const QColor& color) {
  const auto linear = [](int channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(color.red()) + 0.7152 * linear(color.green()) + 0.0722 * linear(color.blue());
}

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

PaletteWatch::PaletteWatch(QWidget& widget, std::function<void()> changed)
    : QObject(&widget), changed_(std::move(changed)) {
  widget.installEventFilter(this);
}

bool PaletteWatch::eventFilter(QObject* /*watched*/, QEvent* event) {
  // Qt sends the application's change to windows only; the controls on them see their
  // inherited palette change. Resolving again sets the palette, which reports a change
  // of its own: that one is not followed.
  const QEvent::Type type = event->type();
  if ((type == QEvent::ApplicationPaletteChange || type == QEvent::PaletteChange) && !following_) {
    following_ = true;
    changed_();
    following_ = false;
  }
  return false;
}

QFont ResolveFont(const toolkit::Font& font, const QFont& base) {
  QFont resolved = base;
  if (font.name == "System") {
    // The name of the Windows user-interface font; it exists nowhere else.
    resolved.setFamily(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
  } else if (!font.name.empty()) {
    resolved.setFamily(QString::fromStdString(font.name));
  }
  if (font.pitch == toolkit::FontPitch::Fixed) {
    resolved.setFixedPitch(true);
    resolved.setStyleHint(QFont::Monospace);
  }
  resolved.setBold(font.bold);
  if (font.height < 0) {
    // The character height without internal leading: what Qt calls the pixel size.
    resolved.setPixelSize(-font.height);
  } else if (font.height > 0) {
    // The whole cell height: scale the pixel size so that ascent plus descent match it.
    resolved.setPixelSize(font.height);
    const QFontMetrics metrics(resolved);
    const int cell = metrics.ascent() + metrics.descent();
    if (cell > 0) {
      resolved.setPixelSize(std::max(1, static_cast<int>(std::lround(double(font.height) * font.height / cell))));
    }
  }
  switch (font.quality) {
    case toolkit::FontQuality::Default:
      resolved.setStyleStrategy(QFont::PreferDefault);
      break;
    case toolkit::FontQuality::Antialiased:
    case toolkit::FontQuality::Cleartype:
      // Qt has no per-font sub-pixel switch: the desktop's setting decides that part.
      resolved.setStyleStrategy(QFont::PreferAntialias);
      break;
  }
  return resolved;
}

QtNative::QtNative(QWidget* widget, std::string_view name) : widget_(widget) { Rename(name); }

void QtNative::Rename(std::string_view name) {
  if (QWidget* widget = Widget()) widget->setObjectName(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
}

QtNative::~QtNative() { delete widget_.data(); }

QWidget& ClientAreaOf(toolkit::NativeControl& parent) {
  auto* container = dynamic_cast<QtContainer*>(&parent);
  QWidget* area = container ? container->ClientArea() : nullptr;
  if (area == nullptr) throw std::logic_error("a Qt control's parent must be a Qt window or group box that exists");
  return *area;
}

}  // namespace qtset
