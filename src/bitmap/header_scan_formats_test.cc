// The header scan for bitmaps beyond the plain Windows one: the compression
// field and the OS/2 core header.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/run_error.h"
#include "bitmap/header_scan.h"
#include "support/bitmap_test_support.h"
#include "support/error_of.h"

namespace pixtrace {
namespace {

using bitmaptest::LittleEndian;
using bitmaptest::Patch;
using bitmaptest::Rig;

constexpr std::size_t kSizeAt = 2, kHeaderSizeAt = 14, kOffsetAt = 10;

// A 8- or 4-bit picture 21 x 3 with a 40-byte header; its stream is not read
// by the scan.
std::string Compressed(int bits, uint32_t compression) {
  return testing::MakeCompressedBitmap(21, 3, bits, compression, std::string(40, '\0'));
}

struct CompressionCase {
  const char* name;
  int bits;
  uint32_t compression;
  uint32_t headerSize;  // patched in; 40 as written
  // The name in the message, German and English; empty when accepted.
  const char* german;
  const char* english;
};

class Compressions : public ::testing::TestWithParam<CompressionCase> {};

// Every compression but RLE8 at 8 and RLE4 at 4 bits per pixel ends the
// scan after the settings, before anything of the script exists.
TEST_P(Compressions, RejectedWithItsNameAfterTheSettings) {
  const CompressionCase& c = GetParam();
  std::string file = Compressed(c.bits, c.compression);
  Patch(file, kHeaderSizeAt, c.headerSize, 4);
  Rig rig;
  rig.Open(file);
  if (c.german == nullptr) {
    rig.Scan();
    return;
  }
  bool ended = false;
  try {
    rig.Scan();
  } catch (const RunEnded&) {
    ended = true;
  }
  EXPECT_TRUE(ended);
  EXPECT_EQ(rig.bytesAtSettings, 29);
  EXPECT_FALSE(rig.state->bitmapFile.isOpen());
  const std::string bits = std::to_string(c.bits);
  EXPECT_EQ(rig.Screen(), "\"pic.bmp\" ist komprimiert (" + std::string(c.german) + ", " + bits +
                              " Bit) und nicht lesbar.\n"
                              "\"pic.bmp\" is compressed (" +
                              c.english + ", " + bits +
                              " bits) and cannot be read.\n"
                              "Speichern Sie die BMP-Datei unkomprimiert / save the BMP file "
                              "uncompressed\n");
}

INSTANTIATE_TEST_SUITE_P(
    Scan, Compressions,
    ::testing::Values(CompressionCase{"Rle8", 8, 1, 40, nullptr, nullptr},
                      CompressionCase{"Rle4", 4, 2, 40, nullptr, nullptr},
                      CompressionCase{"Rle4At8Bits", 8, 2, 40, "RLE4", "RLE4"},
                      CompressionCase{"Rle8At4Bits", 4, 1, 40, "RLE8", "RLE8"},
                      CompressionCase{"Rle8At1Bit", 1, 1, 40, "RLE8", "RLE8"},
                      CompressionCase{"BitFields", 8, 3, 40, "Bitfelder", "bit fields"},
                      CompressionCase{"Jpeg", 8, 4, 124, "JPEG", "JPEG"},
                      CompressionCase{"Png", 1, 5, 108, "PNG", "PNG"},
                      CompressionCase{"Os2Rle24", 4, 4, 64, "RLE24", "RLE24"},
                      CompressionCase{"Unknown", 8, 7, 40, "Kompression 7", "compression 7"},
                      CompressionCase{"Huge", 4, 0xFFFFFFFF, 40, "Kompression 4294967295",
                                      "compression 4294967295"},
                      // A 16-byte header ends before the field: bytes 31..34
                      // are the palette's, and the file counts as
                      // uncompressed.
                      CompressionCase{"ShortHeader", 8, 4, 16, nullptr, nullptr}),
    [](const ::testing::TestParamInfo<CompressionCase>& info) { return info.param.name; });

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
  EXPECT_THROW(rig.Scan(), RunEnded);
  EXPECT_NE(rig.Screen().find("more than 256 colors"), std::string::npos);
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
