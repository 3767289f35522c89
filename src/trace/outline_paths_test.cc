#include "trace/outline_paths.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "base/run_error.h"
#include "support/outline_check.h"
#include "support/test_pictures.h"

namespace pixtrace {

// Found by the test's printer beside CellCorner.
void PrintTo(const CellCorner& corner, std::ostream* os) {
  *os << "(" << corner.x << ", " << corner.y << ")";
}

namespace {

using testing::Cells;
using testing::Outline;

struct Traced {
  std::vector<Outline> outlines;                 // closed: the first corner again at the end
  std::vector<std::vector<CellCorner>> corners;  // as given to the sink
};

Traced Collect(const auto& marks, int32_t width, int32_t height) {
  Traced traced;
  TraceOutlines(marks, width, height, [&traced](std::span<const CellCorner> corners) {
    traced.corners.emplace_back(corners.begin(), corners.end());
    Outline& outline = traced.outlines.emplace_back();
    for (const CellCorner corner : corners) outline.push_back({corner.x, corner.y});
    outline.push_back(outline.front());
  });
  return traced;
}

Cells CellsOf(const MarkGrid& grid, int32_t width, int32_t height) {
  Cells cells;
  for (int32_t r = 1; r <= height; ++r)
    for (int32_t c = 0; c < width; ++c)
      if (grid.Get(r, c) != 0) cells.insert({c, r});
  return cells;
}

struct PictureCase {
  const char* name;
  test::Picture picture;
  std::size_t outlines;
};

void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

class OutlineOfPicture : public ::testing::TestWithParam<PictureCase> {};

// The outlines lie on every boundary edge once and on nothing else, and
// the byte grid and the packed marks give the same ones.
TEST_P(OutlineOfPicture, IsTheBoundaryOnceOnBothRoads) {
  const PictureCase& c = GetParam();
  const auto height = static_cast<int32_t>(c.picture.size());
  const auto width = static_cast<int32_t>(c.picture[0].size());
  const MarkGrid grid = test::GridOf(c.picture);
  const Traced bytes = Collect(grid, width, height);
  EXPECT_EQ(testing::OutlineFaults(CellsOf(grid, width, height), bytes.outlines), "");
  EXPECT_EQ(bytes.outlines.size(), c.outlines);
  const PackedMarks packed = test::PackedOf(grid, width, height);
  EXPECT_EQ(Collect(packed, width, height).corners, bytes.corners);
}

INSTANTIATE_TEST_SUITE_P(
    Table, OutlineOfPicture,
    ::testing::Values(PictureCase{"SolidBlock", {"....", ".##.", ".##.", "...."}, 1},
                      PictureCase{
                          "RingWithAHole", {"#####", "#...#", "#.#.#", "#...#", "#####"}, 3},
                      PictureCase{"Checkerboard", {"#.#.#", ".#.#.", "#.#.#", ".#.#."}, 10},
                      PictureCase{"DiagonalTouch", {"...", ".#.", "..#"}, 2},
                      PictureCase{"OnePixelLine", {".....", "#####", "....."}, 1},
                      PictureCase{"OnePixelColumn", {"#", "#", "#"}, 1},
                      PictureCase{"PictureEdge", {"###", "###"}, 1},
                      PictureCase{"CornersOfThePicture", {"#..#", "....", "#..#"}, 4},
                      PictureCase{"UWhoseTipsTouch", {".#.#", "#..#", "####"}, 2},
                      PictureCase{"Empty", {"...", "..."}, 0},
                      PictureCase{"Wide",
                                  {std::string(200, '#'), "#" + std::string(198, '.') + "#",
                                   std::string(130, '#') + std::string(70, '.')},
                                  1}),
    [](const auto& info) { return std::string(info.param.name); });

// The corners themselves, for pictures small enough to say them: clockwise
// round the outside from its upper left corner, anticlockwise round a hole,
// and cells that meet only at a corner each outlined on their own.
TEST(OutlinePaths, CornersInOrder) {
  using Corners = std::vector<CellCorner>;
  EXPECT_EQ(Collect(test::GridOf({"##", "##"}), 2, 2).corners,
            (std::vector<Corners>{{{0, 3}, {2, 3}, {2, 1}, {0, 1}}}));
  EXPECT_EQ(
      Collect(test::GridOf({"###", "#.#", "###"}), 3, 3).corners,
      (std::vector<Corners>{{{1, 2}, {2, 2}, {2, 3}, {1, 3}}, {{0, 4}, {3, 4}, {3, 1}, {0, 1}}}));
  EXPECT_EQ(
      Collect(test::GridOf({"#.", ".#"}), 2, 2).corners,
      (std::vector<Corners>{{{1, 2}, {2, 2}, {2, 1}, {1, 1}}, {{0, 3}, {1, 3}, {1, 2}, {0, 2}}}));
  // An L, from its lowest upper edge: the straight stretches keep only
  // their ends.
  EXPECT_EQ(Collect(test::GridOf({"#..", "#..", "###"}), 3, 3).corners,
            (std::vector<Corners>{{{1, 2}, {3, 2}, {3, 1}, {0, 1}, {0, 4}, {1, 4}}}));
}

// Random pictures of every density, on both roads, with fill columns and
// widths around the words' boundaries.
TEST(OutlinePaths, RandomPicturesAreOutlinedExactly) {
  std::mt19937 random(20261225);
  for (int round = 0; round < 300; ++round) {
    const int32_t width = std::uniform_int_distribution<int32_t>(1, round < 150 ? 70 : 200)(random);
    const int32_t height = std::uniform_int_distribution<int32_t>(1, 30)(random);
    const int32_t fill = std::uniform_int_distribution<int32_t>(0, 70)(random);
    const double density =
        std::array{0.02, 0.3, 0.5, 0.8, 0.97, 1.0}[static_cast<std::size_t>(round % 6)];
    std::bernoulli_distribution drawn(density);
    MarkGrid grid;
    grid.Create(height, width + fill);
    for (int32_t r = 1; r <= height; ++r)
      for (int32_t c = 0; c < width; ++c) grid.Set(r, c, drawn(random) ? 1 : 0);
    SCOPED_TRACE(::testing::Message() << "round " << round << ": " << width << " x " << height);
    const Traced bytes = Collect(grid, width, height);
    ASSERT_EQ(testing::OutlineFaults(CellsOf(grid, width, height), bytes.outlines), "");
    ASSERT_EQ(Collect(test::PackedOf(grid, width, height), width, height).corners, bytes.corners);
  }
}

// The check itself finds a path across a cell, an edge left out and a
// path left open.
TEST(OutlineCheck, FindsWhatIsWrong) {
  const Cells pair = {{0, 1}, {1, 1}};
  EXPECT_EQ(testing::OutlineFaults(pair, {{{0, 2}, {2, 2}, {2, 1}, {0, 1}, {0, 2}}}), "");
  EXPECT_NE(testing::OutlineFaults(pair, {{{0, 2}, {1, 2}, {1, 1}, {0, 1}, {0, 2}},
                                          {{1, 2}, {2, 2}, {2, 1}, {1, 1}, {1, 2}}}),
            "");
  EXPECT_NE(testing::OutlineFaults(pair, {}), "");
  EXPECT_NE(testing::OutlineFaults(pair, {{{0, 2}, {2, 2}, {2, 1}, {0, 1}}}), "");
  EXPECT_NE(testing::OutlineFaults(pair, {{{0, 2}, {1, 2}, {2, 2}, {2, 1}, {0, 1}, {0, 2}}}), "");
}

// A picture beyond its grid is error 9 before any outline is given.
TEST(OutlinePaths, PictureBeyondTheGridIsError9) {
  const MarkGrid grid = test::GridOf({"##", "##"}, 0);
  int outlines = 0;
  const auto count = [&outlines](std::span<const CellCorner>) { ++outlines; };
  EXPECT_THROW(TraceOutlines(grid, 4, 2, count), RunError);
  EXPECT_THROW(TraceOutlines(grid, 2, 3, count), RunError);
  EXPECT_EQ(outlines, 0);
  TraceOutlines(grid, 0, 2, count);  // no cells, no outline
  EXPECT_EQ(outlines, 0);
}

}  // namespace
}  // namespace pixtrace
