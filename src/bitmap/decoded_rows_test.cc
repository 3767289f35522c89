#include "bitmap/decoded_rows.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bitmap/unpack_row.h"
#include "support/bitmap_test_support.h"
#include "support/error_of.h"

namespace pixtrace {
namespace {

using bitmaptest::Rig;
using bitmaptest::RowsOf;

std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(PIXTRACE_SOURCE_DIR) + "/tests/fixtures/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  std::stringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

// An uncompressed bitmap needs no decoding and holds nothing.
TEST(DecodedRows, InactiveForAnUncompressedBitmap) {
  Rig rig;
  rig.Open(bitmaptest::RoadBitmap());
  rig.Scan();
  DecodedRows decoded(rig.state->bitmapFile, rig.state->geometry);
  EXPECT_FALSE(decoded.active());
}

// The run-length files of ImageMagick and GraphicsMagick, unpacked from
// their decoded rows: the marks are Pillow's pixels of the filter value,
// the counts Pillow's histogram with the rows' fill slots as value 0, and
// the stream is read up to its last row's end mark.
TEST(DecodedRows, ToolFilesUnpackToPillowsIndices) {
  for (const char* name : {"im_p8_default", "im_p8_bmp3", "gm_p8"}) {
    SCOPED_TRACE(name);
    const std::string file = ReadFixture(std::string(name) + ".bmp");
    std::istringstream pgm(ReadFixture(std::string(name) + ".idx.pgm"));
    std::string magic;
    int width = 0, height = 0, maxValue = 0;
    pgm >> magic >> width >> height >> maxValue;
    std::vector<int> indices(static_cast<std::size_t>(width * height));
    std::map<int, float> histogram;
    for (int& value : indices) {
      pgm >> value;
      ++histogram[value];
    }
    const int filter = indices[0];
    Rig rig;
    rig.Open(file);
    rig.Scan(filter);
    const BitmapGeometry& g = rig.state->geometry;
    ASSERT_EQ(g.compression, kRle8);
    ASSERT_EQ(g.width, width);
    ASSERT_EQ(g.height, height);
    rig.state->markGrid.Create(g.height, g.rowPixels);
    DecodedRows decoded(rig.state->bitmapFile, g);
    ASSERT_TRUE(decoded.active());
    RowSource rows = RowsOf(*rig.state);
    for (int32_t r = 1; r <= g.height; ++r) UnpackRow(rows, rig.state->markGrid, r);
    EXPECT_GE(rig.state->bitmapFile.bytesRead(), static_cast<int64_t>(file.size()) - 2);
    for (int32_t r = 1; r <= g.height; ++r) {
      for (int32_t c = 0; c < g.width; ++c) {
        const int value = indices[static_cast<std::size_t>((g.height - r) * width + c)];
        ASSERT_EQ(rig.state->markGrid.Get(r, c), value == filter ? 1 : 0) << r << " " << c;
      }
    }
    const float fill = static_cast<float>(g.height) * static_cast<float>(g.rowPixels - g.width);
    for (int v = 0; v < 256; ++v) {
      const float pixels = histogram.count(v) ? histogram.at(v) : 0.0f;
      EXPECT_EQ(rig.state->colorCounts.count[v], pixels + (v == 0 ? fill : 0.0f)) << v;
    }
  }
}

// A stream that breaks inside a row fails when that row is asked for, and
// the earlier rows stay unpacked and counted.
TEST(DecodedRows, BrokenStreamFailsAtItsRow) {
  // 4 x 3, RLE8: row 1 four pixels of 7, then a run past the row.
  const std::string stream("\x04\x07\x00\x00\x05\x07", 6);
  Rig rig;
  rig.Open(testing::MakeCompressedBitmap(4, 3, 8, 1, stream));
  rig.Scan(7);
  const BitmapGeometry& g = rig.state->geometry;
  rig.state->markGrid.Create(g.height, g.rowPixels);
  RowSource rows = RowsOf(*rig.state);
  UnpackRow(rows, rig.state->markGrid, 1);
  EXPECT_EQ(test::ErrorOf([&] { UnpackRow(rows, rig.state->markGrid, 2); }),
            ErrorNumber::illegalFunctionCall);
  for (int32_t c = 0; c < 4; ++c) EXPECT_EQ(rig.state->markGrid.Get(1, c), 1);
  for (int32_t c = 0; c < 4; ++c) EXPECT_EQ(rig.state->markGrid.Get(2, c), 0);
  EXPECT_EQ(rig.state->colorCounts.count[7], 4.0f);
}

}  // namespace
}  // namespace pixtrace
