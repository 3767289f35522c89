/*
 * Holds the checked and the fast marking function to the same results. The parameterised tests run
 * each through GetParam on a grid it changes in place, then compare with worked values, with the
 * expected edge ring, or with a twin grid that has no junk outside the picture. Random grids set
 * the two functions directly against each other. The last tests cover the range check and what the
 * checked function does at sizes at or past the grid's limits.
 */
#include "trace/contour_passes.h"

#include <gtest/gtest.h>

#include <random>

#include "support/error_of.h"
#include "support/test_pictures.h"

namespace pixtrace {
namespace {

using test::AllCells;
using test::GridOf;
using test::Picture;
using test::Values;

using Passes = void (*)(MarkGrid&, int32_t, int32_t);

// One digit per cell is enough for the expected values: a drawn cell starts at 1 and gains at most
// 8, one for each undrawn neighbour.
struct Example {
  const char* name;
  Picture picture;
  Picture expected;
};

// Edge steps add up where edges coincide: the 1 x 1 cell is first and last column and first and
// last row, so 1 + 4 = 5. Inner cells count neighbours: a corner of the 4 x 4 block has 5 undrawn
// ones and becomes 6, a side cell has 3 and becomes 4, and the middle stays 1 and is cleared to 0.
const Example kExamples[] = {
    {"block of 16 in 6 x 6",
     {"......", ".####.", ".####.", ".####.", ".####.", "......"},
     {"000000", "064460", "040040", "040040", "064460", "000000"}},
    {"full 4 x 4", {"####", "####", "####", "####"}, {"3223", "2002", "2002", "3223"}},
    {"inner corner of an L",
     {"##...", "##...", "#####", "#####", "#####"},
     {"32000", "23000", "22342", "20002", "32223"}},
    {"width 1", {"#", "#", "#", "#"}, {"4", "3", "3", "4"}},
    {"width 1 with a gap", {"#", ".", "#"}, {"4", "0", "4"}},
    {"width and height 1", {"#"}, {"5"}},
    {"height 1", {"###"}, {"434"}},
    {"height 1 undrawn", {"..."}, {"000"}},
    {"full 2 x 2", {"##", "##"}, {"33", "33"}},
    {"width 2", {"##", "##", "##"}, {"33", "22", "33"}},
    {"height 2", {"####", "####"}, {"3223", "3223"}},
    {"height 2 with gaps", {"#.##", "##.#"}, {"3023", "3203"}},
    {"single pixel inside",
     {".....", ".....", "..#..", ".....", "....."},
     {"00000", "00000", "00900", "00000", "00000"}},
    {"single pixel on the edge",
     {".....", ".....", ".....", ".....", "..#.."},
     {"00000", "00000", "00000", "00000", "00200"}},
    {"single pixel in a corner",
     {".....", ".....", ".....", ".....", "#...."},
     {"00000", "00000", "00000", "00000", "30000"}},
    {"single pixel in the top corner",
     {"....#", ".....", ".....", ".....", "....."},
     {"00003", "00000", "00000", "00000", "00000"}},
    {"horizontal line",
     {".......", ".......", "#######", ".......", "......."},
     {"0000000", "0000000", "2777772", "0000000", "0000000"}},
    {"diagonal line",
     {"....#", "...#.", "..#..", ".#...", "#...."},
     {"....3", "...7.", "..7..", ".7...", "3...."}},
    {"no drawn cell", {"....", "....", "...."}, {"0000", "0000", "0000"}},
};

class ContourPasses : public ::testing::TestWithParam<Passes> {};

TEST_P(ContourPasses, WorkedExamples) {
  for (const Example& example : kExamples) {
    SCOPED_TRACE(example.name);
    MarkGrid grid = GridOf(example.picture);
    const int32_t width = static_cast<int32_t>(example.picture[0].size());
    const int32_t height = static_cast<int32_t>(example.picture.size());
    GetParam()(grid, width, height);
    Picture expected = example.expected;
    // The diagonal example writes its undrawn cells as '.', so these become '0' before the
    // comparison.
    for (std::string& line : expected) {
      for (char& symbol : line) symbol = symbol == '.' ? '0' : symbol;
    }
    EXPECT_EQ(Values(grid, width, height), expected);
  }
}

TEST_P(ContourPasses, FullPictureKeepsOnlyItsEdgeRing) {
  // Both sides must be at least 2 for the count 2 * width + 2 * height - 4 to hold. Width 33 has
  // inner columns 1..31, which the fast pass takes as three blocks of eight and seven single
  // cells.
  for (auto [width, height] : {std::pair{2, 2}, {3, 5}, {7, 4}, {10, 10}, {33, 17}}) {
    SCOPED_TRACE(testing::Message() << width << " x " << height);
    Picture picture(static_cast<std::size_t>(height),
                    std::string(static_cast<std::size_t>(width), '#'));
    MarkGrid grid = GridOf(picture);
    GetParam()(grid, width, height);
    int contourCells = 0;
    for (int32_t r = 1; r <= height; ++r) {
      for (int32_t c = 0; c < width; ++c) {
        bool edge = r == 1 || r == height || c == 0 || c == width - 1;
        if (grid.Get(r, c) != 0) ++contourCells;
        EXPECT_EQ(grid.Get(r, c) != 0, edge) << "row " << r << " column " << c;
      }
    }
    EXPECT_EQ(contourCells, 2 * width + 2 * height - 4);
  }
}

TEST_P(ContourPasses, RowZeroAndFillColumnsAreLeftAlone) {
  Picture picture = {"#####", "#####", "##.##", "#####"};
  MarkGrid clean = GridOf(picture);
  MarkGrid junk = GridOf(picture);
  // The junk value is 1 because that counts as drawn and is also what the clearing pass turns to
  // 0, so a stray raise or a stray clear would both show.
  for (int32_t c = 0; c <= junk.lastColumn(); ++c) junk.Set(0, c, 1);
  for (int32_t r = 0; r <= junk.lastRow(); ++r) {
    for (int32_t c = 5; c <= junk.lastColumn(); ++c) junk.Set(r, c, 1);
  }
  GetParam()(clean, 5, 4);
  GetParam()(junk, 5, 4);
  EXPECT_EQ(Values(junk, 5, 4), Values(clean, 5, 4));
  for (int32_t c = 0; c <= junk.lastColumn(); ++c) EXPECT_EQ(junk.Get(0, c), 1);
  for (int32_t r = 1; r <= junk.lastRow(); ++r) {
    for (int32_t c = 5; c <= junk.lastColumn(); ++c) EXPECT_EQ(junk.Get(r, c), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(BothWays, ContourPasses,
                         ::testing::Values(&MarkContourCellsChecked, &MarkContourCellsFast),
                         [](const auto& test) {
                           // The names depend on the order of the functions in Values above.
                           return test.index == 0 ? std::string("Checked") : std::string("Fast");
                         });

TEST(ContourPassesCompared, FastEqualsCheckedOnRandomGrids) {
  std::mt19937 random(20261224);
  for (int round = 0; round < 400; ++round) {
    // The fast pass skips 32 undrawn cells at once only if c + 39 <= width - 2, so from c = 1 it
    // needs a width of 42 or more. Only the rounds from 300 on can reach that.
    const int32_t width = std::uniform_int_distribution<int32_t>(1, round < 300 ? 40 : 150)(random);
    const int32_t height = std::uniform_int_distribution<int32_t>(1, 40)(random);
    const int32_t fill = std::uniform_int_distribution<int32_t>(0, 9)(random);
    const double density =
        std::array{0.02, 0.3, 0.5, 0.8, 0.97, 1.0}[static_cast<std::size_t>(round % 6)];
    std::bernoulli_distribution drawn(density);
    MarkGrid fast;
    fast.Create(height, width + fill);
    for (int32_t r = 1; r <= height; ++r) {
      for (int32_t c = 0; c < width; ++c) fast.Set(r, c, drawn(random) ? 1 : 0);
    }
    // Copied before either run, as both functions overwrite their input.
    MarkGrid checked = test::CopyOf(fast);
    MarkContourCellsFast(fast, width, height);
    MarkContourCellsChecked(checked, width, height);
    ASSERT_EQ(AllCells(fast), AllCells(checked))
        << "round " << round << ": " << width << " x " << height;
  }
}

TEST(ContourPassesCompared, RangeFitsOnlyInsideTheGrid) {
  MarkGrid grid;
  grid.Create(4, 6);  // rows 0..4, columns 0..6
  EXPECT_TRUE(ContourRangeFits(grid, 7, 4));
  EXPECT_TRUE(ContourRangeFits(grid, 1, 1));
  EXPECT_FALSE(ContourRangeFits(grid, 8, 4));
  EXPECT_FALSE(ContourRangeFits(grid, 7, 5));
  EXPECT_FALSE(ContourRangeFits(grid, 0, 4));
  EXPECT_FALSE(ContourRangeFits(grid, 3, 0));
  EXPECT_FALSE(ContourRangeFits(MarkGrid(), 1, 1));
}

TEST(ContourPassesChecked, AccessOutsideTheGridIsError9) {
  struct Case {
    int32_t width, height;
    bool outside;  // error 9
  };
  // Width 8 just fits columns 0..7. Width 0 fails at column -1, and height -1 fails at row -1 in
  // the edge-row pass. When both are 0 or less, every loop is empty, so nothing is accessed and no
  // error is raised.
  for (Case c : {Case{0, 3, true}, Case{-5, 3, true}, Case{9, 3, true}, Case{8, 3, false},
                 Case{4, 5, true}, Case{4, -1, true}, Case{0, 0, false}, Case{-3, -3, false}}) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    MarkGrid grid;
    grid.Create(3, 7);
    const std::optional<ErrorNumber> expected =
        c.outside ? std::optional(ErrorNumber::subscriptOutOfRange) : std::nullopt;
    EXPECT_EQ(test::ErrorOf([&] { MarkContourCellsChecked(grid, c.width, c.height); }), expected);
  }
}

// Only the checked function gets through this size: ContourRangeFits wants a height of at least 1,
// so the fast one raises.
TEST(ContourPassesChecked, HeightZeroReadsRowZeroOnly) {
  MarkGrid grid;
  grid.Create(2, 4);
  grid.Set(0, 1, 1);
  grid.Set(1, 1, 1);
  MarkContourCellsChecked(grid, 3, 0);
  // The edge-row pass looks at rows 1 and 0 and raises what is drawn there;
  // nothing is cleared, as no row lies in 1..0.
  EXPECT_EQ(grid.Get(0, 1), 2);
  EXPECT_EQ(grid.Get(1, 1), 2);
}

}  // namespace
}  // namespace pixtrace
