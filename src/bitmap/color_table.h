#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace pixtrace {

// A bitmap's colour table: entry i is the colour of pixel value i, as
// 0xRRGGBB.
struct ColorTable {
  std::vector<uint32_t> colors;
};

// The table from the file's first bytes: after the 14-byte file header and
// the information header (whose size is at offset 14), up to the pixel data
// at `dataOffset`. Four bytes an entry (blue, green, red, unused), three
// after the old 12-byte header. At most `colorCount` entries, or as many as
// the header's count of colours used names; fewer where the bytes end.
// Empty where the file holds none.
ColorTable ReadColorTable(std::span<const unsigned char> leading, int32_t colorCount,
                          float dataOffset);

// The index of the darkest colour (the lowest luma; the first of equals);
// none for an empty table.
std::optional<int32_t> DarkestColor(const ColorTable& table);

// The index of the colour nearest to `rgb` (the smallest squared distance
// in red, green and blue; the first of equals); none for an empty table.
std::optional<int32_t> NearestColor(const ColorTable& table, uint32_t rgb);

}  // namespace pixtrace
