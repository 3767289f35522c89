#pragma once

// Builds Windows bitmaps in memory for tests, benchmarks and fuzz seeds:
// 1, 4 or 8 bits per pixel, bottom-up, rows padded to 4 bytes, a
// 40-byte information header and a full palette.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pixtrace::testing {

struct BitmapPicture {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 1;
  // pixel(column, storedRow) for storedRow 0 = the first row in the file.
  std::function<int(int, int)> pixel;
};

inline void PutLittleEndian(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

inline int StoredRowBytes(int width, int bitsPerPixel) {
  return ((width * bitsPerPixel + 31) / 32) * 4;
}

inline std::string MakeBitmap(const BitmapPicture& picture) {
  const int colors = 1 << picture.bitsPerPixel;
  const int rowBytes = StoredRowBytes(picture.width, picture.bitsPerPixel);
  const uint32_t offset = 14 + 40 + 4 * colors;
  const uint32_t size = offset + static_cast<uint32_t>(rowBytes) * picture.height;
  std::string out;
  out.reserve(size);
  out += "BM";
  PutLittleEndian(out, size, 4);
  PutLittleEndian(out, 0, 4);
  PutLittleEndian(out, offset, 4);
  PutLittleEndian(out, 40, 4);
  PutLittleEndian(out, static_cast<uint32_t>(picture.width), 4);
  PutLittleEndian(out, static_cast<uint32_t>(picture.height), 4);
  PutLittleEndian(out, 1, 2);
  PutLittleEndian(out, static_cast<uint32_t>(picture.bitsPerPixel), 2);
  PutLittleEndian(out, 0, 4);  // no compression
  PutLittleEndian(out, static_cast<uint32_t>(rowBytes) * picture.height, 4);
  PutLittleEndian(out, 2835, 4);
  PutLittleEndian(out, 2835, 4);
  PutLittleEndian(out, static_cast<uint32_t>(colors), 4);
  PutLittleEndian(out, 0, 4);
  for (int i = 0; i < colors; ++i) {
    uint32_t grey = static_cast<uint32_t>(i * 255 / (colors - 1));
    PutLittleEndian(out, grey | (grey << 8) | (grey << 16), 4);
  }
  std::vector<unsigned char> row(static_cast<size_t>(rowBytes));
  for (int r = 0; r < picture.height; ++r) {
    std::fill(row.begin(), row.end(), 0);
    for (int c = 0; c < picture.width; ++c) {
      int value = picture.pixel(c, r) & (colors - 1);
      int bit = c * picture.bitsPerPixel;
      int shift = 8 - picture.bitsPerPixel - (bit % 8);
      row[static_cast<size_t>(bit / 8)] |= static_cast<unsigned char>(value << shift);
    }
    out.append(reinterpret_cast<const char*>(row.data()), row.size());
  }
  return out;
}

}  // namespace pixtrace::testing
