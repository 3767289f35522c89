#include "bitmap/row_length.h"

#include <algorithm>

namespace pixtrace {

int32_t StandardRowBytes(int32_t width, int32_t bitsPerPixel) {
  const int64_t bits =
      static_cast<int64_t>(std::max(width, 0)) * static_cast<int64_t>(std::max(bitsPerPixel, 0));
  return static_cast<int32_t>((bits + 31) / 32 * 4);
}

void UseStandardRowLength(BitmapGeometry& geometry) {
  geometry.bytesPerRow = StandardRowBytes(geometry.width, geometry.bitsPerPixel);
  // The width's 24 bits and at most 8 pixels a byte keep this within 32 bits.
  geometry.rowPixels = geometry.bytesPerRow * geometry.pixelsPerByte;
}

}  // namespace pixtrace
