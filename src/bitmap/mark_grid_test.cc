/*
 * Checks MarkGrid, a grid of counters that starts at zero and is addressed by row and column from
 * 0 up to and including the bounds given to Create. Create has to come before any access, and a
 * second call replaces the grid. Bounds or indexes out of range raise RunError with number 9,
 * which the tests compare as a plain integer, with 0 for no error.
 */
#include "bitmap/mark_grid.h"

#include <gtest/gtest.h>

#include <vector>

#include "console/run_error.h"

namespace pixtrace {
namespace {

// The action is a plain function pointer, so only lambdas without captures fit and the grid has to
// be passed in.
int ErrorOf(void (*action)(MarkGrid&), MarkGrid& grid) {
  try {
    action(grid);
  } catch (const RunError& e) {
    return e.number;
  }
  return 0;
}

TEST(MarkGrid, BoundsOutside0To32767AreError9) {
  struct Case {
    int32_t lastRow, lastColumn;
    int error;
  };
  // The bounds are last indexes, not counts, so 0 is a valid grid of one cell and 32767 means
  // 32768 rows or columns. For INT32_MAX even last + 1 does not fit 32 bits.
  for (Case c : std::vector<Case>{{0, 0, 0},
                                  {32767, 0, 0},
                                  {0, 32767, 0},
                                  {32768, 0, 9},
                                  {0, 32768, 9},
                                  {-1, 10, 9},
                                  {10, -1, 9},
                                  {INT32_MAX, INT32_MAX, 9}}) {
    SCOPED_TRACE(::testing::Message() << c.lastRow << ", " << c.lastColumn);
    MarkGrid grid;
    int error = 0;
    try {
      grid.Create(c.lastRow, c.lastColumn);
    } catch (const RunError& e) {
      error = e.number;
    }
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(grid.exists(), c.error == 0);
  }
}

TEST(MarkGrid, NewGridIsZeroAndReplacesTheEarlierOne) {
  MarkGrid grid;
  EXPECT_FALSE(grid.exists());
  grid.Create(2, 3);
  EXPECT_EQ(grid.lastRow(), 2);
  EXPECT_EQ(grid.lastColumn(), 3);
  grid.Set(2, 3, 7);
  grid.Increment(1, 1);
  EXPECT_EQ(grid.Get(2, 3), 7);
  EXPECT_EQ(grid.Get(1, 1), 1);
  // The new grid is wider than the old one on purpose: stored row by row, the old cell (1, 1) is
  // number 1 * 4 + 1 = 5, the place of the new (0, 5), so a leftover count would show there.
  grid.Create(0, 5);
  EXPECT_EQ(grid.lastRow(), 0);
  EXPECT_EQ(grid.lastColumn(), 5);
  for (int32_t c = 0; c <= 5; ++c) EXPECT_EQ(grid.Get(0, c), 0);
}

TEST(MarkGrid, EveryAccessOutsideIsError9) {
  MarkGrid grid;
  grid.Create(2, 3);
  EXPECT_EQ(ErrorOf([](MarkGrid& g) { g.Get(3, 0); }, grid), 9);
  // Row and column are checked each by itself: column 4 of row 0 would, row by row, still fall
  // inside the 12 cells, as (1, 0).
  EXPECT_EQ(ErrorOf([](MarkGrid& g) { g.Get(0, 4); }, grid), 9);
  EXPECT_EQ(ErrorOf([](MarkGrid& g) { g.Set(-1, 0, 1); }, grid), 9);
  EXPECT_EQ(ErrorOf([](MarkGrid& g) { g.Increment(0, -1); }, grid), 9);
  EXPECT_EQ(ErrorOf([](MarkGrid& g) { g.RowData(3); }, grid), 9);
  EXPECT_EQ(ErrorOf([](MarkGrid& g) { g.Get(0, 0); }, grid), 0);
  MarkGrid none;
  EXPECT_EQ(ErrorOf([](MarkGrid& g) { g.Get(0, 0); }, none), 9);
  EXPECT_EQ(ErrorOf([](MarkGrid& g) { g.RowData(0); }, none), 9);
}

TEST(MarkGrid, LargestGridCostsNothingUntilUsed) {
  // 32768 x 32768 cells; only the touched pages are ever made.
  MarkGrid grid;
  // That is 1,073,741,824 cells, and the first read goes to the very last of them.
  grid.Create(32767, 32767);
  EXPECT_EQ(grid.Get(32767, 32767), 0);
  grid.Set(16000, 123, 1);
  EXPECT_EQ(grid.Get(16000, 123), 1);
  EXPECT_EQ(grid.RowData(16000)[123], 1);
  grid.Create(1, 1);  // the large one is released
  EXPECT_EQ(grid.Get(1, 1), 0);
}

}  // namespace
}  // namespace pixtrace
