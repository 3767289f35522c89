#pragma once

#include <cstdint>

#include "io/files.h"
#include "model/bitmap_geometry.h"
#include "model/color_counts.h"
#include "model/pixel_masks.h"

namespace pixtrace {

// What unpacking the stored rows reads and counts into: the bitmap, read
// on from its first pixel byte, the geometry and the slot lists of the
// header scan, the filter value, and the counts of every slot read.
struct RowSource {
  BitmapFile& file;
  const BitmapGeometry& geometry;
  const PixelMasks& masks;
  int32_t colorFilter;
  ColorCounts& counts;
};

}  // namespace pixtrace
