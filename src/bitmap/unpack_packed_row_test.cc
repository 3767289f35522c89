#include "bitmap/unpack_packed_row.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/run_error.h"
#include "bitmap/bmp_picture.h"
#include "bitmap/unpack_row.h"
#include "io/files.h"
#include "model/color_counts.h"
#include "model/mark_grid.h"
#include "model/pixel_masks.h"
#include "os/platform-fake.h"
#include "support/error_of.h"

namespace pixtrace {
namespace {

using test::ErrorOf;

TEST(PackedMarks, CreateChecksTheBoundsAsTheByteGrid) {
  struct Case {
    int32_t lastRow, lastColumn;
    std::optional<ErrorNumber> error;
  };
  constexpr ErrorNumber kOutOfRange = ErrorNumber::subscriptOutOfRange;
  for (Case c :
       {Case{0, 0, std::nullopt}, Case{32767, 32767, std::nullopt}, Case{-1, 5, kOutOfRange},
        Case{5, -1, kOutOfRange}, Case{32768, 5, kOutOfRange}, Case{5, 32768, kOutOfRange}}) {
    SCOPED_TRACE(::testing::Message() << c.lastRow << ", " << c.lastColumn);
    PackedMarks marks;
    EXPECT_EQ(ErrorOf([&] { marks.Create(c.lastRow, c.lastColumn); }), c.error);
    if (!c.error) {
      EXPECT_EQ(marks.lastRow(), c.lastRow);
      EXPECT_EQ(marks.lastColumn(), c.lastColumn);
      EXPECT_EQ(marks.wordsPerRow(), (static_cast<std::size_t>(c.lastColumn) + 64) / 64);
    }
  }
}

TEST(PackedMarks, NewMarksAreZeroWithAZeroRowAfterTheLast) {
  PackedMarks marks;
  marks.Create(3, 64);
  EXPECT_EQ(marks.wordsPerRow(), 2u);
  for (int32_t r = 0; r <= 4; ++r) {
    for (std::size_t w = 0; w < 2; ++w) EXPECT_EQ(marks.Row(r)[w], 0u);
  }
  EXPECT_EQ(ErrorOf([&] { marks.Row(5); }), ErrorNumber::subscriptOutOfRange);
  EXPECT_EQ(ErrorOf([&] { marks.Row(-1); }), ErrorNumber::subscriptOutOfRange);
  marks.Row(2)[1] = 1;
  EXPECT_TRUE(marks.Get(2, 64));
  EXPECT_FALSE(marks.Get(2, 63));
}

// A bitmap file that holds just pixel rows of 1 bit, with what unpacking
// them reads and counts into.
struct OneBitRig {
  FakePlatform fake;
  BitmapFile bitmapFile{fake};
  BitmapGeometry geometry;
  PixelMasks masks;
  int32_t colorFilter = 0;
  ColorCounts colorCounts;
  MarkGrid markGrid;
  std::optional<BmpPicture> picture;
  std::optional<RowSource> rows;

  OneBitRig(int32_t width, int32_t bytesPerRow, int32_t height, const std::string& rows,
            int32_t filter)
      : colorFilter(filter) {
    BitmapGeometry& g = geometry;
    g.bitsPerPixel = 1;
    g.pixelsPerByte = 8;
    g.width = width;
    g.height = height;
    g.bytesPerRow = bytesPerRow;
    g.rowPixels = bytesPerRow * 8;
    SelectSlotLists(masks, g);
    fake.files["p.bmp"] = rows;
    bitmapFile.Open("p.bmp");
  }
  // Made once, with the file at its first byte.
  RowSource& Rows() {
    if (!rows) {
      picture.emplace(bitmapFile, geometry);
      rows.emplace(*picture, geometry, masks, colorFilter, colorCounts);
    }
    return *rows;
  }
};

// The packed row holds exactly the byte grid's marks, and the counts (or
// none, where they are not shown), the bytes read and the error of a file that ends inside a row
// are the same.
TEST(PackedMarks, UnpackedRowsMatchTheByteGrid) {
  std::mt19937 random(42);
  for (int trial = 0; trial < 400; ++trial) {
    const int32_t bytesPerRow = 1 + static_cast<int32_t>(random() % 30);
    const int32_t rowPixels = bytesPerRow * 8;
    const int32_t width = 1 + static_cast<int32_t>(random() % rowPixels);
    const int32_t height = 1 + static_cast<int32_t>(random() % 4);
    const int32_t filter = static_cast<int32_t>(random() % 2);
    std::string rows;
    for (int i = 0; i < bytesPerRow * height; ++i) rows.push_back(static_cast<char>(random()));
    if (trial % 4 == 0) rows.resize(random() % rows.size());
    SCOPED_TRACE(::testing::Message() << "trial " << trial << ": width " << width << ", "
                                      << bytesPerRow << " bytes a row, filter " << filter);
    OneBitRig packed(width, bytesPerRow, height, rows, filter);
    OneBitRig bytes(width, bytesPerRow, height, rows, filter);
    ASSERT_TRUE(FitsPackedMarks(packed.geometry, packed.masks, packed.colorFilter));
    for (OneBitRig* rig : {&packed, &bytes}) {
      rig->colorCounts.count[0] = trial % 3 ? 5.0f : 16777200.0f;
      rig->colorCounts.shown = trial % 5 != 1;  // unshown counts stay as they are
    }
    PackedMarks marks;
    marks.Create(height, rowPixels);
    bytes.markGrid.Create(height, rowPixels);
    for (int32_t r = 1; r <= height; ++r) {
      const auto packedError = ErrorOf([&] { UnpackPackedRow(packed.Rows(), marks, r); });
      const auto bytesError = ErrorOf([&] { UnpackRow(bytes.Rows(), bytes.markGrid, r); });
      ASSERT_EQ(packedError, bytesError);
      EXPECT_EQ(packed.colorCounts.count[0], bytes.colorCounts.count[0]);
      EXPECT_EQ(packed.colorCounts.count[1], bytes.colorCounts.count[1]);
      if (!packed.colorCounts.shown) {
        EXPECT_EQ(packed.colorCounts.count[1], 0.0f);
      }
      EXPECT_EQ(packed.bitmapFile.bytesRead(), bytes.bitmapFile.bytesRead());
      EXPECT_EQ(packed.bitmapFile.atEnd(), bytes.bitmapFile.atEnd());
      if (packedError) break;
      for (int32_t c = 0; c <= rowPixels; ++c) {
        ASSERT_EQ(marks.Get(r, c), bytes.markGrid.Get(r, c) != 0) << "column " << c;
      }
    }
  }
}

TEST(PackedMarks, OneByteHighBitFirstAndFillSlotsNeverMarked) {
  // 0xA5 with filter 1 and a width of 6: 1 0 1 0 0 1, the fill slots 0 1.
  OneBitRig rig(6, 1, 1, std::string(1, '\xA5'), 1);
  PackedMarks marks;
  marks.Create(1, 8);
  UnpackPackedRow(rig.Rows(), marks, 1);
  EXPECT_EQ(marks.Row(1)[0], 0b100101u);
  EXPECT_EQ(rig.colorCounts.count[0], 4.0f);
  EXPECT_EQ(rig.colorCounts.count[1], 4.0f);
}

}  // namespace
}  // namespace pixtrace
