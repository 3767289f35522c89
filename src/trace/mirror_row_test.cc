#include "trace/mirror_row.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "trace/packed_row.h"

namespace pixtrace {
namespace {

std::vector<uint64_t> RowOf(const std::vector<bool>& cells) {
  std::vector<uint64_t> row(WordsForColumns(static_cast<int32_t>(cells.size())) + 1, 0);
  for (std::size_t c = 0; c < cells.size(); ++c)
    if (cells[c]) row[c / 64] |= uint64_t{1} << (c % 64);
  return row;
}

// Widths on both sides of the word edges; the cell of column c goes to
// width - 1 - c and nothing reaches beyond the width.
TEST(MirrorRow, EveryCellToItsMirrorColumn) {
  std::mt19937 random(7);
  for (int32_t width : {1, 2, 7, 63, 64, 65, 127, 128, 129, 200}) {
    std::vector<bool> cells(static_cast<std::size_t>(width));
    for (std::size_t c = 0; c < cells.size(); ++c) cells[c] = random() % 3 == 0;
    cells[0] = true;  // the first column must arrive at the last
    std::vector<uint64_t> row = RowOf(cells);
    MirrorRow(row, width);
    std::vector<bool> mirrored(cells.rbegin(), cells.rend());
    EXPECT_EQ(row, RowOf(mirrored)) << "width " << width;
    MirrorRow(row, width);
    EXPECT_EQ(row, RowOf(cells)) << "twice is the row itself, width " << width;
  }
}

TEST(PackedRow, ClipClearsTheCutAndCountsIt) {
  std::vector<uint64_t> silk = {0b111100, 0b1};
  const std::vector<uint64_t> stop = {0b011010, 0b11};
  EXPECT_EQ(ClipRow(silk, stop), 3);
  EXPECT_EQ(silk, (std::vector<uint64_t>{0b100100, 0}));
  EXPECT_EQ(CountCells(silk), 2);
}

TEST(PackedRow, RunsAcrossWordEdges) {
  EXPECT_EQ(CountRuns(std::vector<uint64_t>{0b1011, 0}), 2);
  EXPECT_EQ(CountRuns(std::vector<uint64_t>{uint64_t{1} << 63, 1}), 1);
  EXPECT_EQ(CountRuns(std::vector<uint64_t>{uint64_t{1} << 63, 2}), 2);
  EXPECT_EQ(CountRuns(std::vector<uint64_t>{~uint64_t{0}, ~uint64_t{0}}), 1);
  EXPECT_EQ(CountRuns(std::vector<uint64_t>{}), 0);
}

}  // namespace
}  // namespace pixtrace
