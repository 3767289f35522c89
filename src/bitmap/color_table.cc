/*
 * Turns the palette bytes near the front of a bitmap file into 0xRRGGBB values and searches them
 * by darkness or by distance. The reader checks the header's size before it touches any later
 * field, and answers damaged input with an empty or shorter table, not an error. Both searches
 * walk the table once and return an index.
 */
#include "bitmap/color_table.h"

#include <cstddef>

#include "base/little_endian.h"
#include "model/bitmap_geometry.h"

namespace pixtrace {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kColorsUsedOffset = 46;  // a field of the 40-byte header and larger

int64_t Red(uint32_t rgb) { return (rgb >> 16) & 0xFF; }
int64_t Green(uint32_t rgb) { return (rgb >> 8) & 0xFF; }
int64_t Blue(uint32_t rgb) { return rgb & 0xFF; }

}  // namespace

ColorTable ReadColorTable(std::span<const unsigned char> leading, int32_t colorCount,
                          float dataOffset) {
  ColorTable table;
  if (leading.size() < kFileHeaderSize + 4 || colorCount <= 0) return table;
  const uint32_t headerSize = LittleEndian(leading, kFileHeaderSize, 4);
  // The information header starts after the file header: all of it must be
  // among the bytes, or its fields would be read beyond them.
  if (headerSize < kCoreHeaderSize || kFileHeaderSize + headerSize > leading.size()) return table;
  const std::size_t entrySize = headerSize == kCoreHeaderSize ? 3 : 4;
  std::size_t count = static_cast<std::size_t>(colorCount);
  // The field ends at byte 50, so the header must have at least 46 + 4 - 14 = 36 bytes; the check
  // above has then placed the field inside the span.
  if (headerSize >= kColorsUsedOffset + 4 - kFileHeaderSize) {
    const uint32_t used = LittleEndian(leading, kColorsUsedOffset, 4);
    if (used > 0 && used < count) count = used;
  }
  const std::size_t start = kFileHeaderSize + headerSize;
  std::size_t end = leading.size();
  // An offset that is negative or beyond the span leaves the span's end as the limit, and keeps
  // the cast below in range.
  if (dataOffset >= 0 && dataOffset < static_cast<float>(end))
    end = static_cast<std::size_t>(dataOffset);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = start + i * entrySize;
    // Only the three colour bytes must fit: a last entry whose unused fourth byte is cut off still
    // counts.
    if (at + 3 > end) break;
    table.colors.push_back(static_cast<uint32_t>(leading[at + 2]) << 16 |
                           static_cast<uint32_t>(leading[at + 1]) << 8 | leading[at]);
  }
  return table;
}

std::optional<int32_t> DarkestColor(const ColorTable& table) {
  std::optional<int32_t> best;
  int64_t bestLuma = 0;
  for (std::size_t i = 0; i < table.colors.size(); ++i) {
    const uint32_t c = table.colors[i];
    // The weights add up to 1000, so white gives 255000; whole numbers keep ties exact.
    const int64_t luma = 299 * Red(c) + 587 * Green(c) + 114 * Blue(c);
    if (!best || luma < bestLuma) {
      best = static_cast<int32_t>(i);
      bestLuma = luma;
    }
  }
  return best;
}

std::optional<int32_t> NearestColor(const ColorTable& table, uint32_t rgb) {
  std::optional<int32_t> best;
  int64_t bestDistance = 0;
  for (std::size_t i = 0; i < table.colors.size(); ++i) {
    const uint32_t c = table.colors[i];
    const int64_t r = Red(c) - Red(rgb), g = Green(c) - Green(rgb), b = Blue(c) - Blue(rgb);
    const int64_t distance = r * r + g * g + b * b;
    if (!best || distance < bestDistance) {
      best = static_cast<int32_t>(i);
      bestDistance = distance;
    }
  }
  return best;
}

}  // namespace pixtrace
