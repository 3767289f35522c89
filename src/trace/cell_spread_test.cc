/*
 * Checks CellSpread against a brute-force form of the distance rule. Each random picture goes two
 * ways: Expected measures the offsets between centres one by one, while Spread packs the rows into
 * words, slides a window of rows over them for Apply and unpacks the result. A last test states
 * the shrink of a fully drawn picture outright.
 */
#include "trace/cell_spread.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <random>
#include <vector>

#include "trace/packed_row.h"

namespace pixtrace {
namespace {

using Cells = std::vector<std::vector<bool>>;  // [row][column], row 0 first

// The rule itself, cell by cell: the centres' distance against the amount.
Cells Expected(const Cells& in, double distance, double sx, double sy) {
  const int h = static_cast<int>(in.size()), w = static_cast<int>(in[0].size());
  // The same allowance as kWithinTolerance in CellSpread, so the two have to change together. 0.1f
  // is slightly more than 0.1: three cells of it come to about 0.3000000045, and a distance of 0.3
  // reaches the third only through this factor.
  const double reach = std::fabs(distance) * (1 + 1e-6);
  Cells out(in.size(), std::vector<bool>(in[0].size()));
  for (int r = 0; r < h; ++r) {
    for (int c = 0; c < w; ++c) {
      bool any = false, every = true;
      // The offsets go one past the picture's size, so they take in every cell of it and some
      // outside: a shrink by 40 of 9 by 5 cells meets undrawn ones and leaves nothing.
      for (int dr = -h - 1; dr <= h + 1; ++dr) {
        for (int dc = -w - 1; dc <= w + 1; ++dc) {
          if (std::hypot(dc * sx, dr * sy) > reach) continue;
          const int rr = r + dr, cc = c + dc;
          const bool drawn = rr >= 0 && rr < h && cc >= 0 && cc < w && in[rr][cc];
          any = any || drawn;
          every = every && drawn;
        }
      }
      out[r][c] = distance >= 0 ? any : every;
    }
  }
  return out;
}

Cells Spread(const Cells& in, double distance, double sx, double sy) {
  const int h = static_cast<int>(in.size());
  const auto w = static_cast<int32_t>(in[0].size());
  const std::size_t words = WordsForColumns(w);
  std::vector<std::vector<uint64_t>> rows(in.size(), std::vector<uint64_t>(words, 0));
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c)
      if (in[r][c]) rows[r][c / 64] |= uint64_t{1} << (c % 64);
  CellSpread spread(distance, sx, sy, w, h);
  const int reach = spread.rowReach();
  Cells out(in.size(), std::vector<bool>(in[0].size()));
  // Reused from row to row without clearing, as Apply overwrites all its words.
  std::vector<uint64_t> row(words);
  for (int r = 0; r < h; ++r) {
    std::vector<const uint64_t*> window;
    for (int dr = -reach; dr <= reach; ++dr)
      window.push_back(r + dr >= 0 && r + dr < h ? rows[r + dr].data() : nullptr);
    spread.Apply(window, row);
    for (int c = 0; c < w; ++c) out[r][c] = (row[c / 64] >> (c % 64)) & 1;
    // Growing 20 columns by one carries a drawn bit 19 into bit 20, so these bits are 0 only
    // because Apply clears them at its end.
    for (int c = w; c < static_cast<int>(words * 64); ++c)
      EXPECT_FALSE((row[c / 64] >> (c % 64)) & 1) << "a cell beyond the width";
  }
  return out;
}

struct SpreadCase {
  const char* name;
  int width, height;
  double distance, scaleX, scaleY;
};
// GoogleTest finds this by argument-dependent lookup, so it stays in the namespace of SpreadCase.
void PrintTo(const SpreadCase& c, std::ostream* os) { *os << c.name; }

class Spreads : public ::testing::TestWithParam<SpreadCase> {};

TEST_P(Spreads, AsTheDistancesOfTheCentresSay) {
  const SpreadCase& c = GetParam();
  std::mt19937 random(11);
  // A shrink needs the denser pictures to have cells left.
  for (int density : {2, 5, 12}) {
    Cells in(static_cast<std::size_t>(c.height),
             std::vector<bool>(static_cast<std::size_t>(c.width)));
    for (auto& row : in)
      for (std::size_t i = 0; i < row.size(); ++i) row[i] = random() % density != 0;
    EXPECT_EQ(Spread(in, c.distance, c.scaleX, c.scaleY),
              Expected(in, c.distance, c.scaleX, c.scaleY))
        << "one in " << density << " cells undrawn";
  }
}

// With 2.5 over cells of 0.5 by 1.25, the reach is 5 columns in the row itself, 4 one row away and
// 0 two rows away.
INSTANTIATE_TEST_SUITE_P(Table, Spreads,
                         ::testing::Values(SpreadCase{"GrowOneCell", 20, 9, 1, 1, 1},
                                           SpreadCase{"GrowLessThanACell", 20, 9, 0.9, 1, 1},
                                           SpreadCase{"GrowDiagonal", 20, 9, 1.5, 1, 1},
                                           SpreadCase{"GrowAcrossWords", 150, 12, 3.2, 1, 1},
                                           SpreadCase{"GrowWideCells", 70, 15, 2.5, 0.5, 1.25},
                                           SpreadCase{"GrowBeyondThePicture", 9, 5, 40, 1, 1},
                                           SpreadCase{"GrowSinglePrecisionScale", 30, 10, 0.3, 0.1f,
                                                      0.1f},
                                           SpreadCase{"ShrinkOneCell", 20, 9, -1, 1, 1},
                                           SpreadCase{"ShrinkAcrossWords", 150, 12, -2.3, 1, 1},
                                           SpreadCase{"ShrinkWideCells", 70, 15, -2.5, 0.5, 1.25},
                                           SpreadCase{"ShrinkEverything", 9, 5, -40, 1, 1},
                                           SpreadCase{"ZeroChangesNothing", 66, 4, 0, 1, 1},
                                           SpreadCase{"OneColumn", 1, 7, 1.5, 1, 1},
                                           SpreadCase{"OneRow", 130, 1, -1, 1, 1}),
                         [](const auto& info) { return info.param.name; });

TEST(CellSpread, FullRowsShrinkOnlyFromTheEdges) {
  const Cells in(5, std::vector<bool>(10, true));
  const Cells out = Spread(in, -1, 1, 1);
  // Each outermost cell has a neighbour outside at a distance of exactly 1, which counts as
  // undrawn, so 3 rows of 8 cells remain.
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 10; ++c)
      EXPECT_EQ(out[r][c], r >= 1 && r <= 3 && c >= 1 && c <= 8) << r << "," << c;
}

}  // namespace
}  // namespace pixtrace
