/*
 * Checks the palette reader and both colour searches on bitmaps built in memory, on one fixture
 * file and on headers edited by hand. The helpers lend the reader a view of a string's bytes, so
 * the string must live until the call returns.
 */
#include "bitmap/color_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/bmp_writer.h"

namespace pixtrace {
namespace {

std::span<const unsigned char> Bytes(const std::string& file) {
  return {reinterpret_cast<const unsigned char*>(file.data()), file.size()};
}

// Takes the data offset from the low two of its four bytes, which is enough below 65536. The casts
// to unsigned char keep a byte of 0x80 or more from turning negative.
ColorTable TableOf(const std::string& file, int32_t colorCount) {
  const float offset = static_cast<float>(static_cast<unsigned char>(file[10]) |
                                          static_cast<unsigned char>(file[11]) << 8);
  return ReadColorTable(Bytes(file), colorCount, offset);
}

TEST(ColorTable, ReadsTheEntriesAfterTheInformationHeader) {
  const std::string file =
      testing::MakeBitmap({4, 1, 1, [](int, int) { return 0; }, {0xFFFFFF, 0x102030}});
  const ColorTable table = TableOf(file, 2);
  EXPECT_EQ(table.colors, (std::vector<uint32_t>{0xFFFFFF, 0x102030}));
  EXPECT_EQ(DarkestColor(table), 1);
  // Black is not in the table: 0x102030 lies 256 + 1024 + 2304 = 3584 from it, white 195075.
  EXPECT_EQ(NearestColor(table, 0x000000), 1);
  EXPECT_EQ(NearestColor(table, 0xFFFFFF), 0);
}

// ImageMagick writes this one with a 108-byte header; Pillow read its palette.
TEST(ColorTable, ReadsTheTableOfAFileFromAnotherTool) {
  std::ifstream in(std::string(PIXTRACE_SOURCE_DIR) + "/tests/fixtures/pal16_21x9_h108.bmp",
                   std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  const ColorTable table = TableOf(bytes.str(), 16);
  ASSERT_EQ(table.colors.size(), 16u);
  EXPECT_EQ(table.colors[0], 0xF51B3Cu);
  EXPECT_EQ(table.colors[1], 0xA5127Du);
  EXPECT_EQ(table.colors[2], 0xB54770u);
  EXPECT_EQ(table.colors[3], 0xC57C63u);
}

TEST(ColorTable, TheOldCoreHeaderHasThreeBytesAnEntry) {
  std::string file = "BM" + std::string(8, '\0');
  file += std::string("\x1a\0\0\0", 4);                // data offset 26 + 6
  file += std::string("\x0c\0\0\0", 4);                // a 12-byte header
  file += std::string(8, '\0');                        // its fields
  // Stored as blue, green, red, so 00 00 ff reads as 0xFF0000.
  file += std::string("\x00\x00\xff\xff\xff\xff", 6);  // red, white
  file[10] = 32;
  // The limit 32 is 14 + 12 + 2 * 3, the exact end of the second entry. At four bytes an entry the
  // second would start at 30, need 33 and be dropped.
  const ColorTable table = ReadColorTable(Bytes(file), 2, 32);
  EXPECT_EQ(table.colors, (std::vector<uint32_t>{0xFF0000, 0xFFFFFF}));
}

// The lower limit wins: a used count of 3 stops after three entries, and pixel data at 62 stops
// after two, since the third would need bytes up to 65.
TEST(ColorTable, TheCountOfColoursUsedAndThePixelDataLimitIt) {
  std::string file = testing::MakeBitmap({2, 1, 8, [](int, int) { return 0; }});
  file[46] = 3;  // three colours used
  file[47] = 0;
  EXPECT_EQ(TableOf(file, 256).colors.size(), 3u);
  // A table cut short by the pixel data.
  EXPECT_EQ(ReadColorTable(Bytes(file), 256, 14 + 40 + 4 * 2).colors.size(), 2u);
}

TEST(ColorTable, BrokenHeadersGiveNoTable) {
  const std::string file = testing::MakeBitmap({2, 1, 1, [](int, int) { return 0; }});
  // Sixteen bytes end in the middle of the size field at 14 to 17, so the reader gives up before
  // reading it.
  EXPECT_TRUE(ReadColorTable(Bytes(file.substr(0, 16)), 2, 62).colors.empty());
  std::string huge = file;
  // Byte 15 is the second lowest of the size, so 0x7F there makes it at least 32512.
  huge[15] = 0x7F;  // an information header larger than the file
  EXPECT_TRUE(TableOf(huge, 2).colors.empty());
  EXPECT_FALSE(DarkestColor(ColorTable{}));
  EXPECT_FALSE(NearestColor(ColorTable{}, 0));
}

// The information header's size counts from byte 14: a header that would
// end beyond the bytes given has no field read from it (each case is held
// in a buffer of exactly its size, so a read beyond it is caught).
struct ShortHeaderCase {
  const char* name;
  std::size_t bytes;
  uint32_t headerSize;
};

class ColorTableShortHeader : public ::testing::TestWithParam<ShortHeaderCase> {};

TEST_P(ColorTableShortHeader, GivesNoTable) {
  const ShortHeaderCase& c = GetParam();
  std::string file = testing::MakeBitmap({2, 2, 8, [](int, int) { return 0; }});
  file.resize(c.bytes);
  // Writes the size low byte first, after the resize, so that each case needs at least 18 bytes.
  for (int i = 0; i < 4; ++i) file[14 + i] = static_cast<char>(c.headerSize >> (8 * i));
  const std::vector<unsigned char> leading(file.begin(), file.end());
  EXPECT_TRUE(ReadColorTable(leading, 256, 1078).colors.empty());
}

// In each case 14 plus the header size exceeds the bytes given: 50 against 36 and 48, 54 against
// 53, 26 against 20.
INSTANTIATE_TEST_SUITE_P(Cases, ColorTableShortHeader,
                         ::testing::Values(ShortHeaderCase{"HeaderAsLongAsTheFile", 36, 36},
                                           ShortHeaderCase{"ColoursUsedFieldCut", 48, 36},
                                           ShortHeaderCase{"HeaderEndsOneByteLate", 53, 40},
                                           ShortHeaderCase{"CoreHeaderCut", 20, 12}),
                         [](const ::testing::TestParamInfo<ShortHeaderCase>& info) {
                           return info.param.name;
                         });

TEST(ColorTable, EqualColoursGiveTheFirstIndex) {
  const ColorTable table{{0x808080, 0x000000, 0x000000, 0xFFFFFF}};
  EXPECT_EQ(DarkestColor(table), 1);
  EXPECT_EQ(NearestColor(table, 0x101010), 1);
  // Index 0 differs by 1 in each channel, a distance of 3; black is at 48387 and white at 49152.
  EXPECT_EQ(NearestColor(table, 0x7F7F7F), 0);
}

}  // namespace
}  // namespace pixtrace
