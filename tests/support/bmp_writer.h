#pragma once

// Builds Windows bitmaps in memory for tests, benchmarks and fuzz seeds:
// 1, 4 or 8 bits per pixel, bottom-up, rows padded to 4 bytes, a
// 40-byte information header and a full palette. Also run-length
// compressed ones around a given stream, and OS/2 bitmaps with the 12-byte
// core header.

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
  // 0xRRGGBB by pixel value; empty: a grey ramp from black at 0 to white.
  std::vector<uint32_t> palette = {};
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
    const std::size_t index = static_cast<std::size_t>(i);
    PutLittleEndian(out,
                    index < picture.palette.size() ? picture.palette[index] & 0xFFFFFF
                                                   : grey | (grey << 8) | (grey << 16),
                    4);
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

// A 40-byte-header bitmap whose pixel data is `stream`, with the
// compression field `compression` (1 RLE8, 2 RLE4) and a grey palette.
inline std::string MakeCompressedBitmap(int width, int height, int bitsPerPixel,
                                        uint32_t compression, const std::string& stream) {
  const int colors = 1 << bitsPerPixel;
  const uint32_t offset = 14 + 40 + 4 * colors;
  std::string out = "BM";
  PutLittleEndian(out, offset + static_cast<uint32_t>(stream.size()), 4);
  PutLittleEndian(out, 0, 4);
  PutLittleEndian(out, offset, 4);
  PutLittleEndian(out, 40, 4);
  PutLittleEndian(out, static_cast<uint32_t>(width), 4);
  PutLittleEndian(out, static_cast<uint32_t>(height), 4);
  PutLittleEndian(out, 1, 2);
  PutLittleEndian(out, static_cast<uint32_t>(bitsPerPixel), 2);
  PutLittleEndian(out, compression, 4);
  PutLittleEndian(out, static_cast<uint32_t>(stream.size()), 4);
  PutLittleEndian(out, 2835, 4);
  PutLittleEndian(out, 2835, 4);
  PutLittleEndian(out, static_cast<uint32_t>(colors), 4);
  PutLittleEndian(out, 0, 4);
  for (int i = 0; i < colors; ++i) {
    uint32_t grey = static_cast<uint32_t>(i * 255 / (colors - 1));
    PutLittleEndian(out, grey | (grey << 8) | (grey << 16), 4);
  }
  return out + stream;
}

// The same picture as MakeBitmap gives, with the OS/2 core header: 16-bit
// width, height, planes and bits per pixel, 3-byte palette entries.
inline std::string MakeCoreBitmap(const BitmapPicture& picture) {
  const std::string windows = MakeBitmap(picture);
  const int colors = 1 << picture.bitsPerPixel;
  const std::string rows = windows.substr(14 + 40 + 4 * static_cast<std::size_t>(colors));
  const uint32_t offset = 14 + 12 + 3 * colors;
  std::string out = "BM";
  PutLittleEndian(out, offset + static_cast<uint32_t>(rows.size()), 4);
  PutLittleEndian(out, 0, 4);
  PutLittleEndian(out, offset, 4);
  PutLittleEndian(out, 12, 4);
  PutLittleEndian(out, static_cast<uint32_t>(picture.width), 2);
  PutLittleEndian(out, static_cast<uint32_t>(picture.height), 2);
  PutLittleEndian(out, 1, 2);
  PutLittleEndian(out, static_cast<uint32_t>(picture.bitsPerPixel), 2);
  for (int i = 0; i < colors; ++i) {
    uint32_t grey = static_cast<uint32_t>(i * 255 / (colors - 1));
    PutLittleEndian(out, grey | (grey << 8) | (grey << 16), 3);
  }
  return out + rows;
}

}  // namespace pixtrace::testing
