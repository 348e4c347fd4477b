#include "widgetsets/qt/qt_control.h"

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
    case toolkit::Color::Kind::WindowFrame:
      return palette.color(QPalette::Shadow);
  }
  return fallback;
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
