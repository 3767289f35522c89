#include "trace/contour_cells.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "io/files.h"
#include "os/platform-fake.h"
#include "script/packed_circles.h"
#include "support/test_pictures.h"
#include "trace/packed_contour.h"

namespace pixtrace {
namespace {

// Random contour cells, set with `density` in rows 1..height and columns
// 0..width-1 of marks `fill` columns wider.
PackedMarks RandomContour(std::mt19937& random, int32_t width, int32_t height, int32_t fill,
                          double density) {
  PackedMarks marks;
  marks.Create(height, width + fill);
  std::bernoulli_distribution set(density);
  for (int32_t r = 1; r <= height; ++r) {
    for (int32_t c = 0; c < width; ++c) {
      if (set(random)) test::SetBit(marks, r, c);
    }
  }
  return marks;
}

// The mask of the blocks of words of `row` that hold a cell.
uint64_t BlocksWithCells(const PackedMarks& marks, int32_t row) {
  uint64_t blocks = 0;
  for (std::size_t w = 0; w < marks.wordsPerRow(); ++w) {
    if (marks.Row(row)[w] != 0) blocks |= ContourBlockBit(w / kContourBlockWords);
  }
  return blocks;
}

std::string Circles(const std::function<void(ScriptFile&)>& write) {
  FakePlatform fake;
  BitmapFile noBitmap(fake);
  ScriptFile out(fake);
  out.Open("C.SCR", noBitmap);
  write(out);
  out.Close();
  return fake.files["C.SCR"];
}

// Taken row by row, sparse for as many cells as the limit allows and in the
// grid from the row that passes it (the first, a middle one, the last, or
// none), the cells give the circles the contour marks give.
TEST(ContourCells, SameCirclesAsThePackedMarksWhereverTheCellsMove) {
  std::mt19937 random(2612);
  RunSettings settings;
  settings.scaleX = 0.5f;
  settings.scaleY = -3.0f;
  for (int round = 0; round < 60; ++round) {
    const int32_t width = std::uniform_int_distribution<int32_t>(1, round % 6 == 0   ? 700
                                                                    : round % 6 == 3 ? 2600
                                                                                     : 150)(random);
    const int32_t height = std::uniform_int_distribution<int32_t>(1, 50)(random);
    const int32_t fill = std::uniform_int_distribution<int32_t>(0, 70)(random);
    const double density =
        std::array{0.0, 0.01, 0.2, 0.7, 1.0}[static_cast<std::size_t>(round % 5)];
    const PackedMarks contour = RandomContour(random, width, height, fill, density);
    const std::string expected = Circles(
        [&](ScriptFile& out) { WritePackedCircles(out, contour, width, height, settings); });
    int64_t cells = 0;
    for (int32_t r = 1; r <= height; ++r) {
      for (int32_t c = 0; c < width; ++c) cells += contour.Get(r, c) ? 1 : 0;
    }
    for (const int64_t limit : {int64_t{0}, cells / 2, cells - 1, cells, cells + 1}) {
      if (limit < 0) continue;
      SCOPED_TRACE(::testing::Message() << "round " << round << ": " << width << " x " << height
                                        << ", " << cells << " cells, sparse up to " << limit);
      PackedMarks grid;
      grid.Create(contour.lastRow(), contour.lastColumn());
      ContourCells taken(grid, width, static_cast<std::size_t>(limit));
      for (int32_t r = 1; r <= height; ++r) {
        // Every other round names the blocks of words that hold a cell.
        if (round % 2 == 0) {
          taken.AddRow(r, contour.Row(r));
        } else {
          taken.AddRow(r, contour.Row(r), BlocksWithCells(contour, r));
        }
      }
      EXPECT_EQ(taken.inGrid(), cells > limit);
      const std::string circles =
          Circles([&](ScriptFile& out) { taken.WriteCircles(out, width, height, settings); });
      EXPECT_TRUE(circles == expected) << circles.size() << " and " << expected.size() << " bytes";
    }
  }
}

// A row added again as the row before it gives the circles of that row
// added anew, sparse, in the grid, and across the move between them.
TEST(ContourCells, RowsAddedAgainGiveTheSameCircles) {
  std::mt19937 random(2613);
  RunSettings settings;
  for (int round = 0; round < 40; ++round) {
    const int32_t width = std::uniform_int_distribution<int32_t>(1, 700)(random);
    const int32_t height = std::uniform_int_distribution<int32_t>(2, 40)(random);
    PackedMarks contour = RandomContour(random, width, height, 0, round % 2 ? 0.01 : 0.3);
    std::vector<bool> again(static_cast<std::size_t>(height) + 1, false);
    for (int32_t r = 2; r <= height; ++r) {
      if (random() % 2 == 0) continue;
      again[static_cast<std::size_t>(r)] = true;
      std::copy(contour.Row(r - 1), contour.Row(r - 1) + contour.wordsPerRow(), contour.Row(r));
    }
    const std::string expected = Circles(
        [&](ScriptFile& out) { WritePackedCircles(out, contour, width, height, settings); });
    int64_t cells = 0;
    for (int32_t r = 1; r <= height; ++r) {
      for (int32_t c = 0; c < width; ++c) cells += contour.Get(r, c) ? 1 : 0;
    }
    for (const int64_t limit : {int64_t{0}, cells / 2, cells}) {
      SCOPED_TRACE(::testing::Message() << "round " << round << ", sparse up to " << limit);
      PackedMarks grid;
      grid.Create(contour.lastRow(), contour.lastColumn());
      ContourCells taken(grid, width, static_cast<std::size_t>(limit));
      for (int32_t r = 1; r <= height; ++r) {
        if (again[static_cast<std::size_t>(r)]) {
          taken.AddRowAgain(r);
        } else {
          taken.AddRow(r, contour.Row(r));
        }
      }
      EXPECT_EQ(taken.inGrid(), cells > limit);
      const std::string circles =
          Circles([&](ScriptFile& out) { taken.WriteCircles(out, width, height, settings); });
      EXPECT_TRUE(circles == expected) << circles.size() << " and " << expected.size() << " bytes";
    }
  }
}

// By themselves the cells stay sparse while they take less than the packed
// marks would: a few dots do, a contour as dense as a checkerboard's does not.
TEST(ContourCells, SparseWhileSmallerThanTheGrid) {
  struct Case {
    const char* name;
    int32_t every;  // a cell in every so many columns of every row
    bool inGrid;
  };
  for (const Case c : {Case{"Dots", 64, false}, Case{"Checkerboard", 2, true}}) {
    SCOPED_TRACE(c.name);
    PackedMarks grid, row;
    grid.Create(200, 300);
    row.Create(1, 300);
    for (int32_t col = 0; col < 300; col += c.every) test::SetBit(row, 1, col);
    ContourCells taken(grid, 300);
    for (int32_t r = 1; r <= 200; ++r) taken.AddRow(r, row.Row(1));
    EXPECT_EQ(taken.inGrid(), c.inGrid);
  }
}

}  // namespace
}  // namespace pixtrace
