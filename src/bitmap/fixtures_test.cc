// Bitmaps made by common tools: the header scan must find the geometry that
// the file's own header states, and the unpacked marks must match the pixel
// indices that Pillow decoded from the same file (NAME.idx.pgm).

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "bitmap/header_scan.h"
#include "bitmap/unpack_row.h"
#include "support/bitmap_test_support.h"
#include "support/fixture_files.h"

namespace pixtrace {
namespace {

using bitmaptest::LittleEndian;
using bitmaptest::Rig;

using test::Indices;
using test::ReadFixture;
using test::ReadIndices;

class Fixture : public ::testing::TestWithParam<const char*> {};

TEST_P(Fixture, GeometryIsWhatTheHeaderSays) {
  const std::string file = ReadFixture(std::string(GetParam()) + ".bmp");
  Rig rig;
  rig.Open(file);
  rig.Scan();
  const BitmapGeometry& g = rig.state->geometry;
  const int32_t width = static_cast<int32_t>(LittleEndian(file, 18, 4));
  const int32_t height = static_cast<int32_t>(LittleEndian(file, 22, 4));
  const int32_t bits = static_cast<int32_t>(LittleEndian(file, 28, 2));
  const uint32_t offset = LittleEndian(file, 10, 4);
  // Rows fill whole groups of 32 bits: 37 pixels of 1 bit take (37 + 31) / 32 * 4 = 8 bytes. The
  // scan divides the data size by the height instead, so this also checks that the two ways agree.
  const int32_t storedRow = (width * bits + 31) / 32 * 4;
  EXPECT_EQ(LittleEndian(file, 2, 4), file.size());
  EXPECT_EQ(g.fileSize, static_cast<float>(file.size()));
  EXPECT_EQ(g.dataOffset, static_cast<float>(offset));
  EXPECT_EQ(g.width, width);
  EXPECT_EQ(g.height, height);
  EXPECT_EQ(g.bitsPerPixel, bits);
  EXPECT_EQ(g.colorCount, 1 << bits);
  EXPECT_EQ(g.bytesPerRow, storedRow);
  EXPECT_EQ(g.pixelsPerByte, 8 / bits);
  EXPECT_EQ(g.rowPixels, storedRow * 8 / bits);
  // The scan must stop right before the first pixel byte, where the unpacking starts to read.
  EXPECT_EQ(rig.state->bitmapFile.bytesRead(), static_cast<int64_t>(offset));
}

TEST_P(Fixture, MarksAndCountsMatchTheDecodedIndices) {
  const std::string name = GetParam();
  const std::string file = ReadFixture(name + ".bmp");
  const Indices indices = ReadIndices(name + ".idx.pgm");
  std::map<int, float> histogram;
  for (const auto& row : indices.rows) {
    for (int value : row) ++histogram[value];
  }
  // A few values that occur, and one that does not.
  std::vector<int> filters;
  // The map is sorted, so these are the five smallest values that occur.
  for (auto [value, count] : histogram) {
    if (filters.size() < 5) filters.push_back(value);
  }
  // Finds the smallest value without a pixel, for example 3 where 0, 1 and 2 occur; with it as the
  // filter the whole grid must stay unmarked.
  int absent = 0;
  while (histogram.count(absent)) ++absent;
  filters.push_back(absent);

  for (int filter : filters) {
    SCOPED_TRACE(filter);
    // Each filter needs a Rig of its own, because a pass reads the file to its end and adds to the
    // colour counts.
    Rig rig;
    rig.Open(file);
    rig.Scan(filter);
    ASSERT_EQ(rig.state->settings.colorFilter, filter);
    const BitmapGeometry& g = rig.state->geometry;
    ASSERT_EQ(g.width, indices.width);
    ASSERT_EQ(g.height, indices.height);
    // The grid is as wide as the stored row, not the picture, so that the fill slots can be
    // checked as well.
    rig.state->markGrid.Create(g.height, g.rowPixels);
    for (int32_t r = 1; r <= g.height; ++r)
      UnpackRow(bitmaptest::RowsOf(*rig.state), rig.state->markGrid, r);
    EXPECT_EQ(rig.state->bitmapFile.bytesRead(), static_cast<int64_t>(file.size()));
    // Row 0 and the column at rowPixels hold no pixel; they are looked at to show that nothing is
    // marked outside the picture.
    for (int32_t r = 0; r <= g.height; ++r) {
      for (int32_t c = 0; c <= g.rowPixels; ++c) {
        // Bottom-up: the first stored row is the picture's last.
        const bool inside = r >= 1 && c < g.width;
        const int expected =
            inside &&
            indices.rows[static_cast<std::size_t>(g.height - r)][static_cast<std::size_t>(c)] ==
                filter;
        ASSERT_EQ(rig.state->markGrid.Get(r, c), expected) << "row " << r << " column " << c;
      }
    }
    // The tools fill the rows with 0 bits: the fill slots count as value 0.
    const float fill = static_cast<float>(g.height) * static_cast<float>(g.rowPixels - g.width);
    // The counts cover slots, not just pixels, and do not depend on the filter. With 23 rows of 37
    // pixels in 64 slots, 23 * 27 = 621 is added to value 0. Values that do not occur must count
    // 0.
    for (int v = 0; v < 256; ++v) {
      const float pixels = histogram.count(v) ? histogram.at(v) : 0.0f;
      EXPECT_EQ(rig.state->colorCounts.count[v], pixels + (v == 0 ? fill : 0.0f)) << v;
    }
  }
}

// A name added here needs both its .bmp and its .idx.pgm. The bitmap must be uncompressed and end
// with its last row, since the tests expect the unpacking to read exactly to the file's end.
INSTANTIATE_TEST_SUITE_P(Bitmap, Fixture,
                         ::testing::Values("mono37x23_h40", "pil_1bit_29x5_h40", "pal16_21x9_h108",
                                           "pal256_19x11_h124", "pil_p8_13x7_h40"));

}  // namespace
}  // namespace pixtrace
