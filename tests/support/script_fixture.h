#pragma once

// A run with "BMP.SCR" open on a fake platform, for the script tests; the
// app tests give it the whole run state.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "io/files.h"
#include "model/bitmap_geometry.h"
#include "model/color_counts.h"
#include "model/mark_grid.h"
#include "model/pixel_masks.h"
#include "model/run_settings.h"
#include "os/platform-fake.h"
#include "support/error_of.h"
#include "text/console.h"

namespace pixtrace::test {

// The records and files that the script writers use, as the run holds them.
struct ScriptRun {
  explicit ScriptRun(Platform& platform)
      : console(platform), bitmapFile(platform), scriptFile(platform) {}
  Console console;
  BitmapFile bitmapFile;
  ScriptFile scriptFile;
  BitmapGeometry geometry;
  RunSettings settings;
  UnitNames unitNames;
  PixelMasks masks;
  ColorCounts colorCounts;
  MarkGrid markGrid;
};

template <typename Records = ScriptRun>
class ScriptFixtureOf : public ::testing::Test {
 protected:
  ScriptFixtureOf() { state.scriptFile.Open("BMP.SCR", state.bitmapFile); }

  // Closes "BMP.SCR" and returns what it holds.
  std::string Script() {
    state.scriptFile.Close();
    return fake.files["BMP.SCR"];
  }

  void LoadPicture(const std::vector<std::string>& rows, int32_t bytesPerRow = 0);

  // The stream output of the console so far.
  std::string Screen() {
    state.console.Flush();
    return fake.output;
  }

  FakePlatform fake;
  Records state{fake};
};

using ScriptFixture = ScriptFixtureOf<>;

// A 1-bit bitmap "P.BMP" opened at its pixel data, a 62-byte header read
// off. `rows` come first stored row first, '#' a pixel of value 1, '.' one
// of value 0, all as wide as the picture; the fill bits after the width are
// 1, so that a fill slot of the filter value 1 shows if it is ever drawn.
// The filter is 1; the grid is left to the test. Rows are stored in
// `bytesPerRow` bytes, by default the fewest whole 4-byte words.
template <typename Records>
void LoadPicture(FakePlatform& fake, Records& state, const std::vector<std::string>& rows,
                 int32_t bytesPerRow = 0) {
  const int32_t width = rows.empty() ? 0 : static_cast<int32_t>(rows[0].size());
  if (bytesPerRow == 0) bytesPerRow = std::max(4, (width + 31) / 32 * 4);  // 4-byte rows
  std::string file(62, 'H');
  for (const std::string& row : rows) {
    for (int32_t b = 0; b < bytesPerRow; ++b) {
      int byte = 0;
      for (int32_t i = 0; i < 8; ++i) {
        const std::size_t c = static_cast<std::size_t>(b * 8 + i);
        const bool one = c < row.size() ? row[c] == '#' : true;
        byte = byte * 2 + (one ? 1 : 0);
      }
      file += static_cast<char>(byte);
    }
  }
  fake.files["P.BMP"] = file;
  BitmapGeometry& g = state.geometry;
  g.width = width;
  g.height = static_cast<int32_t>(rows.size());
  g.bitsPerPixel = 1;
  g.colorCount = 2;
  g.pixelsPerByte = 8;
  g.bytesPerRow = bytesPerRow;
  g.rowPixels = bytesPerRow * 8;
  SelectSlotLists(state.masks, g);
  state.settings.colorFilter = 1;
  state.bitmapFile.Open("P.BMP");
  for (int i = 0; i < 62; ++i) state.bitmapFile.ReadByte();
}

template <typename Records>
void ScriptFixtureOf<Records>::LoadPicture(const std::vector<std::string>& rows,
                                           int32_t bytesPerRow) {
  test::LoadPicture(fake, state, rows, bytesPerRow);
}

// Lines joined, each ended with CR LF.
inline std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

}  // namespace pixtrace::test
