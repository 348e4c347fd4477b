/*
 * Checks the program's main icon, which is stored in pieces that give one ICO image when joined in
 * order. The tests cover the size of each piece, the header fields, and the agreement between the
 * pixels' alpha and the one-bit mask. Pixels and mask are read at fixed offsets, which hold only
 * for the single 48x48, 32-bit image that the header test requires.
 */
#include "res/icon.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// 62 bytes of headers, 9216 of pixels and 384 of mask.
constexpr std::size_t kIconSize = 9662;
constexpr std::size_t kSide = 48;
// The directory takes 6 bytes, its one entry 16 and the bitmap header 40.
constexpr std::size_t kPixelsOffset = 22 + 40;
constexpr std::size_t kMaskOffset = kPixelsOffset + kSide * kSide * 4;
// 48 one-bit pixels fill 6 bytes, and bitmap rows are padded to a multiple of 4.
constexpr std::size_t kMaskStride = 8;

std::string JoinedIcon() {
  std::string joined;
  for (const std::string_view piece : res::MainIconPieces()) {
    joined += piece;
  }
  return joined;
}

// Little-endian unsigned field of 1, 2 or 4 bytes.
std::uint32_t Field(const std::string& bytes, std::size_t offset, int width) {
  std::uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i) {
    // The cast keeps bytes above 7F from being sign-extended into the higher bits.
    value = (value << 8) | static_cast<unsigned char>(bytes.at(offset + i));
  }
  return value;
}

TEST(MainIcon, PiecesHaveTheRegisteredSizes) {
  const std::vector<std::size_t> expected = {1879, 1850, 1672, 1544, 1847, 870};
  const auto pieces = res::MainIconPieces();
  ASSERT_EQ(pieces.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(pieces[i].size(), expected[i]) << "piece " << i;
  }
  EXPECT_EQ(JoinedIcon().size(), kIconSize);
}

struct HeaderField {
  const char* name;
  std::size_t offset;
  int width;
  std::uint32_t value;
};

TEST(MainIcon, JoinedPiecesFormASingle48x48IconWith32BitPixels) {
  // The bitmap height is 96 because it counts the pixel rows and the mask rows together. The
  // resource size, 9640, is the whole file less the 22 bytes before the image.
  const std::vector<HeaderField> fields = {
      // ICONDIR
      {"reserved", 0, 2, 0},
      {"type", 2, 2, 1},
      {"image count", 4, 2, 1},
      // ICONDIRENTRY
      {"width", 6, 1, 48},
      {"height", 7, 1, 48},
      {"colour count", 8, 1, 0},
      {"entry reserved", 9, 1, 0},
      {"planes", 10, 2, 1},
      {"bit count", 12, 2, 32},
      {"bytes in resource", 14, 4, 9640},
      {"image offset", 18, 4, 22},
      // BITMAPINFOHEADER
      {"biSize", 22, 4, 40},
      {"biWidth", 26, 4, 48},
      {"biHeight", 30, 4, 96},
      {"biPlanes", 34, 2, 1},
      {"biBitCount", 36, 2, 32},
      {"biCompression", 38, 4, 0},
      {"biSizeImage", 42, 4, 9600},
      {"biXPelsPerMeter", 46, 4, 0},
      {"biYPelsPerMeter", 50, 4, 0},
      {"biClrUsed", 54, 4, 0},
      {"biClrImportant", 58, 4, 0},
  };
  const std::string icon = JoinedIcon();
  ASSERT_EQ(icon.size(), kIconSize);
  for (const HeaderField& field : fields) {
    EXPECT_EQ(Field(icon, field.offset, field.width), field.value) << field.name;
  }
}

TEST(MainIcon, MaskMarksExactlyTheFullyTransparentPixels) {
  const std::string icon = JoinedIcon();
  ASSERT_EQ(icon.size(), kIconSize);
  int transparent = 0;
  int opaque = 0;
  // Pixel rows and mask rows are both stored bottom-up, so row r of one
  // matches row r of the other.
  for (std::size_t row = 0; row < kSide; ++row) {
    for (std::size_t x = 0; x < kSide; ++x) {
      const std::size_t pixel = kPixelsOffset + (row * kSide + x) * 4;
      const auto alpha = Field(icon, pixel + 3, 1);
      const auto mask_byte = Field(icon, kMaskOffset + row * kMaskStride + x / 8, 1);
      // The leftmost pixel is the highest bit: x = 10 is tested with 20 hex in the row's second
      // byte.
      const bool masked = (mask_byte & (0x80u >> (x % 8))) != 0;
      // Partly transparent pixels must stay unmasked.
      EXPECT_EQ(masked, alpha == 0) << "row " << row << ", x " << x;
      transparent += alpha == 0 ? 1 : 0;
      opaque += alpha == 255 ? 1 : 0;
    }
  }
  // A picture with soft corners on a solid body, not an empty image.
  EXPECT_GT(transparent, 0);
  EXPECT_GT(static_cast<std::size_t>(opaque), kSide * kSide / 2);
}

}  // namespace
