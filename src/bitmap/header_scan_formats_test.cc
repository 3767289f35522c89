// The header scan for bitmaps beyond the plain Windows one: the compression
// field and the OS/2 core header.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "base/run_error.h"
#include "bitmap/header_scan.h"
#include "support/bitmap_test_support.h"
#include "support/error_of.h"
#include "support/header_refusal_cases.h"

namespace pixtrace {
namespace {

using bitmaptest::LittleEndian;
using bitmaptest::Patch;
using bitmaptest::Rig;

using bitmaptest::Compressed;
using bitmaptest::CompressionCase;
constexpr std::size_t kSizeAt = bitmaptest::kFileSizeAt, kOffsetAt = bitmaptest::kOffsetAt;

class Compressions : public ::testing::TestWithParam<CompressionCase> {};

// Every compression but RLE8 at 8 and RLE4 at 4 bits per pixel is refused
// after the settings, before anything of the script exists, with the field
// and the depth as its figures and the name the messages give it (the
// dialog's lines for them: session/header_refusal_test.cc).
TEST_P(Compressions, RefusedWithItsNameAfterTheSettings) {
  const CompressionCase& c = GetParam();
  Rig rig;
  rig.Open(bitmaptest::FileOf(c));
  if (c.german == nullptr) {
    rig.Scan();
    return;
  }
  EXPECT_THROW(rig.Scan(), RunRefused);
  EXPECT_EQ(rig.bytesAtSettings, 29);
  EXPECT_FALSE(rig.state->bitmapFile.isOpen());
  ASSERT_TRUE(rig.refusal.has_value());
  EXPECT_EQ(rig.refusal->kind, FaultKind::compression);
  EXPECT_EQ(rig.refusal->figure, static_cast<int64_t>(c.compression));
  EXPECT_EQ(rig.refusal->of, c.bits);
  EXPECT_EQ(CompressionName(rig.state->geometry.compression, rig.state->geometry.headerSize),
            std::make_pair(std::string(c.german), std::string(c.english)));
  EXPECT_EQ(rig.Screen(), "");
}

INSTANTIATE_TEST_SUITE_P(Scan, Compressions, ::testing::ValuesIn(bitmaptest::CompressionCases()),
                         [](const ::testing::TestParamInfo<CompressionCase>& info) {
                           return info.param.name;
                         });

// A compressed file's rows are the width's bits rounded up to 4 bytes,
// whatever its size field says.
TEST(ScanCompressed, RowLengthFromTheWidthNotTheFileSize) {
  for (int bits : {8, 4}) {
    SCOPED_TRACE(bits);
    std::string file = Compressed(bits, bits == 8 ? 1 : 2);
    Patch(file, kSizeAt, 100000, 4);
    Rig rig;
    rig.Open(file);
    rig.Scan();
    const BitmapGeometry& g = rig.state->geometry;
    EXPECT_EQ(g.compression, bits == 8 ? kRle8 : kRle4);
    EXPECT_EQ(g.bytesPerRow, bits == 8 ? 24 : 12);
    EXPECT_EQ(g.rowPixels, 24);
    EXPECT_EQ(rig.state->bitmapFile.bytesRead(),
              static_cast<int64_t>(LittleEndian(file, kOffsetAt, 4)));
  }
}

// The field counts only where the whole of it comes before the pixel data,
// and every scan reads it anew.
TEST(ScanCompressed, FieldInsideThePixelDataOrOfAnEarlierFileIsNotKept) {
  Rig rig;
  std::string early = Compressed(8, 4);
  Patch(early, kOffsetAt, 33, 4);
  rig.Open(early);
  rig.Scan();
  EXPECT_EQ(rig.state->geometry.compression, 0u);
  rig.state->bitmapFile.Close();
  rig.Open(Compressed(8, 1));
  rig.Scan();
  EXPECT_EQ(rig.state->geometry.compression, kRle8);
  rig.state->bitmapFile.Close();
  rig.Open(testing::MakeBitmap({21, 3, 8, [](int, int) { return 0; }}));
  rig.Scan();
  EXPECT_EQ(rig.state->geometry.compression, 0u);
}

// OS/2 core header: 16-bit width, height and bits per pixel at their own
// places, the geometry that the Windows twin of the picture gives.
TEST(ScanCoreHeader, GeometryOfTheWindowsTwin) {
  for (int bits : {1, 4, 8}) {
    SCOPED_TRACE(bits);
    const testing::BitmapPicture picture{300, 7, bits, [](int c, int r) { return c + r; }};
    Rig core;
    const std::string coreFile = testing::MakeCoreBitmap(picture);
    core.Open(coreFile);
    core.Scan();
    Rig windows;
    windows.Open(testing::MakeBitmap(picture));
    windows.Scan();
    const BitmapGeometry& g = core.state->geometry;
    const BitmapGeometry& w = windows.state->geometry;
    EXPECT_EQ(g.headerSize, kCoreHeaderSize);
    EXPECT_EQ(g.width, 300);
    EXPECT_EQ(g.height, 7);
    EXPECT_EQ(g.bitsPerPixel, bits);
    EXPECT_EQ(g.colorCount, w.colorCount);
    EXPECT_EQ(g.bytesPerRow, w.bytesPerRow);
    EXPECT_EQ(g.pixelsPerByte, w.pixelsPerByte);
    EXPECT_EQ(g.rowPixels, w.rowPixels);
    EXPECT_EQ(g.compression, 0u);
    EXPECT_EQ(core.bytesAtSettings, 29);
    EXPECT_EQ(core.state->bitmapFile.bytesRead(),
              static_cast<int64_t>(LittleEndian(coreFile, kOffsetAt, 4)));
  }
}

TEST(ScanCoreHeader, MoreThan8BitsTakeTheTooManyColoursExit) {
  std::string file = testing::MakeCoreBitmap({5, 5, 8, [](int, int) { return 1; }});
  Patch(file, 24, 24, 2);
  Rig rig;
  rig.Open(file);
  EXPECT_THROW(rig.Scan(), RunRefused);
  ASSERT_TRUE(rig.refusal.has_value());
  EXPECT_EQ(rig.refusal->kind, FaultKind::tooManyColors);
  EXPECT_EQ(rig.refusal->figure, 24);
}

// A core header's height of 0 is the Windows header's error.
TEST(ScanCoreHeader, HeightZeroIsDivisionByZero) {
  std::string file = testing::MakeCoreBitmap({5, 5, 1, [](int, int) { return 1; }});
  Patch(file, 20, 0, 2);
  Rig rig;
  rig.Open(file);
  EXPECT_EQ(test::ErrorOf([&] { rig.Scan(); }), ErrorNumber::divisionByZero);
}

}  // namespace
}  // namespace pixtrace
