/*
 * Checks the table-driven packing of stored rows against a pixel-by-pixel decode, with random
 * rules and row bytes from a fixed seed, so a failure repeats. Widths 0 to 200 cover the empty
 * row, full words and partly filled last words.
 */
#include "pipeline/stored_row_marks.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "trace/packed_row.h"

namespace pixtrace {
namespace {

// The plain road: each pixel's index decoded, then the rule's packed row.
std::vector<bool> PlainMarks(const DrawRule& rule, int bits, const std::vector<unsigned char>& row,
                             int32_t width) {
  PixelRow decoded;
  for (int32_t x = 0; x < width; ++x) {
    // With 4 bits, column 3 starts at bit 12: byte 1, shift 8 - 4 - 4 = 0, so the low half.
    const int bit = x * bits;
    decoded.index.push_back(
        static_cast<uint8_t>((row[bit / 8] >> (8 - bits - bit % 8)) & ((1 << bits) - 1)));
  }
  std::vector<unsigned char> packed((width + 7) / 8 + 8);
  PackDrawnRow(rule, decoded, width, packed);
  std::vector<bool> marks;
  // This packed row has its first column in the high bit, the words under test in the low one.
  for (int32_t x = 0; x < width; ++x) marks.push_back(packed[x / 8] & (0x80 >> (x % 8)));
  return marks;
}

TEST(StoredRowMarks, GivesThePlainRoadsMarksForEveryDepthAndWidth) {
  std::mt19937 random(7);
  for (const int bits : {1, 2, 4, 8}) {
    for (int32_t width = 0; width <= 200; ++width) {
      DrawRule rule;
      rule.by = DrawRule::By::index;
      for (auto& drawn : rule.drawn) drawn = random() % 3 == 0;
      const StoredRowMarks marks(rule, bits);
      // Stored rows keep padding past the width, which must not show.
      std::vector<unsigned char> row((width * bits + 7) / 8 + 4);
      for (auto& byte : row) byte = static_cast<unsigned char>(random());
      // All ones beforehand, so a bit left uncleared past the width shows, and so does a write
      // into the extra word.
      std::vector<uint64_t> words(WordsForColumns(width) + 1, ~uint64_t{0});
      marks.Pack(row, width, words);
      const std::vector<bool> plain = PlainMarks(rule, bits, row, width);
      for (int32_t x = 0; x < width; ++x)
        ASSERT_EQ(((words[x / 64] >> (x % 64)) & 1) != 0, plain[x])
            << bits << " bits, width " << width << ", column " << x;
      const std::size_t used = WordsForColumns(width);
      // Width 70 leaves bits 6 to 63 of word 1 to check; a multiple of 64 leaves none.
      if (width % 64 != 0) {
        EXPECT_EQ(words[used - 1] >> (width % 64), 0u) << width;
      }
      EXPECT_EQ(words[used], ~uint64_t{0}) << "wrote past the row's words, width " << width;
    }
  }
}

}  // namespace
}  // namespace pixtrace
