#pragma once

// Shared pieces of the bitmap tests: what the bitmap reading uses of a run,
// over the fake platform, with a bitmap opened for byte reading, and the
// header scan around the point where the run asks the settings.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/run_error.h"
#include "bitmap/bmp_picture.h"
#include "bitmap/header_scan.h"
#include "bitmap/row_source.h"
#include "io/files.h"
#include "model/bitmap_geometry.h"
#include "model/color_counts.h"
#include "model/mark_grid.h"
#include "model/pixel_masks.h"
#include "model/run_settings.h"
#include "os/platform-fake.h"
#include "support/bmp_writer.h"
#include "text/console.h"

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

// The records and files of a run that the header scan and the unpacking
// use, as the run holds them.
struct BitmapRun {
  explicit BitmapRun(Platform& platform)
      : console(platform), bitmapFile(platform), scriptFile(platform) {}
  Console console;
  BitmapFile bitmapFile;
  ScriptFile scriptFile;  // never opened by the bitmap reading
  std::string bitmapPath;
  BitmapGeometry geometry;
  RunSettings settings;
  PixelMasks masks;
  ColorCounts colorCounts;
  MarkGrid markGrid;
  // Made by the first RowsOf, with the file at the pixel data.
  std::optional<BmpPicture> picture;
  std::optional<RowSource> rows;
};

// The bitmap as a picture, its geometry, slot lists, filter and counts, as
// the unpacking of the stored rows takes them; made once, at the first call,
// from where the file stands then.
inline RowSource& RowsOf(BitmapRun& state) {
  if (!state.rows) {
    state.picture.emplace(state.bitmapFile, state.geometry);
    state.rows.emplace(*state.picture, state.geometry, state.masks, state.settings.colorFilter,
                       state.colorCounts);
  }
  state.rows->colorFilter = state.settings.colorFilter;
  return *state.rows;
}

struct Rig {
  FakePlatform fake;
  std::unique_ptr<BitmapRun> state = std::make_unique<BitmapRun>(fake);

  // Puts `contents` into the fake file system and opens it for byte reading.
  void Open(const std::string& contents, const std::string& path = "pic.bmp") {
    fake.files[path] = contents;
    state->bitmapPath = path;
    state->rows.reset();
    state->picture.reset();
    state->bitmapFile.Open(path);
  }
  std::string Screen() {
    state->console.Flush();
    return fake.output;
  }

  // The whole header scan as the run does it, with `colorFilter` as the
  // settings between the halves. bytesAtSettings is how far the file was
  // read at that point, -1 where the scan ended before it. A refusal is
  // kept in `refusal`, the bitmap closed and RunRefused raised, as an
  // attempt ends on it.
  int64_t bytesAtSettings = -1;
  std::optional<Fault> refusal;
  void Scan(int32_t colorFilter = 0) {
    bytesAtSettings = -1;
    refusal = ScanHeaderFields(state->bitmapFile, state->geometry);
    if (refusal) Refuse();
    bytesAtSettings = state->bitmapFile.bytesRead();
    state->settings.colorFilter = colorFilter;
    refusal = SkipToPixelData(state->bitmapFile, state->geometry, state->masks);
    if (refusal) Refuse();
  }
  [[noreturn]] void Refuse() {
    state->bitmapFile.Close();
    throw RunRefused{*refusal};
  }
};

}  // namespace pixtrace::bitmaptest
