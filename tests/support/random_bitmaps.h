#pragma once

// Random bitmaps for the tests that compare two roads on many pictures.

#include <random>
#include <string>

#include "support/bmp_writer.h"

namespace pixtrace::testing {

// A bitmap of `bitsPerPixel` whose pixel bytes, the row fill included, are
// random bits set with `density`.
inline std::string RandomBitmap(std::mt19937& random, int width, int height, int bitsPerPixel,
                                double density) {
  std::string file = MakeBitmap({width, height, bitsPerPixel, [](int, int) { return 0; }});
  const std::size_t offset = 14 + 40 + 4 * (std::size_t{1} << bitsPerPixel);
  std::bernoulli_distribution set(density);
  for (std::size_t i = offset; i < file.size(); ++i) {
    int byte = 0;
    for (int bit = 0; bit < 8; ++bit) byte |= set(random) ? 1 << bit : 0;
    file[i] = static_cast<char>(byte);
  }
  return file;
}

// A bitmap of 4 or 8 bits whose pixel slots, the row fill included, hold
// `value` with the chance `share` and any value else; a value beyond the
// depth's is in no slot.
inline std::string RandomValueBitmap(std::mt19937& random, int width, int height, int bitsPerPixel,
                                     double share, int value) {
  std::string file = MakeBitmap({width, height, bitsPerPixel, [](int, int) { return 0; }});
  const std::size_t offset = 14 + 40 + 4 * (std::size_t{1} << bitsPerPixel);
  std::bernoulli_distribution wanted(share);
  std::uniform_int_distribution<int> any(0, (1 << bitsPerPixel) - 1);
  const auto slot = [&] { return wanted(random) ? value : any(random); };
  for (std::size_t i = offset; i < file.size(); ++i) {
    const int byte = bitsPerPixel == 8 ? slot() : (slot() << 4) | (slot() & 15);
    file[i] = static_cast<char>(byte);
  }
  return file;
}

// A run-length compressed bitmap (RLE8 for 8 bits, RLE4 for 4) of random
// commands: runs of `value` and of others, absolute runs, line ends, deltas
// and an end of the bitmap (or none).
inline std::string RandomCompressedBitmap(std::mt19937& random, int width, int height,
                                          int bitsPerPixel, int value) {
  const auto pick = [&random](int least, int most) {
    return std::uniform_int_distribution<int>(least, most)(random);
  };
  const int most = (1 << bitsPerPixel) - 1;
  const auto pixelByte = [&] {
    const int v = pick(0, 2) == 0 ? value : pick(0, most);
    return bitsPerPixel == 8 ? v : (v << 4) | (pick(0, 1) ? v : pick(0, most));
  };
  std::string stream;
  for (int row = 0; row < height; ++row) {
    for (int commands = pick(0, 4); commands > 0; --commands) {
      const int kind = pick(0, 9);
      if (kind < 6) {
        stream += static_cast<char>(pick(1, width + 8));
        stream += static_cast<char>(pixelByte());
      } else if (kind < 9) {
        const int count = pick(3, 40);
        const int bytes = bitsPerPixel == 8 ? count : (count + 1) / 2;
        stream += '\0';
        stream += static_cast<char>(count);
        for (int i = 0; i < bytes; ++i) stream += static_cast<char>(pixelByte());
        if (bytes % 2 != 0) stream += '\0';
      } else {
        stream += std::string("\0\2", 2);
        stream += static_cast<char>(pick(0, 9));
        stream += static_cast<char>(pick(0, 1));
      }
    }
    stream += std::string("\0\0", 2);
  }
  if (pick(0, 1)) stream += std::string("\0\1", 2);
  return MakeCompressedBitmap(width, height, bitsPerPixel, bitsPerPixel == 8 ? 1 : 2, stream);
}

}  // namespace pixtrace::testing
