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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  bool lineByLine = data[0] & 1;
  std::string bitmap;
  if (data[0] & 2) {
    bitmap = CompressedFile(data, size);
  } else {
    bitmap.assign(reinterpret_cast<const char*>(data + 1), size - 1);
  }
  if (bitmap.empty() || !pixtrace::fuzzing::PictureWorkFits(bitmap)) return 0;
  // Whole-image grids up to 1 MB; a larger picture goes line by line, which
  // keeps each run short enough for many runs a second.
  pixtrace::fuzzing::RunOnce(bitmap, "f.bmp\nSJ\n\n16\n0\n", lineByLine ? 0.0 : 1024.0 * 1024);
  return 0;
}
