#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

namespace pixtrace {

// A row of cells as bits: column c at bit c % 64 of word c / 64, as the
// packed marks hold them. The functions on such rows take the row's width;
// the bits from the width on are 0 in every row they are given and make.

inline std::size_t WordsForColumns(int32_t width) {
  return width <= 0 ? 0 : (static_cast<std::size_t>(width) + 63) / 64;
}

// Clears the bits from `width` on.
inline void ClearBeyondWidth(std::span<uint64_t> row, int32_t width) {
  const std::size_t full = width <= 0 ? 0 : static_cast<std::size_t>(width) / 64;
  if (full < row.size() && width % 64 != 0) row[full] &= (uint64_t{1} << (width % 64)) - 1;
  for (std::size_t w = full + (width % 64 != 0 ? 1 : 0); w < row.size(); ++w) row[w] = 0;
}

inline int64_t CountCells(std::span<const uint64_t> row) {
  int64_t cells = 0;
  for (const uint64_t word : row) cells += std::popcount(word);
  return cells;
}

// The runs of set cells: each set cell whose left neighbour is clear
// starts one.
inline int64_t CountRuns(std::span<const uint64_t> row) {
  int64_t runs = 0;
  uint64_t carry = 0;  // the last cell of the word before
  for (const uint64_t word : row) {
    runs += std::popcount(word & ~((word << 1) | carry));
    carry = word >> 63;
  }
  return runs;
}

// Clears in `row` every cell that is set in `cut` and returns how many
// that were.
inline int64_t ClipRow(std::span<uint64_t> row, std::span<const uint64_t> cut) {
  int64_t cleared = 0;
  for (std::size_t w = 0; w < row.size() && w < cut.size(); ++w) {
    cleared += std::popcount(row[w] & cut[w]);
    row[w] &= ~cut[w];
  }
  return cleared;
}

}  // namespace pixtrace
