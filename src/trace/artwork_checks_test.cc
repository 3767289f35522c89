#include "trace/artwork_checks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "support/packed_run_edges.h"

namespace pixtrace {
namespace {

// A picture as text, row 1 (the first stored row) first, '#' drawn.
using Picture = std::vector<std::string>;

int32_t WidthOf(const Picture& picture) {
  return picture.empty() ? 0 : static_cast<int32_t>(picture[0].size());
}

ArtworkFigures ByCells(const Picture& picture, const ArtworkLimits& limits) {
  ArtworkChecks checks(WidthOf(picture), limits);
  for (std::size_t r = 0; r < picture.size(); ++r) {
    std::vector<uint8_t> cells;
    // Any non-zero cell is drawn, 0x80 and 0xFF among them.
    for (const char c : picture[r])
      cells.push_back(c == '#' ? static_cast<uint8_t>(1 + (cells.size() * 37) % 255) : 0);
    checks.AddCellRow(static_cast<int32_t>(r + 1), cells.data());
  }
  return checks.Finish();
}

// The same rows as packed bits, with every bit beyond the width set: they
// are fill, not picture.
ArtworkFigures ByBits(const Picture& picture, const ArtworkLimits& limits) {
  const int32_t width = WidthOf(picture);
  ArtworkChecks checks(width, limits);
  for (std::size_t r = 0; r < picture.size(); ++r) {
    std::vector<uint64_t> words((static_cast<std::size_t>(width) + 63) / 64, ~uint64_t{0});
    for (int32_t c = 0; c < width; ++c)
      if (picture[r][static_cast<std::size_t>(c)] != '#')
        words[static_cast<std::size_t>(c) / 64] &= ~(uint64_t{1} << (c % 64));
    checks.AddPackedRow(static_cast<int32_t>(r + 1), words.data());
  }
  return checks.Finish();
}

// The cells of 0.05 mm: a stroke below 3 cells and a gap below 4 are
// below the limits.
const ArtworkLimits kLimits{0.05, 0.05, 0.15, 0.2};

struct Expected {
  int64_t drawn;
  int32_t firstRow, lastRow, firstColumn, lastColumn;
  CellRun narrowestStroke;
  int64_t strokesBelow;
  CellRun firstStrokeBelow;
  std::optional<CellRun> narrowestGap;
  int64_t gapsBelow;
};

bool Same(const CellRun& a, const CellRun& b) {
  return std::tie(a.row, a.column, a.cells, a.vertical) ==
         std::tie(b.row, b.column, b.cells, b.vertical);
}

std::string Text(const std::optional<CellRun>& run) {
  if (!run) return "none";
  return "row " + std::to_string(run->row) + " column " + std::to_string(run->column) + ", " +
         std::to_string(run->cells) + (run->vertical ? " up" : " across");
}

struct Case {
  const char* name;
  Picture picture;
  Expected expected;
};

TEST(ArtworkChecks, MeasuresTheTablesPictures) {
  const std::vector<Case> cases = {
      // One pixel high, ten long: ten strokes of one cell upwards.
      {"one-pixel line",
       {"............", "............", ".##########.", "............"},
       {10, 3, 3, 1, 10, {3, 1, 1, true}, 10, {3, 1, 1, true}, std::nullopt, 0}},
      // Two 4 x 4 blocks, three columns apart: four gaps across.
      {"three-pixel gap",
       {"####...####", "####...####", "####...####", "####...####"},
       {32, 1, 4, 0, 10, {1, 0, 4, false}, 0, {}, CellRun{1, 4, 3, false}, 4}},
      // Every drawn cell is a stroke of one cell both ways; every undrawn
      // cell between two drawn ones a gap of one.
      {"checkerboard",
       {"#.#.", ".#.#", "#.#.", ".#.#"},
       {8, 1, 4, 0, 3, {1, 0, 1, false}, 16, {1, 0, 1, false}, CellRun{1, 1, 1, false}, 8}},
      // Three rows of five: the narrowest is upwards, at the limit itself.
      {"solid block",
       {"#####", "#####", "#####"},
       {15, 1, 3, 0, 4, {1, 0, 3, true}, 0, {}, std::nullopt, 0}},
  };
  for (const Case& c : cases) {
    for (const ArtworkFigures& figures :
         {ByCells(c.picture, kLimits), ByBits(c.picture, kLimits)}) {
      const Expected& e = c.expected;
      EXPECT_EQ(figures.drawnCells, e.drawn) << c.name;
      EXPECT_EQ(
          std::tie(figures.firstRow, figures.lastRow, figures.firstColumn, figures.lastColumn),
          std::tie(e.firstRow, e.lastRow, e.firstColumn, e.lastColumn))
          << c.name;
      ASSERT_TRUE(figures.strokes.narrowest) << c.name;
      EXPECT_TRUE(Same(*figures.strokes.narrowest, e.narrowestStroke))
          << c.name << ": " << Text(figures.strokes.narrowest);
      EXPECT_DOUBLE_EQ(figures.strokes.narrowestMm, e.narrowestStroke.cells * 0.05) << c.name;
      EXPECT_EQ(figures.strokes.below, e.strokesBelow) << c.name;
      if (e.strokesBelow > 0) {
        ASSERT_TRUE(figures.strokes.firstBelow) << c.name;
        EXPECT_TRUE(Same(*figures.strokes.firstBelow, e.firstStrokeBelow))
            << c.name << ": " << Text(figures.strokes.firstBelow);
      }
      EXPECT_EQ(figures.gaps.narrowest.has_value(), e.narrowestGap.has_value()) << c.name;
      if (e.narrowestGap && figures.gaps.narrowest) {
        EXPECT_TRUE(Same(*figures.gaps.narrowest, *e.narrowestGap))
            << c.name << ": " << Text(figures.gaps.narrowest);
      }
      EXPECT_EQ(figures.gaps.below, e.gapsBelow) << c.name;
    }
  }
}

TEST(ArtworkChecks, CoverageIsTheDrawnShareOfTheBox) {
  EXPECT_DOUBLE_EQ(ByCells({"#.#.", ".#.#", "#.#.", ".#.#"}, kLimits).Coverage(), 0.5);
  EXPECT_DOUBLE_EQ(ByCells({"....", ".##.", "...."}, kLimits).Coverage(), 1.0);
  const ArtworkFigures empty = ByCells({"....", "...."}, kLimits);
  EXPECT_FALSE(empty.anyDrawn());
  EXPECT_FALSE(empty.strokes.narrowest);
  EXPECT_EQ(empty.Coverage(), 0);
}

// Every run of the picture, counted the plain way: each row and each
// column walked cell by cell.
struct Counted {
  std::vector<CellRun> strokes, gaps;
};

Counted CountRuns(const Picture& picture) {
  Counted counted;
  const auto height = static_cast<int32_t>(picture.size());
  const int32_t width = WidthOf(picture);
  auto drawn = [&](int32_t r, int32_t c) {
    return picture[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c)] == '#';
  };
  for (const bool vertical : {false, true}) {
    const int32_t lines = vertical ? width : height, length = vertical ? height : width;
    for (int32_t line = 0; line < lines; ++line) {
      auto at = [&](int32_t i) { return vertical ? drawn(i + 1, line) : drawn(line + 1, i); };
      auto run = [&](int32_t i, int32_t cells) {
        return vertical ? CellRun{i + 1, line, cells, true} : CellRun{line + 1, i, cells, false};
      };
      int32_t i = 0;
      bool seenDrawn = false;
      while (i < length) {
        int32_t j = i;
        while (j < length && at(j) == at(i)) ++j;
        if (at(i)) {
          counted.strokes.push_back(run(i, j - i));
          seenDrawn = true;
        } else if (seenDrawn && j < length) {
          counted.gaps.push_back(run(i, j - i));
        }
        i = j;
      }
    }
  }
  return counted;
}

void ExpectFigures(const std::vector<CellRun>& runs, const RunFigures& figures, double widthMm,
                   double heightMm, double leastMm, const std::string& what) {
  int64_t below = 0;
  std::optional<double> narrowest;
  for (const CellRun& run : runs) {
    const double mm = run.cells * (run.vertical ? heightMm : widthMm);
    if (!narrowest || mm < *narrowest) narrowest = mm;
    if (mm < leastMm) ++below;
  }
  EXPECT_EQ(figures.below, below) << what;
  EXPECT_EQ(figures.narrowest.has_value(), narrowest.has_value()) << what;
  if (narrowest) {
    EXPECT_DOUBLE_EQ(figures.narrowestMm, *narrowest) << what;
  }
  // The first offender is one of the runs below, and none comes before it.
  if (figures.firstBelow) {
    const CellRun& first = *figures.firstBelow;
    bool found = false;
    for (const CellRun& run : runs) {
      const double mm = run.cells * (run.vertical ? heightMm : widthMm);
      if (mm >= leastMm) continue;
      found = found || Same(run, first);
      EXPECT_FALSE(std::tie(run.row, run.column) < std::tie(first.row, first.column)) << what;
    }
    EXPECT_TRUE(found) << what;
  }
}

TEST(ArtworkChecks, AgreeWithAPlainCountOnRandomPictures) {
  std::mt19937 random(20);
  for (int trial = 0; trial < 300; ++trial) {
    const int32_t width = 1 + static_cast<int32_t>(random() % 150);
    const int32_t height = 1 + static_cast<int32_t>(random() % 12);
    const unsigned density = 1 + random() % 9;
    Picture picture(static_cast<std::size_t>(height));
    for (std::string& row : picture)
      for (int32_t c = 0; c < width; ++c) row += random() % 10 < density ? '#' : '.';
    // Cells of different width and height, so each direction is judged
    // by its own size.
    const ArtworkLimits limits{0.05, 0.04, 0.15, 0.12};
    const std::string what = "trial " + std::to_string(trial);
    const Counted counted = CountRuns(picture);
    for (const ArtworkFigures& figures : {ByCells(picture, limits), ByBits(picture, limits)}) {
      ExpectFigures(counted.strokes, figures.strokes, 0.05, 0.04, 0.15, what + " strokes");
      ExpectFigures(counted.gaps, figures.gaps, 0.05, 0.04, 0.12, what + " gaps");
    }
  }
}

std::string Text(const RunFigures& figures) {
  return "narrowest " + Text(figures.narrowest) + " (" + std::to_string(figures.narrowestMm) +
         " mm), fewest " + std::to_string(figures.fewestCells) + ", below " +
         std::to_string(figures.below) + ", first below " + Text(figures.firstBelow);
}

std::string Text(const ArtworkFigures& figures) {
  return std::to_string(figures.drawnCells) + " drawn in rows " + std::to_string(figures.firstRow) +
         ".." + std::to_string(figures.lastRow) + ", columns " +
         std::to_string(figures.firstColumn) + ".." + std::to_string(figures.lastColumn) +
         "; strokes: " + Text(figures.strokes) + "; gaps: " + Text(figures.gaps);
}

// A row of random runs: their lengths drawn from 1 .. longest, the drawn
// share from `density` in 10; some rows a checkerboard's, some empty, some
// full.
std::vector<uint64_t> RandomRow(std::mt19937& random, int32_t width, int32_t longest,
                                unsigned density, int32_t row) {
  std::vector<uint64_t> words((static_cast<std::size_t>(width) + 63) / 64 + 1, 0);
  const unsigned kind = random() % 16;
  bool drawn = random() % 2 == 0;
  for (int32_t c = 0; c < width;) {
    int32_t cells = 1 + static_cast<int32_t>(random() % static_cast<unsigned>(longest));
    if (kind == 0) cells = 1;  // a checkerboard's row
    for (int32_t end = std::min(width, c + cells); c < end; ++c) {
      const bool set = kind == 0 ? (c + row) % 2 == 0 : kind == 1 ? false : kind == 2 || drawn;
      if (set) words[static_cast<std::size_t>(c) / 64] |= uint64_t{1} << (c % 64);
    }
    drawn = random() % 10 < density;
  }
  // Fill beyond the width is not picture.
  for (int32_t c = width; c < static_cast<int32_t>(words.size() * 64); ++c)
    if (random() % 2 == 0) words[static_cast<std::size_t>(c) / 64] |= uint64_t{1} << (c % 64);
  return words;
}

// The checks that count the runs of a row a word at a time give, figure
// for figure, what the checks that take every run one at a time give.
TEST(ArtworkChecks, WordWiseCountsAgreeWithThePlainChecks) {
  std::mt19937 random(21);
  const ArtworkLimits limits[] = {
      {0.025, 0.025, 0.15, 0.15}, {0.05, 0.04, 0.15, 0.12}, {0.025, 0.025, 0, 0},
      {1, 1, 0.15, 0.15},         {0, 0, 0.15, 0.15},       {0.01, 0.02, 1.5, 3},
  };
  for (int trial = 0; trial < 400; ++trial) {
    const int32_t width = 1 + static_cast<int32_t>(random() % (trial % 3 == 0 ? 2000 : 300));
    const int32_t height = 1 + static_cast<int32_t>(random() % 40);
    const int32_t longest = 1 + static_cast<int32_t>(random() % (trial % 2 == 0 ? 4 : 40));
    const unsigned density = random() % 11;
    const ArtworkLimits& limit = limits[static_cast<std::size_t>(trial) % std::size(limits)];
    ArtworkChecks wordWise(width, limit), plain(width, limit, true);
    // Rows repeat now and then, so that runs up reach every length.
    std::vector<uint64_t> words;
    for (int32_t row = 1; row <= height; ++row) {
      if (words.empty() || random() % 3 != 0)
        words = RandomRow(random, width, longest, density, row);
      wordWise.AddPackedRow(row, words.data());
      plain.AddPackedRow(row, words.data());
    }
    EXPECT_EQ(Text(wordWise.Finish()), Text(plain.Finish())) << "trial " << trial;
  }
}

// Rows of long runs, as a logo has, many of them repeating the row before
// with other fill beyond the width, fed as bits and as cells: the figures
// are the plain checks'.
TEST(ArtworkChecks, RowsOfLongRunsAgreeWithThePlainChecks) {
  std::mt19937 random(22);
  const ArtworkLimits limits[] = {
      {0.025, 0.025, 0.15, 0.15}, {0.05, 0.04, 0.15, 0.12}, {1, 1, 0.15, 0.15},
      {0.01, 0.02, 1.5, 3},       {0.025, 0.025, 0, 0},
  };
  for (int trial = 0; trial < 200; ++trial) {
    const int32_t width = 1 + static_cast<int32_t>(random() % 3000);
    const int32_t height = 1 + static_cast<int32_t>(random() % 60);
    const int32_t longest = 1 + static_cast<int32_t>(random() % 3000);
    const unsigned density = random() % 11;
    const ArtworkLimits& limit = limits[static_cast<std::size_t>(trial) % std::size(limits)];
    ArtworkChecks bits(width, limit), cells(width, limit), plain(width, limit, true);
    std::vector<uint64_t> words;
    for (int32_t row = 1; row <= height; ++row) {
      if (words.empty() || random() % 2 != 0) {
        words = RandomRow(random, width, longest, density, row);
      } else {
        for (int32_t c = width; c < static_cast<int32_t>(words.size() * 64); ++c)
          words[static_cast<std::size_t>(c) / 64] ^= uint64_t{random() % 2} << (c % 64);
      }
      std::vector<uint8_t> bytes(static_cast<std::size_t>(width));
      for (int32_t c = 0; c < width; ++c)
        bytes[static_cast<std::size_t>(c)] =
            (words[static_cast<std::size_t>(c) / 64] >> (c % 64)) & 1 ? 0x80 : 0;
      bits.AddPackedRow(row, words.data());
      cells.AddCellRow(row, bytes.data());
      plain.AddPackedRow(row, words.data());
    }
    const std::string expected = Text(plain.Finish());
    EXPECT_EQ(Text(bits.Finish()), expected) << "trial " << trial;
    EXPECT_EQ(Text(cells.Finish()), expected) << "trial " << trial;
  }
}

// Rows like a noise picture's, each the row before with every cell flipped
// at a chance of `flip` in 16, so that runs up of every length end in rows
// full of changes, which are counted a word at a time: the figures are the
// plain checks'.
TEST(ArtworkChecks, RowsOfNoiseAgreeWithThePlainChecks) {
  std::mt19937 random(23);
  const ArtworkLimits limits[] = {
      {0.025, 0.025, 0.15, 0.15}, {0.025, 0.025, 0.1, 0.05}, {0.025, 0.05, 0.05, 0.5},
      {0.01, 0.02, 1.5, 3},       {1, 1, 0.15, 0.15},        {0.025, 0.025, 0, 0},
  };
  for (int trial = 0; trial < 120; ++trial) {
    const int32_t width = 1 + static_cast<int32_t>(random() % 700);
    const int32_t height = 1 + static_cast<int32_t>(random() % 150);
    const unsigned flip = 1 + random() % 15;
    const ArtworkLimits& limit = limits[static_cast<std::size_t>(trial) % std::size(limits)];
    ArtworkChecks wordWise(width, limit), plain(width, limit, true);
    std::vector<uint64_t> words = RandomRow(random, width, 1 + trial % 5, 5, 1);
    for (int32_t row = 1; row <= height; ++row) {
      for (int32_t c = 0; c < width; ++c)
        if (random() % 16 < flip)
          words[static_cast<std::size_t>(c) / 64] ^= uint64_t{1} << (c % 64);
      wordWise.AddPackedRow(row, words.data());
      plain.AddPackedRow(row, words.data());
    }
    EXPECT_EQ(Text(wordWise.Finish()), Text(plain.Finish())) << "trial " << trial;
  }
}

using testing::EdgesOf;

// The runs handed over with a row, wherever the checks take them, give the
// figures the plain checks find in the words, and the same choice of count
// for the next row as the row's words would: runs up to the width or
// short of it, widths on and beside word ends, sparse rows and dense ones
// (whose runs are counted a word at a time instead), rows repeated, rows
// said to be like the one before, rows a few cells away from the one
// before, handed over with that row's runs or without.
TEST(ArtworkChecks, RunsHandedOverGiveThePlainChecksFigures) {
  std::mt19937 random(24);
  const ArtworkLimits limits[] = {
      {0.025, 0.025, 0.15, 0.15}, {0.05, 0.04, 0.15, 0.12}, {1, 1, 0.15, 0.15},
      {0.01, 0.02, 1.5, 3},       {0.025, 0.025, 0, 0},     {0, 0, 0.15, 0.15},
  };
  const int32_t widths[] = {1, 63, 64, 65, 127, 128, 640, 2048, 2049};
  int64_t handed = 0;
  for (int trial = 0; trial < 300; ++trial) {
    const int32_t width = trial % 2 == 0
                              ? widths[static_cast<std::size_t>(trial / 2) % std::size(widths)]
                              : 1 + static_cast<int32_t>(random() % 3000);
    const int32_t height = 1 + static_cast<int32_t>(random() % 60);
    const int32_t longest = 1 + static_cast<int32_t>(random() % (trial % 3 == 0 ? 5 : 3000));
    const unsigned density = random() % 11;
    const ArtworkLimits& limit = limits[static_cast<std::size_t>(trial) % std::size(limits)];
    ArtworkChecks runs(width, limit), scanned(width, limit), plain(width, limit, true);
    std::vector<uint64_t> words, before;
    for (int32_t row = 1; row <= height; ++row) {
      const unsigned change = words.empty() ? 0 : random() % 3;
      if (change == 0) words = RandomRow(random, width, longest, density, row);
      // A few cells flipped: runs up end in a few columns, as in a logo.
      for (unsigned flips = change == 1 ? 1 + random() % 6 : 0; flips > 0; --flips) {
        const auto c = static_cast<int32_t>(random() % static_cast<unsigned>(width));
        words[static_cast<std::size_t>(c) / 64] ^= uint64_t{1} << (c % 64);
      }
      // The runs lead to the same choice of count for the next row.
      ASSERT_EQ(runs.TakesRuns(), scanned.TakesRuns()) << "trial " << trial << " row " << row;
      scanned.AddPackedRow(row, words.data());
      if (change == 2 && random() % 2 == 0) {
        runs.AddPackedRowAgain(row);
      } else if (runs.TakesRuns()) {
        ++handed;
        // The row before's runs, mostly.
        if (row > 1 && random() % 4 != 0) {
          runs.AddPackedRow(row, words.data(), EdgesOf(words, width), EdgesOf(before, width));
        } else {
          runs.AddPackedRow(row, words.data(), EdgesOf(words, width));
        }
      } else {
        runs.AddPackedRow(row, words.data());
      }
      plain.AddPackedRow(row, words.data());
      before = words;
    }
    EXPECT_EQ(Text(runs.Finish()), Text(plain.Finish())) << "trial " << trial;
  }
  EXPECT_GT(handed, 1000);
}

}  // namespace
}  // namespace pixtrace
