#include "trace/packed_contour.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "support/test_pictures.h"
#include "trace/contour_passes.h"

namespace pixtrace {
namespace {

using test::PackedOf;
using test::SetBit;

// The worked example: a block of 16 in a 6 x 6 picture keeps its rim of 12.
TEST(PackedContour, BlockKeepsItsRim) {
  const test::Picture picture = {"......", ".####.", ".####.", ".####.", ".####.", "......"};
  MarkGrid grid = test::GridOf(picture);
  PackedMarks marks = PackedOf(grid, 6, 6);
  MarkPackedContour(marks, 6, 6);
  const test::Picture expected = {"......", ".####.", ".#..#.", ".#..#.", ".####.", "......"};
  for (int32_t r = 1; r <= 6; ++r) {
    for (int32_t c = 0; c < 6; ++c) {
      EXPECT_EQ(marks.Get(r, c),
                expected[static_cast<std::size_t>(6 - r)][static_cast<std::size_t>(c)] == '#')
          << r << ", " << c;
    }
  }
}

// The contour bits are set exactly where the passes leave a non-zero cell,
// and nothing outside the picture is set.
TEST(PackedContour, SetExactlyWhereThePassesLeaveContourCells) {
  std::mt19937 random(20261224);
  for (int round = 0; round < 400; ++round) {
    // Up to 35 words a row: several of the blocks the rows are taken in.
    const int32_t width = std::uniform_int_distribution<int32_t>(
        1, round < 200 ? 70 : (round < 350 ? 300 : 2200))(random);
    const int32_t height = std::uniform_int_distribution<int32_t>(1, 40)(random);
    const int32_t fill = std::uniform_int_distribution<int32_t>(0, 70)(random);
    const double density =
        std::array{0.0, 0.02, 0.3, 0.5, 0.8, 0.97, 1.0}[static_cast<std::size_t>(round % 7)];
    std::bernoulli_distribution drawn(density);
    MarkGrid grid;
    grid.Create(height, width + fill);
    for (int32_t r = 1; r <= height; ++r) {
      for (int32_t c = 0; c < width; ++c) grid.Set(r, c, drawn(random) ? 1 : 0);
    }
    PackedMarks marks = PackedOf(grid, width, height);
    MarkContourCellsFast(grid, width, height);
    MarkPackedContour(marks, width, height);
    SCOPED_TRACE(::testing::Message() << "round " << round << ": " << width << " x " << height);
    for (int32_t r = 0; r <= height + 1; ++r) {
      for (int32_t c = 0; c <= width + fill; ++c) {
        const bool contour = r >= 1 && r <= height && c < width && grid.Get(r, c) != 0;
        ASSERT_EQ(marks.Get(r, c), contour) << r << ", " << c;
      }
    }
  }
}

// Drawn rectangles (a logo's shapes) whose sides lie on, beside and between
// the edges of the blocks of words the rows are taken in, one column apart
// or overlapping, so that a drawn block meets every kind of neighbour.
TEST(PackedContour, RectanglesAcrossTheBlocksOfWords) {
  std::mt19937 random(20261226);
  const int32_t width = 3 * 1024 + 40, height = 12;
  const int32_t edges[] = {0, 1, 63, 64, 1023, 1024, 1025, 2047, 2048, 2049, 3071, 3072, width};
  for (int round = 0; round < 300; ++round) {
    MarkGrid grid;
    grid.Create(height, width + 8);
    for (int shape = 0; shape < 3; ++shape) {
      std::uniform_int_distribution<std::size_t> edge(0, std::size(edges) - 1);
      int32_t left = edges[edge(random)] + std::uniform_int_distribution<int32_t>(-1, 1)(random);
      int32_t right = edges[edge(random)] + std::uniform_int_distribution<int32_t>(-1, 1)(random);
      if (left > right) std::swap(left, right);
      left = std::max(left, 0);
      right = std::min(right, width);
      const int32_t bottom = std::uniform_int_distribution<int32_t>(1, height)(random);
      const int32_t top = std::uniform_int_distribution<int32_t>(bottom, height)(random);
      for (int32_t r = bottom; r <= top; ++r) {
        for (int32_t c = left; c < right; ++c) grid.Set(r, c, 1);
      }
    }
    PackedMarks marks = PackedOf(grid, width, height);
    MarkContourCellsFast(grid, width, height);
    MarkPackedContour(marks, width, height);
    SCOPED_TRACE(::testing::Message() << "round " << round);
    for (int32_t r = 1; r <= height; ++r) {
      for (int32_t c = 0; c < width; ++c)
        ASSERT_EQ(marks.Get(r, c), grid.Get(r, c) != 0) << r << ", " << c;
    }
  }
}

// One row's contour taken with some blocks of words kept: the kept blocks'
// words are left as they were, every other word is the contour taken
// whole, and the mask it returns names exactly the other blocks that hold
// a contour cell.
TEST(PackedContour, KeptBlocksStayAndTheMaskNamesTheBlocksWithCells) {
  std::mt19937 random(20261228);
  for (int round = 0; round < 400; ++round) {
    const std::size_t words = std::uniform_int_distribution<std::size_t>(1, 80)(random);
    const double density = std::array{0.02, 0.5, 0.97, 1.0}[static_cast<std::size_t>(round % 4)];
    std::bernoulli_distribution set(density);
    std::vector<uint64_t> rows[3];
    for (std::vector<uint64_t>& row : rows) {
      row.assign(words, 0);
      for (std::size_t w = 0; w < words; ++w) {
        // Whole undrawn blocks too, as a logo's rows have them.
        if (random() % 4 == 0) continue;
        for (int b = 0; b < 64; ++b) row[w] |= static_cast<uint64_t>(set(random)) << b;
      }
    }
    std::vector<uint64_t> whole(words);
    const uint64_t all =
        PackedContourRow(rows[0].data(), rows[1].data(), rows[2].data(), whole.data(), words);
    const std::size_t blocks = (words + kContourBlockWords - 1) / kContourBlockWords;
    const uint64_t kept = random() & ((uint64_t{1} << blocks) - 1);
    std::vector<uint64_t> taken(words);
    for (uint64_t& word : taken) word = random();
    const std::vector<uint64_t> before = taken;
    const uint64_t found =
        PackedContourRow(rows[0].data(), rows[1].data(), rows[2].data(), taken.data(), words, kept);
    SCOPED_TRACE(::testing::Message() << "round " << round << ", " << words << " words");
    uint64_t expected = 0;
    for (std::size_t w = 0; w < words; ++w) {
      const uint64_t bit = ContourBlockBit(w / kContourBlockWords);
      if (whole[w] != 0) expected |= bit;
      ASSERT_EQ(taken[w], (kept & bit) != 0 ? before[w] : whole[w]) << "word " << w;
    }
    EXPECT_EQ(all, expected);
    EXPECT_EQ(found, expected & ~kept);
  }
}

}  // namespace
}  // namespace pixtrace
