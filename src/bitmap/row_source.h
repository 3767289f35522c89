#pragma once

#include <cstdint>

#include "base/run_error.h"
#include "bitmap/picture_source.h"
#include "model/bitmap_geometry.h"
#include "model/color_counts.h"
#include "model/pixel_masks.h"

namespace pixtrace {

// What unpacking the stored rows reads and counts into: the picture, read
// on from its first stored row, its geometry and slot lists, the filter
// value, and the counts of every slot read. Reading moves the picture on
// and adds to the counts, so it is taken by plain reference.
struct RowSource {
  PictureSource& picture;
  const BitmapGeometry& geometry;
  const PixelMasks& masks;
  int32_t colorFilter;
  ColorCounts& counts;
};

// The next bytes of the stored rows, up to `most`; empty at their end.
inline std::span<const unsigned char> ReadRowBytes(RowSource& source, std::size_t most) {
  return source.picture.ReadRowBytes(most);
}

// The code of the next byte of the stored rows; their end is error 5 (the
// code of an empty read).
inline int ReadRowByteCode(RowSource& source) {
  const std::span<const unsigned char> byte = source.picture.ReadRowBytes(1);
  if (byte.empty()) RaiseError(ErrorNumber::illegalFunctionCall);
  return byte[0];
}

}  // namespace pixtrace
