// Fuzzes the bitmap bytes: header scan, unpacking, both modes, contour,
// script and report. The first byte picks the mode through the free memory.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  bool lineByLine = data[0] & 1;
  std::string bitmap(reinterpret_cast<const char*>(data + 1), size - 1);
  // Whole-image grids up to 64 MB; a larger picture goes line by line.
  pixtrace::fuzzing::RunOnce(bitmap, "f.bmp\nSJ\n\n16\n0\n",
                             lineByLine ? 0.0 : 64.0 * 1024 * 1024);
  return 0;
}
