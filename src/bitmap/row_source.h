#pragma once

#include <cstdint>

#include "bitmap/decoded_rows.h"
#include "io/files.h"
#include "model/bitmap_geometry.h"
#include "model/color_counts.h"
#include "model/pixel_masks.h"

namespace pixtrace {

// What unpacking the stored rows reads and counts into: the bitmap, read
// on from its first pixel byte, the geometry and the slot lists of the
// header scan, the filter value, and the counts of every slot read. The
// rows of a run-length compressed bitmap come decoded.
struct RowSource {
  BitmapFile& file;
  const BitmapGeometry& geometry;
  const PixelMasks& masks;
  int32_t colorFilter;
  ColorCounts& counts;
  DecodedRows* decoded = nullptr;  // null: the file's own rows
};

// The next bytes of the stored rows, up to `most`; empty at their end.
inline std::span<const unsigned char> ReadRowBytes(const RowSource& source, std::size_t most) {
  return source.decoded != nullptr ? source.decoded->ReadBytes(most) : source.file.ReadBytes(most);
}

// The code of the next byte of the stored rows; their end is error 5.
inline int ReadRowByteCode(const RowSource& source) {
  return source.decoded != nullptr ? source.decoded->ReadByteCode() : source.file.ReadByteCode();
}

}  // namespace pixtrace
