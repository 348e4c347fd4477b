/*
 * Picks from an .ico's directory the entry nearest the wanted size and has the system build an
 * icon from its bytes. Counts, sizes and offsets are checked against the buffer before they are
 * used to reach into it.
 */
#include "widgetsets/win32/win32_icon.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

namespace win32set {

namespace {

// The caller keeps at + size within bytes, and size at most 4. The bytes 20 01 (hex) give 0x20 |
// 0x01 << 8 = 0x120.
std::uint32_t ReadLittleEndian(std::string_view bytes, std::size_t at, std::size_t size) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < size; ++i) value |= std::uint32_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
  return value;
}

}  // namespace

HICON IconFromIco(std::string_view ico, int width, int height) {
  // ICONDIR: reserved 0, type 1, count; then 16-byte entries.
  constexpr std::size_t kHeader = 6;
  constexpr std::size_t kEntry = 16;
  if (ico.size() < kHeader || ReadLittleEndian(ico, 0, 2) != 0 || ReadLittleEndian(ico, 2, 2) != 1) return nullptr;
  const std::size_t count = ReadLittleEndian(ico, 4, 2);
  if (count == 0 || ico.size() < kHeader + count * kEntry) return nullptr;
  // count is no valid index, so it stands for "no usable entry found".
  std::size_t best = count;
  long best_distance = std::numeric_limits<long>::max();
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry = kHeader + i * kEntry;
    const long entry_width = ReadLittleEndian(ico, entry, 1) == 0 ? 256 : ReadLittleEndian(ico, entry, 1);
    const long entry_height = ReadLittleEndian(ico, entry + 1, 1) == 0 ? 256 : ReadLittleEndian(ico, entry + 1, 1);
    const std::uint32_t size = ReadLittleEndian(ico, entry + 8, 4);
    const std::uint32_t offset = ReadLittleEndian(ico, entry + 12, 4);
    // Subtracting after the offset check cannot wrap, as offset + size could in 32 bits.
    if (size == 0 || offset > ico.size() || size > ico.size() - offset) continue;
    // For 32 x 32, entries of 16 x 16 and 48 x 48 are both 32 away, and the earlier one stays.
    const long distance = std::labs(entry_width - width) + std::labs(entry_height - height);
    if (distance < best_distance) {
      best = i;
      best_distance = distance;
    }
  }
  if (best == count) return nullptr;
  const std::size_t entry = kHeader + best * kEntry;
  const std::uint32_t size = ReadLittleEndian(ico, entry + 8, 4);
  const std::uint32_t offset = ReadLittleEndian(ico, entry + 12, 4);
  // CreateIconFromResourceEx takes a non-const pointer but only reads.
  auto* image = reinterpret_cast<BYTE*>(const_cast<char*>(ico.data() + offset));
  return CreateIconFromResourceEx(image, size, TRUE, 0x00030000, width, height, LR_DEFAULTCOLOR);
}

}  // namespace win32set
