// Fuzzes the bitmap bytes: header scan, unpacking, both modes, contour,
// script and report. The first byte picks the mode through the free memory.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  bool lineByLine = data[0] & 1;
  // A picture of up to 16,777,215 rows that hold no bytes runs through its
  // rows without reading anything; that is slow by nature, not a fault, so
  // the harness keeps to heights below 65,536.
  if (size > 25 && data[25] != 0) return 0;
  std::string bitmap(reinterpret_cast<const char*>(data + 1), size - 1);
  // Whole-image grids up to 1 MB; a larger picture goes line by line, which
  // keeps each run short enough for many runs a second.
  pixtrace::fuzzing::RunOnce(bitmap, "f.bmp\nSJ\n\n16\n0\n",
                             lineByLine ? 0.0 : 1024.0 * 1024);
  return 0;
}
