/*
 * Checks the pairs and counts read from packed marks against a plain cell-by-cell reading of the
 * same random cells. Each width serves twice: the cells are taken as a row, whose runs are
 * compared, then as a column, whose set positions are compared. The seed is fixed, so a failing
 * width comes back on the next run.
 */
#include "script/marked_pairs.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

namespace pixtrace {
namespace {

using Pairs = std::vector<std::pair<int32_t, int32_t>>;

std::vector<uint64_t> WordsOf(const std::vector<bool>& cells, std::size_t words) {
  std::vector<uint64_t> packed(words, 0);
  for (std::size_t c = 0; c < cells.size(); ++c)
    if (cells[c]) packed[c / 64] |= uint64_t{1} << (c % 64);
  return packed;
}

// Random cells in runs of random lengths, some over a block of words.
std::vector<bool> RandomRow(std::mt19937_64& random, int32_t width) {
  std::vector<bool> cells(static_cast<std::size_t>(width));
  const int longest = std::uniform_int_distribution<int>(0, 3)(random) == 0 ? 700 : 5;
  bool set = std::uniform_int_distribution<int>(0, 1)(random) == 1;
  for (std::size_t c = 0; c < cells.size();) {
    const auto run =
        static_cast<std::size_t>(std::uniform_int_distribution<int>(1, longest)(random));
    for (std::size_t k = 0; k < run && c < cells.size(); ++k, ++c) cells[c] = set;
    set = !set;
  }
  return cells;
}

TEST(MarkedPairs, ARowsMarksGiveItsRunsAndAColumnsGiveItsRowsAndTheirCounts) {
  std::mt19937_64 random(7);
  // The single steps up to 200 put the row's end at every place in a word; the steps of 37 after
  // them reach rows of many words.
  for (int32_t width = 1; width <= 1300; width += width < 200 ? 1 : 37) {
    const std::vector<bool> cells = RandomRow(random, width);
    Pairs runs, rows;
    for (int32_t c = 0; c < width; ++c) {
      const auto at = static_cast<std::size_t>(c);
      if (cells[at]) rows.emplace_back(c, c);
      // Cells 0 1 1 0 1 give (1, 3) and (4, 5): a run opens one column wide, and the next line
      // moves its end.
      if (cells[at] && (c == 0 || !cells[at - 1])) runs.emplace_back(c, c + 1);
      if (cells[at] && c > 0 && cells[at - 1]) runs.back().second = c + 1;
    }
    // Random bits past the width, which are no part of a run.
    std::vector<uint64_t> words = WordsOf(cells, RowChanges::Words(width));
    if (width % 64 != 0) words.back() |= random() << (width % 64);

    EXPECT_EQ(RowChanges::Runs(words.data(), width), runs.size()) << "width " << width;

    HandedLines row;
    row.marks = HandedLines::Marks::rowRuns;
    row.words = words;
    row.width = width;
    row.count = runs.size();
    Pairs found;
    AppendMarkedPairs(row, runs.size(), found);
    EXPECT_EQ(found, runs) << "width " << width;
    // A share's end: only the first pairs.
    found.clear();
    // Five runs give the first two here.
    AppendMarkedPairs(row, runs.size() / 2, found);
    EXPECT_EQ(found, Pairs(runs.begin(), runs.begin() + static_cast<long>(runs.size() / 2)));

    HandedLines column;
    column.marks = HandedLines::Marks::columnRows;
    // Packed afresh: ColumnRows knows no width, so the random bits set past it in `words` would
    // come out as rows.
    column.words = WordsOf(cells, RowChanges::Words(width));
    column.count = rows.size();
    EXPECT_EQ(ColumnRows::Rows(column.words.data(), column.words.size()), rows.size());
    found.clear();
    AppendMarkedPairs(column, rows.size(), found);
    EXPECT_EQ(found, rows) << "height " << width;
  }
}

}  // namespace
}  // namespace pixtrace
