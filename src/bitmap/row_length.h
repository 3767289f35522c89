#pragma once

#include <cstdint>

#include "model/bitmap_geometry.h"

namespace pixtrace {

// The bytes of one stored row as every BMP writer lays it out: the width's
// bits rounded up to a multiple of 4 bytes.
int32_t StandardRowBytes(int32_t width, int32_t bitsPerPixel);

// Takes the stored rows at their standard length instead of the length the
// header's file size gives, so that a file cut short is read by its real
// rows: bytesPerRow and rowPixels are set anew.
void UseStandardRowLength(BitmapGeometry& geometry);

}  // namespace pixtrace
