// Colours and fonts as the window description speaks of them. System colours stay
// symbolic here; each widget set resolves them from its platform's palette.
#pragma once

#include <cstdint>
#include <string>

namespace toolkit {

struct Color {
  enum class Kind : std::uint8_t { Default, Rgb, ButtonFace, WindowFrame };
  Kind kind = Kind::Default;
  std::uint32_t rgb = 0;  // 0xRRGGBB, for Kind::Rgb

  static constexpr Color FromRgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return Color{Kind::Rgb, (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b};
  }
  friend bool operator==(const Color&, const Color&) = default;
};

inline constexpr Color clDefault{};
inline constexpr Color clBtnFace{Color::Kind::ButtonFace, 0};
inline constexpr Color clWindowFrame{Color::Kind::WindowFrame, 0};
inline constexpr Color clLime = Color::FromRgb(0, 255, 0);
inline constexpr Color clBlack = Color::FromRgb(0, 0, 0);

enum class FontPitch : std::uint8_t { Default, Fixed, Variable };
enum class FontQuality : std::uint8_t { Default, Antialiased, Cleartype };
// The values are the platform's character set numbers.
enum class FontCharset : std::uint8_t { Ansi = 0, Default = 1 };

struct Font {
  std::string name;  // empty: the platform's user-interface font
  int height = 0;    // pixels; negative counts the character without internal leading; 0 default
  bool bold = false;
  Color color = clDefault;
  FontPitch pitch = FontPitch::Default;
  FontQuality quality = FontQuality::Default;
  FontCharset charset = FontCharset::Ansi;
  friend bool operator==(const Font&, const Font&) = default;
};

struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct Size {
  int width = 0;
  int height = 0;
};

}  // namespace toolkit
