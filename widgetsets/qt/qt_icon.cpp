/*
 * Turns the bytes of an .ico file into a QIcon, trying Qt's image reader first and the decoder
 * here if that yields nothing. The decoder walks the directory at the start of the data, cuts out
 * each entry's bytes and passes them to Qt's PNG loader or to DecodeBitmap. Offsets and sizes from
 * the data go through Reader, which answers with nullopt or an empty view when they point past the
 * end.
 */
#include "widgetsets/qt/qt_icon.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QPixmap>
#include <cstdint>
#include <optional>

namespace qtset {

namespace {

constexpr std::size_t kDirectorySize = 6;
constexpr std::size_t kEntrySize = 16;
constexpr std::size_t kBitmapHeaderSize = 40;
constexpr std::uint32_t kUncompressed = 0;  // BI_RGB

// Little-endian fields, checked against the end of the data.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  std::optional<std::uint32_t> Field(std::size_t offset, int width) const {
    // The offset is tested first so that the subtraction cannot wrap; adding offset and width
    // instead could overflow.
    if (offset > bytes_.size() || static_cast<std::size_t>(width) > bytes_.size() - offset) return std::nullopt;
    std::uint32_t value = 0;
    // Goes from the last byte to the first: the bytes 20 01 (hex) give 0x01, then 0x0120, which is
    // 288.
    for (int i = width - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes_[offset + i]);
    return value;
  }
  std::string_view Slice(std::size_t offset, std::size_t size) const {
    if (offset > bytes_.size() || size > bytes_.size() - offset) return {};
    return bytes_.substr(offset, size);
  }

 private:
  std::string_view bytes_;
};

std::optional<QImage> DecodeBitmap(std::string_view image) {
  const Reader bitmap(image);
  const auto header_size = bitmap.Field(0, 4);
  const auto width = bitmap.Field(4, 4);
  // A negative height, the format's sign for top-down rows, reads here as a huge unsigned number
  // and is refused by the size check.
  const auto doubled_height = bitmap.Field(8, 4);  // the colour rows and the mask rows
  const auto bit_count = bitmap.Field(14, 2);
  const auto compression = bitmap.Field(16, 4);
  if (!header_size || *header_size < kBitmapHeaderSize || !width || !doubled_height || !bit_count || !compression) {
    return std::nullopt;
  }
  // Sizes far above any icon are refused, which also keeps the sums below small.
  if (*bit_count != 32 || *compression != kUncompressed || *width == 0 || *width > 1024 || *doubled_height == 0 ||
      *doubled_height > 2048 || *doubled_height % 2 != 0) {
    return std::nullopt;
  }
  const std::size_t side_x = *width;
  const std::size_t side_y = *doubled_height / 2;
  const std::size_t row_bytes = side_x * 4;
  // Mask rows hold one bit a pixel, padded to 4 bytes: 32 pixels take 4 bytes, 48 pixels take (48
  // + 31) / 32 * 4 = 8.
  const std::size_t mask_row_bytes = (side_x + 31) / 32 * 4;
  const std::string_view pixels = bitmap.Slice(*header_size, row_bytes * side_y);
  // The size asked for is never 0 here, so an empty slice means the pixel rows run past the end.
  if (pixels.empty()) return std::nullopt;
  // The mask may be cut short or absent. It is then empty, and an image without alpha comes out
  // fully opaque.
  const std::string_view mask = bitmap.Slice(*header_size + row_bytes * side_y, mask_row_bytes * side_y);

  bool any_alpha = false;
  // The fourth byte of each pixel is its alpha. One value other than 0 anywhere makes the whole
  // image use its alpha channel instead of the mask.
  for (std::size_t i = 3; i < pixels.size(); i += 4) any_alpha = any_alpha || pixels[i] != 0;

  QImage decoded(static_cast<int>(side_x), static_cast<int>(side_y), QImage::Format_ARGB32);
  for (std::size_t y = 0; y < side_y; ++y) {
    // Rows are stored bottom-up.
    const std::size_t source_row = side_y - 1 - y;
    auto* line = reinterpret_cast<QRgb*>(decoded.scanLine(static_cast<int>(y)));
    for (std::size_t x = 0; x < side_x; ++x) {
      const char* bgra = pixels.data() + source_row * row_bytes + x * 4;
      int alpha = static_cast<unsigned char>(bgra[3]);
      if (!any_alpha) {
        // No alpha channel in use: the AND mask says which pixels are see-through.
        const bool transparent =
            !mask.empty() && (static_cast<unsigned char>(mask[source_row * mask_row_bytes + x / 8]) >> (7 - x % 8)) & 1;
        // The highest bit of a mask byte is its leftmost pixel: x = 10 is in byte 1, bit 5.
        alpha = transparent ? 0 : 255;
      }
      line[x] = qRgba(static_cast<unsigned char>(bgra[2]), static_cast<unsigned char>(bgra[1]),
                      static_cast<unsigned char>(bgra[0]), alpha);
    }
  }
  return decoded;
}

}  // namespace

std::vector<QImage> DecodeIcoImages(std::string_view ico) {
  std::vector<QImage> images;
  const Reader file(ico);
  const auto reserved = file.Field(0, 2);
  const auto type = file.Field(2, 2);
  const auto count = file.Field(4, 2);
  if (!reserved || *reserved != 0 || !type || *type != 1 || !count) return images;
  for (std::uint32_t i = 0; i < *count; ++i) {
    const std::size_t entry = kDirectorySize + i * kEntrySize;
    const auto size = file.Field(entry + 8, 4);
    const auto offset = file.Field(entry + 12, 4);
    // A directory cut short ends the walk, as later entries lie even further out. An entry whose
    // image bytes are out of range is only skipped, since the next may be good.
    if (!size || !offset) break;
    const std::string_view image = file.Slice(*offset, *size);
    if (image.empty()) continue;
    // Only the first four bytes of the signature are compared; data that turns out not to be a PNG
    // fails in the loader and is left out.
    if (image.starts_with("\x89PNG")) {
      QImage png;
      if (png.loadFromData(reinterpret_cast<const uchar*>(image.data()), static_cast<int>(image.size()), "PNG")) {
        images.push_back(png);
      }
    } else if (std::optional<QImage> bitmap = DecodeBitmap(image)) {
      images.push_back(*bitmap);
    }
  }
  return images;
}

QIcon IconFromIco(std::string_view ico) {
  QIcon icon;
  // The QByteArray is a copy and, like the buffer, must live as long as the reader that reads from
  // it.
  QByteArray data(ico.data(), static_cast<qsizetype>(ico.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "ico");
  if (reader.canRead()) {
    const int count = reader.imageCount();
    for (int i = 0; i < count && reader.jumpToImage(i); ++i) {
      const QImage image = reader.read();
      if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
    }
  }
  // Also covers a plugin that is present but decoded no image, not just a missing one.
  if (icon.isNull()) {
    for (const QImage& image : DecodeIcoImages(ico)) icon.addPixmap(QPixmap::fromImage(image));
  }
  return icon;
}

}  // namespace qtset
