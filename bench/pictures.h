#pragma once

// The pictures the benchmarks run on, made in memory: a logo of text-like
// strokes and shapes, a checkerboard and random noise (the worst cases of
// isolated pixels) and an 8-bit picture.

#include <cstdint>
#include <string>

#include "support/bmp_writer.h"

namespace pixtrace::bench {

// Strokes of letters in a band, a ring and a filled block, scaled with size.
inline int LogoPixel(int c, int r, int size) {
  int unit = size / 40 > 0 ? size / 40 : 1;
  int cx = size / 2, cy = size / 2;
  long dx = c - cx, dy = r - cy;
  long d2 = dx * dx + dy * dy;
  long outer = static_cast<long>(size) * size / 9, inner = outer * 2 / 3;
  bool ring = d2 < outer && d2 > inner;
  bool text = r > size / 10 && r < size / 10 + 6 * unit && (c / unit) % 5 < 3 &&
              ((c / unit) % 5 != 1 || (r / unit) % 3 != 1);
  bool block = c > size * 3 / 4 && r > size * 3 / 4 && c < size * 9 / 10 && r < size * 9 / 10;
  return ring || text || block ? 0 : 1;
}

inline std::string Logo(int size) {
  return pixtrace::testing::MakeBitmap(
      {size, size, 1, [size](int c, int r) { return LogoPixel(c, r, size); }});
}

inline std::string Checkerboard(int size) {
  return pixtrace::testing::MakeBitmap({size, size, 1, [](int c, int r) { return (c + r) & 1; }});
}

inline uint32_t Noise(int c, int r) {
  uint32_t x = static_cast<uint32_t>(c) * 0x9E3779B1u ^ static_cast<uint32_t>(r) * 0x85EBCA77u;
  x ^= x >> 15;
  x *= 0x2C1B3C6Du;
  x ^= x >> 12;
  return x;
}

inline std::string RandomNoise(int size) {
  return pixtrace::testing::MakeBitmap(
      {size, size, 1, [](int c, int r) { return static_cast<int>(Noise(c, r) & 1); }});
}

inline std::string EightBit(int size) {
  return pixtrace::testing::MakeBitmap({size, size, 8, [size](int c, int r) {
                                          return LogoPixel(c, r, size)
                                                     ? static_cast<int>(Noise(c, r) % 7) + 1
                                                     : 0;
                                        }});
}

}  // namespace pixtrace::bench
