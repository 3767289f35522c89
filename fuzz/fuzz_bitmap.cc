// Fuzzes the bitmap bytes: header scan, unpacking, both modes, contour,
// script and report. The first byte picks the mode through the free memory,
// and whether the rest is a whole file or a run-length stream under a
// compressed header.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_run.h"
#include "support/bmp_writer.h"

namespace {

// First byte: bit 0 line by line, bit 1 a compressed file, bit 2 RLE4 (else
// RLE8), bits 4..5 the width's bits 8..9; then the width's low byte, the
// height and the stream.
std::string CompressedFile(const uint8_t* data, size_t size) {
  if (size < 3) return {};
  const bool rle4 = data[0] & 4;
  const int width = data[1] | ((data[0] & 0x30) << 4);
  const int height = data[2];
  const std::string stream(reinterpret_cast<const char*>(data + 3), size - 3);
  return pixtrace::testing::MakeCompressedBitmap(width, height, rle4 ? 4 : 8, rle4 ? 2 : 1, stream);
}

// A compressed picture costs work beyond its bytes: an end of bitmap
// stands for every pixel after it, so a few bytes can make a picture of
// millions of pixels. That is slow by nature, not a fault; the harness
// keeps compressed pictures of a whole file below this many pixels.
constexpr int64_t kMostCompressedPixels = 1 << 21;

int64_t CompressedPixels(const std::string& file) {
  if (file.size() < 34 || (file[30] == 0 && file[31] == 0 && file[32] == 0 && file[33] == 0)) {
    return 0;
  }
  auto field = [&file](std::size_t at) {
    return static_cast<int64_t>(static_cast<unsigned char>(file[at])) |
           static_cast<int64_t>(static_cast<unsigned char>(file[at + 1])) << 8 |
           static_cast<int64_t>(static_cast<unsigned char>(file[at + 2])) << 16;
  };
  return field(18) * field(22);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  bool lineByLine = data[0] & 1;
  std::string bitmap;
  if (data[0] & 2) {
    bitmap = CompressedFile(data, size);
  } else {
    // A picture of up to 16,777,215 rows that hold no bytes runs through
    // its rows without reading anything; that is slow by nature, not a
    // fault, so the harness keeps to heights below 65,536.
    if (size > 25 && data[25] != 0) return 0;
    bitmap.assign(reinterpret_cast<const char*>(data + 1), size - 1);
    if (CompressedPixels(bitmap) > kMostCompressedPixels) return 0;
  }
  if (bitmap.empty()) return 0;
  // Whole-image grids up to 1 MB; a larger picture goes line by line, which
  // keeps each run short enough for many runs a second.
  pixtrace::fuzzing::RunOnce(bitmap, "f.bmp\nSJ\n\n16\n0\n", lineByLine ? 0.0 : 1024.0 * 1024);
  return 0;
}
