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
  int64_t bytesTaken = 0;  // of the stored rows, so far
};

// The next bytes of the stored rows, up to `most`; empty at their end.
inline std::span<const unsigned char> ReadRowBytes(RowSource& source, std::size_t most) {
  const std::span<const unsigned char> piece = source.picture.ReadRowBytes(most);
  source.bytesTaken += static_cast<int64_t>(piece.size());
  return piece;
}

// The end of the stored rows inside a row: error 5 (the code of an empty
// read), with the row it ends in.
[[noreturn]] inline void RaiseRowsEnded(const RowSource& source) {
  const int64_t rowBytes = source.geometry.bytesPerRow;
  const int64_t row = rowBytes > 0 ? source.bytesTaken / rowBytes + 1 : 1;
  RaiseError(ErrorNumber::illegalFunctionCall,
             Fault{FaultKind::endsInsidePixelData, row, source.geometry.height});
}

// The code of the next byte of the stored rows; their end is error 5.
inline int ReadRowByteCode(RowSource& source) {
  const std::span<const unsigned char> byte = ReadRowBytes(source, 1);
  if (byte.empty()) RaiseRowsEnded(source);
  return byte[0];
}

}  // namespace pixtrace
