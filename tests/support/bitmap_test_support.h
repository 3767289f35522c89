#pragma once

// Shared pieces of the bitmap tests: a run state over the fake platform with
// a bitmap opened for byte reading, and the header scan around the point
// where the run asks the settings.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "bitmap/header_scan.h"
#include "bitmap/row_source.h"
#include "support/bmp_writer.h"
#include "os/platform-fake.h"
#include "model/run_state.h"

namespace pixtrace::bitmaptest {

// Writes `value` little-endian into `count` bytes at 0-based `offset`.
inline void Patch(std::string& bytes, std::size_t offset, uint32_t value, int count) {
  for (int i = 0; i < count; ++i) {
    bytes[offset + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
  }
}

inline uint32_t LittleEndian(const std::string& bytes, std::size_t offset, int count) {
  uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) {
    value = value * 256 + static_cast<unsigned char>(bytes[offset + static_cast<std::size_t>(i)]);
  }
  return value;
}

// The road's picture: 1 bit, 100 x 100, a 62-byte header.
inline std::string RoadBitmap() {
  return testing::MakeBitmap({100, 100, 1, [](int c, int r) { return (c * 7 + r * 3) % 5 == 0; }});
}

// The run's bitmap, geometry, slot lists, filter and counts, as the
// unpacking of the stored rows takes them.
inline RowSource RowsOf(RunState& state) {
  return {state.bitmapFile, state.geometry, state.masks, state.settings.colorFilter,
          state.colorCounts};
}

struct Rig {
  FakePlatform fake;
  std::unique_ptr<RunState> state = std::make_unique<RunState>(fake);

  // Puts `contents` into the fake file system and opens it for byte reading.
  void Open(const std::string& contents, const std::string& path = "pic.bmp") {
    fake.files[path] = contents;
    state->bitmapPath = path;
    state->bitmapFile.Open(path);
  }
  std::string Screen() {
    state->console.Flush();
    return fake.output;
  }

  // The whole header scan as the run does it, with `colorFilter` as the
  // settings between the halves. bytesAtSettings is how far the file was
  // read at that point, -1 where the scan ended before it.
  int64_t bytesAtSettings = -1;
  void Scan(int32_t colorFilter = 0) {
    bytesAtSettings = -1;
    ScanHeaderFields(state->bitmapFile, state->console, state->bitmapPath, state->geometry);
    bytesAtSettings = state->bitmapFile.bytesRead();
    state->settings.colorFilter = colorFilter;
    SkipToPixelData(state->bitmapFile, state->console, state->bitmapPath, state->geometry,
                    state->masks);
  }
};

}  // namespace pixtrace::bitmaptest
