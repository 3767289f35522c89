/*
 * Runs the header scan over bitmaps built as strings and checks the geometry, the bytes read and
 * the moment the settings are asked. Tests start from RoadBitmap, a 100 x 100 picture of 1 bit per
 * pixel, and overwrite header fields with Patch or cut the file short; the refusal and error
 * suites take their files from case lists. Rig carries each run: Open comes before Scan, and the
 * results are then read from its state. Its bytesAtSettings is the count of bytes read when the
 * settings were asked, or -1 if they never were. A refused file ends in RunRefused with a fault in
 * the rig, a run-time error in RunError with a number.
 */
#include "bitmap/header_scan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "base/run_error.h"
#include "support/bitmap_test_support.h"
#include "support/error_of.h"
#include "support/header_refusal_cases.h"

namespace pixtrace {
namespace {

using bitmaptest::Patch;
using bitmaptest::Rig;
using bitmaptest::RoadBitmap;

using bitmaptest::ExitCase;
using bitmaptest::kBitsAt;
using bitmaptest::kFileSizeAt;
using bitmaptest::kHeightAt;
using bitmaptest::kOffsetAt;
using bitmaptest::kWidthAt;

// The sizes hang together: 100 pixels of 1 bit need 13 bytes, padded to 16, so 100 rows take 1600
// bytes and the 62 bytes before them make 1662. rowPixels counts the padding too, 16 * 8 = 128,
// not the width of 100.
TEST(ScanHeader, RoadOfOneFile) {
  Rig rig;
  const std::string file = RoadBitmap();
  ASSERT_EQ(file.size(), 1662u);
  rig.Open(file);
  rig.Scan();
  const BitmapGeometry& g = rig.state->geometry;
  EXPECT_EQ(g.fileSize, 1662.0f);
  EXPECT_EQ(g.dataOffset, 62.0f);
  EXPECT_EQ(g.width, 100);
  EXPECT_EQ(g.height, 100);
  EXPECT_EQ(g.bitsPerPixel, 1);
  EXPECT_EQ(g.dataSize, 1600.0f);
  EXPECT_EQ(g.bytesPerRow, 16);
  EXPECT_EQ(g.colorCount, 2);
  EXPECT_EQ(g.pixelsPerByte, 8);
  EXPECT_EQ(g.rowPixels, 128);
  // The file stands at the first pixel byte.
  EXPECT_EQ(rig.state->bitmapFile.bytesRead(), 62);
  // Reading moves the file on, so this comes after the check of bytesRead.
  EXPECT_EQ(rig.state->bitmapFile.ReadByte(), static_cast<unsigned char>(file[62]));
  // The settings came right after the bits-per-pixel byte; the slot lists
  // are 1 bit's.
  EXPECT_EQ(rig.bytesAtSettings, 29);
  // Slot 0 is the leftmost pixel and the highest bit, 128, and slot 7 is bit 1. With one bit per
  // slot the divisor equals the mask, so a masked bit divided by it gives 0 or 1.
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(rig.state->masks.slotMask[i], 128 >> i);
    EXPECT_EQ(rig.state->masks.slotDivisor[i], 128 >> i);
  }
  EXPECT_TRUE(rig.state->bitmapFile.isOpen());
}

TEST(ScanHeader, EachDepthGivesItsSlotsAndColours) {
  struct Depth {
    int bits, pixelsPerByte, colorCount;
  };
  // pixelsPerByte is 8 / bits rounded to the nearest whole number, not cut off: 8 / 3 = 2.67 gives
  // 3 and 8 / 5 = 1.6 gives 2, while 8 / 6 = 1.33 gives 1.
  for (Depth d : std::vector<Depth>{{1, 8, 2},
                                    {2, 4, 4},
                                    {3, 3, 8},
                                    {4, 2, 16},
                                    {5, 2, 32},
                                    {6, 1, 64},
                                    {7, 1, 128},
                                    {8, 1, 256}}) {
    SCOPED_TRACE(d.bits);
    Rig rig;
    std::string file = RoadBitmap();
    Patch(file, kBitsAt, static_cast<uint32_t>(d.bits), 2);
    rig.Open(file);
    rig.Scan();
    EXPECT_EQ(rig.state->geometry.bitsPerPixel, d.bits);
    EXPECT_EQ(rig.state->geometry.pixelsPerByte, d.pixelsPerByte);
    EXPECT_EQ(rig.state->geometry.colorCount, d.colorCount);
    // Only the depth field was patched, so the size fields still give 1600 / 100 = 16 bytes per
    // row at every depth.
    EXPECT_EQ(rig.state->geometry.rowPixels, 16 * d.pixelsPerByte);
  }
}

TEST(ScanHeader, BytesPerRowComesFromTheSizeFieldRoundedHalfEven) {
  struct Case {
    uint32_t extraBytes;
    int32_t bytesPerRow;
  };
  // With a height of 100, 50 extra bytes give 1650 / 100 = 16.5, which goes to the even 16, and 51
  // give 16.51 and so 17. 150 extra give 17.5 and 250 give 18.5, and both end at 18.
  for (Case c : std::vector<Case>{{0, 16}, {2, 16}, {50, 16}, {51, 17}, {150, 18}, {250, 18}}) {
    SCOPED_TRACE(c.extraBytes);
    Rig rig;
    std::string file = RoadBitmap();
    Patch(file, kFileSizeAt, 1662 + c.extraBytes, 4);
    rig.Open(file);
    rig.Scan();
    EXPECT_EQ(rig.state->geometry.dataSize, 1600.0f + static_cast<float>(c.extraBytes));
    EXPECT_EQ(rig.state->geometry.bytesPerRow, c.bytesPerRow);
    EXPECT_EQ(rig.state->geometry.rowPixels, c.bytesPerRow * 8);
  }
}

// The file size loses its last 1 when it becomes a float, and taking off the offset of 62 leaves
// 16777154. Divided by the height of 65536 that is just under 256 and rounds up to it. This height
// also needs the third byte of its field, so a 16-bit read would give 0.
TEST(ScanHeader, SizeFieldsAreSummedInSinglePrecision) {
  Rig rig;
  std::string file = RoadBitmap();
  Patch(file, kFileSizeAt, 0x01000001u, 4);  // 16,777,217 is no single-precision number
  Patch(file, kHeightAt, 0x10000u, 4);
  rig.Open(file);
  rig.Scan();
  EXPECT_EQ(rig.state->geometry.fileSize, 16777216.0f);
  EXPECT_EQ(rig.state->geometry.dataSize, 16777154.0f);
  EXPECT_EQ(rig.state->geometry.height, 65536);
  EXPECT_EQ(rig.state->geometry.bytesPerRow, 256);
}

// The refusals that end the run before the dialog: the reason and its
// figure, the file read up to the byte that shows it, then closed (the
// dialog's lines for them: session/header_refusal_test.cc).
class ScanHeaderExit : public ::testing::TestWithParam<ExitCase> {};

TEST_P(ScanHeaderExit, RefusesAtItsByteClosesTheFileAndEndsTheRun) {
  const ExitCase& c = GetParam();
  Rig rig;
  rig.Open(c.file);
  EXPECT_THROW(rig.Scan(), RunRefused);
  ASSERT_TRUE(rig.refusal.has_value());
  EXPECT_EQ(rig.refusal->kind, c.refusal.kind);
  EXPECT_EQ(rig.refusal->figure, c.refusal.figure);
  EXPECT_EQ(rig.Screen(), "");  // the reader says nothing itself
  // bytesRead still answers after the file is closed, and its count shows that the scan stopped at
  // the deciding byte instead of finishing the header.
  EXPECT_EQ(rig.state->bitmapFile.bytesRead(), c.bytesRead);
  EXPECT_FALSE(rig.state->bitmapFile.isOpen());
  EXPECT_FALSE(rig.state->scriptFile.isOpen());
  EXPECT_EQ(rig.bytesAtSettings, -1);  // no settings asked
}

INSTANTIATE_TEST_SUITE_P(ScanHeader, ScanHeaderExit, ::testing::ValuesIn(bitmaptest::ExitCases()),
                         [](const auto& test) { return std::string(test.param.name); });

// The run-time errors of the scan, with whether the settings came first.
struct ErrorCase {
  const char* name;
  std::string file;
  ErrorNumber error;
  bool settings;
};

// Leaves the width alone; 1662, 62, 100 and the default of 1 bit would give RoadBitmap back
// unchanged, so a case differs from a good file only in the figures it names.
std::string WithFields(uint32_t fileSize, uint32_t offset, uint32_t height, uint32_t bits = 1) {
  std::string file = RoadBitmap();
  Patch(file, kFileSizeAt, fileSize, 4);
  Patch(file, kOffsetAt, offset, 4);
  Patch(file, kHeightAt, height, 4);
  Patch(file, kBitsAt, bits, 2);
  return file;
}

// A read past the end of the file raises this number; the truncation test below calls it error 5.
constexpr ErrorNumber kEmptyRead = ErrorNumber::illegalFunctionCall;
constexpr ErrorNumber kOverflow = ErrorNumber::overflow;
constexpr ErrorNumber kDivisionByZero = ErrorNumber::divisionByZero;

class ScanHeaderError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ScanHeaderError, RaisesItsNumber) {
  const ErrorCase& c = GetParam();
  Rig rig;
  rig.Open(c.file);
  try {
    rig.Scan();
    // Reached only if Scan returns normally; without it a scan that raised nothing could pass.
    ADD_FAILURE() << "no error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.number, c.error);
  }
  EXPECT_EQ(rig.bytesAtSettings, c.settings ? 29 : -1);
}

// A height of 0 gives two errors: 1600 / 0 is a division by zero, but with size and offset both 62
// it is 0 / 0, an overflow. 0xFFFFFFFF becomes 4294967296 as a float, too large for a 32-bit row
// length at height 1. The row pixels overflow only after the settings, because rowPixels is set in
// the second half of the scan. In the last case size and offset round to the same float, so the
// data size is 0 and the arithmetic passes; the skip then runs out of file at byte 54.
INSTANTIATE_TEST_SUITE_P(
    ScanHeader, ScanHeaderError,
    ::testing::Values(
        ErrorCase{"OnlyTheSignature", "BM", kEmptyRead, false},
        ErrorCase{"EndsAtByte20", RoadBitmap().substr(0, 20), kEmptyRead, false},
        ErrorCase{"HeightZero", WithFields(1662, 62, 0), kDivisionByZero, false},
        ErrorCase{"HeightZeroNoData", WithFields(62, 62, 0), kOverflow, false},
        ErrorCase{"HeightAndBitsZero", WithFields(1662, 62, 0, 0), kDivisionByZero, false},
        ErrorCase{"BitsZero", WithFields(1662, 62, 100, 0), kDivisionByZero, false},
        ErrorCase{"BytesPerRowBeyond32Bits", WithFields(0xFFFFFFFFu, 0, 1), kOverflow, false},
        // 4294967296 / 3 fits 32 bits, eight times that does not.
        ErrorCase{"RowPixelsBeyond32Bits", WithFields(0xFFFFFFFFu, 62, 3), kOverflow, true},
        ErrorCase{"EndsBeforeThePixelData", WithFields(1662, 1000, 100).substr(0, 500), kEmptyRead,
                  true},
        ErrorCase{"HugeOffsetInTinyFile",
                  WithFields(0xFFFFFFFFu, 0xFFFFFFF0u, 0xFFFFFF).substr(0, 54), kEmptyRead, true}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(ScanHeader, TruncatedAtEveryByteIsError5AndTheSettingsOnlyAfterByte29) {
  const std::string file = RoadBitmap();
  // Every length short of the 62 header bytes must fail, and only after all the bytes there are
  // have been read. From 29 bytes on the first half succeeds, so the settings are asked before the
  // skip fails.
  for (std::size_t length = 0; length < 62; ++length) {
    SCOPED_TRACE(length);
    Rig rig;
    rig.Open(file.substr(0, length));
    try {
      rig.Scan();
      ADD_FAILURE() << "no error";
    } catch (const RunError& e) {
      EXPECT_EQ(e.number, ErrorNumber::illegalFunctionCall);
    }
    EXPECT_EQ(rig.bytesAtSettings, length >= 29 ? 29 : -1);
    EXPECT_EQ(rig.state->bitmapFile.bytesRead(), static_cast<int64_t>(length));
  }
  // The header alone is enough for the scan; the pixel rows are read later.
  Rig rig;
  rig.Open(file.substr(0, 62));
  rig.Scan();
  EXPECT_EQ(rig.state->bitmapFile.bytesRead(), 62);
}

// The skip reads two bytes beyond the 29 of the first half whatever the offset says, so offsets 0
// to 31 all stop at 31, and 32 is the first to move the end. dataOffset still keeps the field's
// own value.
TEST(ScanHeader, SmallDataOffsetReturnsAtByte31) {
  struct Case {
    uint32_t offset;
    int64_t bytesRead;
  };
  for (Case c : std::vector<Case>{{0, 31}, {14, 31}, {30, 31}, {31, 31}, {32, 32}, {62, 62}}) {
    SCOPED_TRACE(c.offset);
    Rig rig;
    rig.Open(WithFields(1662, c.offset, 100));
    rig.Scan();
    EXPECT_EQ(rig.state->bitmapFile.bytesRead(), c.bytesRead);
    EXPECT_EQ(rig.state->geometry.dataOffset, static_cast<float>(c.offset));
  }
}

// 4294967296 / 16777215 is a little over 256 and rounds to it, so a row has 256 * 8 = 2048 pixels
// although the width claims 16777215. The scan accepts this mismatch and needs no byte beyond the
// header.
TEST(ScanHeader, HugeClaimedPictureInTinyFile) {
  // Every size at its largest; the file is only its 62 header bytes.
  Rig rig;
  std::string file = WithFields(0xFFFFFFFFu, 62, 0xFFFFFF).substr(0, 62);
  Patch(file, kWidthAt, 0xFFFFFF, 4);
  rig.Open(file);
  rig.Scan();
  const BitmapGeometry& g = rig.state->geometry;
  EXPECT_EQ(g.width, 16777215);
  EXPECT_EQ(g.height, 16777215);
  EXPECT_EQ(g.fileSize, 4294967296.0f);
  EXPECT_EQ(g.bytesPerRow, 256);
  EXPECT_EQ(g.rowPixels, 2048);
  EXPECT_EQ(rig.state->bitmapFile.bytesRead(), 62);
}

// Twenty bytes end halfway through the width field, which starts at byte 18. The width is replaced
// only once its field has been read whole, while the file size, read earlier, is already the new
// one. A scan that fails therefore leaves a mixture of old and new geometry.
TEST(ScanHeader, WidthAndHeightKeepTheEarlierValuesUntilReplaced) {
  Rig rig;
  rig.state->geometry.width = 5;
  rig.state->geometry.height = 7;
  rig.Open(RoadBitmap().substr(0, 20));
  EXPECT_THROW(rig.Scan(), RunError);
  EXPECT_EQ(rig.state->geometry.width, 5);
  EXPECT_EQ(rig.state->geometry.height, 7);
  EXPECT_EQ(rig.state->geometry.fileSize, 1662.0f);
}

}  // namespace
}  // namespace pixtrace
