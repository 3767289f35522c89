// Fuzzes the answer stream of the whole dialog, file prompt included, over
// a small real bitmap.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_run.h"

namespace {

// A 1-bit picture 10 x 3, 62-byte header, rows of 4 bytes.
std::string SmallBitmap() {
  std::string header(
      "BM\x56\x00\x00\x00\x00\x00\x00\x00\x3e\x00\x00\x00\x28\x00\x00\x00"
      "\x0a\x00\x00\x00\x03\x00\x00\x00\x01\x00\x01\x00\x00\x00\x00\x00"
      "\x0c\x00\x00\x00\x13\x0b\x00\x00\x13\x0b\x00\x00\x02\x00\x00\x00"
      "\x02\x00\x00\x00\x00\x00\x00\x00\xff\xff\xff\x00",
      62);
  return header + std::string("\xa5\x40\x00\x00\x0f\xc0\x00\x00\xff\xc0\x00\x00", 12);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string bitmap = SmallBitmap();
  std::string answers(reinterpret_cast<const char*>(data), size);
  pixtrace::fuzzing::RunOnce(bitmap, answers, 1e9);
  return 0;
}
