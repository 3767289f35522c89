#pragma once

// Runs the whole program in-process over the fake platform, as the fuzz
// targets need it: no real pause, no real files, bounded memory.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "os/platform-fake.h"
#include "picture/open_picture.h"
#include "session/run_sequence.h"

namespace pixtrace::fuzzing {

// A picture's work grows with the rows and pixels its header claims, not
// with its bytes: rows of no bytes (a width of 0, or a file size that
// leaves none for a row) and a run-length stream's end of bitmap or delta
// stand for rows and pixels the file does not hold, so a few bytes can make
// a picture of billions of pixels. The program takes as long for each of
// them as for a pixel the file holds: slow by nature, not a fault. Under
// the sanitizers and the fuzzer's counters a pixel costs some 50 times
// what it costs the program, so the harnesses keep to pictures of fewer
// than 65,536 rows and, compressed, at most kMostCompressedPixels pixels,
// which take well under a second a run.
inline constexpr int64_t kMostRows = 65535;
inline constexpr int64_t kMostCompressedPixels = 1 << 21;

// Whether a bitmap file's claimed rows and pixels are within those bounds.
// Fields beyond the file's end count as 0.
inline bool PictureWorkFits(const std::string& file) {
  auto byte = [&file](std::size_t at) -> int64_t {
    return at < file.size() ? static_cast<unsigned char>(file[at]) : 0;
  };
  auto field = [&byte](std::size_t at, int bytes) {
    int64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
      value = value << 8 | byte(at + static_cast<std::size_t>(i));
    return value;
  };
  // The OS/2 core header holds 16-bit sizes and no compression.
  if (field(14, 4) == 12) return true;
  const int64_t width = field(18, 4);
  const int64_t height = field(22, 4);
  if (height > kMostRows) return false;
  const bool compressed = field(30, 4) != 0;
  return !compressed || width * height <= kMostCompressedPixels;
}

// Whether a picture of another format claims few enough pixels (at most
// 2^20) for a run to take well under a second; a picture whose header
// cannot be read fails at once and fits.
inline bool PictureSizeFits(const std::string& file) {
  FakePlatform fake;
  fake.files["f"] = file;
  try {
    const std::span<const unsigned char> first(reinterpret_cast<const unsigned char*>(file.data()),
                                               std::min<std::size_t>(file.size(), 4096));
    const PictureFormat format = FormatOfPicture(first);
    const std::unique_ptr<PictureReader> reader =
        PictureOpenerOf(fake, "f", format, RenderSize{96, std::nullopt, std::nullopt})();
    return static_cast<int64_t>(reader->facts().width) * reader->facts().height <= (1 << 20);
  } catch (...) {
    return true;
  }
}

inline void RunOnce(const std::string& bitmap, const std::string& answers, double freeMemory) {
  FakePlatform fake;
  fake.files["f.bmp"] = bitmap;
  fake.Type(answers);
  fake.freeMemory = freeMemory;
  RunProgram(fake);
}

}  // namespace pixtrace::fuzzing
