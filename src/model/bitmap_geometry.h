#pragma once

#include <cstdint>

namespace pixtrace {

// The figures derived from the bitmap's header.
struct BitmapGeometry {
  float fileSize = 0;    // bytes 3..6
  float dataOffset = 0;  // bytes 11..14: 0-based offset of the first pixel byte
  int32_t width = 0;     // bytes 19..21
  int32_t height = 0;    // bytes 23..25
  int32_t bitsPerPixel = 0;
  int32_t colorCount = 0;
  float dataSize = 0;         // fileSize - dataOffset
  int32_t bytesPerRow = 0;    // round(dataSize / height), row fill included
  int32_t pixelsPerByte = 0;  // round(8 / bitsPerPixel)
  int32_t rowPixels = 0;      // bytesPerRow * pixelsPerByte
  uint32_t headerSize = 0;    // bytes 15..18: 12 for an OS/2 core header
  // Bytes 31..34 where the header holds them, else 0: 1 RLE8, 2 RLE4.
  uint32_t compression = 0;
};

inline constexpr uint32_t kCoreHeaderSize = 12;
inline constexpr uint32_t kRle8 = 1;
inline constexpr uint32_t kRle4 = 2;

}  // namespace pixtrace
